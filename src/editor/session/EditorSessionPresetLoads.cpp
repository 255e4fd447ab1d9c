/*
 * Carries a preset load from the finished send to an edit buffer in the editor. After a successful
 * send the load waits for the device to settle, then goes on in one of three ways: a quiet period
 * if older replies may still arrive, a factory sound from the device map, or a real read. The
 * generation number ties these steps together, and a step whose generation is no longer in flight
 * stops. Reads are matched by token, which also decides who owns a read that must start over.
 */
#include "editor/session/EditorSession.h"

#include "devicemap/DeviceMap.h"

#include <fmt/format.h>

#include <algorithm>

namespace ostrel {

// Handles the end of the send. A stale generation changes nothing but the log, and a failed send
// cancels the read lane and shows the error; neither calls completion.
void EditorSession::presetLoadCompleted(const MIDISendResult& result, uint64_t generation,
                                        const PCMLibraryPreset& preset, std::function<void()> completion)
{
    if (generations_.inFlight() != generation) {
        log(fmt::format("Ignored stale preset-load completion for generation {}", generation));
        return;
    }
    if (result.failed()) {
        cancelPresetReadLane(generation, false);
        setErrorText(result.errorDescription());
        return;
    }
    // The recall is committed before the delay starts, because presetLoadSettled goes on only if
    // this generation is both in flight and committed.
    generations_.commitRecall(generation);
    const std::string label = PCMLibraryPreset::locationLabel(preset.bank, preset.program);
    log("Loaded " + label + " in PCM before opening Editor");
    // If a quiet period for this same load is already pending, that request carries the load on,
    // so no settle timer is started beside it.
    const auto& quiescence = quiescence_.pending();
    if (quiescence && quiescence->owner == PresetReadQuiescenceOwner::generatedLoad &&
        quiescence->loadGeneration == generation) {
        setReadStatus("Loaded " + label + " · draining older Current Edit Buffer replies before a safe read…");
        return;
    }
    // Captures a weak pointer so that the timer does not keep the session alive. The generation
    // goes along because another load may begin during the delay.
    mainQueue().asyncAfter(timings_.presetLoadSettleDelay,
                           [weak = weak_from_this(), generation, preset, completion = std::move(completion)] {
                               if (auto self = weak.lock())
                                   self->presetLoadSettled(generation, preset, completion);
                           });
}

void EditorSession::presetLoadSettled(uint64_t generation, const PCMLibraryPreset& preset,
                                      std::function<void()> completion)
{
    // If load 7 settles after load 8 has started, 7 no longer matches and ends here without a
    // read.
    if (generations_.inFlight() != generation || generations_.committedRecall() != generation)
        return;
    // A stale reply seen earlier marks this generation as needing quiet, and a busy lane has the
    // same effect. The request takes over preset and completion so the load can go on later.
    if (quiescence_.loadRequiringQuiet() == generation || inboundLaneIsBusy()) {
        PendingPresetReadQuiescence request;
        request.owner = PresetReadQuiescenceOwner::generatedLoad;
        request.loadGeneration = generation;
        request.preset = preset;
        request.completion = std::move(completion);
        beginPresetReadQuiescence(std::move(request));
        return;
    }
    // completion is passed by copy here: when the map cannot serve the preset, the call returns
    // false and the device read still needs it.
    if (!loadFactoryPresetFromDeviceMap(preset, generation, completion))
        readLoadedPresetBuffer(preset, generation, std::move(completion), std::nullopt, std::nullopt, false);
}

void EditorSession::handleStalePreTokenCurrentEditBuffer()
{
    // With no token there is no read to start over. The load in flight, if there is one, is marked
    // so that presetLoadSettled takes the quiet path instead of reading at once.
    if (!reads_.token()) {
        extendUnsolicitedSingleEffectWindow();
        if (const auto generation = generations_.inFlight()) {
            quiescence_.setLoadRequiringQuiet(generation);
            log(fmt::format("Generation {} requires quiet/reselect/read after a stale pre-token Current Edit Buffer",
                            *generation));
        }
        return;
    }
    // The read started before this reply left the device: it starts over once the lane is quiet.
    const UUID token = *reads_.token();
    PendingPresetReadQuiescence request;
    const auto& creativeAction = creative_.startupAction();
    const auto& randomAction = creative_.startupRandomParameters();
    // The order of these tests matters. A generated load also reports its token to creative_, so a
    // Creative action could match the same token; testing the load first keeps its preset and
    // completion with the request.
    if (generations_.inFlight() && presetLoads_.awaitedPreset()) {
        request.owner = PresetReadQuiescenceOwner::generatedLoad;
        request.loadGeneration = *generations_.inFlight();
        request.preset = presetLoads_.awaitedPreset();
        request.completion = presetLoads_.awaitedCompletion();
    } else if (creativeAction && creativeAction->expectedReadToken == token) {
        request.owner = PresetReadQuiescenceOwner::startupCreativeRead;
        request.ownerID = creativeAction->decision.id;
    } else if (randomAction && randomAction->expectedReadToken == token) {
        request.owner = PresetReadQuiescenceOwner::startupRandomParametersRead;
        request.ownerID = randomAction->id;
    } else if (startupRead_.token() == token && startupRead_.operation()) {
        request.owner = PresetReadQuiescenceOwner::startupRead;
        request.ownerID = *startupRead_.operation();
    } else {
        // A token that no other owner claims is treated as a manual read, with whatever device
        // preset is known, possibly none.
        request.owner = PresetReadQuiescenceOwner::manualRead;
        request.preset = identity_.devicePreset();
    }
    beginPresetReadQuiescence(std::move(request));
}

// Clears the preset identity and leaves the effect alone, so local edits survive while nothing
// still links them to the old location.
void EditorSession::disarmPresetIdentityAfterFailedRead()
{
    // The device took the Program Change, so the editor no longer knows which preset it shows.
    setLoadedLibraryPreset(std::nullopt);
    identity_.setDevicePreset(std::nullopt);
    identity_.setConfirmedRegisterSnapshotPreset(std::nullopt);
    updateActiveFactoryBase(std::nullopt);
    setActiveComparisonSnapshotSlot(std::nullopt);
    setReadStatus("Preset changed in PCM, but its edit buffer was not received. Local sound preserved; Save current is "
                  "disarmed.");
    log("Disarmed preset identity after failed post-Program-Change read");
}

// Gives nullopt for a Creative load, when there is no effect, or when the state cannot be restored
// exactly; callers must then do without an undo step.
std::optional<EditorHistoryState> EditorSession::exactRestoreStateForCreative(bool isCreativeLoad) const
{
    if (isCreativeLoad || !effect())
        return std::nullopt;
    // Only a state the device can be put back into exactly is worth an undo step.
    auto state = restore_.currentState();
    if (canRestoreExactly(state))
        return state;
    return std::nullopt;
}

void EditorSession::channelMIDILoadCompleted(const MIDISendResult& result, const PCMLibraryPreset& preset)
{
    const std::string label = PCMLibraryPreset::locationLabel(preset.bank, preset.program);
    // Success updates the status and log but arms no read here, which is why the text asks for
    // Read PCM.
    if (result.succeeded()) {
        setReadStatus("Sent MIDI Bank Select + Program Change for " + label + " " + preset.name +
                      ". Press Read PCM before starting Random FX or Wild FX.");
        log("Loaded " + label + " with channel MIDI");
        return;
    }
    programSelection_.forgetReadback();
    setErrorText(result.errorDescription());
}

// Arms a device read for a preset that has just been loaded. Without a generation the superseded
// check is skipped and creative_ is not told about the token.
void EditorSession::readLoadedPresetBuffer(const PCMLibraryPreset& preset, std::optional<uint64_t> generation,
                                           std::function<void()> completion, std::optional<PCMProductID> product,
                                           std::optional<uint8_t> deviceIDOverride, bool retriesQualifiedFollowOnce)
{
    if (generation && generations_.inFlight() != generation)
        return; // the load was superseded
    // The awaited preset and completion are registered before the read is armed, so they are in
    // place when a reply comes. expectRead has to come last because arm creates the token.
    presetLoads_.awaitBuffer(preset, std::move(completion));
    setReadStatus("Reading the loaded " + PCMLibraryPreset::locationLabel(preset.bank, preset.program) +
                  " Current Edit Buffer…");
    generations_.readStarted(generation);
    const UUID token = reads_.arm(product, deviceIDOverride, retriesQualifiedFollowOnce);
    if (generation)
        creative_.expectRead(generation, token);
}

bool EditorSession::loadFactoryPresetFromDeviceMap(const PCMLibraryPreset& preset, uint64_t generation,
                                                   std::function<void()> completion)
{
    // Refuses banks 9 and 10, an unproven PCM91, a superseded load, and any state where a real
    // reply may still be due, since that could mix with the one built here. These checks come
    // before any state changes, so on false the caller can still read from the device.
    if (preset.bank == 9 || preset.bank == 10 || !isLivePCM91Proven() ||
        generations_.inFlight() != generation || reads_.token() || quiescence_.pending() ||
        ingress_.quarantinesExpiredRead() || quiescence_.retiredReadMayAnswer() || inboundLaneIsBusy())
        return false;
    const auto map = deviceMap();
    const auto factory = map ? map->factoryEffect(preset.bank, preset.program) : std::nullopt;
    if (!factory)
        return false;

    programSelection_.cancelFollowRead();
    // Sets up the same awaited buffer, generation and token as a device read, so the reply built
    // below is matched in the usual way.
    presetLoads_.awaitBuffer(preset, std::move(completion));
    generations_.readStarted(generation);
    const UUID token = makeToken();
    reads_.setToken(token); // a new read: no retry, nothing enqueued
    creative_.expectRead(generation, token);
    log(PCMLibraryPreset::locationLabel(preset.bank, preset.program) + " " + preset.name +
        " is a factory preset; its Current Edit Buffer comes from the device map");

    PCMSingleEffectDump dump;
    // The device ID is clamped before narrowing to a byte, so 300 becomes 255 instead of wrapping
    // to 44.
    dump.header = {PCMProductID::pcm91, uint8_t(std::clamp(deviceID(), 0, 255)), 0x02};
    dump.bank = 127;
    dump.program = 127;
    dump.effect = *factory;
    // Must follow the token and the awaited buffer set above, because the reply is handed over
    // directly within this call.
    processCurrentEditBufferReply(dump, 0, token, true);
    return true;
}

void EditorSession::pauseCompetingRequestsForRead()
{
    // The stopped pass's requests may still be answered: the read's request waits for the quiet.
    metadataResets_.endRunningDiscovery();
    softRows_.reset(true);
    customNames_.reset(true);
    displayRefresh_.reset();
    // The scan status is replaced only when a scan was really running; otherwise the earlier text
    // stays.
    if (libraryScans_.isReading()) {
        libraryScans_.cancel();
        libraryScans_.status().setIfChanged("Library scan paused for a reply-heavy PCM read.");
    }
}

} // namespace ostrel
