/*
 * Judges an incoming Single Effect Dump and hands it to the adoption or drops it with a log line.
 * The Library load is asked first, then a running read's claim to buffers, then, for a Current
 * Edit Buffer, the quiet wait, the retired start-up read, the Follow read and the active read. The
 * checks compare the request state recorded at the dump's arrival with the state now, so a reply
 * that outlived its request is not taken for the next one's. Some checks also act, extending a
 * wait or following the device again, so their order is part of the behaviour.
 */
#include "editor/session/reading/SingleEffectDumpGate.h"

#include "editor/session/link/ProgramSelection.h"
#include "editor/session/link/ReceivedSysExCorrelation.h"
#include "editor/session/link/SysExIngress.h"
#include "editor/session/reading/CurrentEditBufferAdoption.h"
#include "editor/session/reading/CurrentEditBufferReads.h"
#include "editor/session/reading/PresetLoadGenerations.h"
#include "editor/session/reading/QuietReadOwners.h"
#include "editor/session/reading/ReadQuiescence.h"
#include "editor/session/reading/ReplyIntakeHost.h"

#include <fmt/format.h>

#include <algorithm>

namespace ostrel {

SingleEffectDumpGate::SingleEffectDumpGate(SessionContext& context, DeviceLink& link, ReplyIntakeHost& host,
                                           Reading reading)
    : context_(context), link_(link), host_(host), reading_(reading)
{
}

void SingleEffectDumpGate::extendUnsolicitedWindow()
{
    reading_.ingress.ignoreUnsolicitedEffectsFor(reading_.reads.drainInterval());
}

void SingleEffectDumpGate::arrived(const PCMSingleEffectDump& dump, size_t byteCount,
                                   const ReceivedSysExCorrelation& correlation)
{
    const bool isCEB = dump.isCurrentEditBuffer();
    if (!passesLibraryLoad(dump, correlation))
        return;
    // A bank/program dump can get here when no load has a token, or when it matched the load.
    // While a read waits it is dropped, since the read is answered by the Current Edit Buffer
    // alone.
    if (reading_.reads.token() && !isCEB) {
        context_.log("Ignored a bank/program Single Effect Dump while waiting for the Current Edit Buffer");
        return;
    }
    if (isCEB && !passesCurrentEditBuffer(dump, correlation))
        return;
    // A read, or a load that awaits its buffer, lifts the unsolicited window. Otherwise the window
    // must be over, and a dump handled exactly at its end is already taken.
    if (reading_.reads.token() || host_.libraryLoad().awaitsBuffer ||
        context_.now() >= reading_.ingress.unsolicitedEffectsIgnoredUntil()) {
        reading_.adoption.adopt(dump, byteCount, correlation.activeReadTokenAtArrival, false);
        return;
    }
    // Further buffers may follow a dropped one, so the window starts again from now. A dropped
    // bank/program dump leaves it as it is.
    if (isCEB)
        extendUnsolicitedWindow();
    context_.log("Ignored a stale/echoed Single Effect Dump after its CEB lane ended");
}

bool SingleEffectDumpGate::passesLibraryLoad(const PCMSingleEffectDump& dump,
                                             const ReceivedSysExCorrelation& correlation)
{
    // One copy serves all the tests below, so they judge the same load.
    const auto load = host_.libraryLoad();
    if (!load.token)
        return true;
    // A dump that arrived before this load was requested carries no load token or an earlier one,
    // and is refused even if its bank and program fit. The tests for an empty route and an empty
    // preset guard the dereferences here and below.
    if (dump.isCurrentEditBuffer() || correlation.libraryLoadTokenAtArrival != load.token || !load.route ||
        !host_.selectedEndpoints().mayAnswer(*load.route, dump.header.product, dump.header.deviceID) ||
        !load.awaitedPreset) {
        context_.log("Ignored a Single Effect Dump outside the active Library preset request");
        return false;
    }
    // With bank 2, program 7 awaited, a dump of bank 2, program 8 is dropped. The load is not
    // closed here, so the right dump can still answer it.
    if (dump.bank != load.awaitedPreset->bank || dump.program != load.awaitedPreset->program) {
        context_.log("Ignored Single Effect Dump for a different bank/program while loading " +
                     PCMLibraryPreset::locationLabel(load.awaitedPreset->bank, load.awaitedPreset->program));
        return false;
    }
    return true;
}

bool SingleEffectDumpGate::passesCurrentEditBuffer(const PCMSingleEffectDump& dump,
                                                   const ReceivedSysExCorrelation& correlation)
{
    const auto& reads = reading_.reads;
    auto& quiescence = reading_.quiescence;
    const auto& arrivalToken = correlation.activeReadTokenAtArrival;
    // When this answers true the buffer has counted as traffic for the quiet wait and goes no
    // further.
    if (quiescence.extend("Current Edit Buffer reply"))
        return false;
    // StartupRead::retire marks that its read may still be answered. Once a new read has its token
    // this test is skipped, and the token comparison below sorts out the late reply.
    if (!reads.token() && !quiescence.pending() && quiescence.retiredReadMayAnswer()) {
        extendUnsolicitedWindow();
        context_.log("Ignored a late Current Edit Buffer from the retired startup read");
        return false;
    }
    // Must come before the test for unasked buffers, which would let through a buffer that a
    // waiting Follow read has to refuse.
    if (!passesFollowRead(dump, correlation))
        return false;
    // An unasked buffer passes here and is left to the unsolicited window in arrived(). With a
    // load generation in flight it falls through and is dropped below for want of an arrival
    // token.
    if (!reads.token() && !arrivalToken && !reading_.generations.inFlight())
        return true;
    // Two empty tokens compare equal, so the arrival token is tested for presence too. Arrival A
    // with read B, A with no read, and none with read B are all dropped.
    if (!arrivalToken || arrivalToken != reads.token()) {
        context_.log("Ignored a Current Edit Buffer from outside the active read's arrival window");
        reading_.quietReadOwners.staleReplyArrived();
        return false;
    }
    const auto& route = correlation.activeReadRouteAtArrival;
    // The token alone is not enough: the route noted at arrival must be one the read asked on, and
    // the selected endpoints must accept this product and Device ID for it. A refused buffer
    // leaves the read waiting.
    if (!route || std::find(reads.routes().begin(), reads.routes().end(), *route) == reads.routes().end() ||
        !host_.selectedEndpoints().mayAnswer(*route, dump.header.product, dump.header.deviceID)) {
        context_.log("Ignored a Current Edit Buffer from another product/Device ID on the active read window");
        return false;
    }
    context_.log(fmt::format("Accepted Current Edit Buffer correlation: request product 0x{:02X}, response product "
                             "0x{:02X}, Device ID {}",
                             rawValue(route->product), rawValue(dump.header.product), dump.header.deviceID));
    return true;
}

bool SingleEffectDumpGate::passesFollowRead(const PCMSingleEffectDump& dump,
                                            const ReceivedSysExCorrelation& correlation)
{
    auto& selection = reading_.selection;
    const auto& reads = reading_.reads;
    const auto& arrivalToken = correlation.activeReadTokenAtArrival;
    // The state at arrival counts as well, so a buffer that came in while the Follow read was
    // awaited is still judged here if the wait has ended since.
    if (!selection.isAwaitingReadback() && !correlation.externalSelectionAwaitingReadbackAtArrival)
        return true;
    if (!arrivalToken || !reads.token() || arrivalToken != reads.token()) {
        std::string label = "the latest PCM selection";
        const auto device = link_.devicePreset();
        if (device)
            label = PCMLibraryPreset::locationLabel(device->bank, device->program);
        else if (const auto& followed = selection.followedSelection())
            label = wireLocationText(*followed);
        context_.log("Ignored a Current Edit Buffer which arrived before the correlated Follow read for " + label);
        // The buffer is dropped either way. When the user follows the device, the selection is
        // followed afresh, even if no device preset is known.
        if (host_.followsDevice())
            selection.follow(device, label, true);
        return false;
    }
    const auto q = selection.qualifiedFollow();
    if (!q)
        return true;
    const auto& routeAtArrival = correlation.activeReadRouteAtArrival;
    // A followed Device ID of 127 accepts a dump from any Device ID. Any other must be equal: with
    // 5, a dump from 5 matches and one from 6 does not.
    const bool deviceMatches = q->deviceID == 127 || q->deviceID == dump.header.deviceID;
    // The product may be the followed one or the one the active read was addressed to.
    const bool productMatches =
        dump.header.product == q->product || (routeAtArrival && routeAtArrival->product == dump.header.product);
    if (deviceMatches && productMatches)
        return true;
    context_.log(
        fmt::format("Ignored Follow Current Edit Buffer from product 0x{:02X}/Device ID {}; exact 0x15 "
                    "expects 0x{:02X}/{}, active read product {}",
                    rawValue(dump.header.product), dump.header.deviceID, rawValue(q->product), q->deviceID,
                    routeAtArrival ? fmt::format("0x{:02X}", rawValue(routeAtArrival->product)) : std::string("none")));
    return false;
}

} // namespace ostrel
