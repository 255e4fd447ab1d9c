/*
 * Sorts a complete SysEx message that failed to decode through a fixed chain of tests, where the
 * first match ends the handling. The chain runs from the ingress quarantine over the Library load,
 * a short dump, a bank dump and a metadata refusal to the Current Edit Buffer read. Ownership
 * rests on two views of the requests: the one captured when the message arrived and the one that
 * holds now. A Library load or buffer read is ended here only when both name the same token and
 * the message bytes fit its route.
 */
#include "editor/session/reading/RejectedReplies.h"

#include "editor/session/link/SysExIngress.h"
#include "editor/session/reading/ActionStateReads.h"
#include "editor/session/reading/CurrentEditBufferReads.h"
#include "editor/session/reading/DevicePresetLoads.h"
#include "editor/session/reading/PresetLoadGenerations.h"
#include "editor/session/reading/QuietReadOwners.h"
#include "protocol/PCM91SysEx.h"
#include "protocol/PCMProtocolError.h"

#include <fmt/format.h>

#include <algorithm>

namespace ostrel {
namespace {

// Data bytes of a complete Single Effect Dump: bank, program, the effect's nibbles, the checksum.
constexpr int64_t singleEffectDataByteCount = 2339;

} // namespace

RejectedReplies::RejectedReplies(SessionContext& context, DeviceLink& link, ReadingHost& host, Reading reading)
    : context_(context), link_(link), host_(host), reading_(reading)
{
}

void RejectedReplies::arrived(const std::exception& error, const std::vector<uint8_t>& bytes,
                              const ReceivedSysExCorrelation& correlation)
{
    const std::string desc = error.what();

    // Comes before every other test: the message that lifts the quarantine belongs to an expired
    // read, so it must not fail a request made since. The quiet read owners hear of it only when a
    // read was active as it arrived.
    if (reading_.ingress.liftQuarantine()) {
        context_.log("Discarded the malformed completion of an expired pre-read ingress lane: " + desc);
        if (correlation.activeReadTokenAtArrival)
            reading_.quietReadOwners.staleReplyArrived();
        return;
    }
    context_.log(fmt::format("Rejected SysEx ingress · bytes={}, {}; {}", bytes.size(), SysExIngress::edgesText(bytes),
                             link_.inputFramingDiagnostics()));

    const bool isSingleEffect = SysExIngress::isLexiconMessage(bytes, PCM91SysEx::singleEffectMessageID);
    // While a Library load holds a token, this returns true for every Single Effect Dump, matching
    // or not. A short dump then never reaches the length test below, and one addressed to the
    // awaited preset ends the load.
    if (isSingleEffect && libraryLoadTakes(desc, bytes, correlation))
        return;

    const auto* protocolError = dynamic_cast<const PCMProtocolError*>(&error);
    // The error's first value is the expected count, the second the received one. A dump with 2000
    // of 2339 bytes returns here and leaves the read running; one with 2400, or any other kind of
    // error, goes on and can end it.
    if (isSingleEffect && bytes.size() >= 6 && protocolError &&
        protocolError->kind() == PCMProtocolError::Kind::invalidLength &&
        protocolError->firstValue() == singleEffectDataByteCount &&
        protocolError->secondValue() < singleEffectDataByteCount) {
        // Only short: the read keeps its own attempts and time-out.
        const int64_t received = protocolError->secondValue();
        context_.showStatus(fmt::format("Incomplete Single Effect Dump ({}/{} data bytes) · retrying safely…", received,
                                        singleEffectDataByteCount));
        context_.log(fmt::format("Ignored incomplete Single Effect Dump: {}/{} data bytes", received,
                                 singleEffectDataByteCount));
        return;
    }

    if (SysExIngress::isLexiconMessage(bytes, PCM91SysEx::effectBankMessageID)) {
        host_.malformedBankDumpArrived(bytes, desc, correlation.registerBankRequestTokenAtArrival);
        return;
    }

    if (host_.metadataRefusalTakesRejected(bytes, desc))
        return;

    // readTakes dereferences this token, so the test has to come before the call.
    if (!reading_.reads.token()) {
        context_.log("Ignored unowned malformed SysEx: " + desc);
        return;
    }
    readTakes(desc, bytes, isSingleEffect, correlation);
}

bool RejectedReplies::libraryLoadTakes(const std::string& desc, const std::vector<uint8_t>& bytes,
                                       const ReceivedSysExCorrelation& correlation)
{
    const auto load = host_.libraryLoad();
    if (!load.token)
        return false;
    const auto& route = load.route;
    // The order matters: route is tested before it is dereferenced, and the size before bytes up
    // to index 6 are read, here and in the tests below. A mismatch still returns true, which keeps
    // the dump from the later tests while the load goes on waiting.
    if (correlation.libraryLoadTokenAtArrival != load.token || !route || !host_.selectedEndpoints().carry(*route) ||
        bytes.size() < 7 || bytes[2] != rawValue(route->product)) {
        context_.log("Ignored a malformed Single Effect Dump outside the active Library request");
        return true;
    }
    if (!deviceIDsAgree(route->deviceID, bytes[3]) || !load.awaitedPreset) {
        context_.log("Ignored malformed Library Single Effect Dump from another Device ID");
        return true;
    }
    if (bytes[5] != load.awaitedPreset->bank || bytes[6] != load.awaitedPreset->program) {
        context_.log("Ignored malformed Single Effect Dump for another bank/program");
        return true;
    }
    // Reached only by the dump the load asked for, so the read and the load both end here instead
    // of waiting on.
    reading_.loads.cancelRead(reading_.generations.inFlight(), true);
    host_.closeLibraryLoad();
    context_.showStatus("PCM returned an invalid Single Effect Dump for the selected Library preset.");
    context_.showError(desc);
    context_.log("Rejected requested Single Effect Dump: " + desc);
    return true;
}

void RejectedReplies::readTakes(const std::string& desc, const std::vector<uint8_t>& bytes, bool isSingleEffect,
                                const ReceivedSysExCorrelation& correlation)
{
    auto& reads = reading_.reads;
    const auto& route = correlation.activeReadRouteAtArrival;
    // 0x7F as both bank and program marks the Current Edit Buffer; a dump of bank 0, program 5 is
    // ignored. The caller has checked that a token is set, so equal tokens also prove that a read
    // was active on arrival. The route must be one of the read's own and still be selected.
    const bool requestedBuffer =
        correlation.activeReadTokenAtArrival == reads.token() && route &&
        std::find(reads.routes().begin(), reads.routes().end(), *route) != reads.routes().end() &&
        host_.selectedEndpoints().carry(*route) && isSingleEffect && bytes.size() >= 7 && bytes[5] == 0x7F &&
        bytes[6] == 0x7F && bytes[2] == rawValue(route->product) && deviceIDsAgree(route->deviceID, bytes[3]);
    if (!requestedBuffer) {
        context_.log("Ignored a rejected SysEx message which arrived outside the active Current Edit Buffer request");
        return;
    }
    // A copy, so the token stays the same for both calls below, whatever the first does to the
    // read.
    const UUID token = *reads.token();
    const std::string reason = "PCM parser rejected the requested Current Edit Buffer: " + desc;
    // Start-up actions are asked before the Creative action. Whichever accepts owns the failure,
    // so the read must not also be ended as failed below.
    if (reading_.actionReads.failed(token, reason)) {
        context_.log("Rejected startup-dependent Current Edit Buffer: " + desc);
        return;
    }
    if (host_.recoverCreativeAction(token, reading_.generations.read(), reason)) {
        context_.log("Rejected Creative Random Current Edit Buffer and started exact pre-state recovery: " + desc);
        return;
    }
    reads.endFailed(reading_.generations.read(), false, "A complete SysEx arrived, but the PCM parser rejected it.",
                    desc);
    reading_.generations.readEnded();
    context_.log("Rejected SysEx: " + desc);
}

} // namespace ostrel
