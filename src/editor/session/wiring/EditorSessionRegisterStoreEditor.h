#pragma once

#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/library/RegisterCopies.h"
#include "editor/session/library/RegisterRenames.h"
#include "editor/session/library/RegisterStore.h"

namespace ostrel {

class EditorSession;
struct EditorSessionParts;

// The session as the register store, copies, renames and the bank cache see it: the root owns one
// and hands it to each. Completions it is handed run only while the session exists.
class EditorSessionRegisterStoreEditor final : public RegisterStore::Editor,
                                               public RegisterCopies::Editor,
                                               public RegisterRenames::Editor,
                                               public RegisterBankCache::Editor {
public:
    EditorSessionRegisterStoreEditor(EditorSession& session, EditorSessionParts& parts)
        : session_(session), parts_(parts)
    {
    }

    std::optional<PCMEffect> dumpedRegisterEffect(uint8_t bank, uint8_t program) const override;
    void registerSlotWritten(uint8_t bank, uint8_t program, const PCMEffect& effect) override;
    void recordLibrarySlot(const PCMLibraryPreset& entry) override;
    void showLibraryStatus(const std::string& text) override;
    const std::optional<PCMLibraryPreset>& loadedLibraryPreset() const override;
    void setLoadedLibraryPreset(const PCMLibraryPreset& preset) override;
    const std::map<uint8_t, PCM91SnapshotBank>& offlineRegisterBanks() const override;
    void setOfflineRegisterBanks(std::map<uint8_t, PCM91SnapshotBank> banks) override;

    void ensureOfflineRegisterBanks() override;
    bool offlineSendRuns() const override;
    std::optional<PCMLibraryPreset> confirmedRegisterPreset() const override;
    bool bankWasReceived(uint8_t bank) const override;
    void renewReceivedBank(uint8_t bank) override;
    void noteStoredSound(const PCMEffect& stored) override;
    void adoptStoredSound(const PCMEffect& stored) override;

    std::optional<PCMEffect> offlineRegisterEffect(uint8_t bank, uint8_t program) const override;
    std::optional<PCMEffect> factoryEffect(uint8_t bank, uint8_t program) const override;
    void readDeviceState() override;

    void registerSlotRenamed(const PCMLibraryPreset& renamed) override;

    void adoptDumpSender(const PCMSysExHeader& header) override;
    void receivedBanksChanged() override;
    void refreshSnapshotStatus() override;
    std::error_code writeFile(const std::filesystem::path& file, std::span<const uint8_t> bytes) override;

private:
    EditorSession& session_;
    EditorSessionParts& parts_;
};

} // namespace ostrel
