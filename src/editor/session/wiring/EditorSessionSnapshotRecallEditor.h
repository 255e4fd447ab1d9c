/*
 * Declares the recall's adapter on top of the base shared by the scalar transitions. That base
 * supplies the constructor, the references to session and parts, and allowedKeys; this class adds
 * the queries, the device actions and the changes to the displayed sound that a recall needs.
 */
#pragma once

#include "editor/session/wiring/EditorSessionScalarTransitionEditor.h"

namespace ostrel {

class EditorSession;

// The editor and the device link as a snapshot recall sees them: the root owns one and hands it
// to the recall.
class EditorSessionSnapshotRecallEditor final : public EditorSessionScalarTransitionEditor<SnapshotRecall::Editor> {
public:
    using EditorSessionScalarTransitionEditor::EditorSessionScalarTransitionEditor;

    std::pair<std::optional<PCMLibraryPreset>, bool> startingPreset() const override;
    bool registerWritePending() const override;
    bool isOnline() const override;
    bool metadataContextIsCurrent() const override;
    // Gives nullopt when the session has no device map.
    std::optional<PCMEffect> factorySound(uint8_t bank, uint8_t program) const override;
    PCMEffect withControlsMixLock(const PCMEffect& sound) const override;
    double writesWaitFor() const override;

    void cancelOtherActivity() override;
    void forgetEditHistory() override;
    void forgetRegisterConfirmation() override;
    void extendEchoGuard(uint8_t wireBank, uint8_t program, Seconds until) override;
    void endedRecallLeftTheWire() override;
    void sendChangedPatches(const PCMEffect& from, const PCMEffect& to, const std::string& label,
                            bool forceAll) override;
    void requestPriorityDisplays() override;
    Seconds metadataQuietAt() const override;
    void refreshParameterMetadata() override;

    void showTarget(const PCMEffect& sound, PCMProductID product, bool baseChanged) override;
    void showFrame(const PCMEffect& sound) override;
    // With hardwareConfirmed false the base can still become the loaded preset, but not the device
    // preset.
    void adoptRecalledSound(const PCMEffect& sound, const PCMLibraryPreset& base, PCMProductID product,
                            bool keepsSoftRowMetadata, bool hardwareConfirmed) override;
    void showOfflineRecall() override;
    void forgetRecallBeliefs() override;
    // The restore preset takes the base in either case; confirmed decides whether the loaded and
    // device presets name it too.
    void keepSupersededBase(const PCMLibraryPreset& base, bool confirmed) override;
    void setBaseline(const PCMEffect& sound) override;
};

} // namespace ostrel
