/*
 * Takes replies from the PCM and decides whether each belongs to something the session asked for.
 * Replies meant for a pass are handed to its lane after the quarantine let them through, while
 * display texts and Soft Row catalogues are matched and published here. A display text is tied to
 * the value it was requested for, and a catalogue either to the algorithm it names or to an
 * outstanding request. Replies that fail these tests are dropped before they change what is shown.
 */
#include "editor/session/EditorSession.h"

#include <fmt/format.h>

namespace ostrel {

bool EditorSession::metadataPassExpectsCurrentAlgorithm() const
{
    const auto& expected = discovery_.expectedAlgorithm();
    const auto& current = effect();
    // Two missing algorithms count as a match; a single missing one does not.
    if (!expected || !current)
        return !expected && !current;
    return *expected == current->algorithmID;
}

void EditorSession::handleParameterSpecificationReply(const PCMParameterSpecification& reply)
{
    if (quarantine_.discard(reply.header, "Parameter Specification 0x16"))
        return;
    if (quarantine_.ignoresReplies()) {
        log("Ignored stale parameter specification after context Undo/Redo");
        return;
    }
    specifications_.handleReply(reply);
}

void EditorSession::handleParameterDisplayReply(const PCMParameterDisplay& reply)
{
    const PCMParameterKey key{rawValue(reply.type), reply.offset};
    // The order matters: a reply that matches a confirmed request is never offered to the
    // quarantine. One that does not match is dropped only if the quarantine claims it, and
    // otherwise goes on to the checks below.
    if (!acceptParameterDisplayReply(reply.header, key) &&
        quarantine_.discard(reply.header, "Parameter Display 0x17")) {
        displays_.closeFor(key);
        return;
    }
    softRowDisplays_.extendPreflightDrain(reply.header);
    if (!adoptProductForRemainingMetadataRequests(reply.header)) {
        log("Ignored exact-value reply from a different metadata context");
        return;
    }
    const auto& current = effect();
    if (!current)
        return;
    const auto accepted = displayTexts_.memory().acceptLabel(reply.display, current->algorithmID, key);
    if (!accepted) {
        // A key that is already draining is put into drain again by this further reply.
        if (displays_.isDraining(key))
            displays_.drain(key);
        log("Ignored unsolicited Parameter Display 0x17 without a value-correlated request");
        return;
    }
    const ParameterDisplayKey& displayKey = accepted->key;
    displays_.answered(displayKey);
    refreshParameterCatalogStatus();
    // The value comes from the matched request, not from the current effect, which may have
    // changed since the request was sent.
    const PCMParameterValue requested =
        PCMParameterValue{displayKey.tempoMode, displayKey.lowByte, displayKey.highByte};
    // A label for a value the parameter no longer holds is remembered, not shown.
    if (accepted->stored && parameterValue(reply.type, reply.offset) == requested)
        displayTexts_.show(key, reply.display);
    std::string line =
        fmt::format("Parameter Display 0x17 key={}:{} raw={} stored={} text=\"{}\"", key.type, key.offset,
                    requested.absoluteValue(), accepted->stored ? "true" : "false", reply.display);
    // A contradiction is only noted in the log line here; whether the text was kept is what stored
    // says.
    if (accepted->contradicted)
        line += " (names another tempo fraction than " + rawParameterValueText(requested) + ")";
    log(line);
    if (accepted->stored)
        displayTexts_.schedulePublication();
    // While a retry for this value is on the wire, another answer may still come, so the key is
    // not put into drain yet.
    if (!displays_.retryOnTheWire(displayKey))
        displays_.drain(key);
}

// Lets a reply past an armed quarantine only if the context is current, the header fits it and the
// key is not draining. False does not reject the reply by itself; the caller then asks the
// quarantine.
bool EditorSession::acceptParameterDisplayReply(const PCMSysExHeader& header, const PCMParameterKey& key) const
{
    const auto& context = metadataContext_.live();
    const auto& current = effect();
    if (!quarantine_.isArmed() || !context || !metadataContextIsCurrent(*context) || !current ||
        metadataContextForReply(header.product, header.deviceID) != context ||
        !deviceIDsAgree(context->deviceID, header.deviceID) || displays_.isDraining(key))
        return false;
    const auto expected = displayTexts_.memory().expectsAnyLabel(current->algorithmID, key);
    // An expected label is not enough; the send of its request must have been confirmed too.
    return expected && displays_.wasConfirmed(*expected);
}

void EditorSession::handleCustomControlNameRouting(const PCMCustomControlName& reply)
{
    if (!quarantine_.discard(reply.header, "Custom Control Name 0x1C"))
        customNames_.handleReply(reply);
}

void EditorSession::handleSoftRowAssignmentRouting(const PCMSoftRowAssignment& reply)
{
    if (!quarantine_.discard(reply.header, "Soft Row Assignment 0x12"))
        handleSoftRowAssignmentReply(reply);
}

void EditorSession::handleSoftRowDisplayReply(const PCMSoftRowDisplay& reply)
{
    // Warnings are logged before any test, so they appear even for a reply that is then dropped.
    for (const auto& warning : reply.warnings)
        log("Soft Row Display 0x24 warning: " + warning.message);
    if (quarantine_.discard(reply.header, "Soft Row Display 0x24"))
        return;
    if (quarantine_.ignoresReplies()) {
        log("Ignored stale Soft Row reply after context Undo/Redo");
        return;
    }
    const auto& current = effect();
    if (!current || !deviceIDsAgree(deviceID(), reply.header.deviceID)) {
        log("Ignored Soft Row catalog from another Device ID or MIDI context");
        return;
    }
    // Stays empty for a catalogue that names its algorithm, so such a reply never advances the
    // request sequence at the end.
    std::optional<UUID> contextToken;
    if (reply.algorithmID != 127) {
        // A catalogue that names its algorithm is correlated by that name alone.
        if (reply.algorithmID != current->algorithmID) {
            log(fmt::format("Ignored Soft Row catalog for algorithm {}", reply.algorithmID));
            return;
        }
    } else {
        // With 127 the reply names no algorithm to compare, so a request has to vouch for it. Its
        // owner is looked up only while the algorithm the discovery expected is still the current
        // one.
        if (const auto& expected = discovery_.expectedAlgorithm(); expected && *expected == current->algorithmID)
            contextToken = softRowDisplays_.requestOwner(reply.header.deviceID);
        // Without an owner, the reply can still be taken as a late answer for this device ID;
        // failing both, it is dropped.
        if (!contextToken && !softRowDisplays_.takesLateCatalogue(reply.header.deviceID)) {
            log("Ignored delayed current-algorithm Soft Row catalog outside its algorithm/device/route request "
                "context");
            return;
        }
        const bool late = softRowDisplays_.catalogueArrived(contextToken);
        if (late) {
            publishMetadataDiscoveryStatus(discovery_.token()
                                               ? "Soft Row catalogue arrived late · continuing PCM metadata discovery"
                                               : "Accepted a late Soft Row Display 0x24 catalogue");
            log("Accepted a late Soft Row Display 0x24 reply after its response timeout");
        }
    }
    if (!adoptProductForRemainingMetadataRequests(reply.header)) {
        log("Ignored Soft Row catalog without an active effect context");
        return;
    }
    softRowPresentation.catalog.setIfChanged(reply.descriptors);
    setSoftRowCatalogState(SoftRowCatalogState::available());
    std::map<uint8_t, std::string> names;
    // Row and column are packed into one byte as the key, so row 2, column 5 gives 2 * 16 + 5 =
    // 37.
    for (const auto& descriptor : reply.descriptors)
        names[uint8_t(descriptor.row * 16 + descriptor.column)] = descriptor.displayName;
    publishSoftRowDescriptors(names);
    log(fmt::format("Loaded {} Soft Row matrix descriptors", reply.descriptors.size()));
    requestPriorityParameterDisplays();
    // Comes last, so the catalogue, its state and the descriptors are already in place when the
    // owning request moves on.
    if (contextToken)
        softRowDisplays_.advance(*contextToken);
}

} // namespace ostrel
