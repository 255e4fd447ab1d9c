#pragma once

#include "editor/session/core/KeptEdit.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/PCMStateRecovery.h"
#include "editor/session/core/SessionPhases.h"
#include "editor/session/core/SessionRouteRecords.h"
#include "editor/session/core/SupersedePresetOperationsOptions.h"
#include "editor/session/core/LibraryLoadInFlight.h"
#include "editor/session/core/SelectedEndpoints.h"
#include "editor/session/presentation/EditorHistoryState.h"
#include "editor/session/reading/ReadingRecords.h"
#include "midi/MIDISendResult.h"
#include "platform/MainQueue.h"
#include "platform/Published.h"
#include "platform/UUID.h"
#include "protocol/PCM91Message.h"
#include "protocol/PCMParameterType.h"
#include "protocol/PCMSysExHeader.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ostrel {

// What the quiet wait before a read, the owners of the waiting read and the manual read ask of the
// rest of the session: whether the device still takes a change, the reads the owners expect and
// what becomes of them, the Library load shown meanwhile. Part of ReadingHost.
class QuietReadHost {
public:
    virtual ~QuietReadHost() = default;

    // ---- The quiet wait before a read and the owners of the waiting read
    virtual bool morphMaySend() const = 0;
    virtual bool programChangeOnItsWay() const = 0;
    // A generated load's wait: the Creative action expects its read.
    virtual void expectLoadRead(uint64_t generation) = 0;
    // The read in flight gave way to the wait: the editor no longer reads a preset.
    virtual void readGaveWay() = 0;
    // Why the owner no longer wants the read, if it does not.
    virtual std::optional<std::string> staleReason(const PendingPresetReadQuiescence& record) const = 0;
    virtual void failLoad(uint64_t generation) = 0;
    virtual QuietReadFormat readFormat(const PendingPresetReadQuiescence& record) const = 0;
    // The read of a loaded, followed or selected preset.
    virtual void readLoadedPreset(const PendingPresetReadQuiescence& record, const QuietReadFormat& format) = 0;
    // The read made for `owner` is armed with `token`.
    virtual void readArmed(PresetReadQuiescenceOwner owner, const UUID& token) = 0;
    // The owners' part of a wait that expired (`incomplete`: a message was still arriving) or
    // was stopped.
    virtual void expired(const PendingPresetReadQuiescence& record, bool incomplete, const std::string& reason) = 0;
    virtual void stopped(PresetReadQuiescenceOwner owner) = 0;

    // ---- The Library and its loads
    // The Library shows `preset` loading until its buffer is read; or no longer.
    virtual void holdLibraryLoad(const PCMLibraryPreset& preset, std::function<void()> completion) = 0;
    virtual void dropPendingLibraryLoad() = 0;
    // What runs once the buffer a Library load waits for is read.
    virtual std::function<void()> loadingCompletion() const = 0;

    // ---- The Creative actions and the start-up actions waiting for the device's state
    // A generated load that cannot go on: a Creative action takes it back (true) or it fails.
    virtual bool recoverCreativeLoad(uint64_t generation, const std::string& reason) = 0;
    // The Creative start-up question ends (with its status), Random Parameters stops waiting
    // (without one).
    virtual void cancelStartupQuestion(const std::string& reason) = 0;
    virtual void cancelRandomParameters(const std::string& reason) = 0;
    // The Creative start waiting for the start-up question, and Random Parameters waiting for
    // the device's state; the reads they expect (none: the read of whichever load comes next).
    virtual std::optional<StartupActionRead> startupCreativeAction() const = 0;
    virtual std::optional<StartupActionRead> startupRandomParameters() const = 0;
    virtual void expectStartupCreativeRead(const UUID& token) = 0;
    virtual void expectRandomParametersRead(const UUID& token) = 0;

    // ---- The whole session's preset operations
    // Every preset operation in flight ends, Creative work and start-up actions too; with the
    // options given.
    virtual void supersedePresetOperations() = 0;
    virtual void supersedePresetOperations(SupersedePresetOperationsOptions options) = 0;
};

} // namespace ostrel
