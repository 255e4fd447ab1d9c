#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/live/LiveEdits.h"
#include "protocol/PCM91Message.h"
#include "protocol/PCMEffect.h"
#include "protocol/PCMParameterType.h"
#include "protocol/PCMParameterValue.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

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
    // What the edits ask of the session around them; the root implements it.
    class Editor {
    public:
        virtual ~Editor() = default;

        // False, with the reason shown, while another operation keeps the sound from being edited.
        virtual bool canEdit() = 0;
        virtual void setSound(const PCMEffect& sound) = 0;
        // An undo step from `before` to `after`; steps of one `mergeKey` in a row merge.
        virtual void recordEdit(const PCMEffect& before, const PCMEffect& after, const std::string& label,
                                const std::string& mergeKey) = 0;
        // The sound as it was loaded, and the factory sound of the preset it was found to be.
        virtual const std::optional<PCMEffect>& baseline() const = 0;
        virtual std::optional<PCMEffect> factorySound() const = 0;
        // A read confirmed the edited sound in the R0/R1 register the device plays.
        virtual bool soundIsConfirmedInItsRegister() const = 0;
        // The card of `key` asks the device again for the text of `value`.
        virtual void refreshDisplay(const PCMParameterKey& key, const PCMParameterValue& value) = 0;
        // The value behind the card of `key` moved without an edit: texts asked for before are stale.
        virtual void displayedValueMoved(uint8_t algorithm, const PCMParameterKey& key) = 0;

        // A read or a Library load is putting another sound in the editor: drags wait.
        virtual bool soundIsBeingReplaced() const = 0;
        // A drag's preview moved the value behind the card of `key`: the cards show it anew.
        virtual void previewMovedDisplay(uint8_t algorithm, const PCMParameterKey& key) = 0;
        // Puts a drag's preview on the wire; `done` gets the output's error, or none, on a later turn.
        virtual void sendPreviewMessage(std::vector<uint8_t> message,
                                        std::function<void(const std::optional<std::string>& error)> done) = 0;
    };

    SoundEdits(SessionContext& context, DeviceLink& link, Editor& editor, LiveEdits& live);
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
    Editor& editor_;
    LiveEdits& live_;
};

} // namespace ostrel
