/*
 * Connects program selection to the session through one interface, so ProgramSelection needs none
 * of the concerns itself. The declarations roughly follow the course of a selection: the old
 * sound's identity, the send, the work to end, then the read of the new sound.
 */
#pragma once

#include "editor/session/reading/ProgramSelection.h"

namespace ostrel {

class EditorSession;
struct EditorSessionParts;

// The route, the sound's identity, the reads and the work a front-panel change ends, as program
// selection sees them. Completions it is handed run only while the session exists.
class EditorSessionProgramSelectionEditor final : public ProgramSelection::Editor {
public:
    // Binds references only; the session and its parts must outlive this object, since the calls
    // go through them.
    EditorSessionProgramSelectionEditor(EditorSession& session, EditorSessionParts& parts)
        : session_(session), parts_(parts)
    {
    }

    bool followsDevice() const override;
    PCMLibraryPreset listedPreset(uint8_t bank, uint8_t program) const override;

    void forgetRegisterConfirmation() override;
    void forgetLoadedLibraryPreset() override;
    void forgetFactoryBase() override;

    void selectingProgram(uint8_t bank) override;
    void sendProgramChange(uint8_t bank, uint8_t program, int channel, MIDISendCompletion completion) override;

    void cancelCreativeStarts(const std::string& reason) override;
    void forgetDeviceDisplayValues() override;
    void retireStartupRead(const std::string& reason) override;
    bool cancelScalarTransition() override;
    bool cancelSnapshotRecall(uint8_t bank, uint8_t program) override;
    void cancelCreativeFinalState() override;
    void supersedePresetOperations() override;
    void forgetRedoSteps() override;
    void updateUndoRedo() override;
    bool scalarMayBeSending() const override;

    bool readMayGoWithoutQuietWait() const override;
    void leaveComparisonSnapshot() override;
    // The preset may be absent; the follow generation still identifies the request.
    void readWhenQuiet(int followGeneration, const std::optional<PCMLibraryPreset>& preset) override;
    void readPCM() override;
    void readPreset(const PCMLibraryPreset& preset, std::optional<PCMProductID> product,
                    std::optional<uint8_t> deviceID, bool retriesQualifiedFollowOnce) override;

private:
    EditorSession& session_;
    EditorSessionParts& parts_;
};

} // namespace ostrel
