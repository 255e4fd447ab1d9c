/*
 * Connects the abstract FilesHost interface to the session, so the files concern can read and
 * change it through virtual calls alone. The const methods answer questions about the sound, its
 * origin, the register banks and the snapshots. The others carry out a change, such as opening a
 * sound, restoring a saved record or switching Offline mode. The object holds two references and
 * no data of its own, so it has no copy that could fall out of step with the session.
 */
#pragma once

#include "editor/session/files/FilesHost.h"

namespace ostrel {

class EditorSession;
struct EditorSessionParts;

// The session as the files concern sees it (the session file, the saved record, the documents,
// the openings of sounds, Offline mode and the device settings): the root owns one and hands it
// to the files concern.
class EditorSessionFilesHost final : public FilesHost {
public:
    // Binds the references and calls nothing on them, so the host can be built before the concerns
    // inside the parts exist. Both objects must outlive the host.
    EditorSessionFilesHost(EditorSession& session, EditorSessionParts& parts) : session_(session), parts_(parts) {}

    // ---- The session file
    PersistedEditorSession recordSession(TimePoint savedAt) const override;
    // Takes the same record type that recordSession returns, so a field added to the record has to
    // be handled in both directions.
    void applySessionRecord(const PersistedEditorSession& record) override;
    Subscription observeChanges(std::function<void()> changed) override;

    // ---- Where the sound came from
    std::optional<std::pair<uint8_t, uint8_t>> activeFactoryBase() const override;
    std::optional<PCMLibraryPreset> currentSoundPresetLocation() const override;
    std::optional<PCMLibraryPreset> foundFactoryOrigin() const override;

    // ---- The edited sound and its history
    std::optional<EditorHistoryState> stateBeforeCreativeAction() const override;
    bool isDirty() const override;
    bool controlsMixLocked() const override;
    void setControlsMixLocked(bool locked) override;
    void resetHistory() override;

    // ---- Opening a sound
    void adoptOpenedSound(const OpenedSound& sound) override;
    std::optional<PCMEffect> factoryEffect(uint8_t bank, uint8_t program) const override;
    void dropStaleNativePresetRecall() override;
    void recallNativePreset(NativePresetRecallRequest request) override;

    // ---- The registers and the Library
    const std::map<uint8_t, PCM91SnapshotBank>& receivedRegisterBanks() const override;
    const std::map<uint8_t, PCM91SnapshotBank>& offlineRegisterBanks() const override;
    // An absent result and an empty vector are different answers, so test the optional before
    // reading the banks.
    std::optional<std::vector<PCM91SnapshotBank>> orderedOfflineRegisterBanks() const override;
    // Takes the map by value, so a caller that no longer needs its banks can move them in.
    void setOfflineRegisterBanks(std::map<uint8_t, PCM91SnapshotBank> banks) override;
    void prepareOfflineRegisterBanks() override;
    std::optional<PCMEffect> offlineRegisterEffect(uint8_t bank, uint8_t program) const override;
    void showBackupInLibrary(const std::vector<PCM91SnapshotBank>& registerBanks) override;
    void setLibraryStatus(const std::string& text) override;
    void acceptEffectBankDump(const PCMEffectBankDump& dump) override;

    // ---- Comparison snapshots
    const std::vector<std::optional<PCM91ComparisonSnapshot>>& comparisonSnapshots() const override;
    const std::string& comparisonSnapshotSetName() const override;
    void loadComparisonSnapshotSet(const PCM91SnapshotSet& set) override;
    // A slot is known by its position in the vector: an empty one has to stay as nullopt, or the
    // later snapshots would move to a lower slot.
    void restoreComparisonSnapshots(const std::string& setName,
                                    std::vector<std::optional<PCM91ComparisonSnapshot>> slots) override;
    std::optional<PCMLibraryPreset>
    uniqueSnapshotBase(const std::optional<PCMEffect>& sound,
                       const std::vector<PCM91ComparisonSnapshot>& snapshots) const override;

    // ---- Restoring a saved session
    void restoreSound(const std::optional<PCMEffect>& sound, const std::optional<PCMEffect>& baseline,
                      const std::optional<PCMEffect>& savedModified) override;
    // Both arguments are required here, whereas restoreSound takes three optionals that can be
    // absent one by one.
    void restoreFoundFactoryOrigin(const PCMEffect& baseline, const PCMLibraryPreset& preset) override;
    void restoreSourceProduct(PCMProductID product) override;
    void restoreProvenance(const std::optional<PCMLibraryPreset>& returnLocation) override;
    void forgetDeviceMetadata(const std::string& status) override;
    void rebuildMetadata(bool fromMap) override;
    void keepEditForStartupRead() override;

    // ---- Offline mode
    void setOfflineMode(bool on) override;
    void stopDeviceWork() override;
    void takeSoundMetadataFromMap() override;
    void keepSoundForRecovery() override;
    void rearmReadsForRoute() override;

    // ---- The device settings
    void deviceIDChanged(uint8_t deviceID) override;
    void followTurnedOff() override;

private:
    // A reference member keeps its non-const access inside const methods, so const on a method
    // here does not stop its body from changing the session.
    EditorSession& session_;
    EditorSessionParts& parts_;
};

} // namespace ostrel
