#pragma once

#include "editor/session/live/LiveHost.h"

namespace ostrel {

class EditorSession;
struct EditorSessionParts;

// The rest of the session as the live lanes, the sound's edits and the uploads see it: the parts
// own one. Completions it is handed run only while the session exists.
class EditorSessionLiveHost final : public LiveHost {
public:
    EditorSessionLiveHost(EditorSession& session, EditorSessionParts& parts) : session_(session), parts_(parts) {}

    bool linkIsWired() const override;
    void send(std::vector<uint8_t> message, const std::string& label, std::function<void()> sent,
              std::function<void()> failed) override;
    void sendValue(std::vector<uint8_t> message, const std::string& label, std::function<void()> sent,
                   std::function<void()> failed) override;
    void valuesRefused(const PCMEffect& shown, const PCMEffect& held) override;
    void republishParameterDisplays() override;
    bool sendPreview(const PCMParameterKey& key, const PCMParameterValue& value) override;

    void recordEdit(const PCMEffect& before, const PCMEffect& after, const std::string& label,
                    const std::string& mergeKey) override;
    std::optional<PCMEffect> factorySound() const override;
    bool soundIsConfirmedInItsRegister() const override;
    void refreshDisplay(const PCMParameterKey& key, const PCMParameterValue& value) override;
    void displayedValueMoved(uint8_t algorithm, const PCMParameterKey& key) override;
    bool soundIsBeingReplaced() const override;
    void previewMovedDisplay(uint8_t algorithm, const PCMParameterKey& key) override;
    void sendPreviewMessage(std::vector<uint8_t> message,
                            std::function<void(const std::optional<std::string>& error)> done) override;

    std::optional<PCMLibraryPreset> soundPreset() const override;
    void soundReachedDevice() override;

private:
    EditorSession& session_;
    EditorSessionParts& parts_;
};

} // namespace ostrel
