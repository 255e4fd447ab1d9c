#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/SessionContext.h"
#include "protocol/PCM91Message.h"
#include "protocol/PCMEffect.h"
#include "protocol/PCMParameterType.h"
#include "protocol/PCMParameterValue.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class LiveEdits;
class LiveHost;

// The user's edits of the sound in the editor, value by value, and what the device reports of
// them. Each edit runs: refused (the editor is busy, the value is not writable, nothing changes) or
// applied -> recorded as an undo step -> sent on its live lane when edits go live. An expert drag
// runs: begun on a writable parameter -> paced previews, sent without an edit -> committed as one
// undo step of its own, or ended. The device's own values and patch answers replace the sound's
// without an undo step. Baseline queries compare the sound with the one loaded and with its
// factory preset.
// Called by the session's edit commands, the cards, ingress and the plug-in host; main thread only.
class SoundEdits {
public:
    SoundEdits(SessionContext& context, DeviceLink& link, LiveHost& host, LiveEdits& live);
    SoundEdits(const SoundEdits&) = delete;
    SoundEdits& operator=(const SoundEdits&) = delete;

    // ---- Parameter values
    void setParameter(PCMParameterType type, int offset, const PCMParameterValue& value);
    // The device reported a value of its own.
    void applyEchoedValue(PCMParameterType type, int offset, const PCMParameterValue& value);
    bool parameterDiffersFromBaseline(PCMParameterType type, int offset) const;
    // The value equals the loaded one but not the factory preset's: a revert goes to the factory's.
    bool canRevertParameterToBaseline(PCMParameterType type, int offset) const;
    void revertParameterToBaseline(PCMParameterType type, int offset);

    // ---- Control values and texts; index 0-3 names a custom control, 4 ADJUST
    void setControlValue(int index, uint8_t value);
    // The value goes to the device now; the displays it drives ask again.
    void sendControlValue(int index, uint8_t value);
    bool controlDiffersFromBaseline(int index) const;
    void setControlText(int index, std::string PCMCustomControl::*field, const std::string& text);
    // The device moved a control.
    void applyControlValue(uint8_t index, uint8_t value);
    // The displays of the parameters the control drives through a patch ask again.
    void refreshControlDisplays(uint8_t index);

    // ---- Expert drags
    // A drag of a writable parameter begins, unless the editor is busy.
    std::optional<UUID> beginDrag(PCMParameterType type, int offset);
    void previewDrag(PCMParameterType type, int offset, const PCMParameterValue& value, const UUID& gesture);
    // Sends a drag's preview now; false when the editor does not take it now.
    bool sendDragPreview(const PCMParameterKey& key, const PCMParameterValue& value);
    // The drag's final value becomes an undo step of its own and goes live.
    void commitDrag(PCMParameterType type, int offset, const PCMParameterValue& value, const UUID& gesture);
    // Ends the drag; with `commit` the sound's value of it goes live once more.
    void endDrag(const UUID& gesture, bool commit);

    // ---- The preset name: only a sound confirmed in its register takes one here, fitted to the
    // device's twelve characters; the device gets it with the sound.
    void setPresetName(const std::string& text);

    // ---- Patches
    void editPatch(int index, std::optional<UUID> gesture, const std::function<void(PCMPatch&)>& mutation);
    // Nothing when the patch is acceptable, else why not.
    static std::optional<std::string> pivotSourcesProblem(const PCMPatch& patch);
    // The device's answer to a readback becomes the patch.
    void applyPatchAssignment(const PCMPatchAssignment& assignment);

private:
    // Applies and records an edit; false when it changed nothing.
    bool applyEdit(const PCMEffect& before, const PCMEffect& after, const std::string& label,
                   const std::string& mergeKey);

    SessionContext& context_;
    DeviceLink& link_;
    LiveHost& host_;
    LiveEdits& live_;
};

} // namespace ostrel
