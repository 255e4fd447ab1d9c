/*
 * Brings the device to a Native Preset that the editor already shows: it selects the preset's
 * base, lets it settle, then sends the saved values singly or the whole sound as one upload. The
 * steps follow each other through callbacks and timers that carry a copy of the request, and each
 * compares its recall ID with the pending one before acting. The caller must therefore have called
 * own with that ID before recall, or the steps after the selection do nothing. The recall's own
 * endings all clear the pending ID, which frees the device for other work.
 */
#include "editor/session/snapshots/NativePresetRecall.h"

#include "editor/session/core/WholeSoundReasons.h"
#include "editor/session/snapshots/SnapshotsHost.h"

#include <fmt/format.h>

#include <utility>

namespace ostrel {

NativePresetRecall::NativePresetRecall(SessionContext& context, DeviceLink& link, SnapshotsHost& host,
                                       KnownScalarTransitions& transitions)
    : context_(context), link_(link), host_(host), transitions_(transitions)
{
}

void NativePresetRecall::recall(NativePresetRecallRequest request)
{
    // Name and base are copies because the request is moved into the callback below, while the
    // same call still needs the base's program.
    const std::string name = request.preset.name;
    const PCMLibraryPreset base = request.base;
    if (link_.isOffline()) {
        forget();
        link_.soundBecameEditorOnly();
        context_.showStatus("Offline · opened Native Preset " + name + " in the editor.");
        return;
    }
    if (!link_.hasDestination()) {
        forget();
        context_.showStatus("Opened Native Preset " + name + " offline because " +
                            link_.routeUnavailableReason(false, true) + ".");
        return;
    }
    // Without a wire bank the base cannot be addressed on this route, so the recall ends before
    // anything is sent.
    const auto wireBank = link_.wireBank(base.bank, base.program, "Native Preset " + name + " synchronization");
    if (!wireBank) {
        forget();
        context_.showStatus("Opened Native Preset " + name + " locally, but did not send its " +
                            PCMLibraryPreset::locationLabel(base.bank, base.program) +
                            " base until Read PCM proves this route is a VOR 91.");
        return;
    }
    // The products are kept in the request before it moves into the callback, so the values sent
    // later use the choice made here. An empty list means that no product on this route can take
    // the sound.
    request.wireProducts = transitionProducts(request.effect, link_.provenProduct(), "Native Preset " + name, context_);
    if (request.wireProducts.empty()) {
        forget();
        context_.showStatus("Opened Native Preset " + name +
                            " locally, but its VOR 91-only scalar state is incompatible with this MIDI route.");
        return;
    }
    context_.showStatus("Recalling " + PCMLibraryPreset::locationLabel(base.bank, base.program) + " " +
                        request.preset.baseFactoryName + " for Native Preset " + name + " without Read PCM…");
    link_.selectProgram(*wireBank, base.program,
                        [this, request = std::move(request)](const std::optional<std::string>& error) {
                            baseSelected(request, error);
                        });
}

void NativePresetRecall::baseSelected(const NativePresetRecallRequest& request, const std::optional<std::string>& error)
{
    // A superseded recall stays silent here, even about an error, since the status line now
    // belongs to whatever replaced it.
    if (!isCurrent(request))
        return;
    if (error) {
        forget();
        context_.showError("Native Preset is open in the editor, but PCM synchronization failed: " + *error);
        return;
    }
    const std::string location = PCMLibraryPreset::locationLabel(request.base.bank, request.base.program);
    // From here until the values arrive the device plays the bare base, so that is what gets
    // recorded as its preset.
    link_.setDevicePreset(request.base);
    context_.log("Native Preset recalled factory base " + location);
    context_.showStatus("PCM loaded base " + location + " " + request.base.name +
                        " · applying every saved scalar value next…");
    // The recall can be superseded during this delay, which is why applyScalars tests the request
    // again.
    context_.after(context_.timings().comparisonSnapshotBaseSettleDelay, [this, request] { applyScalars(request); });
}

void NativePresetRecall::applyScalars(const NativePresetRecallRequest& request)
{
    if (!isCurrent(request))
        return;
    const PCMEffect& target = request.effect;
    const PCMLibraryPreset& base = request.base;
    const std::string location = PCMLibraryPreset::locationLabel(base.bank, base.program);
    // Only a proven VOR 91 plays the device map's factory content: from it only the changes go.
    std::optional<PCMEffect> known;
    // Factory content of another algorithm is no use as a start, because its values belong to
    // other parameters.
    if (auto factory = link_.provenFactorySound(base.bank, base.program);
        factory && factory->algorithmID == target.algorithmID)
        known = std::move(factory);
    // Without known content the fade starts from the editor's previous sound, or from the target
    // when there was none. Such a start says nothing about what the device holds, so a comparison
    // with it cannot decide what to leave out, and every value goes.
    const PCMEffect start = known ? *known : request.previousEffect.value_or(target);
    // A single value lands in the slot of the algorithm the base plays, and one no single message
    // may carry stays as the base holds it: the values go singly only onto a base known to hold
    // the preset's algorithm and to differ from it only where they can, the whole sound otherwise.
    const ParameterKeySet allowed = context_.transitionAllowedKeys(start, target);
    // The editor's parameter descriptions belong to the previous sound. With no previous sound, or
    // one of another algorithm, they say nothing about this preset's values.
    const bool describesThisAlgorithm =
        request.previousEffect && request.previousEffect->algorithmID == target.algorithmID;
    const auto goes = transitionGoesSingly(
        [&](PCMParameterType type, int offset) { return allowed.count({rawValue(type), offset}) > 0; },
        describesThisAlgorithm,
        [&](PCMParameterType type, int offset, bool tempo) {
            return host_.goesSingly(target.algorithmID, type, offset, tempo);
        });
    // A reason here ends the path of single values. Its text travels with the upload into the log
    // and the status, so the user learns why the sound went whole.
    if (const auto why = wholeSoundReason(link_.knownProgramSound(base.bank, base.program), target, location, true,
                                          "the Native Preset", goes))
        return sendWhole(request, *why);
    context_.showStatus(known ? "Applying the Native Preset's changes to " + location +
                                    " with Fade; no Current Edit Buffer read or upload…"
                              : std::string("Applying all Native Preset scalar values with Fade; no Current Edit "
                                            "Buffer read or upload…"));
    const bool knownStart = known.has_value();
    // The callbacks copy what they need: the request passed in belongs to the timer's closure,
    // which is gone by the time a fade ends.
    WholeScalarSend send;
    send.subject = "Native Preset " + request.preset.name;
    send.inEditor = send.subject + " is in the editor";
    send.location = location;
    send.isCurrent = [this, id = request.recallID] { return pendingID_ == id; };
    send.finished = [this, request, knownStart](const ScalarFadeTiming& timing, int count) {
        finished(timing, count, request, knownStart);
    };
    // The recall ends here without adopting the sound as the device's; the editor just goes on
    // showing the preset.
    send.leftValues = [this, request] {
        forget();
        context_.setEffect(request.effect);
    };
    send.failed = [this, request](const std::string& error) { failed(error, request); };
    // The base's stored controls are not known either.
    send.everyControl = !knownStart;
    // If the send does not start, the recall has to be ended here, or isRunning would stay true
    // and keep holding the device.
    if (!transitions_.startWhole("Native Preset " + target.name, start, target, request.wireProducts, !knownStart,
                                 knownStart, host_.fadeSeconds(), std::move(send))) {
        forget();
        context_.showError("Native Preset is open in the editor, but its scalar synchronization could not start.");
    }
}

void NativePresetRecall::sendWhole(const NativePresetRecallRequest& request, const std::string& why)
{
    const std::string name = request.preset.name;
    context_.log("Native Preset " + name + ": " + why + "; its whole sound goes as one Current Edit Buffer");
    context_.showStatus("Sending Native Preset " + name + " to the PCM whole: " + why + "…");
    // The device may not accept writes right after the Program Change, so the upload waits for as
    // long as the link asks. The recall may be superseded meanwhile, hence the second test inside.
    context_.after(link_.writesWaitFor(), [this, request, why] {
        if (!isCurrent(request))
            return;
        link_.uploadWholeSound(request.effect, "Native Preset " + request.preset.name,
                               [this, request, why](bool sent) { wholeSent(request, sent, why); });
    });
}

void NativePresetRecall::wholeSent(const NativePresetRecallRequest& request, bool sent, const std::string& why)
{
    if (!isCurrent(request))
        return;
    // An unconfirmed upload leaves the device's sound in doubt, so the preset stays in the editor
    // and waits for Send to PCM.
    if (!sent)
        return leaveAwaitingSend(request,
                                 wholeSoundNotTaken("Native Preset " + request.preset.name + " is in the editor", why),
                                 "Native Preset is open in the editor, but PCM synchronization failed: its Current "
                                 "Edit Buffer was not confirmed as sent to this hardware route.");
    // The pending ID is cleared before the host adopts the sound, so isRunning is already false
    // for whatever the host does next.
    forget();
    host_.adoptSound(request.effect);
    context_.showStatus("Loaded Native Preset " + request.preset.name + " from " +
                        PCMLibraryPreset::locationLabel(request.base.bank, request.base.program) + " · " + why +
                        ", so its whole sound went to the PCM.");
    context_.log("Applied Native Preset " + request.preset.name + " as a whole sound");
    context_.deviceBusyChanged();
    // Parameter descriptions come back as replies, so they are requested only when there is a
    // source to receive them.
    if (link_.hasSource())
        context_.after(EditorSessionPacing::restoredSoundMetadataRefreshDelay,
                       [this] { link_.describeParameters({}); });
}

void NativePresetRecall::finished(const ScalarFadeTiming& timing, int count, const NativePresetRecallRequest& request,
                                  bool knownStart)
{
    if (!isCurrent(request))
        return;
    forget();
    host_.adoptSound(request.effect);
    // A duration of 1.5 gives " over 1.50 s" and a duration of 0 gives no text. With an unknown
    // start and 120 values the status then says "sent all 120 scalar values over 1.50 s".
    const std::string fade =
        timing.effectiveDuration > 0 ? fmt::format(" over {:.2f} s", timing.effectiveDuration) : std::string();
    context_.showStatus(fmt::format("Loaded Native Preset {} from {} · sent {}{} scalar values{}, no readback.",
                                    request.preset.name,
                                    PCMLibraryPreset::locationLabel(request.base.bank, request.base.program),
                                    knownStart ? "" : "all ", count, fade));
    context_.log("Applied Native Preset " + request.preset.name + " as scalar values");
    context_.deviceBusyChanged();
    if (link_.hasSource())
        context_.after(EditorSessionPacing::restoredSoundMetadataRefreshDelay,
                       [this] { link_.describeParameters({}); });
}

// A scalar send that failed may have left some values on the device and not others, so it ends
// like a refused upload.
void NativePresetRecall::failed(const std::string& error, const NativePresetRecallRequest& request)
{
    if (!isCurrent(request))
        return;
    leaveAwaitingSend(request,
                      "Native Preset " + request.preset.name +
                          " is in the editor; the PCM does not hold it, so it awaits Send to PCM.",
                      "Native Preset is open in the editor, but its scalar synchronization failed: " + error);
}

void NativePresetRecall::leaveAwaitingSend(const NativePresetRecallRequest& request, const std::string& status,
                                           const std::string& error)
{
    forget();
    context_.setEffect(request.effect);
    // The device plays the base, perhaps with values the editor does not know: the preset shown is
    // not in it, so edits stay in the editor until Send to PCM or Read PCM.
    host_.soundAwaitsSend();
    // The change is announced only after the sound and its waiting state are both set.
    context_.editedSoundChanged();
    context_.showStatus(status);
    context_.showError(error);
    context_.deviceBusyChanged();
}

} // namespace ostrel
