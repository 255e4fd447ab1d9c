#pragma once

#include "editor/session/files/OfflineMode.h"

namespace ostrel {

class EditorSession;
struct EditorSessionParts;

// The editor as offline mode sees it: the root owns one and hands it to OfflineMode.
class EditorSessionOfflineEditor final : public OfflineMode::Editor {
public:
    EditorSessionOfflineEditor(EditorSession& session, EditorSessionParts& parts) : session_(session), parts_(parts) {}

    void stopDeviceWork() override;
    void prepareOfflineRegisterBanks() override;
    void takeSoundMetadataFromMap() override;
    void keepSoundForRecovery() override;
    void rearmReadsForRoute() override;

private:
    EditorSession& session_;
    EditorSessionParts& parts_;
};

} // namespace ostrel
