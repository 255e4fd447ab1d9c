#include "editor/session/EditorSession.h"

#include "editor/session/RawParameterValueText.h"

#include <fmt/format.h>

#include <algorithm>

namespace ostrel {
namespace {

template <class... Ts> struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

} // namespace

void EditorSession::takeProductProofAtArrival(const ReceivedSysExCorrelation& c)
{
    if (!c.productProofHeaderAtArrival || !c.productProofRouteAtArrival)
        return;
    const auto route = selectedRouteKey();
    if (!route || route != c.productProofRouteAtArrival || c.productProofDeviceIDAtArrival != deviceID())
        return;
    const auto& header = *c.productProofHeaderAtArrival;
    const bool wasProven = isLivePCM91Proven();
    recordProductProof(header.product);
    if (!wasProven && isLivePCM91Proven())
        log(fmt::format("Confirmed PCM91 route identity from received 0x{:02X} (Device ID {})", header.messageID,
                        header.deviceID));
    creativeProbe_.proofArrived();
}

void EditorSession::dispatchMessage(const PCM91Message& message, size_t byteCount,
                                    const ReceivedSysExCorrelation& correlation)
{
    if (offlineMode())
        return;
    if (ingress_.liftQuarantine()) {
        const auto* dump = std::get_if<PCMSingleEffectDump>(&message);
        if (dump && dump->isCurrentEditBuffer()) {
            log("Discarded the completed Current Edit Buffer tail from an expired pre-read ingress lane");
            if (correlation.activeReadTokenAtArrival)
                handleStalePreTokenCurrentEditBuffer();
            return;
        }
        log("A complete non-CEB SysEx cleared the expired pre-read ingress quarantine");
    }
    takeProductProofAtArrival(correlation);

    const auto followsEcho = [this] {
        return followHardwareChanges() && mainQueue().now() >= ingress_.hardwareFeedbackIgnoredUntil();
    };
    std::visit(
        Overloaded{
            [&](const PCMSystemConfiguration& m) {
                libraryReplies_.systemConfigurationArrived(m, correlation.libraryTokenAtArrival);
            },
            [&](const PCMEffectBankDump& m) {
                acceptEffectBankDump(m, true, correlation.registerBankRequestTokenAtArrival);
            },
            [&](const PCMEffectBankDumps& dumps) {
                for (const auto& m : dumps)
                    acceptEffectBankDump(m, true, correlation.registerBankRequestTokenAtArrival);
            },
            [&](const PCMSingleEffectDump& m) { dispatchSingleEffectDump(m, byteCount, correlation); },
            [&](const PCMParameterValueMessage& m) {
                if (!followHardwareChanges())
                    return;
                const std::string text =
                    fmt::format("{}:{} = {}", int(rawValue(m.type)), m.offset, rawParameterValueText(m.value));
                if (!followsEcho()) {
                    log("Ignored stale Follow PCM parameter during preset load");
                    return;
                }
                applyEchoedParameterValue(m);
                log("Follow PCM · parameter " + text);
            },
            [&](const PCMPatchAssignment& m) {
                applyPatchDestinationConfirmation(m);
                std::string points;
                const size_t count = std::min<size_t>(m.pointCount, m.points.size());
                for (size_t i = 0; i < count; ++i)
                    points += fmt::format("{}{}:{}", i ? " " : "", m.points[i].position, m.points[i].value);
                log(fmt::format("PCM confirmed Patch {} destination offset {} · points {}", m.patchID + 1,
                                m.destinationOffset, points));
            },
            [&](const PCMParameterSpecification& m) { metadataReplies_.route(m); },
            [&](const PCMParameterDisplay& m) { metadataReplies_.route(m); },
            [&](const PCMEffectInformation& m) {
                libraryReplies_.effectInformationArrived(m, correlation.libraryTokenAtArrival);
            },
            [&](const PCMProgramChange& m) { dispatchProgramChange(m); },
            [&](const PCMDataRequest&) { log(fmt::format("Received {}-byte PCM message", byteCount)); },
            [&](const PCMSaveCurrentEditBuffer&) { log(fmt::format("Received {}-byte PCM message", byteCount)); },
            [&](const PCMCustomControlValue& m) {
                if (!followHardwareChanges())
                    return;
                if (!followsEcho()) {
                    log("Ignored stale Follow PCM control during preset load");
                    return;
                }
                applyControlValueFromPCM(m.controlID, m.value);
                const std::string name = m.controlID == PCMCustomControl::adjustID
                                             ? std::string("ADJUST")
                                             : fmt::format("Custom {}", m.controlID + 1);
                log(fmt::format("Follow PCM · {} = {}", name, m.value));
            },
            [&](const PCMCustomControlName& m) { metadataReplies_.route(m); },
            [&](const PCMSoftRowAssignment& m) { metadataReplies_.route(m); },
            [&](const PCMSoftRowDisplay& m) { metadataReplies_.route(m); },
            [&](const PCMFailure& m) { handleFailureReply(m.header, correlation); },
            [&](const PCMUnknownMessage& m) {
                log(fmt::format("Received unsupported message {:02X}", m.header.messageID));
            },
        },
        message);
}

void EditorSession::dispatchSingleEffectDump(const PCMSingleEffectDump& dump, size_t byteCount,
                                             const ReceivedSysExCorrelation& correlation)
{
    auto& l = presetLoads_;
    const bool isCEB = dump.isCurrentEditBuffer();
    const auto& arrivalToken = correlation.activeReadTokenAtArrival;

    if (l.token()) {
        const std::string outside = "Ignored a Single Effect Dump outside the active Library preset request";
        if (isCEB || correlation.libraryLoadTokenAtArrival != l.token() || !l.route() ||
            !messageMatchesRoute(dump.header.product, dump.header.deviceID, *l.route()) || !l.awaitedPreset()) {
            log(outside);
            return;
        }
        if (dump.bank != l.awaitedPreset()->bank || dump.program != l.awaitedPreset()->program) {
            log("Ignored Single Effect Dump for a different bank/program while loading " +
                PCMLibraryPreset::locationLabel(l.awaitedPreset()->bank, l.awaitedPreset()->program));
            return;
        }
    }
    if (reads_.token() && !isCEB) {
        log("Ignored a bank/program Single Effect Dump while waiting for the Current Edit Buffer");
        return;
    }
    if (isCEB) {
        if (extendPresetReadQuiescence("Current Edit Buffer reply"))
            return;
        if (!reads_.token() && !quiescence_.pending() && quiescence_.retiredReadMayAnswer()) {
            extendUnsolicitedSingleEffectWindow();
            log("Ignored a late Current Edit Buffer from the retired startup read");
            return;
        }
        if (programSelection_.isAwaitingReadback() || correlation.externalSelectionAwaitingReadbackAtArrival) {
            if (!arrivalToken || !reads_.token() || arrivalToken != reads_.token()) {
                std::string label = "the latest PCM selection";
                if (const auto& device = identity_.devicePreset())
                    label = PCMLibraryPreset::locationLabel(device->bank, device->program);
                else if (const auto& followed = programSelection_.followedSelection())
                    label = wireLocationText(*followed);
                log("Ignored a Current Edit Buffer which arrived before the correlated Follow read for " + label);
                if (followHardwareChanges())
                    programSelection_.follow(identity_.devicePreset(), label, true);
                return;
            }
            if (const auto q = programSelection_.qualifiedFollow()) {
                const auto& routeAtArrival = correlation.activeReadRouteAtArrival;
                const bool deviceMatches = q->deviceID == 127 || q->deviceID == dump.header.deviceID;
                const bool productMatches = dump.header.product == q->product ||
                                            (routeAtArrival && routeAtArrival->product == dump.header.product);
                if (!deviceMatches || !productMatches) {
                    log(fmt::format("Ignored Follow Current Edit Buffer from product 0x{:02X}/Device ID {}; exact 0x15 "
                                    "expects 0x{:02X}/{}, active read product {}",
                                    rawValue(dump.header.product), dump.header.deviceID, rawValue(q->product),
                                    q->deviceID,
                                    routeAtArrival ? fmt::format("0x{:02X}", rawValue(routeAtArrival->product))
                                                   : std::string("none")));
                    return;
                }
            }
        }
        if (reads_.token() || arrivalToken || generations_.inFlight()) {
            if (!arrivalToken || arrivalToken != reads_.token()) {
                log("Ignored a Current Edit Buffer from outside the active read's arrival window");
                handleStalePreTokenCurrentEditBuffer();
                return;
            }
            const auto& route = correlation.activeReadRouteAtArrival;
            if (!route || std::find(reads_.routes().begin(), reads_.routes().end(), *route) == reads_.routes().end() ||
                !messageMatchesRoute(dump.header.product, dump.header.deviceID, *route)) {
                log("Ignored a Current Edit Buffer from another product/Device ID on the active read window");
                return;
            }
            log(fmt::format("Accepted Current Edit Buffer correlation: request product 0x{:02X}, response product "
                            "0x{:02X}, Device ID {}",
                            rawValue(route->product), rawValue(dump.header.product), dump.header.deviceID));
        }
    }
    if (reads_.token() || l.awaitsBuffer() || mainQueue().now() >= ingress_.unsolicitedEffectsIgnoredUntil()) {
        processCurrentEditBufferReply(dump, byteCount, arrivalToken, false);
        return;
    }
    if (isCEB)
        extendUnsolicitedSingleEffectWindow();
    log("Ignored a stale/echoed Single Effect Dump after its CEB lane ended");
}

void EditorSession::dispatchProgramChange(const PCMProgramChange& change)
{
    const auto configured = uint8_t(std::clamp(deviceID(), 0, 255));
    const uint8_t replyID = change.header.deviceID;
    if (configured != 127 && replyID != 127 && configured != replyID) {
        log(fmt::format("Ignored Program Change 0x15 from Device ID {}; editor follows {}", replyID, configured));
        return;
    }
    const uint8_t logicalBank = LibraryReplies::logicalBank(change.header.product, change.bank);
    ingress_.bankSelected(change.bank);
    const uint8_t selectionDeviceID = replyID == 127 ? configured : replyID;
    const std::string description = fmt::format("0x15 bank {} program {}, product {:02X}, Device ID {}", change.bank,
                                                change.program, rawValue(change.header.product), replyID);
    programSelection_.frontPanelChanged(logicalBank, change.program, change.bank, false, change.header.product,
                                        selectionDeviceID, description);
}

} // namespace ostrel
