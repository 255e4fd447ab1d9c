#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/SessionContext.h"

#include <optional>

namespace ostrel {

class ProgramSelection;
class StartupRead;
class ReadQuiescence;
class CurrentEditBufferReplies;
class CurrentEditBufferReads;
class QuietReadHost;

// Read PCM: the user's own read of the device's Current Edit Buffer. A program the editor or the
// front panel selected and no read has named yet is read as that program, once the input is quiet
// and the program is selected again; otherwise the buffer is read at once when nothing else reads
// and the input is quiet, else once it is. The read supersedes every preset operation in flight
// and the start-up read; the sound from before it is kept for comparing with its reply.
// Called by the session's command (the views, Follow PCM, a register store); main thread only.
class ManualRead {
public:
    // All outlive the read (the session owns them).
    ManualRead(SessionContext& context, DeviceLink& link, QuietReadHost& host, CurrentEditBufferReads& reads,
               ReadQuiescence& quiescence, ProgramSelection& selection, StartupRead& startup,
               CurrentEditBufferReplies& replies);
    ManualRead(const ManualRead&) = delete;
    ManualRead& operator=(const ManualRead&) = delete;

    void read();

private:
    void readOnceQuiet(PresetReadQuiescenceOwner owner, std::optional<PCMLibraryPreset> preset);

    SessionContext& context_;
    DeviceLink& link_;
    QuietReadHost& host_;
    CurrentEditBufferReads& reads_;
    ReadQuiescence& quiescence_;
    ProgramSelection& selection_;
    StartupRead& startup_;
    CurrentEditBufferReplies& replies_;
};

} // namespace ostrel
