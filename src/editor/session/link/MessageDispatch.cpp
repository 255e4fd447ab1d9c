/*
 * Routes each decoded message to the host, after deciding whether it may be taken at all. The
 * checks run in a fixed order: offline state, ingress quarantine, product proof, then a visit by
 * message type. The correlation taken at arrival travels along, so replies are matched to the
 * request that was in flight then and not to one started during decoding. Followed changes and
 * program changes pass further checks of their own.
 */
#include "editor/session/link/MessageDispatch.h"

#include "editor/session/core/RawParameterValueText.h"
#include "editor/session/link/LinkHost.h"
#include "editor/session/link/ReceivedSysExCorrelation.h"
#include "editor/session/link/SysExIngress.h"

#include <fmt/format.h>

#include <algorithm>

namespace ostrel {
namespace {

// Merges the lambdas into one visitor with an overload per message type. There is no catch-all
// lambda, so a new alternative in the message variant needs its own handler before the visit
// compiles.
template <class... Ts> struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

} // namespace

MessageDispatch::MessageDispatch(SessionContext& context, DeviceLink& link, LinkHost& host, SysExIngress& ingress)
    : context_(context), link_(link), host_(host), ingress_(ingress)
{
}

void MessageDispatch::takeProductProof(const ReceivedSysExCorrelation& c)
{
    if (!c.productProofHeaderAtArrival || !c.productProofRouteAtArrival)
        return;
    // The proof counts only if route and Device ID are the same now as at arrival. If the user
    // switched routes while the message was decoding, recording it would credit the new route with
    // the old device's product.
    const auto route = host_.selectedRouteKey();
    if (!route || route != c.productProofRouteAtArrival || c.productProofDeviceIDAtArrival != context_.deviceID())
        return;
    const auto& header = *c.productProofHeaderAtArrival;
    // Sampled before recording, so the log line appears only on the change from unproven to
    // proven, while the host is told of every accepted proof.
    const bool wasProven = link_.isVOR91Proven();
    link_.recordProductProof(header.product);
    if (!wasProven && link_.isVOR91Proven())
        context_.log(fmt::format("Confirmed PCM91 route identity from received 0x{:02X} (Device ID {})",
                                 header.messageID, header.deviceID));
    host_.productProofArrived();
}

// True when a change should be followed, despite the name. The moment the ignore period ends
// already counts as outside it.
bool MessageDispatch::followsEcho() const
{
    return host_.followsDevice() && context_.now() >= ingress_.hardwareFeedbackIgnoredUntil();
}

void MessageDispatch::dispatch(const PCM91Message& message, size_t byteCount,
                               const ReceivedSysExCorrelation& correlation)
{
    // Returns before the quarantine and the proof are touched, so offline traffic alters neither.
    if (link_.isOffline()) {
        // Nothing is taken from the device offline, but a program it selected on its own means
        // it no longer plays the sound it held when the editor went offline.
        if (const auto* change = std::get_if<PCMProgramChange>(&message)) {
            // Clamped before the cast, which would otherwise wrap: 300 becomes 255 here, not 44.
            const auto configured = uint8_t(std::clamp(context_.deviceID(), 0, 255));
            const uint8_t id = change->header.deviceID;
            // 127 on either side matches any Device ID: configured 127 accepts a change from 5,
            // and configured 3 accepts one from 127 but not from 5.
            if (configured == 127 || id == 127 || configured == id)
                host_.programChangedWhileOffline(
                    fmt::format("0x15 bank {} program {}", change->bank, change->program));
        }
        return;
    }
    // Lifting the quarantine also reports whether one was in force, so it affects just the first
    // complete message after it. A Current Edit Buffer dump is dropped as the expired read's tail;
    // anything else goes on to normal handling.
    if (ingress_.liftQuarantine()) {
        const auto* dump = std::get_if<PCMSingleEffectDump>(&message);
        if (dump && dump->isCurrentEditBuffer()) {
            context_.log("Discarded the completed Current Edit Buffer tail from an expired pre-read ingress lane");
            // Without a read in flight at arrival there is nobody to tell, and the dump is just
            // dropped.
            if (correlation.activeReadTokenAtArrival)
                host_.staleCurrentEditBufferArrived();
            return;
        }
        context_.log("A complete non-CEB SysEx cleared the expired pre-read ingress quarantine");
    }
    // Comes after the quarantine, so a discarded tail proves nothing, and before the visit, so
    // handlers already see the product recorded.
    takeProductProof(correlation);

    const auto receivedLine = [&] { context_.log(fmt::format("Received {}-byte PCM message", byteCount)); };
    std::visit(Overloaded{
                   [&](const PCMSystemConfiguration& m) {
                       host_.systemConfigurationArrived(m, correlation.libraryTokenAtArrival);
                   },
                   [&](const PCMEffectBankDump& m) {
                       host_.effectBankDumpArrived(m, correlation.registerBankRequestTokenAtArrival);
                   },
                   [&](const PCMEffectBankDumps& dumps) {
                       // Every dump in the group carries the same request token, because the group
                       // arrived as one message.
                       for (const auto& m : dumps)
                           host_.effectBankDumpArrived(m, correlation.registerBankRequestTokenAtArrival);
                   },
                   [&](const PCMSingleEffectDump& m) { host_.singleEffectDumpArrived(m, byteCount, correlation); },
                   [&](const PCMParameterValueMessage& m) {
                       // Checked apart from `followsEcho()` so that a user who does not follow the
                       // device gets no log line. A refusal after this point means the ignore
                       // period is still running.
                       if (!host_.followsDevice())
                           return;
                       const std::string text =
                           fmt::format("{}:{} = {}", int(rawValue(m.type)), m.offset, rawParameterValueText(m.value));
                       if (!followsEcho()) {
                           context_.log("Ignored stale Follow PCM parameter during preset load");
                           return;
                       }
                       host_.parameterValueChanged(m);
                       context_.log("Follow PCM · parameter " + text);
                   },
                   [&](const PCMPatchAssignment& m) {
                       host_.patchDestinationConfirmed(m);
                       std::string points;
                       // `pointCount` comes from the message and may exceed the array, so the
                       // smaller number bounds the loop. Two points 0:5 and 10:20 are logged as
                       // "0:5 10:20".
                       const size_t count = std::min<size_t>(m.pointCount, m.points.size());
                       for (size_t i = 0; i < count; ++i)
                           points += fmt::format("{}{}:{}", i ? " " : "", m.points[i].position, m.points[i].value);
                       context_.log(fmt::format("PCM confirmed Patch {} destination offset {} · points {}",
                                                m.patchID + 1, m.destinationOffset, points));
                   },
                   [&](const PCMParameterSpecification& m) { host_.metadataReplyArrived(m); },
                   [&](const PCMParameterDisplay& m) { host_.metadataReplyArrived(m); },
                   [&](const PCMEffectInformation& m) {
                       host_.effectInformationArrived(m, correlation.libraryTokenAtArrival);
                   },
                   [&](const PCMProgramChange& m) { programChangeArrived(m); },
                   [&](const PCMDataRequest&) { receivedLine(); },
                   [&](const PCMSaveCurrentEditBuffer&) { receivedLine(); },
                   [&](const PCMCustomControlValue& m) {
                       if (!host_.followsDevice())
                           return;
                       // The same two-step test as for parameters: silent when not following,
                       // logged when the change falls in the ignore period.
                       if (!followsEcho()) {
                           context_.log("Ignored stale Follow PCM control during preset load");
                           return;
                       }
                       host_.controlValueChanged(m.controlID, m.value);
                       const std::string name = m.controlID == PCMCustomControl::adjustID
                                                    ? std::string("ADJUST")
                                                    : fmt::format("Custom {}", m.controlID + 1);
                       context_.log(fmt::format("Follow PCM · {} = {}", name, m.value));
                   },
                   [&](const PCMCustomControlName& m) { host_.metadataReplyArrived(m); },
                   [&](const PCMSoftRowAssignment& m) { host_.metadataReplyArrived(m); },
                   [&](const PCMSoftRowDisplay& m) { host_.metadataReplyArrived(m); },
                   [&](const PCMFailure& m) { host_.failureArrived(m.header, correlation); },
                   [&](const PCMUnknownMessage& m) {
                       context_.log(fmt::format("Received unsupported message {:02X}", m.header.messageID));
                   },
               },
               message);
}

// Settles which device the selection belongs to before the host acts on it. A change from another
// Device ID is logged and leaves the ingress bank as it was.
void MessageDispatch::programChangeArrived(const PCMProgramChange& change)
{
    const auto configured = uint8_t(std::clamp(context_.deviceID(), 0, 255));
    const uint8_t replyID = change.header.deviceID;
    if (configured != 127 && replyID != 127 && configured != replyID) {
        context_.log(
            fmt::format("Ignored Program Change 0x15 from Device ID {}; editor follows {}", replyID, configured));
        return;
    }
    // The ingress learns the bank before the host reacts, so whatever the host starts from this
    // change finds the new bank in place.
    ingress_.bankSelected(change.bank);
    // The more specific ID wins: reply 127 with configured 3 gives 3, reply 5 with configured 127
    // gives 5, and 127 on both sides stays 127.
    const uint8_t selectionDeviceID = replyID == 127 ? configured : replyID;
    const std::string description = fmt::format("0x15 bank {} program {}, product {:02X}, Device ID {}", change.bank,
                                                change.program, rawValue(change.header.product), replyID);
    host_.frontPanelProgramChanged(change, selectionDeviceID, description);
}

} // namespace ostrel
