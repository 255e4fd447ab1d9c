/*
 * Declares the adapter through which SoundOpenings reads and changes the editor, with each request
 * implemented in the matching source file. It keeps no sound or bank itself, only references to
 * the session and its parts, which must both outlive it.
 */
#pragma once

#include "editor/session/files/SoundOpenings.h"

namespace ostrel {

class EditorSession;
struct EditorSessionParts;

// The editor as the openings of sounds see it: the root owns one and hands it to SoundOpenings.
class EditorSessionOpeningsEditor final : public SoundOpenings::Editor {
public:
    EditorSessionOpeningsEditor(EditorSession& session, EditorSessionParts& parts) : session_(session), parts_(parts) {}

    void adoptOpenedSound(const OpenedSound& sound) override;
    PCMEffect withControlsMixLock(const PCMEffect& effect) const override;
    std::optional<PCMEffect> factoryEffect(uint8_t bank, uint8_t program) const override;
    std::optional<PCMEffect> offlineRegisterEffect(uint8_t bank, uint8_t program) const override;
    void setOfflineMode(bool on) override;
    // Taken by value so that the map can be moved on to the offline registers without a second
    // copy.
    void setOfflineRegisterBanks(std::map<uint8_t, PCM91SnapshotBank> banks) override;
    void showBackupInLibrary(const std::vector<PCM91SnapshotBank>& registerBanks) override;
    void setLibraryStatus(const std::string& text) override;
    void acceptEffectBankDump(const PCMEffectBankDump& dump) override;
    void dropStaleNativePresetRecall() override;
    void recallNativePreset(NativePresetRecallRequest request) override;

private:
    EditorSession& session_;
    EditorSessionParts& parts_;
};

} // namespace ostrel
