#pragma once

#include "editor/session/files/LastSessionFile.h"

namespace ostrel {

class EditorSession;

// The editor as the session file sees it: the root owns one and hands it to LastSessionFile.
class EditorSessionLastSessionEditor final : public LastSessionFile::Editor {
public:
    explicit EditorSessionLastSessionEditor(EditorSession& session) : session_(session) {}

    PersistedEditorSession record(TimePoint savedAt) const override;
    void apply(const PersistedEditorSession& record) override;
    std::error_code writeFile(const std::filesystem::path& file, std::span<const uint8_t> bytes) override;
    Subscription observeChanges(std::function<void()> changed) override;

private:
    EditorSession& session_;
};

} // namespace ostrel
