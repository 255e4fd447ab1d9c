#include "editor/session/EditorSession.h"

#include "protocol/PCM91SysEx.h"
#include "protocol/PCMProtocolError.h"

#include <fmt/format.h>

#include <algorithm>

namespace ostrel {
namespace {

// Data bytes of a complete Single Effect Dump: bank, program, the effect's nibbles, the checksum.
constexpr int64_t singleEffectDataByteCount = 2339;

// Well framed, known product, and long enough to carry a parameter key.
bool isParameterReply(std::span<const uint8_t> bytes, uint8_t messageID)
{
    return bytes.size() >= 8 && bytes.front() == 0xF0 && bytes.back() == 0xF7 && bytes[1] == 0x06 &&
           bytes[4] == messageID && (bytes[2] == 0x08 || bytes[2] == 0x11);
}

} // namespace

void EditorSession::handleRejectedSysEx(const std::exception& error, const std::vector<uint8_t>& bytes,
                                        const ReceivedSysExCorrelation& correlation)
{
    auto& l = presetLoads_;
    const std::string desc = error.what();
    const auto productOf = [&](uint8_t byte) { return pcmProductIDFromRaw(byte).value_or(PCMProductID::pcm90); };

    if (ingress_.liftQuarantine()) {
        log("Discarded the malformed completion of an expired pre-read ingress lane: " + desc);
        if (correlation.activeReadTokenAtArrival)
            handleStalePreTokenCurrentEditBuffer();
        return;
    }
    log(fmt::format("Rejected SysEx ingress · bytes={}, {}; {}", bytes.size(), sysExEdgesText(bytes),
                    transport_->inputFramingDiagnostics()));

    const bool isSingleEffect = isLexiconMessage(bytes, PCM91SysEx::singleEffectMessageID);
    if (isSingleEffect && l.token()) {
        const auto& route = l.route();
        if (correlation.libraryLoadTokenAtArrival != l.token() || !route || !routeIsStillSelected(*route) ||
            bytes.size() < 7 || bytes[2] != rawValue(route->product)) {
            log("Ignored a malformed Single Effect Dump outside the active Library request");
            return;
        }
        if (!deviceIDsAgree(route->deviceID, bytes[3]) || !l.awaitedPreset()) {
            log("Ignored malformed Library Single Effect Dump from another Device ID");
            return;
        }
        if (bytes[5] != l.awaitedPreset()->bank || bytes[6] != l.awaitedPreset()->program) {
            log("Ignored malformed Single Effect Dump for another bank/program");
            return;
        }
        cancelPresetReadLane(generations_.inFlight(), true);
        closeLibraryPresetLoadLane();
        setReadStatus("PCM returned an invalid Single Effect Dump for the selected Library preset.");
        setErrorText(desc);
        log("Rejected requested Single Effect Dump: " + desc);
        return;
    }

    const auto* protocolError = dynamic_cast<const PCMProtocolError*>(&error);
    if (isSingleEffect && bytes.size() >= 6 && protocolError &&
        protocolError->kind() == PCMProtocolError::Kind::invalidLength &&
        protocolError->firstValue() == singleEffectDataByteCount &&
        protocolError->secondValue() < singleEffectDataByteCount) {
        // Only short: the read keeps its own attempts and time-out.
        const int64_t received = protocolError->secondValue();
        setReadStatus(fmt::format("Incomplete Single Effect Dump ({}/{} data bytes) · retrying safely…", received,
                                  singleEffectDataByteCount));
        log(fmt::format("Ignored incomplete Single Effect Dump: {}/{} data bytes", received,
                        singleEffectDataByteCount));
        return;
    }

    if (isLexiconMessage(bytes, PCM91SysEx::effectBankMessageID)) {
        registerBanks_.malformedDumpArrived(bytes, desc, correlation.registerBankRequestTokenAtArrival);
        return;
    }

    if (isLexiconMessage(bytes, PCM91SysEx::softRowDisplayMessageID) && (bytes[2] == 0x08 || bytes[2] == 0x11)) {
        std::optional<UUID> owner;
        if (metadataPassExpectsCurrentAlgorithm())
            owner = softRowDisplays_.requestOwner(bytes[3]);
        const bool lateMatches = softRowDisplays_.takesLateCatalogue(bytes[3]);
        if (!owner && !lateMatches) {
            log("Ignored malformed Soft Row Display 0x24 outside its metadata request context: " + desc);
            return;
        }
        const PCMSysExHeader header{productOf(bytes[2]), bytes[3], PCM91SysEx::softRowDisplayMessageID};
        recordProductProof(header.product);
        if (!adoptProductForRemainingMetadataRequests(header))
            return;
        const std::string text =
            "PCM returned an invalid Soft Row 0x24 reply (" + desc +
            "); catalogue unavailable, parameter metadata discovery continues, and a later valid reply remains "
            "accepted";
        softRowDisplays_.markUnavailable(text);
        if (owner)
            softRowDisplays_.settle(*owner);
        log("Rejected optional Soft Row Display 0x24 response: " + desc);
        return;
    }

    if (isParameterReply(bytes, PCM91SysEx::parameterSpecificationMessageID) && bytes[5] <= 2 &&
        specifications_.awaits({bytes[5], bytes[6]}, bytes[3])) {
        const PCMSysExHeader header{productOf(bytes[2]), bytes[3], PCM91SysEx::parameterSpecificationMessageID};
        recordProductProof(header.product);
        if (!adoptProductForRemainingMetadataRequests(header))
            return;
        specifications_.awaitedRequestFailed(MetadataSpecificationRequestFailure::invalidResponse(desc));
        return;
    }

    if (isParameterReply(bytes, PCM91SysEx::parameterDisplayMessageID) && bytes[5] < 3 && effect()) {
        const auto& context = metadataContext_.live();
        const PCMParameterKey key{bytes[5], bytes[6]};
        const auto displayKey =
            context && metadataContextIsCurrent(*context) && deviceIDsAgree(context->deviceID, bytes[3])
                ? displayTexts_.memory().expectsAnyLabel(effect()->algorithmID, key)
                : std::nullopt;
        if (displayKey) {
            const PCMSysExHeader header{productOf(bytes[2]), bytes[3], PCM91SysEx::parameterDisplayMessageID};
            recordProductProof(header.product);
            if (!adoptProductForRemainingMetadataRequests(header))
                return;
            const bool alreadyHandled = displays_.retryTaken(*displayKey);
            displays_.completeSend(*displayKey);
            log(fmt::format("Rejected correlated Parameter Display 0x17 for {}:{}: {}", bytes[5], bytes[6], desc));
            displayTexts_.schedulePublication();
            if (!alreadyHandled) {
                publishMetadataDiscoveryStatus(fmt::format("PCM returned invalid Parameter Display 0x17 for Type {}, "
                                                           "offset {} ({}) · retrying once; Display remains read-only "
                                                           "until a valid reply arrives",
                                                           bytes[5], bytes[6], desc));
                displays_.retry(*displayKey);
            } else {
                refreshParameterCatalogStatus();
            }
            return;
        }
    }

    if (bytes.size() >= 6 && (bytes[4] == PCM91SysEx::parameterSpecificationMessageID ||
                              bytes[4] == PCM91SysEx::parameterDisplayMessageID)) {
        log(std::string("Ignored unsupported ") +
            (bytes[4] == PCM91SysEx::parameterSpecificationMessageID ? "Parameter Specification"
                                                                     : "Parameter Display") +
            " response: " + desc);
        return;
    }

    if (!reads_.token()) {
        log("Ignored unowned malformed SysEx: " + desc);
        return;
    }

    const auto& route = correlation.activeReadRouteAtArrival;
    const bool requestedBuffer =
        correlation.activeReadTokenAtArrival == reads_.token() && route &&
        std::find(reads_.routes().begin(), reads_.routes().end(), *route) != reads_.routes().end() &&
        routeIsStillSelected(*route) && isSingleEffect && bytes.size() >= 7 && bytes[5] == 0x7F && bytes[6] == 0x7F &&
        bytes[2] == rawValue(route->product) && deviceIDsAgree(route->deviceID, bytes[3]);
    if (!requestedBuffer) {
        log("Ignored a rejected SysEx message which arrived outside the active Current Edit Buffer request");
        return;
    }
    const UUID token = *reads_.token();
    const std::string reason = "PCM parser rejected the requested Current Edit Buffer: " + desc;
    if (failStartupDeferredActions(token, reason)) {
        log("Rejected startup-dependent Current Edit Buffer: " + desc);
        return;
    }
    if (creative_.recoverAfterReadFailure(token, generations_.read(), reason)) {
        log("Rejected Creative Random Current Edit Buffer and started exact pre-state recovery: " + desc);
        return;
    }
    reads_.endFailed(generations_.read(), false);
    generations_.readEnded();
    setReadStatus("A complete SysEx arrived, but the PCM parser rejected it.");
    setErrorText(desc);
    log("Rejected SysEx: " + desc);
}

} // namespace ostrel
