/*
 * Lets the saved session record read the editor's state and put a restored one back. The const
 * methods report the present sound, its origins, the snapshots and the register banks; the others
 * restore these piece by piece and then reset the history, dirty mark and metadata around them.
 * The adapter keeps no state of its own, so what it reports or changes lives in the session and
 * its parts.
 */
#pragma once

#include "editor/session/files/SavedSessionRecord.h"

namespace ostrel {

class EditorSession;
struct EditorSessionParts;

// The editor as the saved session record sees it: the root owns one and hands it to SavedSessionRecord.
class EditorSessionSavedRecordEditor final : public SavedSessionRecord::Editor {
public:
    EditorSessionSavedRecordEditor(EditorSession& session, EditorSessionParts& parts) : session_(session), parts_(parts)
    {
    }

    EditorHistoryState currentState() const override;
    std::optional<EditorHistoryState> stateBeforeCreativeAction() const override;
    bool isDirty() const override;
    const std::optional<PCMEffect>& savedModifiedEffect() const override;
    std::optional<PCMLibraryPreset> foundFactoryOrigin() const override;
    std::optional<PCMLibraryPreset> restorablePresetLocation(const EditorHistoryState& state) const override;
    std::optional<PCMLibraryPreset> uniqueSnapshotBase(const std::optional<PCMEffect>& sound,
                                                       const std::vector<PCM91ComparisonSnapshot>& snapshots) const override;
    bool controlsMixLocked() const override;
    const std::string& comparisonSnapshotSetName() const override;
    // An empty slot stays in the vector as nullopt, so the slots after it keep their index.
    const std::vector<std::optional<PCM91ComparisonSnapshot>>& comparisonSnapshots() const override;
    // The outer optional tells having no list of banks apart from having an empty one.
    std::optional<std::vector<PCM91SnapshotBank>> offlineRegisterBanks() const override;

    void restoreSound(const std::optional<PCMEffect>& sound, const std::optional<PCMEffect>& baseline,
                      const std::optional<PCMEffect>& savedModified) override;
    void restoreFoundFactoryOrigin(const PCMEffect& baseline, const PCMLibraryPreset& preset) override;
    void restoreSourceProduct(PCMProductID product) override;
    void setControlsMixLocked(bool locked) override;
    void restoreProvenance(const std::optional<PCMLibraryPreset>& returnLocation) override;
    void restoreOfflineRegisterBanks(std::map<uint8_t, PCM91SnapshotBank> banks) override;
    void restoreComparisonSnapshots(const std::string& setName,
                                    std::vector<std::optional<PCM91ComparisonSnapshot>> slots) override;
    void setIsDirty(bool dirty) override;
    void resetHistory() override;
    void forgetDeviceMetadata(const std::string& status) override;
    void rebuildMetadata(bool fromMap) override;
    void refreshSnapshotStatus() override;
    void keepEditForStartupRead() override;

private:
    // Both are held by reference, so the session and its parts must outlive this adapter.
    EditorSession& session_;
    EditorSessionParts& parts_;
};

} // namespace ostrel
