/*
 * Runs a recall in stages: select the factory base, wait for it to settle, then start the scalar
 * transition and record its outcome. The stages are joined by callbacks that hold the session
 * weakly and carry a copy of the request. They share snapshots.pendingNativePresetRecallID, which
 * must already hold the request's recallID before the first callback arrives. A stage whose ID no
 * longer matches returns without touching the editor, so a newer recall takes over simply by
 * replacing the ID. Success, failure and early refusal all clear it.
 */
#include "editor/session/EditorSession.h"

#include "devicemap/DeviceMap.h"
#include "editor/documents/SnapshotFadeDuration.h"
#include "platform/UserDefaults.h"

#include <fmt/format.h>

// A Native Preset on the device: once its factory base is selected and has settled, the saved
// values go as a known-scalar transition from the base's content, or every value when that
// content is not known, over the user's Snapshot Fade.

namespace ostrel {

namespace {
// Seconds between the end of a successful transition and the metadata refresh.
constexpr double metadataRefreshDelay = 0.35;
} // namespace

// Checks offline mode, destination, program-change bank and wire products in that order. A refusal
// clears the pending recall and explains itself in the status line, and nothing is sent to the
// device.
void EditorSession::recallNativePreset(NativePresetRecallRequest request)
{
    // A reference, so reset() clears the session's pending ID and not a local copy.
    auto& recall = snapshots.pendingNativePresetRecallID;
    // The name and base are copied because the request itself is moved into the send callback
    // further down.
    const std::string name = request.preset.name;
    const PCMLibraryPreset base = request.base;
    if (commands.offlineMode) {
        recall.reset();
        takeOfflineSoundMetadataFromMap();
        setReadStatus("Offline · opened Native Preset " + name + " in the editor.");
        return;
    }
    if (!transport->selectedDestinationID()) {
        recall.reset();
        setReadStatus("Opened Native Preset " + name + " offline because " + routeUnavailableReason(false, true) + ".");
        return;
    }
    const auto wireBank = wireBankForProgramChange(base.bank, base.program, "Native Preset " + name + " synchronization");
    if (!wireBank) {
        recall.reset();
        setReadStatus("Opened Native Preset " + name + " locally, but did not send its " +
                      PCMLibraryPreset::locationLabel(base.bank, base.program) +
                      " base until Read PCM proves this route is a VOR 91.");
        return;
    }
    // The allowed products are kept in the request, since the scalar transition needs them only
    // after the base has settled. An empty result means that no value could be sent on this route.
    request.wireProducts = refuseAlgorithmOnPCM90Route(request.effect, "Native Preset " + name);
    if (request.wireProducts.empty()) {
        recall.reset();
        setReadStatus("Opened Native Preset " + name +
                      " locally, but its VOR 91-only scalar state is incompatible with this MIDI route.");
        return;
    }
    setReadStatus("Recalling " + PCMLibraryPreset::locationLabel(base.bank, base.program) + " " +
                  request.preset.baseFactoryName + " for Native Preset " + name + " without Read PCM…");
    sendProgramSelection(*wireBank, base.program, midiChannel(),
                         [weak = weak_from_this(), request = std::move(request)](const MIDISendResult& result) {
                             if (auto self = weak.lock())
                                 self->nativePresetBaseDidSelect(request, result);
                         });
}

// Continues once the program change has been sent or has failed. A failure ends the recall but
// leaves the preset open in the editor.
void EditorSession::nativePresetBaseDidSelect(const NativePresetRecallRequest& request, const MIDISendResult& result)
{
    auto& recall = snapshots.pendingNativePresetRecallID;
    if (recall != request.recallID)
        return;
    if (result.failed()) {
        recall.reset();
        setErrorText("Native Preset is open in the editor, but PCM synchronization failed: " +
                     result.errorDescription());
        return;
    }
    const std::string location = PCMLibraryPreset::locationLabel(request.base.bank, request.base.program);
    // Recorded only after the send has succeeded; until then the base is not taken as the device's
    // preset.
    identity.currentDevicePreset = request.base;
    log("Native Preset recalled factory base " + location);
    setReadStatus("PCM loaded base " + location + " " + request.base.name + " · applying every saved scalar value next…");
    // The recall can be replaced during this delay, which is why applyNativePresetScalars compares
    // the ID again.
    mainQueue().asyncAfter(timings.comparisonSnapshotBaseSettleDelay, [weak = weak_from_this(), request] {
        if (auto self = weak.lock())
            self->applyNativePresetScalars(request);
    });
}

// Chooses the starting content for the fade and starts the transition. The ID stays pending until
// one of the handlers ends the recall.
void EditorSession::applyNativePresetScalars(const NativePresetRecallRequest& request)
{
    if (snapshots.pendingNativePresetRecallID != request.recallID)
        return;
    const PCMEffect& target = request.effect;
    // Filled only if factory content from the device map is in use, the base is not in a register
    // bank, a live PCM 91 is proven and the map's effect has the target's algorithm. If one of
    // these fails it stays empty and all values are sent.
    std::optional<PCMEffect> known;
    if (metadata.usesFactoryContentFromDeviceMap && !isRegisterBank(request.base.bank) &&
        isLivePCM91Proven())
        if (const auto map = deviceMap())
            if (auto factory = map->factoryEffect(request.base.bank, request.base.program);
                factory && factory->algorithmID == target.algorithmID)
                known = std::move(factory);
    const std::string location = PCMLibraryPreset::locationLabel(request.base.bank, request.base.program);
    setReadStatus(known ? "Applying the Native Preset's changes to " + location +
                              " with Fade; no Current Edit Buffer read or upload…"
                        : std::string("Applying all Native Preset scalar values with Fade; no Current Edit Buffer read "
                                      "or upload…"));
    // Without known base content the fade starts from the request's previous effect, or from the
    // target itself if there is none. The device may hold something else, so knownStart stays
    // false.
    const PCMEffect start = known ? *known : request.previousEffect.value_or(target);
    const bool knownStart = known.has_value();
    const std::weak_ptr<EditorSession> weak = weak_from_this();
    WholeScalarSend send;
    send.subject = "Native Preset " + request.preset.name;
    send.inEditor = send.subject + " is in the editor";
    send.location = location;
    // Turns false when the session is gone or another recall has taken the ID.
    send.isCurrent = [weak, id = request.recallID] {
        auto self = weak.lock();
        return self && self->snapshots.pendingNativePresetRecallID == id;
    };
    send.finished = [weak, request, knownStart](const ScalarFadeTiming& timing, int count) {
        if (auto self = weak.lock())
            self->nativePresetTransitionDidFinish(timing, count, request, knownStart);
    };
    // Ends the recall with the saved effect in the editor, but does not move the baseline or clear
    // the dirty flag as a finished transition does.
    send.leftValues = [weak, request] {
        if (auto self = weak.lock()) {
            self->snapshots.pendingNativePresetRecallID.reset();
            self->setEffect(request.effect);
        }
    };
    send.failed = [weak, request](const std::string& error) {
        if (auto self = weak.lock())
            self->nativePresetTransitionDidFail(error, request);
    };
    const bool started =
        knownScalar_.startWhole("Native Preset " + target.name, start, target, request.wireProducts, !knownStart,
                                knownStart, SnapshotFadeDuration::current(*defaults_).seconds(), std::move(send));
    // A transition that did not start leaves the clearing of the pending ID to this branch.
    if (!started) {
        snapshots.pendingNativePresetRecallID.reset();
        setErrorText("Native Preset is open in the editor, but its scalar synchronization could not start.");
    }
}

// Makes the saved effect both the editor's content and its baseline. With a known start, 12 values
// and 2.5 s the status says "sent 12 scalar values over 2.50 s"; with an unknown start it says
// "all 12", and a zero duration drops the time.
void EditorSession::nativePresetTransitionDidFinish(const ScalarFadeTiming& timing, int count,
                                                    const NativePresetRecallRequest& request, bool knownStart)
{
    auto& recall = snapshots.pendingNativePresetRecallID;
    if (recall != request.recallID)
        return;
    recall.reset();
    setEffect(request.effect);
    identity.loadedEffectBaseline = request.effect;
    setIsDirty(false);
    const std::string fade =
        timing.effectiveDuration > 0 ? fmt::format(" over {:.2f} s", timing.effectiveDuration) : std::string();
    setReadStatus(fmt::format("Loaded Native Preset {} from {} · sent {}{} scalar values{}, no readback.",
                              request.preset.name,
                              PCMLibraryPreset::locationLabel(request.base.bank, request.base.program),
                              knownStart ? "" : "all ", count, fade));
    log("Applied Native Preset " + request.preset.name + " as scalar values");
    updateUndoRedoState();
    // Metadata is asked for only when a MIDI source is selected, as the answers have to come in
    // through it.
    if (transport->selectedSourceID())
        mainQueue().asyncAfter(metadataRefreshDelay, [weak = weak_from_this()] {
            if (auto self = weak.lock())
                self->refreshParameterMetadata();
        });
}

// Keeps the saved effect in the editor but leaves the baseline alone. The dirty state is worked
// out again instead of being cleared, because the device may have received only some of the
// values.
void EditorSession::nativePresetTransitionDidFail(const std::string& error, const NativePresetRecallRequest& request)
{
    auto& recall = snapshots.pendingNativePresetRecallID;
    if (recall != request.recallID)
        return;
    recall.reset();
    setEffect(request.effect);
    refreshDirtyState();
    setErrorText("Native Preset is open in the editor, but its scalar synchronization failed: " + error);
    updateUndoRedoState();
}

} // namespace ostrel
