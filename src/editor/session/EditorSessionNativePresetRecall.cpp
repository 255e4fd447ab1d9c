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
constexpr double metadataRefreshDelay = 0.35;
constexpr double discoveryPoll = 0.1;
constexpr double discoveryEndWait = 30;

// Until the device has described a parameter (no device map ships), no value of it can go singly.
// What did not go is sent once more after the device has described the sound's parameters; what
// still cannot go is reported, and the sound waits for Send to PCM.
struct NativePresetPass {
    NativePresetRecallRequest request;
    PCMEffect start;
    bool knownStart = false;
    bool afterDescription = false;
};

bool startNativePresetPass(EditorSession& session, const NativePresetPass& pass, double fadeSeconds);
void nativePresetPassLeftValues(EditorSession& session, const NativePresetPass& pass, int sent, int planned);

// The device refuses a value with a Failure that names no request: the values go again only once
// the discovery has ended and its replies have stopped, so that neither takes the other's Failure.
void sendWhenDiscoveryIsQuiet(EditorSession& session, const NativePresetPass& pass, int sent, int planned,
                              Seconds deadline)
{
    if (session.snapshots.pendingNativePresetRecallID != pass.request.recallID)
        return;
    if (session.metadata.metadataToken || !session.metadataReplyLaneIsQuiet()) {
        if (session.mainQueue().now() >= deadline)
            return nativePresetPassLeftValues(session, pass, sent, planned);
        session.mainQueue().asyncAfter(discoveryPoll, [weak = session.weak_from_this(), pass, sent, planned, deadline] {
            if (auto self = weak.lock())
                sendWhenDiscoveryIsQuiet(*self, pass, sent, planned, deadline);
        });
        return;
    }
    if (!startNativePresetPass(session, pass, 0)) {
        session.snapshots.pendingNativePresetRecallID.reset();
        session.setErrorText("Native Preset is open in the editor, but its scalar synchronization could not start.");
    }
}

void nativePresetPassLeftValues(EditorSession& session, const NativePresetPass& pass, int sent, int planned)
{
    auto& recall = session.snapshots.pendingNativePresetRecallID;
    if (recall != pass.request.recallID)
        return;
    const std::string& name = pass.request.preset.name;
    const int unsent = planned - sent;
    if (!pass.afterDescription && session.transport->selectedSourceID()) {
        session.setReadStatus(fmt::format("Native Preset {} · sent {} of {} scalar values; asking the PCM to describe "
                                          "its parameters before sending the other {}…",
                                          name, sent, planned, unsent));
        session.log(fmt::format("Native Preset {}: {} of {} scalar values could not go singly yet; asking the PCM "
                                "to describe its parameters",
                                name, unsent, planned));
        NativePresetPass next = pass;
        next.afterDescription = true;
        session.refreshParameterMetadata([weak = session.weak_from_this(), next, sent, planned](bool described) {
            auto self = weak.lock();
            if (!self || self->snapshots.pendingNativePresetRecallID != next.request.recallID)
                return;
            if (!described)
                return nativePresetPassLeftValues(*self, next, sent, planned);
            sendWhenDiscoveryIsQuiet(*self, next, sent, planned, self->mainQueue().now() + discoveryEndWait);
        });
        return;
    }
    recall.reset();
    session.setEffect(pass.request.effect);
    // The device plays something between the base and the saved sound: not in step until sent whole.
    session.setIsDirty(true);
    session.commands.offlineSoundAwaitsSend = true;
    const std::string location =
        PCMLibraryPreset::locationLabel(pass.request.base.bank, pass.request.base.program);
    session.setReadStatus(fmt::format("Native Preset {} is in the editor, but the PCM did not take it: sent {} of {} "
                                      "scalar values to {}; the PCM has not described the parameters of the other "
                                      "{}. Send to PCM puts the whole sound into the PCM.",
                                      name, sent, planned, location, unsent));
    session.log(fmt::format("Native Preset {}: {} of {} scalar values were not sent", name, unsent, planned));
    session.updateUndoRedoState();
}

bool startNativePresetPass(EditorSession& session, const NativePresetPass& pass, double fadeSeconds)
{
    const PCMEffect& target = pass.request.effect;
    const bool forceAll = !pass.knownStart;
    const int planned = EditorSession::transitionScalarCount(
        pass.start, target, session.scalarTransitionAllowedKeys(pass.start, target), forceAll);
    const std::weak_ptr<EditorSession> weak = session.weak_from_this();
    return session
        .startKnownScalarTransition(
            "Native Preset " + target.name, pass.start, target, pass.request.wireProducts, forceAll,
            pass.knownStart, fadeSeconds,
            [weak, pass, planned](const ScalarFadeTiming& timing, int sent) {
                auto self = weak.lock();
                if (!self)
                    return;
                if (sent < planned)
                    return nativePresetPassLeftValues(*self, pass, sent, planned);
                self->nativePresetTransitionDidFinish(timing, sent, pass.request, pass.knownStart);
            },
            [weak, request = pass.request](const std::string& error) {
                if (auto self = weak.lock())
                    self->nativePresetTransitionDidFail(error, request);
            },
            [] {})
        .has_value();
}

} // namespace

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
    identity.currentDevicePreset = request.base;
    log("Native Preset recalled factory base " + location);
    setReadStatus("PCM loaded base " + location + " " + request.base.name + " · applying every saved scalar value next…");
    mainQueue().asyncAfter(timings.comparisonSnapshotBaseSettleDelay, [weak = weak_from_this(), request] {
        if (auto self = weak.lock())
            self->applyNativePresetScalars(request);
    });
}

void EditorSession::applyNativePresetScalars(const NativePresetRecallRequest& request)
{
    if (snapshots.pendingNativePresetRecallID != request.recallID)
        return;
    const PCMEffect& target = request.effect;
    std::optional<PCMEffect> known;
    if (metadata.usesFactoryContentFromDeviceMap && request.base.bank != 9 && request.base.bank != 10 &&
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
    const PCMEffect start = known ? *known : request.previousEffect.value_or(target);
    const bool started = startNativePresetPass(*this, {request, start, known.has_value(), false},
                                               SnapshotFadeDuration::current(*defaults_).seconds());
    if (!started) {
        snapshots.pendingNativePresetRecallID.reset();
        setErrorText("Native Preset is open in the editor, but its scalar synchronization could not start.");
    }
}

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
    if (transport->selectedSourceID())
        mainQueue().asyncAfter(metadataRefreshDelay, [weak = weak_from_this()] {
            if (auto self = weak.lock())
                self->refreshParameterMetadata();
        });
}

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
