#pragma once

#include "editor/documents/PCM91SnapshotSet.h"

#include <filesystem>
#include <optional>
#include <string>

namespace ostrel {

class EditorSessionView;

// What happens around the Quick Snapshots strip's two file panels: the name proposed for a set,
// the file written, and the file opened, which may be a set or a whole-device backup. Failures
// go to the session's error text, confirmations to its status line. Main thread only.
class PCM91SnapshotSetPanels {
public:
    static constexpr const char* fileExtension = "pcm91snapshots";

    // What the save panel starts with.
    struct SaveRequest {
        PCM91SnapshotSet set;
        std::filesystem::path folder; // the library's Snapshots folder
        std::string proposedFileName;
    };

    // The set's name made into a file name: no slashes or colons, trimmed, never empty.
    static std::string proposedFileName(const std::string& setName);
    // The chosen file, with the set extension added unless it already has it (in any case).
    static std::filesystem::path fileToWrite(const std::filesystem::path& chosen);

    // Before the save panel: none when no snapshot is captured or the folder cannot be made.
    static std::optional<SaveRequest> prepareSave(EditorSessionView& session);
    // The save panel's choice: writes the set and names it after the file; false on failure.
    static bool save(EditorSessionView& session, const PCM91SnapshotSet& set, const std::filesystem::path& chosen);
    // Before the open panel: the folder it starts in, or none when it cannot be made.
    static std::optional<std::filesystem::path> openFolder(EditorSessionView& session);
    // The open panel's choice. True when it was a PCM Backup, which replaced the edited preset.
    static bool openChosen(EditorSessionView& session, const std::filesystem::path& file);
};

} // namespace ostrel
