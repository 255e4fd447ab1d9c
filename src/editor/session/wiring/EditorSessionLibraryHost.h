/*
 * Declares the session's side of the Library's host interface, so that Library code depends on
 * LibraryHost and not on the session. The methods fall into three groups: clearing the device for
 * a request, sending and watching the input, and taking over the sound that results. Callers have
 * to keep the order, with a handOver or quiet call before the request and the matching end call
 * after it.
 */
#pragma once

#include "editor/session/library/LibraryHost.h"

namespace ostrel {

class EditorSession;
struct EditorSessionParts;

// The session as the Library's classes see it: the root owns one and hands it to the Library.
// Each member reaches the concern it names at call time; completions it is handed run only while
// the session exists.
class EditorSessionLibraryHost final : public LibraryHost {
public:
    // Stores two references and owns neither, so the session and its parts must outlive the host.
    EditorSessionLibraryHost(EditorSession& session, EditorSessionParts& parts) : session_(session), parts_(parts) {}

    // While offline mode is on, neither callback is called, so the caller's own state must not
    // hang on one.
    void sendLogged(std::vector<uint8_t> message, const std::string& label,
                    std::function<void(const std::string& reason)> failed, std::function<void()> sent) override;
    std::string routeChangedError() const override;
    int64_t bytesReceived() const override;
    bool inputIsBusy() const override;
    void handOverDevice() override;
    void handOverDeviceForBank() override;
    void quietDeviceForBank() override;
    void quietDeviceForLoad() override;
    void stopMetadataForWrite() override;
    void writeEnded() override;
    void configurationWentUnanswered() override;
    void supersedePresetOperations() override;
    // The result is that of the startup read's own retire call; showsStatus decides whether a
    // status text goes with it.
    bool retireStartupRead(const std::string& reason, bool showsStatus) override;
    void setAsideCreativeWork() override;
    bool stopWaitingRandomParameters(const std::string& reason) override;
    bool readsDevice() const override;
    void readDeviceState() override;
    void takeDumpedSound(const PCMLibraryPreset& preset, const PCMEffect& effect) override;
    void describeDumpedSound(const PCMEffect& effect) override;
    void beginEditingLoad(const PCMLibraryPreset& preset, std::function<void()> completion) override;
    // Empty when no register preset is confirmed, as after takeDumpedSound.
    std::optional<PCMLibraryPreset> confirmedRegisterPreset() const override;
    void noteStoredSound(const PCMEffect& stored) override;
    void adoptStoredSound(const PCMEffect& stored) override;
    void adoptDumpSender(const PCMSysExHeader& header) override;
    std::vector<PCMLibraryPreset> factoryPresets() const override;
    std::optional<PCMEffect> factoryEffect(uint8_t bank, uint8_t program) const override;
    bool storeTheSameSound(const PCMEffect& a, const PCMEffect& b) const override;
    void ensureOfflineRegisterBanks() override;
    std::filesystem::path backupFolder() const override;

private:
    EditorSession& session_;
    EditorSessionParts& parts_;
};

} // namespace ostrel
