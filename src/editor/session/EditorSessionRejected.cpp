/*
 * Decides which outstanding request, if any, a SysEx message that failed to parse belongs to, and
 * ends or spares that request. The checks run from the most specific owner to the Current Edit
 * Buffer read, and the first one that claims the message returns. Tokens and the route noted when
 * the message arrived are compared with the present ones, so a late reply cannot fail a newer
 * request.
 */
#include "editor/session/EditorSession.h"

#include "protocol/PCM91SysEx.h"
#include "protocol/PCMProtocolError.h"

#include <fmt/format.h>

#include <algorithm>

namespace ostrel {
namespace {

// Data bytes of a complete Single Effect Dump: bank, program, the effect's nibbles, the checksum.
constexpr int64_t singleEffectDataByteCount = 2339;

} // namespace

void EditorSession::handleRejectedSysEx(const std::exception& error, const std::vector<uint8_t>& bytes,
                                        const ReceivedSysExCorrelation& correlation)
{
    auto& l = presetLoads_;
    const std::string desc = error.what();

    // Must come first: the message closes an expired read's lane, and further down it could be
    // charged to the request active now.
    if (ingress_.liftQuarantine()) {
        log("Discarded the malformed completion of an expired pre-read ingress lane: " + desc);
        if (correlation.activeReadTokenAtArrival)
            quietReadOwners_.staleReplyArrived();
        return;
    }
    log(fmt::format("Rejected SysEx ingress · bytes={}, {}; {}", bytes.size(), SysExIngress::edgesText(bytes),
                    transport_->inputFramingDiagnostics()));

    const bool isSingleEffect = SysExIngress::isLexiconMessage(bytes, PCM91SysEx::singleEffectMessageID);
    // While a Library load holds a token, a malformed Single Effect Dump ends in this branch, even
    // a short one. It either is ignored or fails the load, and does not reach the edit buffer
    // checks.
    if (isSingleEffect && l.token()) {
        const auto& route = l.route();
        // The length test stands before the first index, and the later uses of bytes 3, 5 and 6
        // rely on it too.
        if (correlation.libraryLoadTokenAtArrival != l.token() || !route || !routeIsStillSelected(*route) ||
            bytes.size() < 7 || bytes[2] != rawValue(route->product)) {
            log("Ignored a malformed Single Effect Dump outside the active Library request");
            return;
        }
        // Also taken when no preset is awaited, which makes the dereferences below valid.
        if (!deviceIDsAgree(route->deviceID, bytes[3]) || !l.awaitedPreset()) {
            log("Ignored malformed Library Single Effect Dump from another Device ID");
            return;
        }
        if (bytes[5] != l.awaitedPreset()->bank || bytes[6] != l.awaitedPreset()->program) {
            log("Ignored malformed Single Effect Dump for another bank/program");
            return;
        }
        // Every check has passed, so this is the awaited reply: the read is cancelled and its lane
        // closed before the error is shown.
        devicePresetLoads_.cancelRead(generations_.inFlight(), true);
        closeLibraryPresetLoadLane();
        setReadStatus("PCM returned an invalid Single Effect Dump for the selected Library preset.");
        setErrorText(desc);
        log("Rejected requested Single Effect Dump: " + desc);
        return;
    }

    const auto* protocolError = dynamic_cast<const PCMProtocolError*>(&error);
    // The first value is the expected length and the second the received one. With 2000 of 2339
    // bytes the status shows 2000/2339 and the read goes on; with 2400 the message falls through
    // to the checks below.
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

    if (SysExIngress::isLexiconMessage(bytes, PCM91SysEx::effectBankMessageID)) {
        registerBanks_.malformedDumpArrived(bytes, desc, correlation.registerBankRequestTokenAtArrival);
        return;
    }

    // True means a metadata request claimed the reply, so the buffer read must not be failed by
    // it.
    if (metadataRefusals_.replyRejected(bytes, desc))
        return;

    if (!reads_.token()) {
        log("Ignored unowned malformed SysEx: " + desc);
        return;
    }

    const auto& route = correlation.activeReadRouteAtArrival;
    // The message counts as the buffer's reply only if the same read was active on arrival and
    // still is, its route belongs to that read and is still selected, and product and Device ID
    // match. Bank and program must both be 0x7F, so a stored preset's dump is not mistaken for the
    // buffer.
    const bool requestedBuffer =
        correlation.activeReadTokenAtArrival == reads_.token() && route &&
        std::find(reads_.routes().begin(), reads_.routes().end(), *route) != reads_.routes().end() &&
        routeIsStillSelected(*route) && isSingleEffect && bytes.size() >= 7 && bytes[5] == 0x7F && bytes[6] == 0x7F &&
        bytes[2] == rawValue(route->product) && deviceIDsAgree(route->deviceID, bytes[3]);
    if (!requestedBuffer) {
        log("Ignored a rejected SysEx message which arrived outside the active Current Edit Buffer request");
        return;
    }
    // Copied by value, so it does not depend on the read still being active while the handlers
    // below run.
    const UUID token = *reads_.token();
    const std::string reason = "PCM parser rejected the requested Current Edit Buffer: " + desc;
    // Reads started on behalf of another action are offered to their owners first; only a read
    // neither one claims is ended as a plain failure below.
    if (actionStateReads_.failed(token, reason)) {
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
