#pragma once

#include "editor/session/identity/IdentityHost.h"

namespace ostrel {

class EditorSession;
struct EditorSessionParts;

// The session as the sound's identity and its factory origin see it: the root owns one and hands
// it to the identity concern.
class EditorSessionIdentityHost final : public IdentityHost {
public:
    EditorSessionIdentityHost(EditorSession& session, EditorSessionParts& parts) : session_(session), parts_(parts) {}

    std::optional<MappedSoftRows> mappedSoftRows(uint8_t bank, uint8_t program) const override;
    bool holdsComparisonSnapshot() const override;

private:
    EditorSession& session_;
    EditorSessionParts& parts_;
};

} // namespace ostrel
