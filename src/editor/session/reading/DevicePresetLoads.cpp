/*
 * Selects a stored preset in the device, either by channel MIDI alone or followed by a read that
 * brings its sound into the editor. The editing path is a chain of callbacks: loadForEditing takes
 * a generation and sends, sent commits the recall, and settled chooses between the device map and
 * a real read. The later steps compare their generation with the one in flight and stop, without
 * running the completion, once a newer load has taken over. When older replies may still arrive, a
 * quiet wait takes the place of the settle delay.
 */
#include "editor/session/reading/DevicePresetLoads.h"

#include "editor/session/link/ProgramSelection.h"
#include "editor/session/link/SysExIngress.h"
#include "editor/session/reading/CurrentEditBufferReads.h"
#include "editor/session/reading/PresetLoadGenerations.h"
#include "editor/session/reading/ReadQuiescence.h"
#include "editor/session/reading/ReadingHost.h"
#include "editor/session/reading/ReadingLanes.h"
#include "editor/session/reading/StartupRead.h"

#include <fmt/format.h>

#include <algorithm>

namespace ostrel {

DevicePresetLoads::DevicePresetLoads(SessionContext& context, DeviceLink& link, ReadingHost& host,
                                     const ReadingLanes& lanes)
    : context_(context), link_(link), host_(host), reads_(lanes.reads), quiescence_(lanes.quiescence),
      generations_(lanes.generations), selection_(lanes.selection), startup_(lanes.startup), ingress_(lanes.ingress)
{
}

// ---- Load in PCM

void DevicePresetLoads::loadInDevice(const PCMLibraryPreset& preset)
{
    // The name probe re-enters this method from the top, so this test and those below run again on
    // the state as it is after the probe.
    if (link_.isOffline()) {
        host_.openOffline(preset);
        return;
    }
    // A register is first asked for its current name; the command comes back when it has answered.
    if (host_.probeRegisterName(preset, [this](const PCMLibraryPreset& probed) { loadInDevice(probed); }))
        return;
    if (!context_.canStartOperation("loading a preset in PCM"))
        return;
    // Start-up work ends here even if the load then stops for want of a destination or a wire
    // bank: the user's choice already replaces it.
    host_.cancelStartupActions("the user chose another Library preset");
    const std::string slot = PCMLibraryPreset::locationLabel(preset.bank, preset.program);
    startup_.retire("the user chose " + slot + " " + preset.name + " from Library", true, false);
    if (!link_.hasDestination()) {
        context_.showError("The preset was not loaded in the PCM because " + link_.routeUnavailableReason(false, true) +
                           ".");
        return;
    }
    const auto wireBank = selection_.wireBank(preset.bank, preset.program, "Loading " + slot + " in PCM");
    if (!wireBank)
        return;
    selection_.supersedeKeepingAmbiguousSelection();
    host_.dropPendingLibraryLoad();
    // Set before the send, so the program is already awaited when the result comes;
    // channelLoadSent takes it back on failure.
    selection_.awaitReadbackOf(preset);
    context_.leaveComparisonSnapshot();
    link_.forgetRegisterConfirmation();
    selection_.send(*wireBank, preset.program, context_.midiChannel(),
                    [this, preset](const MIDISendResult& result) { channelLoadSent(result, preset); });
}

void DevicePresetLoads::channelLoadSent(const MIDISendResult& result, const PCMLibraryPreset& preset)
{
    const std::string label = PCMLibraryPreset::locationLabel(preset.bank, preset.program);
    if (result.succeeded()) {
        context_.showStatus("Sent MIDI Bank Select + Program Change for " + label + " " + preset.name +
                            ". Press Read PCM before starting Random FX or Wild FX.");
        context_.log("Loaded " + label + " with channel MIDI");
        return;
    }
    // The send failed, so no readback of this program is due. The comparison snapshot and the
    // pending Library load given up before the send are not brought back.
    selection_.forgetReadback();
    context_.showError(result.errorDescription());
}

// ---- Loads for editing

void DevicePresetLoads::loadForEditing(const PCMLibraryPreset& preset, bool isCreative,
                                       std::function<void()> completion)
{
    // Both directions are needed here, unlike in Load in PCM: the Program Change goes out and the
    // edit buffer has to come back.
    if (!link_.hasSource() || !link_.hasDestination()) {
        context_.showError("The Library preset was not loaded because " + link_.routeUnavailableReason(true, true) +
                           ".");
        return;
    }
    const std::string label = PCMLibraryPreset::locationLabel(preset.bank, preset.program);
    // Resolved before the load changes any state, so without a wire bank the running load and the
    // undo state stay as they are.
    const auto wireBank = selection_.wireBank(preset.bank, preset.program, "Loading " + label + " for editing");
    if (!wireBank)
        return;
    // The device is about to hold another preset, which would answer what the discovery still asks
    // about the old one; the new preset's discovery follows its read.
    host_.endRunningMetadataDiscovery("Ended the metadata discovery of the replaced preset before loading " + label);
    // Captured first, because starting the generation supersedes running work and the comparison
    // snapshot is left further down; the undo step has to hold the state before both.
    const auto restorable = exactRestoreState(isCreative);
    selection_.forgetReadback();
    host_.forgetDeviceDisplayValues();
    // Named values, not a structured binding: Debian's clang 14 cannot capture those in a lambda.
    const auto started = startGeneration(isCreative);
    const uint64_t generation = started.first;
    const bool needsQuiescence = started.second;
    // With no restorable state the remembered one is forgotten, so an older load's state cannot
    // become this load's undo step.
    if (restorable)
        host_.rememberBeforeLoad(generation, *restorable, "Load " + label + " " + preset.name);
    else
        host_.forgetBeforeLoad();
    // Begun before the Program Change goes out; sent then finds the wait pending and leaves the
    // read to it. The completion is passed as a copy because the send callback below needs its
    // own.
    if (needsQuiescence)
        waitForQuietBeforeRead(generation, preset, completion);
    context_.leaveComparisonSnapshot();
    link_.forgetRegisterConfirmation();
    context_.showStatus("Loading " + label + " " + preset.name + " in the VOR 91…");
    selection_.send(*wireBank, preset.program, context_.midiChannel(),
                    [this, generation, preset, completion](const MIDISendResult& result) {
                        sent(result, generation, preset, completion);
                    });
}

std::pair<uint64_t, bool> DevicePresetLoads::startGeneration(bool isCreative)
{
    // Asked before the supersession, which may end the very read whose late reply makes the wait
    // necessary.
    const bool needsQuiescence = !quiescence_.mayReadWithoutWaiting(false);
    host_.supersedePresetOperations(
        {.cancelsCreativeWork = !isCreative, .disarmsCommittedRecall = true, .preservesStartupActions = false});
    // Taken after the supersession, so that ending the earlier load cannot hit the new generation.
    const uint64_t generation = generations_.startLoad();
    host_.soundIsNoLongerEditorOnly();
    return {generation, needsQuiescence};
}

std::optional<EditorHistoryState> DevicePresetLoads::exactRestoreState(bool isCreative) const
{
    if (isCreative || !context_.effect())
        return std::nullopt;
    // Only a state the device can be put back into exactly is worth an undo step.
    auto state = context_.currentState();
    if (host_.canRestoreExactly(state))
        return state;
    return std::nullopt;
}

void DevicePresetLoads::waitForQuietBeforeRead(uint64_t generation, const PCMLibraryPreset& preset,
                                               std::function<void()> completion)
{
    PendingPresetReadQuiescence request;
    request.owner = PresetReadQuiescenceOwner::generatedLoad;
    request.loadGeneration = generation;
    request.preset = preset;
    request.completion = std::move(completion);
    quiescence_.begin(std::move(request));
}

void DevicePresetLoads::sent(const MIDISendResult& result, uint64_t generation, const PCMLibraryPreset& preset,
                             std::function<void()> completion)
{
    // A send result can come after a newer load has started. With generation 5 in flight, the
    // result for 4 is ignored, success or failure alike, so it can neither commit nor cancel the
    // newer load.
    if (generations_.inFlight() != generation) {
        context_.log(fmt::format("Ignored stale preset-load completion for generation {}", generation));
        return;
    }
    if (result.failed()) {
        // After a failed send the device is not taken to have changed its program, so the
        // committed recall is not disarmed.
        cancelRead(generation, false);
        context_.showError(result.errorDescription());
        return;
    }
    // This has to come before the delayed call, since settled requires the committed recall as
    // well as the generation in flight.
    generations_.commitRecall(generation, preset);
    const std::string label = PCMLibraryPreset::locationLabel(preset.bank, preset.program);
    context_.log("Loaded " + label + " in PCM before opening Editor");
    const auto& quiescence = quiescence_.pending();
    // A wait of another owner or generation does not count; the load then goes through the settle
    // delay, and settled judges the input again.
    if (quiescence && quiescence->owner == PresetReadQuiescenceOwner::generatedLoad &&
        quiescence->loadGeneration == generation) {
        quiescence_.show("Loaded " + label + " · draining older Current Edit Buffer replies before a safe read…");
        return;
    }
    context_.after(
        context_.timings().presetLoadSettleDelay,
        [this, generation, preset, completion = std::move(completion)] { settled(generation, preset, completion); });
}

void DevicePresetLoads::settled(uint64_t generation, const PCMLibraryPreset& preset, std::function<void()> completion)
{
    // A newer load may start or the recall may be disarmed during the delay; either ends this load
    // without its completion.
    if (generations_.inFlight() != generation || generations_.committedRecall() != generation)
        return;
    // Judged again after the delay, because the input may have become busy since the load started.
    if (quiescence_.loadRequiringQuiet() == generation || ingress_.isBusy()) {
        waitForQuietBeforeRead(generation, preset, std::move(completion));
        return;
    }
    // The map gets a copy of the completion: when it declines, the device read still needs the
    // original.
    if (!readFromDeviceMap(preset, generation, completion))
        readLoadedPreset(preset, generation, std::move(completion), std::nullopt, std::nullopt, false);
}

void DevicePresetLoads::readLoadedPreset(const PCMLibraryPreset& preset, std::optional<uint64_t> generation,
                                         std::function<void()> completion, std::optional<PCMProductID> product,
                                         std::optional<uint8_t> deviceID, bool retriesQualifiedFollowOnce)
{
    if (generation && generations_.inFlight() != generation)
        return; // the load was superseded
    // The preset and its completion are stored before the read is armed, so they are in place when
    // a reply comes.
    host_.holdLibraryLoad(preset, std::move(completion));
    context_.showStatus("Reading the loaded " + PCMLibraryPreset::locationLabel(preset.bank, preset.program) +
                        " Current Edit Buffer…");
    generations_.readStarted(generation);
    const UUID token = reads_.arm(product, deviceID, retriesQualifiedFollowOnce);
    if (generation)
        host_.loadReadArmed(*generation, token);
}

bool DevicePresetLoads::readFromDeviceMap(const PCMLibraryPreset& preset, uint64_t generation,
                                          std::function<void()> completion)
{
    // These tests run before anything changes, so a false result leaves the caller free to read
    // from the device. An armed read, a quiet wait or a reply that may still come rules the map
    // out, as does a load no longer in flight.
    if (preset.bank == 9 || preset.bank == 10 || !link_.isVOR91Proven() || generations_.inFlight() != generation ||
        reads_.token() || quiescence_.pending() || ingress_.quarantinesExpiredRead() ||
        quiescence_.retiredReadMayAnswer() || ingress_.isBusy())
        return false;
    const auto factory = host_.factoryEffect(preset.bank, preset.program);
    if (!factory)
        return false;

    selection_.cancelFollowRead();
    host_.holdLibraryLoad(preset, std::move(completion));
    generations_.readStarted(generation);
    const UUID token = context_.makeToken();
    // Set before the dump is handed over, because the adoption is called with this same token, as
    // for a read that was really sent.
    reads_.setToken(token); // a new read: no retry, nothing enqueued
    host_.loadReadArmed(generation, token);
    context_.log(PCMLibraryPreset::locationLabel(preset.bank, preset.program) + " " + preset.name +
                 " is a factory preset; its Current Edit Buffer comes from the device map");

    PCMSingleEffectDump dump;
    // The clamp keeps the device ID within one byte: -1 becomes 0 and 300 becomes 255.
    dump.header = {PCMProductID::pcm91, uint8_t(std::clamp(context_.deviceID(), 0, 255)), 0x02};
    dump.bank = 127;
    dump.program = 127;
    dump.effect = *factory;
    host_.adoptDeviceMapBuffer(dump, token);
    return true;
}

void DevicePresetLoads::cancelRead(std::optional<uint64_t> generation, bool disarms)
{
    // A late failure of a replaced load stops here, so it cannot end the load that followed.
    if (!generations_.isCurrent(generation))
        return;
    host_.supersedePresetOperations(
        {.cancelsCreativeWork = true, .disarmsCommittedRecall = disarms, .preservesStartupActions = false});
}

void DevicePresetLoads::disarmIdentityAfterFailedRead(const std::optional<PCMLibraryPreset>& playing)
{
    // The device took the Program Change, so the editor no longer knows which preset it shows.
    host_.forgetLoadedLibraryPreset();
    // The link's preset, the register confirmation and the factory base depend on the identity
    // just lost, so they are cleared together, whether or not the playing program is known.
    link_.setDevicePreset(std::nullopt);
    link_.forgetRegisterConfirmation();
    host_.forgetFactoryBase();
    context_.leaveComparisonSnapshot();
    const std::string disarmed =
        "Preset changed in PCM, but its edit buffer was not received. Local sound preserved; Save current is disarmed.";
    if (!playing) {
        context_.showStatus(disarmed);
        context_.log("Disarmed preset identity after failed post-Program-Change read");
        return;
    }
    // The device plays the loaded program, whose sound the editor never received: the sound shown
    // is no longer the device's, so edits must not reach the device as changes of it, and Read PCM
    // reads the program that plays.
    const std::string label = PCMLibraryPreset::locationLabel(playing->bank, playing->program);
    selection_.awaitReadbackOf(*playing);
    link_.setOfflineSoundAwaitsSend(true);
    context_.showStatus(disarmed + " The PCM plays " + label + ", which the editor has not read: edits stay in the "
                                                               "editor until Read PCM or Send to PCM.");
    context_.log("Disarmed preset identity after failed post-Program-Change read; the PCM plays " + label +
                 ", not the edited sound, until Read PCM or Send to PCM");
}

} // namespace ostrel
