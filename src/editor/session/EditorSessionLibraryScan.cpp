/*
 * Runs the Library read as a chain of asynchronous steps: readLibrary resets the state,
 * sendLibraryRequest asks for the banks, handleLibrarySystemConfiguration turns them into slots,
 * and continueLibraryScan runs once per slot. library.libraryToken identifies the current read;
 * steps carry their own copy and do nothing once it no longer matches, so a newer read or a stop
 * cancels the older chain. The MIDI source and destination noted at the start are compared again
 * along the way, and a change ends the read. Both the normal end and stopLibraryScan retire the
 * token through endLibraryScan, which clears the per-read state.
 */
#include "editor/session/EditorSession.h"

#include "editor/catalog/ParameterCatalog.h"
#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

#include <algorithm>

// The Library read: the device's bank list (System Configuration), then one Effect Information
// request per slot, registers first, each sent 0.045 s after the previous send completed. Answers
// are never awaited or retried; they rename slots as they come.

namespace ostrel {
namespace {

// P0-P8, R0, R1 by their place; any other bank after them.
int bankOrderKey(uint8_t id)
{
    return id <= 10 ? id : id + 100;
}

// Gives banks 9 and 10 the keys -2 and -1, below bank 0. Banks 0, 9, 10 and 12 are therefore read
// in the order 9, 10, 0, 12.
int registersFirstKey(uint8_t id)
{
    return id == 9 ? -2 : id == 10 ? -1 : bankOrderKey(id);
}

} // namespace

// Meaningful only while a read is running, because endLibraryScan clears the noted ids. Callers
// therefore check the token first.
bool EditorSession::libraryReadRouteChanged() const
{
    return transport->selectedSourceID() != library.libraryReadSourceID ||
           transport->selectedDestinationID() != library.libraryReadDestinationID;
}

// Refusals come first, so a read that cannot start leaves the running operations and the shown
// list alone. After that the competing work is ended, a new token is set, the list is filled with
// what is already known, and the bank request waits for verbose mode to be suppressed.
void EditorSession::readLibrary(bool readsRegisterBanks)
{
    auto& l = library;
    if (commands.offlineMode) {
        l.libraryStatus.setIfChanged("Offline mode: reading the PCM is off.");
        return;
    }
    if (!canStartOperation("reading the Library"))
        return;
    // Kept in the shared state because it is needed again only when the last slot is done, many
    // callbacks later.
    l.libraryScanReadsRegisterBanks = readsRegisterBanks;
    l.libraryEmptySlotReplies = 0;
    if (!transport->selectedSourceID() || !transport->selectedDestinationID()) {
        setErrorText("The Library read was not started because " + routeUnavailableReason(true, true) + ".");
        return;
    }
    // From here the read takes over the device: the startup read, preset operations and a register
    // bank request are ended before the new token exists.
    retireStartupRead("the user started a Library scan", true, false);
    supersedePresetOperations({});
    exchangeOperationToken(std::nullopt, l.registerBankRequestToken,
                           [this](const std::optional<UUID>& old) { endRegisterBankRequest(old); });
    pauseCompetingRequestsForRead();
    const UUID token = makeToken();
    // Must come before the assignments below: cleaning up after an older read clears the device id
    // and both route ids, and would wipe the new values if it ran later.
    exchangeOperationToken(token, l.libraryToken, [this](const std::optional<UUID>& old) { endLibraryScan(old); });
    // Clamped before the cast, which would otherwise wrap: 300 becomes 255 here, not 44.
    const auto id = uint8_t(std::clamp(deviceID(), 0, 255));
    l.libraryReadDeviceID = id;
    l.libraryReadSourceID = transport->selectedSourceID();
    l.libraryReadDestinationID = transport->selectedDestinationID();
    l.libraryScanStartedToken.reset();
    l.libraryConfirmedIDs.clear();
    l.isScanningLibrary.setIfChanged(true);
    l.libraryProgress.setIfChanged(0.0);
    l.libraryBanks.setIfChanged(PCMLibraryBank::all());
    // The list is shown complete before any answer arrives, with factory names and register
    // placeholders. A register with a dumped effect takes its name and algorithm from the dump, or
    // "Empty register" if that effect is not valid.
    auto presets = factoryLibraryPresets();
    for (auto preset : PCMLibraryPreset::registerPlaceholders()) {
        if (auto it = l.bankDumpEffects.find(preset.id()); it != l.bankDumpEffects.end()) {
            preset.name = it->second.isValid() ? it->second.name : "Empty register";
            preset.algorithmName = ParameterCatalog::algorithmName(it->second.algorithmID);
        }
        presets.push_back(std::move(preset));
    }
    l.libraryPresets.setIfChanged(std::move(presets));
    l.libraryStatus.setIfChanged("550 slots shown · checking names stored in this VOR 91…");
    std::vector<uint8_t> request;
    try {
        request = PCM91SysEx::requestSystemConfiguration(id, PCMProductID::pcm90);
    } catch (const std::exception& error) {
        // The token is already set and the scan is shown as running, so a failure here has to go
        // through stopLibraryScan to undo both.
        stopLibraryScan(token, error.what());
        return;
    }
    // Both models answer the PCM 90 form; banks 5 and 6 then stand for R0 and R1.
    const VerboseSuppressionRoute route{PCMProductID::pcm90, id, l.libraryReadSourceID, l.libraryReadDestinationID};
    beginVerboseSuppression(token, route,
                            [weak = weak_from_this(), token, request](const VerboseSuppressionOutcome& outcome) {
                                if (auto self = weak.lock())
                                    self->sendLibraryRequest(outcome, token, request);
                            });
}

// Continues once verbose suppression has reported. The token is checked first because another read
// may have started in the meantime, and its state must not be touched.
void EditorSession::sendLibraryRequest(const VerboseSuppressionOutcome& outcome, const UUID& token,
                                       const std::vector<uint8_t>& request)
{
    auto& l = library;
    if (l.libraryToken != token)
        return;
    if (!outcome.route) {
        stopLibraryScan(token, outcome.error.errorDescription());
        return;
    }
    if (!routeIsStillSelected(*outcome.route)) {
        stopLibraryScan(token, "The MIDI destination changed before the Library request was sent.");
        return;
    }
    l.libraryRequestSentToken = token;
    // The bank list is optional: a device that does not answer within 1.5 s, or an output that
    // never confirms the request, leaves the built-in bank catalog in use.
    DeviceRequestLane::Handlers on;
    on.failed = [this, token](int, DeviceRequestLane::Failure failure, const std::string& detail) {
        if (library.libraryToken != token)
            return;
        // Silence is acceptable here and the read goes on with the built-in banks; any other
        // failure means the request did not get through, so the read stops.
        if (failure == DeviceRequestLane::Failure::responseTimedOut)
            handleLibrarySystemConfiguration(token, PCMLibraryBank::all());
        else
            stopLibraryScan(token, detail);
    };
    on.unconfirmed = [this, token](int) {
        if (library.libraryToken != token)
            return;
        log("System Configuration send completion timed out; continuing with the built-in bank catalog");
        handleLibrarySystemConfiguration(token, PCMLibraryBank::all());
    };
    libraryRequestLane.start(request,
                             {.sendConfirmationTimeout = timings.verboseModeCommandTimeout,
                              .responseTimeout = 1.5,
                              .attempts = 1,
                              .retriesFailedSends = false},
                             std::move(on));
}

// Runs at most once per read. Both a reported bank list and a timeout can lead here, and
// libraryScanStartedToken turns the later one away, which would otherwise start a second walk over
// the slots.
void EditorSession::handleLibrarySystemConfiguration(const UUID& token, const std::vector<PCMLibraryBank>& reported)
{
    auto& l = library;
    if (l.libraryToken != token || l.libraryScanStartedToken == token)
        return;
    // Ends the bank request before the name requests use the same lane.
    libraryRequestLane.close();
    l.libraryScanStartedToken = token;
    auto banks = reported;
    // Two orders are needed: this one, with the registers after the P banks, is for display, and
    // the second sort below puts the registers first for reading. Stable sorting keeps banks with
    // equal keys in their reported order.
    std::stable_sort(banks.begin(), banks.end(),
                     [](const auto& a, const auto& b) { return bankOrderKey(a.id) < bankOrderKey(b.id); });
    l.libraryBanks.setIfChanged(banks);
    std::stable_sort(banks.begin(), banks.end(),
                     [](const auto& a, const auto& b) { return registersFirstKey(a.id) < registersFirstKey(b.id); });
    LibrarySlots slots;
    // A bank with 50 programs adds programs 0 to 49, and one with a count of zero adds nothing, so
    // the list can end up empty even when banks were reported.
    for (const auto& bank : banks)
        for (int program = 0; program < bank.programCount; ++program)
            slots.emplace_back(bank.id, uint8_t(program));
    if (slots.empty()) {
        stopLibraryScan(token, "The PCM reported no effect banks.");
        return;
    }
    if (!l.libraryReadDeviceID) {
        stopLibraryScan(token, "The Library read lost its captured MIDI route.");
        return;
    }
    if (libraryReadRouteChanged()) {
        stopLibraryScan(token, "The MIDI destination changed during the Library read.");
        return;
    }
    l.libraryStatus.setIfChanged(fmt::format("550 slots shown · reading {} names from VOR 91…", slots.size()));
    prepareLibraryInformationWalk(token, {PCMProductID::pcm91}, 0, *l.libraryReadDeviceID, slots);
}

// Suppresses verbose mode for one product after another, then starts the walk. With the single
// product passed above, index 0 makes the suppression request, its result calls back with index 1,
// and that is past the end, so slot 0 is requested.
void EditorSession::prepareLibraryInformationWalk(const UUID& token, const std::vector<PCMProductID>& products,
                                                  size_t index, uint8_t id, const LibrarySlots& slots)
{
    if (library.libraryToken != token)
        return;
    if (libraryReadRouteChanged()) {
        stopLibraryScan(token, "The MIDI destination changed during the Library read.");
        return;
    }
    if (index >= products.size()) {
        continueLibraryScan(token, slots, 0, id);
        return;
    }
    const VerboseSuppressionRoute route{products[index], id, transport->selectedSourceID(),
                                        transport->selectedDestinationID()};
    beginVerboseSuppression(token, route,
                            [weak = weak_from_this(), token, products, index, id,
                             slots](const VerboseSuppressionOutcome& outcome) {
                                if (auto self = weak.lock())
                                    self->libraryRequestSendResult(outcome, token, products, index, id, slots);
                            });
}

// Repeats the token and route checks because both may have changed while the suppression was under
// way, then moves to the next product.
void EditorSession::libraryRequestSendResult(const VerboseSuppressionOutcome& outcome, const UUID& token,
                                             const std::vector<PCMProductID>& products, size_t index, uint8_t id,
                                             const LibrarySlots& slots)
{
    if (library.libraryToken != token)
        return;
    if (!outcome.route) {
        stopLibraryScan(token, outcome.error.errorDescription());
        return;
    }
    if (!routeIsStillSelected(*outcome.route)) {
        stopLibraryScan(token, "The MIDI destination changed while the Library was being prepared.");
        return;
    }
    prepareLibraryInformationWalk(token, products, index + 1, id, slots);
}

// Handles one slot per call and is called again with the next index after each confirmed send. The
// token and route are checked each time, so a change takes effect before the next request goes
// out.
void EditorSession::continueLibraryScan(const UUID& token, const LibrarySlots& slots, size_t index, uint8_t id)
{
    auto& l = library;
    if (l.libraryToken != token)
        return;
    if (libraryReadRouteChanged()) {
        stopLibraryScan(token, "The MIDI destination changed during the Library read.");
        return;
    }
    // The ending without an error text. Unlike stopLibraryScan it still schedules the register
    // banks, also when the walk gave up early. The token is retired first, so late callbacks of
    // this read find no match.
    const auto finish = [&](double progress, const std::string& status, const std::string& line) {
        exchangeOperationToken(std::nullopt, l.libraryToken,
                               [this](const std::optional<UUID>& old) { endLibraryScan(old); });
        l.libraryScanStartedToken.reset();
        l.isScanningLibrary.setIfChanged(false);
        l.libraryProgress.setIfChanged(progress);
        l.libraryStatus.setIfChanged(status);
        log(line);
        scheduleRegisterBanksAfterScan();
    };
    // A device that answers none of the first 24 requests does not know Effect Information.
    if (index == 24 && l.libraryConfirmedIDs.empty()) {
        // Reached on the call after slots 0 to 23 were requested, and only if none was confirmed
        // by then. A single answer lets the walk run to its end, and a list shorter than 24 slots
        // ends normally below.
        finish(0.0,
               l.libraryScanReadsRegisterBanks ? "PCM answered none of the first 24 requests · requesting R0/R1 banks…"
                                               : "PCM answered none of the first 24 requests",
               "Stopped library scan: PCM did not answer Effect Information requests");
        return;
    }
    if (index >= slots.size()) {
        std::string status = l.libraryConfirmedIDs.empty()
                                 ? std::string("PCM returned no names")
                                 : fmt::format("550 slots · {} confirmed from VOR 91", l.libraryConfirmedIDs.size());
        if (l.libraryScanReadsRegisterBanks)
            status += " · requesting R0/R1 banks…";
        finish(1.0, status,
               fmt::format("Library scan finished: {} PCM replies, {} empty slots", l.libraryConfirmedIDs.size(),
                           l.libraryEmptySlotReplies));
        return;
    }
    const auto [bank, program] = slots[index];
    std::vector<uint8_t> request;
    try {
        request = PCM91SysEx::requestEffectInformation(id, PCMProductID::pcm91, bank, program);
    } catch (const std::exception& error) {
        stopLibraryScan(token, error.what());
        return;
    }
    l.libraryRequestedPresetIDs.insert(PCMLibraryPreset{bank, program, {}, {}}.id());
    // Answers are not awaited: the next request follows the confirmed send after a short pause.
    DeviceRequestLane::Handlers on;
    // Progress counts sent requests, not answers. With 550 slots the first send gives 1/550 and
    // the last, at index 549, gives 1.0; the call after that finds no slot and finishes.
    on.sent = [this, token, index, slots, id](int) {
        if (library.libraryToken != token)
            return;
        library.libraryProgress.setIfChanged(double(index + 1) / double(slots.size()));
        libraryRequestLane.afterQuiet(timings.libraryInformationRequestInterval,
                                      [this, token, slots, index, id] { continueLibraryScan(token, slots, index + 1, id); });
    };
    // One failed send ends the whole read instead of skipping the slot. No token check is needed
    // here because stopLibraryScan makes it.
    on.failed = [this, token](int, DeviceRequestLane::Failure, const std::string& detail) {
        stopLibraryScan(token, "Effect Information request failed: " + detail);
    };
    on.unconfirmed = [this, token, index](int) {
        stopLibraryScan(token, fmt::format("MIDI did not confirm Effect Information request {}; the Library scan was "
                                           "stopped safely.",
                                           index + 1));
    };
    libraryRequestLane.start(std::move(request),
                             {.sendConfirmationTimeout = timings.verboseModeCommandTimeout,
                              .attempts = 1,
                              .retriesFailedSends = false,
                              .answerWait = DeviceRequestLane::AnswerWait::none},
                             std::move(on));
}

void EditorSession::scheduleRegisterBanksAfterScan()
{
    if (!library.libraryScanReadsRegisterBanks)
        return;
    // Holds the session weakly, so if it is gone when the delay ends, nothing is requested.
    mainQueue().asyncAfter(0.5, [weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->startRegisterBanksAfterScan();
    });
}

void EditorSession::startRegisterBanksAfterScan()
{
    // A new scan may have begun during the delay. It then keeps the device to itself and decides
    // about the register banks at its own end.
    if (!library.isScanningLibrary)
        requestRegisterBankRead(9, {10}, {});
}

// Ends the read with an error. A token that is no longer current is ignored, so a late failure of
// an older read cannot stop a newer one. Names already received stay in the list; the reason goes
// to the error text while the status stays general.
void EditorSession::stopLibraryScan(const UUID& token, const std::string& message)
{
    auto& l = library;
    if (l.libraryToken != token)
        return;
    libraryRequestLane.close();
    exchangeOperationToken(std::nullopt, l.libraryToken, [this](const std::optional<UUID>& old) { endLibraryScan(old); });
    l.libraryScanStartedToken.reset();
    l.isScanningLibrary.setIfChanged(false);
    l.libraryProgress.setIfChanged(0.0);
    l.libraryStatus.setIfChanged("Library scan failed");
    setErrorText(message);
}

// Cleans up after a token that was replaced or removed. The current token must already be in place
// when this runs, because the comparison decides whether anything ended.
void EditorSession::endLibraryScan(const std::optional<UUID>& retired)
{
    auto& l = library;
    releaseVerboseSuppression(retired, l.libraryToken);
    // The same token, or none before and none now, means no read ended, so the fields still belong
    // to their owner.
    if (retired == l.libraryToken)
        return;
    l.libraryRequestSentToken.reset();
    l.libraryRequestedPresetIDs.clear();
    libraryRequestLane.close();
    l.libraryReadDeviceID.reset();
    l.libraryReadSourceID.reset();
    l.libraryReadDestinationID.reset();
}

} // namespace ostrel
