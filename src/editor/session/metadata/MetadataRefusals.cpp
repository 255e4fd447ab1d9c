/*
 * Sorts device Failures and undecodable replies to the metadata pass they concern. A Failure has
 * no key to match, so failureArrived offers it to one pass after another until one claims it; a
 * rejected reply still has its message ID and perhaps a key, which replyRejected reads from the
 * raw bytes. Where a reply is matched, its product is adopted before the pass is told to settle,
 * fail or retry, so the requests that follow use that product. The passes are shared by reference,
 * and the order of the checks decides who takes a message.
 */
#include "editor/session/metadata/MetadataRefusals.h"

#include "editor/session/core/SessionRouteRecords.h"
#include "editor/session/metadata/CustomControlNameReads.h"
#include "editor/session/metadata/MetadataCatalog.h"
#include "editor/session/metadata/MetadataContext.h"
#include "editor/session/metadata/MetadataDiscovery.h"
#include "editor/session/metadata/MetadataHost.h"
#include "editor/session/metadata/MetadataReplies.h"
#include "editor/session/metadata/MetadataReplyQuarantine.h"
#include "editor/session/metadata/ParameterDisplayReads.h"
#include "editor/session/metadata/ParameterDisplayTexts.h"
#include "editor/session/metadata/ParameterSpecificationReads.h"
#include "editor/session/metadata/SoftRowAssignmentReads.h"
#include "editor/session/metadata/SoftRowDisplayReads.h"
#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

namespace ostrel {
namespace {

// A Lexicon message of a product that answers metadata requests (PCM 90 or VOR 91).
bool isReplyOfKnownProduct(const std::vector<uint8_t>& bytes, uint8_t messageID)
{
    // The length test comes first because bytes 0 to 4 are read here: start byte, manufacturer,
    // product, Device ID and message ID.
    return bytes.size() >= 5 && bytes[0] == 0xF0 && bytes[1] == PCM91SysEx::lexiconManufacturerID &&
           bytes[4] == messageID && (bytes[2] == 0x08 || bytes[2] == 0x11);
}

// Well framed, known product, and long enough to carry a parameter key.
bool isParameterReply(const std::vector<uint8_t>& bytes, uint8_t messageID)
{
    // Eight is five header bytes, two for the key's type and offset, and the closing 0xF7. Callers
    // rely on this to read bytes 5 and 6.
    return bytes.size() >= 8 && bytes.back() == 0xF7 && isReplyOfKnownProduct(bytes, messageID);
}

PCMSysExHeader headerOf(const std::vector<uint8_t>& bytes)
{
    // Reads up to byte 4 without a length check, so callers must have tested the size first.
    return {pcmProductIDFromRaw(bytes[2]).value_or(PCMProductID::pcm90), bytes[3], bytes[4]};
}

} // namespace

MetadataRefusals::MetadataRefusals(SessionContext& context, DeviceLink& link, MetadataHost& host, Passes passes)
    : context_(context), link_(link), host_(host), passes_(passes)
{
}

bool MetadataRefusals::adoptProduct(const PCMSysExHeader& header)
{
    // The proof is recorded on the link even when no context adopts the product and the result is
    // false.
    link_.recordProductProof(header.product);
    return passes_.context.adoptProductForRemainingRequests(header);
}

bool MetadataRefusals::failureArrived(const PCMSysExHeader& header)
{
    // The quarantine is asked first; a Failure it discards does not extend the quiet wait.
    if (passes_.quarantine.discard(header, "unkeyed Failure") || host_.extendQuietWait(header))
        return true;
    // Looked up afresh at each use below, so each pass is tested against the route as it stands
    // then.
    const auto routeUsable = [&] {
        const auto route = passes_.discovery.route();
        return route && link_.routeIsStillSelected(*route);
    };

    auto& softRowDisplays = passes_.softRowDisplays;
    // This optional request is matched by Device ID through its owner token. The catalogue is
    // marked unavailable before settle lets the discovery go on.
    if (const auto owner = softRowDisplays.requestOwner(header.deviceID)) {
        passes_.context.adoptProductForRemainingRequests(header);
        softRowDisplays.markUnavailable("PCM declined the optional Soft Row 0x24 request; catalogue unavailable, "
                                        "parameter metadata discovery continues");
        context_.log("PCM declined optional Soft Row Display 0x24; continuing metadata discovery");
        softRowDisplays.settle(*owner);
        return false;
    }

    // takeRefusal tells whether the pass claimed the Failure; if it did not, the search goes on to
    // the next pass.
    if (routeUsable() && passes_.softRows.takeRefusal(header))
        return false;

    if (routeUsable() && passes_.customNames.takeRefusal(header))
        return false;

    auto& specifications = passes_.specifications;
    // The order matters: routeUsable proves there is a route before the next line dereferences it.
    if (specifications.isActive() && routeUsable() &&
        deviceIDsAgree(passes_.discovery.route()->deviceID, header.deviceID)) {
        passes_.context.adoptProductForRemainingRequests(header);
        return specifications.takeRefusal();
    }

    // Without a discovery the user is told through the status; during one the stray Failure is
    // just logged, which leaves the status line alone.
    if (!passes_.discovery.token()) {
        context_.showStatus("PCM declined an optional SysEx request · continuing with local metadata.");
        context_.log("Unmatched PCM Failure response; no active read or register write");
    } else {
        context_.log("Ignored optional metadata Failure outside the active 0x16 response pass or from another route");
    }
    return false;
}

bool MetadataRefusals::replyRejected(const std::vector<uint8_t>& bytes, const std::string& desc)
{
    // Comes before the longer checks because a catalogue reply is matched by its Device ID alone,
    // so five bytes are enough.
    if (isReplyOfKnownProduct(bytes, PCM91SysEx::softRowDisplayMessageID))
        return softRowDisplayRejected(bytes, desc);

    auto& specifications = passes_.specifications;
    // The type must be 0 to 2 and the key and Device ID must be those awaited. A reply with type 3
    // falls through to the log line for unsupported responses.
    if (isParameterReply(bytes, PCM91SysEx::parameterSpecificationMessageID) && bytes[5] <= 2 &&
        specifications.awaits({bytes[5], bytes[6]}, bytes[3])) {
        // The reply counts as handled even if its product is not adopted, but then the request is
        // not failed here.
        if (adoptProduct(headerOf(bytes)))
            specifications.awaitedRequestFailed(MetadataSpecificationRequestFailure::invalidResponse(desc));
        return true;
    }

    // The effect is tested here because displayRejected dereferences it without a check of its
    // own.
    if (isParameterReply(bytes, PCM91SysEx::parameterDisplayMessageID) && bytes[5] < 3 && context_.effect() &&
        displayRejected(bytes, desc))
        return true;

    if (bytes.size() >= 6 && (bytes[4] == PCM91SysEx::parameterSpecificationMessageID ||
                              bytes[4] == PCM91SysEx::parameterDisplayMessageID)) {
        context_.log(std::string("Ignored unsupported ") +
                     (bytes[4] == PCM91SysEx::parameterSpecificationMessageID ? "Parameter Specification"
                                                                              : "Parameter Display") +
                     " response: " + desc);
        return true;
    }
    return false;
}

bool MetadataRefusals::softRowDisplayRejected(const std::vector<uint8_t>& bytes, const std::string& desc)
{
    auto& softRowDisplays = passes_.softRowDisplays;
    std::optional<UUID> owner;
    // An owner is looked up only while the discovery still expects the edited algorithm; otherwise
    // the reply can count only as a late one.
    if (passes_.replies.expectsCurrentAlgorithm())
        owner = softRowDisplays.requestOwner(bytes[3]);
    const bool lateMatches = softRowDisplays.takesLateCatalogue(bytes[3]);
    if (!owner && !lateMatches) {
        context_.log("Ignored malformed Soft Row Display 0x24 outside its metadata request context: " + desc);
        return true;
    }
    if (!adoptProduct(headerOf(bytes)))
        return true;
    const std::string text =
        "PCM returned an invalid Soft Row 0x24 reply (" + desc +
        "); catalogue unavailable, parameter metadata discovery continues, and a later valid reply remains "
        "accepted";
    softRowDisplays.markUnavailable(text);
    // A late reply has no owner, so it changes the catalogue's state without settling any request.
    if (owner)
        softRowDisplays.settle(*owner);
    context_.log("Rejected optional Soft Row Display 0x24 response: " + desc);
    return true;
}

bool MetadataRefusals::displayRejected(const std::vector<uint8_t>& bytes, const std::string& desc)
{
    const auto& live = passes_.context.live();
    const PCMParameterKey key{bytes[5], bytes[6]};
    // The key alone is not enough: the live context must be current and on the same Device ID
    // before a label request is looked up.
    const auto displayKey = live && passes_.context.isCurrent(*live) && deviceIDsAgree(live->deviceID, bytes[3])
                                ? passes_.displayTexts.memory().expectsAnyLabel(context_.effect()->algorithmID, key)
                                : std::nullopt;
    if (!displayKey)
        return false;
    if (!adoptProduct(headerOf(bytes)))
        return true;
    auto& displays = passes_.displays;
    // Decides what follows: the first broken reply gives false, so the value is asked for again;
    // once the retry was taken, only the status is refreshed.
    const bool alreadyHandled = displays.retryTaken(*displayKey);
    displays.completeSend(*displayKey);
    context_.log(fmt::format("Rejected correlated Parameter Display 0x17 for {}:{}: {}", bytes[5], bytes[6], desc));
    passes_.displayTexts.schedulePublication();
    if (!alreadyHandled) {
        host_.publishStatus(fmt::format("PCM returned invalid Parameter Display 0x17 for Type {}, offset {} ({}) · "
                                        "retrying once; Display remains read-only until a valid reply arrives",
                                        bytes[5], bytes[6], desc));
        displays.retry(*displayKey);
    } else {
        passes_.catalog.refreshStatus();
    }
    return true;
}

} // namespace ostrel
