#pragma once

#include "editor/session/snapshots/ComparisonSnapshots.h"

namespace ostrel {

class EditorSession;
struct EditorSessionParts;

// The rest of the session as the comparison snapshot slots see it: the root owns one and hands
// it to the slots.
class EditorSessionComparisonSnapshotsEditor final : public ComparisonSnapshots::Editor {
public:
    EditorSessionComparisonSnapshotsEditor(EditorSession& session, EditorSessionParts& parts)
        : session_(session), parts_(parts)
    {
    }

    std::optional<PCMLibraryPreset> startingPreset() const override;
    bool isReading() const override;
    bool creativeActionPending() const override;
    bool registerWritePending() const override;
    bool deviceIsSettling() const override;
    bool recallPending() const override;
    bool hasRegisterBank(uint8_t bank) const override;

private:
    EditorSession& session_;
    EditorSessionParts& parts_;
};

} // namespace ostrel
