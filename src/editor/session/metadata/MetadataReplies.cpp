/*
 * Takes decoded metadata replies, one route overload per message kind, and passes each to the
 * reads it answers. The quarantine comes first and may discard a reply left from an earlier
 * context; a display label that is positively awaited is the exception. Specifications, custom
 * names and Soft Row assignments are then handed on whole, while display labels and Soft Row
 * catalogues are matched here against the edited effect, the Device ID and the pending requests.
 * Those two also adopt the reply's product before their content is stored or shown.
 */
#include "editor/session/metadata/MetadataReplies.h"

#include "editor/session/core/RawParameterValueText.h"
#include "editor/session/core/SessionRouteRecords.h"
#include "editor/session/metadata/CustomControlNameReads.h"
#include "editor/session/metadata/DisplayRefresh.h"
#include "editor/session/metadata/MetadataCatalog.h"
#include "editor/session/metadata/MetadataContext.h"
#include "editor/session/metadata/MetadataDiscovery.h"
#include "editor/session/metadata/MetadataHost.h"
#include "editor/session/metadata/MetadataReplyQuarantine.h"
#include "editor/session/metadata/ParameterDisplayReads.h"
#include "editor/session/metadata/ParameterDisplayTexts.h"
#include "editor/session/metadata/ParameterSpecificationReads.h"
#include "editor/session/metadata/SoftRowAssignmentReads.h"
#include "editor/session/metadata/SoftRowDisplayReads.h"

#include <fmt/format.h>

namespace ostrel {

MetadataReplies::MetadataReplies(SessionContext& context, MetadataHost& host, Passes passes)
    : context_(context), host_(host), passes_(passes)
{
}

bool MetadataReplies::expectsCurrentAlgorithm() const
{
    return passes_.discovery.expectsCurrentAlgorithm();
}

void MetadataReplies::route(const PCMParameterSpecification& reply)
{
    if (passes_.quarantine.discard(reply.header, "Parameter Specification 0x16"))
        return;
    // A second gate after the quarantine: a reply it let through is still dropped while replies
    // are being ignored.
    if (passes_.quarantine.ignoresReplies()) {
        context_.log("Ignored stale parameter specification after context Undo/Redo");
        return;
    }
    passes_.specifications.handleReply(reply);
}

void MetadataReplies::route(const PCMParameterDisplay& reply)
{
    const PCMParameterKey key{rawValue(reply.type), reply.offset};
    auto& displays = passes_.displays;
    auto& texts = passes_.displayTexts;
    // An awaited label skips the quarantine, since the short circuit means discard is not even
    // called. For a discarded one closeFor still runs, so the key's read is told of it.
    if (!awaitsDisplay(reply.header, key) && passes_.quarantine.discard(reply.header, "Parameter Display 0x17")) {
        displays.closeFor(key);
        return;
    }
    passes_.softRowDisplays.extendPreflightDrain(reply.header);
    if (!passes_.context.adoptProductForRemainingRequests(reply.header)) {
        context_.log("Ignored exact-value reply from a different metadata context");
        return;
    }
    const auto& current = context_.effect();
    // Labels are remembered per algorithm, so without an effect there is nothing to file this one
    // under.
    if (!current)
        return;
    const auto accepted = texts.memory().acceptLabel(reply.display, current->algorithmID, key);
    if (!accepted) {
        // An unmatched label for a key that is draining starts the drain again, as more stray
        // answers may follow.
        if (displays.isDraining(key))
            displays.drain(key);
        context_.log("Ignored unsolicited Parameter Display 0x17 without a value-correlated request");
        return;
    }
    const auto& displayKey = accepted->key;
    displays.answered(displayKey);
    passes_.catalog.refreshStatus();
    // Rebuilt from the key of the accepted request, so the comparison below is with the value the
    // label was asked for, not the one held now.
    const PCMParameterValue requested =
        PCMParameterValue{displayKey.tempoMode, displayKey.lowByte, displayKey.highByte};
    // A label for a value the parameter no longer holds is remembered, not shown.
    if (accepted->stored && host_.parameterValue(reply.type, reply.offset) == requested)
        texts.show(key, reply.display);
    std::string line =
        fmt::format("Parameter Display 0x17 key={}:{} raw={} stored={} text=\"{}\"", key.type, key.offset,
                    requested.absoluteValue(), accepted->stored ? "true" : "false", reply.display);
    if (accepted->contradicted)
        line += " (names another tempo fraction than " + rawParameterValueText(requested) + ")";
    context_.log(line);
    // Publication follows whenever the label was stored, even if the value has since changed and
    // the label was not shown.
    if (accepted->stored)
        texts.schedulePublication();
    // While a retry is on the wire another answer is due, and draining the key now would make
    // awaitsDisplay refuse it.
    if (!displays.retryOnTheWire(displayKey))
        displays.drain(key);
}

bool MetadataReplies::awaitsDisplay(const PCMSysExHeader& header, const PCMParameterKey& key) const
{
    const auto& live = passes_.context.live();
    const auto& current = context_.effect();
    // Any failed condition gives false, which sends the label to the quarantine like other
    // replies. Comparing the reply's context with the live one also catches a product that does
    // not belong to it.
    if (!passes_.quarantine.isArmed() || !live || !passes_.context.isCurrent(*live) || !current ||
        passes_.context.forReply(header.product, header.deviceID) != live ||
        !deviceIDsAgree(live->deviceID, header.deviceID) || passes_.displays.isDraining(key))
        return false;
    const auto expected = passes_.displayTexts.memory().expectsAnyLabel(current->algorithmID, key);
    // Remembering the request is not enough; its send must also have been confirmed, or this label
    // cannot be its answer.
    return expected && passes_.displays.wasConfirmed(*expected);
}

void MetadataReplies::route(const PCMCustomControlName& reply)
{
    if (!passes_.quarantine.discard(reply.header, "Custom Control Name 0x1C"))
        passes_.customNames.handleReply(reply);
}

void MetadataReplies::route(const PCMSoftRowAssignment& reply)
{
    if (!passes_.quarantine.discard(reply.header, "Soft Row Assignment 0x12"))
        passes_.softRows.replyArrived(reply);
}

void MetadataReplies::route(const PCMSoftRowDisplay& reply)
{
    // Logged before any check, so the warnings appear even for a catalogue that is then discarded.
    for (const auto& warning : reply.warnings)
        context_.log("Soft Row Display 0x24 warning: " + warning.message);
    if (passes_.quarantine.discard(reply.header, "Soft Row Display 0x24"))
        return;
    if (passes_.quarantine.ignoresReplies()) {
        context_.log("Ignored stale Soft Row reply after context Undo/Redo");
        return;
    }
    auto& softRows = passes_.softRowDisplays;
    const auto& current = context_.effect();
    if (!current || !deviceIDsAgree(context_.deviceID(), reply.header.deviceID)) {
        context_.log("Ignored Soft Row catalog from another Device ID or MIDI context");
        return;
    }
    std::optional<UUID> contextToken;
    // An ID of 127 stands for the current algorithm and names none. With algorithm 12 being
    // edited, a reply naming 12 passes at once and one naming 13 is ignored, but 127 must match a
    // request or a late catalogue.
    if (reply.algorithmID != 127) {
        // A catalogue that names its algorithm is correlated by that name alone.
        if (reply.algorithmID != current->algorithmID) {
            context_.log(fmt::format("Ignored Soft Row catalog for algorithm {}", reply.algorithmID));
            return;
        }
    } else {
        // The owner counts only if the discovery was started for the algorithm still being edited;
        // after a change of effect, 127 would mean another algorithm.
        if (const auto& expected = passes_.discovery.expectedAlgorithm(); expected && *expected == current->algorithmID)
            contextToken = softRows.requestOwner(reply.header.deviceID);
        if (!contextToken && !softRows.takesLateCatalogue(reply.header.deviceID)) {
            context_.log("Ignored delayed current-algorithm Soft Row catalog outside its algorithm/device/route "
                         "request context");
            return;
        }
        // An empty token tells the pass that this is a late catalogue; its result decides whether
        // the late arrival is reported.
        if (softRows.catalogueArrived(contextToken)) {
            host_.publishStatus(passes_.discovery.token()
                                    ? "Soft Row catalogue arrived late · continuing PCM metadata discovery"
                                    : "Accepted a late Soft Row Display 0x24 catalogue");
            context_.log("Accepted a late Soft Row Display 0x24 reply after its response timeout");
        }
    }
    if (!passes_.context.adoptProductForRemainingRequests(reply.header)) {
        context_.log("Ignored Soft Row catalog without an active effect context");
        return;
    }
    host_.showSoftRowCatalogue(reply.descriptors);
    context_.log(fmt::format("Loaded {} Soft Row matrix descriptors", reply.descriptors.size()));
    passes_.displayRefresh.requestPriority();
    // Comes last, so the catalogue is shown before the discovery moves on. A catalogue that names
    // its algorithm, or comes late, has no token and advances nothing here.
    if (contextToken)
        softRows.advance(*contextToken);
}

} // namespace ostrel
