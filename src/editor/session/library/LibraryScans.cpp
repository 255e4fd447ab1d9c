/*
 * Reads the names stored in the device's slots and publishes the bank list, preset list, status
 * and progress. `read` asks for the bank list; `beginWalk` turns the answer, or the built-in
 * catalogue, into a list of slots; `prepareWalk` turns verbose mode off; `continueWalk` then sends
 * one name request per slot. Name replies come in separately through `effectInformationArrived`,
 * and the walk does not wait for them. `token_` ties the steps together: a callback with an older
 * token does nothing, and `finish`, `stop` and `cancel` end a read by clearing it.
 */
#include "editor/session/library/LibraryScans.h"

#include "editor/catalog/ParameterCatalog.h"
#include "editor/session/library/LibraryHost.h"
#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/library/RegisterBankReads.h"
#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>

namespace ostrel {
namespace {

// P0-P8, R0, R1 by their place; any other bank after them.
int bankOrderKey(uint8_t id)
{
    // Bank 11 gets key 111, well behind R1 at 10.
    return id <= 10 ? id : id + 100;
}

// The list's entry of `preset`'s slot; the end when the slot is not listed.
std::vector<PCMLibraryPreset>::iterator slotEntry(std::vector<PCMLibraryPreset>& presets,
                                                  const PCMLibraryPreset& preset)
{
    return std::find_if(presets.begin(), presets.end(), [&](const PCMLibraryPreset& entry) {
        return entry.bank == preset.bank && entry.program == preset.program;
    });
}

// Puts R0 and R1 in front: banks 0, 9, 10 are walked as 9, 10, 0. Only the order of requests uses
// this key; the published bank list is sorted by `bankOrderKey`.
int registersFirstKey(uint8_t id)
{
    return id == 9 ? -2 : id == 10 ? -1 : bankOrderKey(id);
}

} // namespace

// Until the first read the bank list is the built-in catalogue and the preset list is empty.
LibraryScans::LibraryScans(SessionContext& context, DeviceLink& link, LibraryHost& host, MainQueue& queue,
                           RegisterBankReads& bankReads, const RegisterBankCache& bankCache, ObservableObject& owner)
    : context_(context), link_(link), host_(host), bankReads_(bankReads), bankCache_(bankCache),
      lane_(queue, link.requestSend()), banks_(owner, PCMLibraryBank::all()), presets_(owner, {}), status_(owner, {}),
      progress_(owner, 0.0), scanning_(owner, false)
{
}

// Compares the current selection with the one captured by `read`, so the result means something
// only while a read holds its token.
bool LibraryScans::routeChanged() const
{
    return link_.selectedSource() != readSourceID_ || link_.selectedDestination() != readDestinationID_;
}

void LibraryScans::exchangeToken(std::optional<UUID> token)
{
    const std::optional<UUID> retired = std::exchange(token_, std::move(token));
    link_.releaseVerboseMode(retired, token_);
    if (retired == token_)
        return;
    // Everything tied to the old read goes with its token, so a late name reply no longer matches
    // a requested slot. `confirmedIDs_` stays, because names arriving after the read still quote
    // its count; the next `read` clears it.
    requestSentToken_.reset();
    requestedIDs_.clear();
    lane_.close();
    readDeviceID_.reset();
    readSourceID_.reset();
    readDestinationID_.reset();
    if (retired && !token_)
        link_.unkeyedRequestEnded();
}

void LibraryScans::read(bool readsRegisterBanks)
{
    if (link_.isOffline()) {
        status_.setIfChanged("Offline mode: reading the PCM is off.");
        return;
    }
    if (!context_.canStartOperation("reading the Library"))
        return;
    readsRegisterBanks_ = readsRegisterBanks;
    emptySlotReplies_ = 0;
    // Checked before the device is taken over and the token replaced, so a refused read leaves the
    // published lists as they are.
    if (!link_.selectedSource() || !link_.selectedDestination()) {
        context_.showError("The Library read was not started because " + link_.routeUnavailableReason(true, true) +
                           ".");
        return;
    }
    host_.handOverDevice();
    const UUID token = context_.makeToken();
    // Must come before the device ID and route are captured below, because exchanging the token
    // resets them.
    exchangeToken(token);
    const auto id = uint8_t(std::clamp(context_.deviceID(), 0, 255));
    readDeviceID_ = id;
    readSourceID_ = link_.selectedSource();
    readDestinationID_ = link_.selectedDestination();
    walkStartedToken_.reset();
    confirmedIDs_.clear();
    scanning_.setIfChanged(true);
    progress_.setIfChanged(0.0);
    banks_.setIfChanged(PCMLibraryBank::all());
    auto presets = host_.factoryPresets();
    // Registers start as placeholders, but one already received in a bank dump shows its dumped
    // name and algorithm at once. A dumped effect that is not valid is listed as an empty
    // register.
    for (auto preset : PCMLibraryPreset::registerPlaceholders()) {
        if (const auto dumped = bankCache_.dumpedEffect(preset.id())) {
            preset.name = dumped->isValid() ? dumped->name : "Empty register";
            preset.algorithmName = ParameterCatalog::algorithmName(dumped->algorithmID);
        }
        presets.push_back(std::move(preset));
    }
    presets_.setIfChanged(std::move(presets));
    status_.setIfChanged("550 slots shown · checking names stored in this VOR 91…");
    std::vector<uint8_t> request;
    try {
        request = PCM91SysEx::requestSystemConfiguration(id, PCMProductID::pcm90);
    } catch (const std::exception& error) {
        // The token is already current here, so `stop` accepts it and turns the scanning flag off
        // again.
        stop(token, error.what());
        return;
    }
    // Both models answer the PCM 90 form; banks 5 and 6 then stand for R0 and R1.
    const VerboseSuppressionRoute route{PCMProductID::pcm90, id, readSourceID_, readDestinationID_};
    withVerboseModeOff(token, route, "The MIDI destination changed before the Library request was sent.",
                       [this, token, request] { sendConfigurationRequest(token, request); });
}

// Runs `then` only if the read is still current, verbose mode was prepared and the route is still
// selected. An outdated read ends silently; the other two cases stop the read with a message.
void LibraryScans::withVerboseModeOff(const UUID& token, const VerboseSuppressionRoute& route,
                                      const std::string& routeChangedText, std::function<void()> then)
{
    link_.suppressVerboseMode(
        token, route,
        onVerboseModeRoute([this, token, routeChangedText, then = std::move(then)](
                               const std::optional<VerboseSuppressionRoute>& sentOn, const std::string& error) {
            if (token_ != token)
                return;
            if (!sentOn)
                stop(token, error);
            else if (!link_.routeIsStillSelected(*sentOn))
                stop(token, routeChangedText);
            else
                then();
        }));
}

void LibraryScans::sendConfigurationRequest(const UUID& token, const std::vector<uint8_t>& request)
{
    // Set before the lane starts, because `tokenAtArrival` credits a reply to this read only once
    // this token matches.
    requestSentToken_ = token;
    // The bank list is optional: a device that does not answer in time, or an output that
    // never confirms the request, leaves the built-in bank catalog in use.
    DeviceRequestLane::Handlers on;
    // Only a missing answer lets the read go on with the built-in banks; any other failure stops
    // it.
    on.failed = [this, token](int, DeviceRequestLane::Failure failure, const std::string& detail) {
        if (token_ != token)
            return;
        if (failure == DeviceRequestLane::Failure::responseTimedOut) {
            host_.configurationWentUnanswered();
            beginWalk(token, PCMLibraryBank::all());
        } else
            stop(token, detail);
    };
    on.unconfirmed = [this, token](int) {
        if (token_ != token)
            return;
        context_.log("System Configuration send completion timed out; continuing with the built-in bank catalog");
        host_.configurationWentUnanswered();
        beginWalk(token, PCMLibraryBank::all());
    };
    lane_.start(request,
                {.sendConfirmationTimeout = context_.timings().verboseModeCommandTimeout,
                 .responseTimeout = EditorSessionPacing::bankListResponseTimeout,
                 .attempts = 1,
                 .retriesFailedSends = false},
                std::move(on));
}

// The bank list reply, its timeout and an unconfirmed send can each lead here for the same read.
// `walkStartedToken_` lets the first one through and turns the rest away, so the slots are not
// walked twice.
void LibraryScans::beginWalk(const UUID& token, const std::vector<PCMLibraryBank>& reported)
{
    if (token_ != token || walkStartedToken_ == token)
        return;
    // The configuration request is finished with, however it ended; the lane is needed for the
    // name requests.
    lane_.close();
    walkStartedToken_ = token;
    auto banks = reported;
    // Sorted twice: the first order is published for display, the second decides which slots are
    // asked first. Both sorts are stable, so entries with equal keys keep their order.
    std::stable_sort(banks.begin(), banks.end(),
                     [](const auto& a, const auto& b) { return bankOrderKey(a.id) < bankOrderKey(b.id); });
    banks_.setIfChanged(banks);
    std::stable_sort(banks.begin(), banks.end(),
                     [](const auto& a, const auto& b) { return registersFirstKey(a.id) < registersFirstKey(b.id); });
    // One entry per program: two banks of 50 give 100 slots, with programs 0 to 49 in each. A bank
    // with no programs adds none.
    Slots slots;
    for (const auto& bank : banks)
        for (int program = 0; program < bank.programCount; ++program)
            slots.emplace_back(bank.id, uint8_t(program));
    if (slots.empty()) {
        stop(token, "The PCM reported no effect banks.");
        return;
    }
    if (!readDeviceID_) {
        stop(token, "The Library read lost its captured MIDI route.");
        return;
    }
    if (routeChanged()) {
        stop(token, "The MIDI destination changed during the Library read.");
        return;
    }
    status_.setIfChanged(fmt::format("550 slots shown · reading {} names from VOR 91…", slots.size()));
    // The slots are asked for in the PCM 91 form, so verbose mode is prepared again for that
    // product; the bank list went out in the PCM 90 form.
    prepareWalk(token, {PCMProductID::pcm91}, 0, *readDeviceID_, slots);
}

// Handles one product per call and calls itself with the next index once verbose mode is off. With
// the single product passed by `beginWalk`, index 0 prepares it and index 1 starts the walk at
// slot 0.
void LibraryScans::prepareWalk(const UUID& token, const std::vector<PCMProductID>& products, size_t index,
                               uint8_t deviceID, const Slots& slots)
{
    if (token_ != token)
        return;
    if (routeChanged()) {
        stop(token, "The MIDI destination changed during the Library read.");
        return;
    }
    if (index >= products.size()) {
        continueWalk(token, slots, 0, deviceID);
        return;
    }
    const VerboseSuppressionRoute route{products[index], deviceID, link_.selectedSource(), link_.selectedDestination()};
    withVerboseModeOff(
        token, route, "The MIDI destination changed while the Library was being prepared.",
        [this, token, products, index, deviceID, slots] { prepareWalk(token, products, index + 1, deviceID, slots); });
}

// Sends the request for one slot and, after the confirmed send and a pause, is called again for
// the next index. The token and the route are checked anew on each call, since either can change
// during the pause.
void LibraryScans::continueWalk(const UUID& token, const Slots& slots, size_t index, uint8_t deviceID)
{
    if (token_ != token)
        return;
    if (routeChanged()) {
        stop(token, "The MIDI destination changed during the Library read.");
        return;
    }
    // A device that answers none of the first 24 requests does not know Effect Information.
    if (index == 24 && confirmedIDs_.empty()) {
        // Index 24 is reached after the requests for slots 0 to 23 went out. The test is made at
        // that index alone, so a single name received by then lets the walk run to its end.
        finish(0.0,
               readsRegisterBanks_ ? "PCM answered none of the first 24 requests · requesting R0/R1 banks…"
                                   : "PCM answered none of the first 24 requests",
               "Stopped library scan: PCM did not answer Effect Information requests");
        return;
    }
    if (index >= slots.size()) {
        // The text is built before `finish` runs. Reaching the end sets progress to 1.0 even if no
        // names came back, because progress counts requests sent.
        std::string status = confirmedIDs_.empty()
                                 ? std::string("PCM returned no names")
                                 : fmt::format("550 slots · {} confirmed from VOR 91", confirmedIDs_.size());
        if (readsRegisterBanks_)
            status += " · requesting R0/R1 banks…";
        finish(1.0, status,
               fmt::format("Library scan finished: {} PCM replies, {} empty slots", confirmedIDs_.size(),
                           emptySlotReplies_));
        return;
    }
    const auto [bank, program] = slots[index];
    std::vector<uint8_t> request;
    try {
        request = PCM91SysEx::requestEffectInformation(deviceID, PCMProductID::pcm91, bank, program);
    } catch (const std::exception& error) {
        stop(token, error.what());
        return;
    }
    // Noted before the send, so a reply that overtakes the send confirmation is still accepted.
    // The names are left empty, so matching relies on `id()` giving the same text for the slot
    // whatever its names are.
    requestedIDs_.insert(PCMLibraryPreset{bank, program, {}, {}}.id());
    // Answers are not awaited: the next request follows the confirmed send after a short pause.
    DeviceRequestLane::Handlers on;
    on.sent = [this, token, index, slots, deviceID](int) {
        if (token_ != token)
            return;
        // For 100 slots, the first confirmed send gives 0.01 and the last 1.0.
        progress_.setIfChanged(double(index + 1) / double(slots.size()));
        lane_.afterQuiet(context_.timings().libraryInformationRequestInterval,
                         [this, token, slots, index, deviceID] { continueWalk(token, slots, index + 1, deviceID); });
    };
    // No token test is needed here or in the next handler, because `stop` makes it.
    on.failed = [this, token](int, DeviceRequestLane::Failure, const std::string& detail) {
        stop(token, "Effect Information request failed: " + detail);
    };
    on.unconfirmed = [this, token, index](int) {
        stop(token, fmt::format("MIDI did not confirm Effect Information request {}; the Library scan was "
                                "stopped safely.",
                                index + 1));
    };
    // One attempt and no wait for an answer: a silent slot costs only the pause, but a send that
    // fails or goes unconfirmed ends the whole scan.
    lane_.start(std::move(request),
                {.sendConfirmationTimeout = context_.timings().verboseModeCommandTimeout,
                 .attempts = 1,
                 .retriesFailedSends = false,
                 .answerWait = DeviceRequestLane::AnswerWait::none},
                std::move(on));
}

// Makes no token check of its own; the caller must have made sure that the read is current.
void LibraryScans::finish(double progress, const std::string& status, const std::string& line)
{
    exchangeToken(std::nullopt);
    walkStartedToken_.reset();
    scanning_.setIfChanged(false);
    progress_.setIfChanged(progress);
    status_.setIfChanged(status);
    context_.log(line);
    if (!readsRegisterBanks_)
        return;
    // A new read may start during the delay. The bank reads are then skipped here, and that read
    // requests them at its own end if it was asked to.
    context_.after(EditorSessionPacing::registerBankReadAfterScanDelay, [this] {
        if (!scanning_.get())
            bankReads_.read(9, {10}, {}); // R0, then R1
    });
}

// Only the current read can be stopped, so of several failures the first is reported and later
// ones find the token gone. Names already received stay in the list.
void LibraryScans::stop(const UUID& token, const std::string& message)
{
    if (token_ != token)
        return;
    lane_.close();
    exchangeToken(std::nullopt);
    walkStartedToken_.reset();
    scanning_.setIfChanged(false);
    progress_.setIfChanged(0.0);
    status_.setIfChanged("Library scan failed");
    context_.showError(message);
}

// Ends whichever read is running, without a token to compare. No error is shown and the status
// text stays as it was.
void LibraryScans::cancel()
{
    exchangeToken(std::nullopt);
    walkStartedToken_.reset();
    scanning_.setIfChanged(false);
    progress_.setIfChanged(0.0);
}

// Replacing an entry keeps its place; only a newly added slot makes the list be sorted again.
void LibraryScans::putPreset(const PCMLibraryPreset& preset)
{
    auto presets = presets_.get();
    if (const auto same = slotEntry(presets, preset); same != presets.end()) {
        *same = preset;
    } else {
        presets.push_back(preset);
        std::stable_sort(presets.begin(), presets.end(), libraryOrderPrecedes);
    }
    presets_.setIfChanged(std::move(presets));
}

// A slot that is not listed is ignored, so the list never grows here.
void LibraryScans::replaceListedPreset(const PCMLibraryPreset& preset)
{
    presets_.modify([&](auto& presets) {
        if (const auto it = slotEntry(presets, preset); it != presets.end())
            *it = preset;
    });
}

// A new slot is appended without sorting, unlike in `putPreset`.
void LibraryScans::recordSlot(const PCMLibraryPreset& preset)
{
    presets_.modify([&](auto& presets) {
        if (const auto it = slotEntry(presets, preset); it != presets.end())
            *it = preset;
        else
            presets.push_back(preset);
    });
}

// Between the start of a read and its first request there is a token but nothing to answer, so a
// reply arriving then gets none. The same goes for one that came in or would be answered on
// another route.
std::optional<UUID> LibraryScans::tokenAtArrival(const std::optional<std::string>& source,
                                                 const std::optional<std::string>& destination) const
{
    // An absent identifier equals only an absent one.
    if (token_ && requestSentToken_ == token_ && source == readSourceID_ && destination == readDestinationID_)
        return token_;
    return std::nullopt;
}

void LibraryScans::systemConfigurationArrived(const std::vector<PCMLibraryBank>& banks, const PCMSysExHeader& header,
                                              const std::optional<UUID>& tokenAtArrival)
{
    // Without a read the reply is only logged, and the published banks stay as they are.
    if (!token_) {
        context_.log("Received system configuration");
        return;
    }
    // The token was taken when the reply arrived. If a read started or ended since then, the two
    // differ and the reply is not used.
    if (tokenAtArrival != token_) {
        context_.log("Ignored a System Configuration which arrived before the active Library read");
        return;
    }
    // The read asks in the PCM 90 form, which both models answer.
    const bool owned = header.product == PCMProductID::pcm90 && readDeviceID_ && !routeChanged() &&
                       deviceIDsAgree(*readDeviceID_, header.deviceID);
    if (!owned) {
        context_.log("Ignored System Configuration from another product/Device ID");
        return;
    }
    // A repeated reply gets this far too and is turned away in `beginWalk`.
    beginWalk(*token_, banks);
}

void LibraryScans::effectInformationArrived(const PCMLibraryPreset& preset, const PCMSysExHeader& header,
                                            const std::optional<UUID>& tokenAtArrival)
{
    const bool scanning = isScanning();
    const std::string slot = preset.id();
    if (scanning) {
        // During a scan a name counts only if it arrived for this read, from the expected product
        // and Device ID, and for a slot already asked for. A slot further down the walk is
        // therefore refused until its own request is noted.
        const bool owned = token_ && tokenAtArrival == token_ && requestedIDs_.count(slot) &&
                           header.product == PCMProductID::pcm91 && readDeviceID_ &&
                           deviceIDsAgree(*readDeviceID_, header.deviceID);
        if (!owned) {
            context_.log("Ignored Effect Information outside the active Library request set");
            return;
        }
    }
    putPreset(preset);
    if (scanning) {
        // A set, so a slot answered twice is counted once.
        confirmedIDs_.insert(slot);
        status_.setIfChanged(fmt::format("550 slots shown · {} confirmed from VOR 91", confirmedIDs_.size()));
        return;
    }
    // Outside a scan the name is listed but not added to the confirmed count, which still
    // describes the last read.
    status_.setIfChanged(fmt::format("550 slots · {} confirmed from VOR 91", confirmedIDs_.size()));
}

// Returns true when the scan takes the failure as its own, and false when the caller has to deal
// with it. The count appears only in the closing log line; no slot in the list is changed.
bool LibraryScans::takeEmptySlotFailure(PCMProductID product)
{
    if (!isScanning() || product != PCMProductID::pcm91)
        return false;
    ++emptySlotReplies_; // the slot asked for holds no preset
    return true;
}

} // namespace ostrel
