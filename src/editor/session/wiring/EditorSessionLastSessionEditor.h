#pragma once

#include "editor/session/files/LastSessionFile.h"

namespace ostrel {

class EditorSession;
struct EditorSessionParts;

// The editor as the session file sees it: the root owns one and hands it to LastSessionFile.
class EditorSessionLastSessionEditor final : public LastSessionFile::Editor {
public:
    EditorSessionLastSessionEditor(EditorSession& session, EditorSessionParts& parts) : session_(session), parts_(parts)
    {
    }

    PersistedEditorSession record(TimePoint savedAt) const override;
    void apply(const PersistedEditorSession& record) override;
    std::error_code writeFile(const std::filesystem::path& file, std::span<const uint8_t> bytes) override;
    Subscription observeChanges(std::function<void()> changed) override;

private:
    EditorSession& session_;
    EditorSessionParts& parts_;
};

} // namespace ostrel
