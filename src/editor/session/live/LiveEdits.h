#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/SentValues.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/live/LiveEditsState.h"
#include "protocol/PCMCustomControl.h"
#include "protocol/PCMEffect.h"
#include "protocol/PCMParameterType.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class LiveHost;

// The live write path of the editor to the device, per lane:
//   parameter values: written at once, or held while the device settles after a Program Change
//     (a later Program Change drops what was held); a repeat of the value just written is dropped;
//   expert drags: begun -> previewing (at most one preview per interval, the newest value) ->
//     committed or ended; a new sound in the editor ends every drag;
//   control values (0-3 the custom controls, 4 ADJUST): pending -> on the wire -> next pending,
//     one message per control at a time and at most one per send interval; every ADJUST value
//     sent is expected back as a feedback echo for a while;
//   control names: an edit arms the upload, a later edit re-arms it, the quiet delay sends it;
//   patches: an edit arms the upload, edits of a burst coalesce up to the maximum wait, the
//     device's answer to a readback request confirms what it took;
//   displays: a written value settles before its text is asked for, and while a drag settles
//     only the moved parameters' dependent displays ask; a blocked display request is retried
//     a bounded number of times;
//   refusals: a value written (a parameter, a control or a drag's preview) may be refused by the
//     device until the reply lane's quiet interval after its send; a refusal puts the editor back
//     to the value the device kept (sending the values back first when several were open and the
//     refused one cannot be told), and says so. A drag's previews leave the editor's value alone:
//     a refused one sets what the device holds, from which the drag's end writes its value again.
// Called by the session's edit commands, Undo/Redo restores, Snapshot recalls, ingress (ADJUST
// echoes) and the parameter display lanes; main thread only.
class LiveEdits {
public:
    LiveEdits(SessionContext& context, DeviceLink& link, LiveHost& host);
    LiveEdits(const LiveEdits&) = delete;
    LiveEdits& operator=(const LiveEdits&) = delete;

    // Read-only, for the session's views and tests.
    const LiveEditsState& state() const { return state_; }
    // Edits go to the device as they happen; control values only with an output selected.
    bool writesGoLive() const { return link_.liveEditingEnabled(); }
    bool controlsGoLive() const { return link_.liveEditingEnabled() && link_.hasDestination(); }

    // ---- Parameter values
    // The value that may be written (clamped or snapped), or none when the write is refused; the
    // status says why.
    std::optional<PCMParameterValue> writableValue(PCMParameterType type, int offset, const PCMParameterValue& value);
    // Writes the value `writableValue` makes of `value`, if any; the device held `before` for it
    // (by default the value the editor shows).
    void writeParameter(PCMParameterType type, int offset, const PCMParameterValue& value,
                        std::optional<PCMParameterValue> before = std::nullopt);
    // A Program Change went out: writes wait for the device to settle, held writes are dropped.
    void programSelected();
    // How long writes still wait after the last Program Change.
    double writesWaitFor() const;
    // The device holds values the editor did not write: the next write of any value goes out.
    void forgetLastWrites()
    {
        state_.lastLiveParameterWrites.clear();
        controlsBefore_.clear();
        heldAfterPreviews_.clear();
    }
    // A drag's preview of `value` went out; the final write of the same value is a repeat.
    void notePreviewSent(const PCMParameterKey& key, const PCMParameterValue& value);

    // ---- Expert drags
    // A drag of `key` begins on the sound in the editor; an earlier drag of it ends.
    UUID beginGesture(const PCMParameterKey& key);
    // The drag is known, of `key`, and began on the sound still in the editor.
    bool isCurrentGesture(const UUID& gesture, const PCMParameterKey& key) const;
    bool hasCurrentGesture(const PCMParameterKey& key) const;
    bool isOfCurrentSound(const ExpertParameterGestureContext& gesture) const;
    // Ends the drag and its preview; what the drag was, when it was known.
    std::optional<ExpertParameterGestureContext> endGesture(const UUID& gesture);
    // A new sound in the editor: every drag and preview ends.
    void soundChanged();
    // The drag's newest value: it goes now, or once the preview interval since the last has passed.
    void previewValue(const PCMParameterKey& key, const PCMParameterValue& value);
    // Puts a drag's preview of `value` on the wire as `message`. The device may refuse it like any
    // value written; `done` gets the output's error, or none.
    void sendPreviewValue(std::vector<uint8_t> message, const PCMParameterKey& key, const PCMParameterValue& value,
                          std::function<void(const std::optional<std::string>& error)> done);
    // What the device holds of `key` after the previews of its drag, which the write at the drag's
    // end then replaces; none when no preview went since the last such write.
    std::optional<PCMParameterValue> takeHeldAfterPreviews(const PCMParameterKey& key);

    // ---- Control values
    // Queues `value` on the control's lane; the newest value waiting wins.
    void sendControlValue(int index, uint8_t value);
    // The editor changed the control from `before`: the device holds that until a value goes.
    void noteControlEdited(int index, uint8_t before);
    // True when `value` is the echo of an ADJUST value the editor sent; older values waiting for
    // their echo were overtaken and are forgotten.
    bool consumeAdjustEcho(uint8_t value);

    // ---- Control names
    static std::optional<PCMCustomControl> customControlRecord(const PCMEffect& effect, int index);
    static bool customControlTextsDiffer(const PCMEffect& from, const PCMEffect& to, int index);
    void scheduleControlNameUpload(int index);
    // Sends the control's texts now; an armed upload of it is dropped.
    void uploadControlName(int index);
    // Sends the texts now, as Undo and Redo do; an armed upload of the control is dropped.
    void sendControlName(int index, const PCMCustomControl& control, const std::string& label);

    // ---- Patches
    void schedulePatchUpload(int index);
    void forgetPatchUpload(int index);
    void forgetPatchUploads();
    // Throws when the message cannot be built; the try form shows that as an error.
    void sendPatchAssignment(const PCMPatch& patch, int destinationOffset, const std::string& label);
    void trySendPatchAssignment(const PCMPatch& patch, int destinationOffset, const std::string& label);
    // The whole Current Edit Buffer, the only way a tempo patch reaches the device.
    void trySendPatchMatrix(const PCMEffect& effect, const std::string& label);
    // The patches `to` changed from `from` (every one with `forceAll`), each on its own when the
    // device takes it so, else the whole buffer once.
    void sendChangedPatches(const PCMEffect& from, const PCMEffect& to, const std::string& label, bool forceAll);

    // ---- Parameter displays
    // A value of `key` was written to the device now.
    void noteValueWritten(const PCMParameterKey& key);
    // The displays that depend on `keys` wait for them to settle before they ask again.
    void settleDependentDisplays(const std::vector<PCMParameterKey>& keys);
    // While a settle runs, a dependent display of a parameter that did not move waits.
    bool displayWaitsForSettle(const PCMParameterKey& key) const;
    // How long the display of `key` still waits after its last write; 0 once settled.
    double remainingPostWriteSettle(const PCMParameterKey& key);
    void forgetDisplaySettles();
    // A display request was blocked: the cards ask again 0.4 s later, at most 25 times in a row.
    void retryBlockedDisplay();
    void displayRequestWentOut() { state_.blockedParameterDisplayRetryCount = 0; }

    // Spacing of paced single-value sends on the selected destination's link.
    double messageSpacing() const;

    // ---- Refusals
    // The device refused a value from `product`; `addressesUs` when its Device ID is ours. True
    // when the Failure was a live value's to take.
    bool failureReplyArrived(PCMProductID product, bool addressesUs);
    // A value written live may still be refused.
    bool valueMayBeRefused() const;

private:
    void sendPreviewNow(const PCMParameterKey& key);
    void cancelPreview(const PCMParameterKey& key);
    void deferWrite(const PCMParameterKey& key, const PCMParameterValue& value, double delay);
    void flushDeferredWrites(uint64_t generation);
    void sendParameterValue(PCMParameterType type, int offset, const PCMParameterValue& value,
                            const PCMParameterValue& before);
    void sendPendingControlValue(int index);
    void sendControlValueMessage(int index, uint8_t value, std::function<void()> done);
    void sendNameNow(int index, const PCMCustomControl& control);
    void uploadPatch(int index, const UUID& token);
    void sendLivePatch(const PCMEffect& effect, int index);
    void scheduleReadback(int patchNumber);
    void finishDisplaySettle(const UUID& token);
    // Sends one value the device held `before` for, so that its refusal can be undone.
    void sendValue(std::vector<uint8_t> message, const std::string& label, const PCMParameterValue& before,
                   std::function<void()> done);
    // How the user knows the value of `key`: the parameter's name and row, or the control's name.
    std::string valueName(const SentValueKey& key) const;
    double refusalWindow() const;

    SessionContext& context_;
    DeviceLink& link_;
    LiveHost& host_;
    LiveEditsState state_;
    // The values written that the device may still refuse, and what it held before each.
    SentValues sentValues_;
    // The value a control had before the editor changed it, until a value of it goes.
    std::map<int, uint8_t> controlsBefore_;
    // The value a parameter held before the first of its held-back writes.
    std::map<std::pair<uint8_t, int>, PCMParameterValue> deferredBefore_;
    // What the device holds of each key a drag previewed, until the write at the drag's end.
    std::map<std::pair<uint8_t, int>, PCMParameterValue> heldAfterPreviews_;
    // Values sent back after a refusal: on the wire, and until when one may still be refused.
    int valuesGoingBack_ = 0;
    Seconds valuesBackOpenUntil_ = -1e300;
};

} // namespace ostrel
