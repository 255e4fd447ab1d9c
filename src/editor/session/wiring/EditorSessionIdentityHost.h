#pragma once

#include "editor/session/identity/IdentityHost.h"

namespace ostrel {

class EditorSession;
struct EditorSessionParts;

// The session as the sound's identity and the route's product proof see it: the root owns one and
// hands it to the identity concern.
class EditorSessionIdentityHost final : public IdentityHost {
public:
    EditorSessionIdentityHost(EditorSession& session, EditorSessionParts& parts) : session_(session), parts_(parts) {}

    bool presetSelectionIsUnsettled() const override;
    bool wasRecentlySelectedByApp(uint8_t bank, uint8_t program) override;
    std::optional<MappedSoftRows> mappedSoftRows(uint8_t bank, uint8_t program) const override;
    const std::optional<PCMEffect>& savedModifiedEffect() const override;
    void setModified(bool modified) override;
    bool holdsComparisonSnapshot() const override;
    void leaveComparisonSnapshot() override;
    std::optional<std::string> selectedSourceID() const override;
    std::optional<std::pair<ProofEndpoint, ProofEndpoint>> onlineSelectedEndpoints() const override;
    void provedVOR91() override;

private:
    EditorSession& session_;
    EditorSessionParts& parts_;
};

} // namespace ostrel
