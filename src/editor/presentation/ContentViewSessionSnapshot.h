#pragma once

#include "editor/session/EditorSessionView.h"

#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// The few facts of the session that the main window's own frame shows; the pages observe the
// session themselves.
struct ContentViewSessionSnapshot {
    bool hasEffect = false;
    NativePresetFileList nativePresetFiles; // shared with the session, never copied
    int nativePresetsDownloading = 0;
    bool canSaveSnapshot = false;
    std::optional<std::string> errorText;
    std::optional<StartupCreativeRandomDecision> startupDecision;
    std::optional<PCMStateRecovery> pcmStateRecovery;

    ContentViewSessionSnapshot() = default;
    explicit ContentViewSessionSnapshot(const EditorSessionView& session);

    friend bool operator==(const ContentViewSessionSnapshot&, const ContentViewSessionSnapshot&) = default;
};

} // namespace ostrel
