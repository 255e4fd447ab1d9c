#pragma once

#include "editor/session/core/PersistedEditorSession.h"
#include "editor/session/core/SessionContext.h"
#include "platform/Published.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <system_error>

namespace ostrel {

class FilesHost;

// The session file: what the editor holds, read back at start-up and written again 0.45 s after
// the last change, only when its content changed.
//
// Phases: not observing -> observing (the content read back counts as written) -> a write waits
// -> written, or failed (nothing counts as written, so the next change tries again). A file that a
// newer version of the program wrote, or one that cannot be read or decoded, is moved aside at
// start-up (each aside copy kept); when it cannot be moved it is left as it is and never replaced.
//
// Called by the root at start-up (restore, then observe), on every change the session announces,
// and when the application quits (write now); main thread only.
class LastSessionFile {
public:
    static constexpr Seconds writeDelay = 0.45;
    // The largest session file that is read: every snapshot and both offline banks filled stay
    // far below it; anything larger is treated as damaged.
    static constexpr uintmax_t maximumFileBytes = uintmax_t(16) << 20;

    // `context` and `host` must outlive the file (the session owns all three).
    LastSessionFile(SessionContext& context, FilesHost& host, std::filesystem::path file);
    LastSessionFile(const LastSessionFile&) = delete;
    LastSessionFile& operator=(const LastSessionFile&) = delete;

    const std::filesystem::path& file() const { return file_; }

    // Reads `file` into the editor; a missing file is a fresh start, a damaged one is logged.
    void restore(const std::filesystem::path& file);
    // Applies a record of version 1 or 2; false, changing nothing, for another. Throws
    // DocumentError when the bytes are not a complete record.
    bool applyRestored(std::span<const uint8_t> bytes);

    // From now on a change of content is written; what the editor holds now counts as written.
    void startObserving();
    // The session announced a change: a write waits when the content differs from the last one.
    void editorMayHaveChanged();
    void writeNow() { write(file_); }
    void write(const std::filesystem::path& file);

    bool isWritePending() const { return pendingWrite_.has_value(); }
    // A newer version's file stands where this one would be written.
    bool keepsForeignFile() const { return keepsForeign_; }

private:
    // Moves a file that cannot be restored aside and tells the user, once.
    void keepDamaged(const std::filesystem::path& file, const std::string& description);

    SessionContext& context_;
    FilesHost& host_;
    std::filesystem::path file_;
    bool observing_ = false;
    Subscription changes_;
    std::optional<PersistedEditorSession> lastContent_; // as last written, its time stamp neutralised
    std::optional<uint64_t> pendingWrite_;              // the generation of the write that waits
    uint64_t writeGeneration_ = 0;
    bool keepsForeign_ = false;
    bool toldWriteProblem_ = false;
};

} // namespace ostrel
