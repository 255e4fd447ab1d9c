/*
 * Declares the interface through which SessionDocuments reads what it saves and applies what it
 * opens, without depending on the session's parts. It keeps two references and no copies, so both
 * objects must outlive it.
 */
#pragma once

#include "editor/session/files/SessionDocuments.h"

namespace ostrel {

class EditorSession;
struct EditorSessionParts;

// The editor as the saved and opened documents see it: the root owns one and hands it to
// SessionDocuments.
class EditorSessionDocumentsEditor final : public SessionDocuments::Editor {
public:
    EditorSessionDocumentsEditor(EditorSession& session, EditorSessionParts& parts) : session_(session), parts_(parts)
    {
    }

    std::optional<std::pair<uint8_t, uint8_t>> activeFactoryBase() const override;
    std::optional<PCMLibraryPreset> currentSoundPresetLocation() const override;
    const std::optional<PCMLibraryPreset>& loadedLibraryPreset() const override;
    // Keyed by bank number and returned by reference, like the offline banks: the map can change
    // once the session goes on.
    const std::map<uint8_t, PCM91SnapshotBank>& receivedRegisterBanks() const override;
    const std::map<uint8_t, PCM91SnapshotBank>& offlineRegisterBanks() const override;
    const std::vector<std::optional<PCM91ComparisonSnapshot>>& comparisonSnapshots() const override;
    const std::string& comparisonSnapshotSetName() const override;
    void clearError() override;
    void openPCMBackup(const PCM91Snapshot& backup) override;
    void loadComparisonSnapshotSet(const PCM91SnapshotSet& set) override;

private:
    EditorSession& session_;
    EditorSessionParts& parts_;
};

} // namespace ostrel
