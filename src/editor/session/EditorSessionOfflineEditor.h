#pragma once

#include "editor/session/files/OfflineMode.h"

namespace ostrel {

class EditorSession;

// The editor as offline mode sees it: the root owns one and hands it to OfflineMode.
class EditorSessionOfflineEditor final : public OfflineMode::Editor {
public:
    explicit EditorSessionOfflineEditor(EditorSession& session) : session_(session) {}

    void stopDeviceWork() override;
    void prepareOfflineRegisterBanks() override;
    bool onlineEditing() const override;
    void takeSoundMetadataFromMap() override;
    void keepSoundForRecovery() override;
    void rearmReadsForRoute() override;

private:
    EditorSession& session_;
};

} // namespace ostrel
