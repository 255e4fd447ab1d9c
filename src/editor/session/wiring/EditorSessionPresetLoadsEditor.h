/*
 * Lets three reading classes share one adapter to the rest of the session. The first group of
 * overrides prepares, marks and takes back a load into the device, including the state saved for
 * the history. The second tells who is waiting for a read and hands those waiters a token, a
 * failure or a cancellation. Both groups work through the same two references and keep no state
 * here, so the three classes see the same session.
 */
#pragma once

#include "editor/session/reading/DevicePresetLoads.h"
#include "editor/session/reading/ManualRead.h"
#include "editor/session/reading/QuietReadOwners.h"

namespace ostrel {

class EditorSession;
struct EditorSessionParts;

// The route, the Library, the sound's identity, the history and the Creative actions as the loads
// into the device, Read PCM and the owners of a quiet read see them. Completions it is handed run
// only while the session exists.
class EditorSessionPresetLoadsEditor final : public DevicePresetLoads::Editor,
                                             public ManualRead::Editor,
                                             public QuietReadOwners::Editor {
public:
    // Stores the references only. Nothing may be asked of the concerns here, because they can
    // still be unbuilt when the adapter is made.
    EditorSessionPresetLoadsEditor(EditorSession& session, EditorSessionParts& parts) : session_(session), parts_(parts)
    {
    }

    bool inputIsSelected() const override;
    bool outputIsSelected() const override;
    void openOffline(const PCMLibraryPreset& preset) override;
    void soundIsNoLongerEditorOnly() override;
    bool probeRegisterName(const PCMLibraryPreset& preset, std::function<void(const PCMLibraryPreset&)> load) override;
    void cancelStartupActions(const std::string& reason) override;
    void holdLibraryLoad(const PCMLibraryPreset& preset, std::function<void()> completion) override;
    void dropPendingLibraryLoad() override;
    void endRunningMetadataDiscovery(const std::string& line) override;
    void forgetDeviceDisplayValues() override;
    void forgetLoadedLibraryPreset() override;
    void forgetRegisterConfirmation() override;
    void forgetFactoryBase() override;
    void leaveComparisonSnapshot() override;
    EditorHistoryState currentState() const override;
    bool canRestoreExactly(const EditorHistoryState& state) const override;
    void rememberBeforeLoad(uint64_t generation, const EditorHistoryState& state, const std::string& label) override;
    void forgetBeforeLoad() override;
    void loadReadArmed(uint64_t generation, const UUID& token) override;
    // The caller chooses what is spared; the overload without arguments, further down, uses fixed
    // options.
    void supersedePresetOperations(SupersedePresetOperationsOptions options) override;
    std::optional<PCMEffect> factoryEffect(uint8_t bank, uint8_t program) const override;
    void adoptDeviceMapBuffer(const PCMSingleEffectDump& dump, const UUID& token) override;

    // Returned by reference while loadingCompletion returns a copy, so copy the preset first if it
    // is needed after the load is dropped.
    const std::optional<PCMLibraryPreset>& loadingPreset() const override;
    std::function<void()> loadingCompletion() const override;
    std::optional<StartupActionRead> startupCreativeAction() const override;
    std::optional<StartupActionRead> startupRandomParameters() const override;
    void expectStartupCreativeRead(const UUID& token) override;
    void expectRandomParametersRead(const UUID& token) override;
    bool recoverCreativeLoad(uint64_t generation, const std::string& reason) override;
    void cancelStartupQuestion(const std::string& reason) override;
    void cancelRandomParameters(const std::string& reason) override;
    void supersedePresetOperations() override;

private:
    EditorSession& session_;
    EditorSessionParts& parts_;
};

} // namespace ostrel
