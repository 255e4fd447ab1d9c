#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/reading/CurrentEditBufferReads.h"
#include "editor/session/reading/PresetLoadGenerations.h"
#include "editor/session/reading/ProgramSelection.h"
#include "editor/session/reading/ReadQuiescence.h"
#include "editor/session/reading/ReadingLanes.h"
#include "editor/session/reading/StartupRead.h"
#include "editor/session/reading/SysExIngress.h"
#include "platform/UUID.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ostrel {

// A start-up action waiting for the device's state: its id, and the read it expects once one is armed.
struct StartupActionRead {
    UUID id;
    std::optional<UUID> expectedReadToken;
};

// What the owners of a read that waits for a quiet input say about it: whether they still want it,
// in which format it asks, who takes the read once it is armed, and what becomes of them when the
// wait expires or is stopped. Also who a read belongs to when a stale reply sends it back to a wait.
//
// Owners: a generated load (its generation and preset), Follow PCM (its follow generation), the
//   start-up read, the Creative start-up question and Random Parameters (their ids), a selected
//   program's read (its preset) and the user's Read PCM.
// Called by the quiet wait (through the reading adapter) and the reply intake; main thread only.
class QuietReadOwners {
public:
    // The Library load, the sound's identity and the Creative actions as the owners see them.
    class Editor {
    public:
        virtual ~Editor() = default;

        // The Library preset whose buffer a load waits for, and what runs once it is read.
        virtual const std::optional<PCMLibraryPreset>& loadingPreset() const = 0;
        virtual std::function<void()> loadingCompletion() const = 0;
        // The Creative start waiting for the start-up question, and Random Parameters waiting for
        // the device's state.
        virtual std::optional<StartupActionRead> startupCreativeAction() const = 0;
        virtual std::optional<StartupActionRead> startupRandomParameters() const = 0;
        virtual void expectStartupCreativeRead(const UUID& token) = 0;
        virtual void expectRandomParametersRead(const UUID& token) = 0;
        // A generated load that cannot go on: a Creative action takes it back (true) or it fails.
        virtual bool recoverCreativeLoad(uint64_t generation, const std::string& reason) = 0;
        // The Creative start-up question ends (with its status), Random Parameters stops waiting
        // (without one).
        virtual void cancelStartupQuestion(const std::string& reason) = 0;
        virtual void cancelRandomParameters(const std::string& reason) = 0;
        // Every preset operation in flight ends, Creative work and start-up actions too.
        virtual void supersedePresetOperations() = 0;
        virtual void dropPendingLibraryLoad() = 0;
    };

    // All outlive the owners (the session owns them).
    QuietReadOwners(SessionContext& context, DeviceLink& link, Editor& editor, const ReadingLanes& lanes);
    QuietReadOwners(const QuietReadOwners&) = delete;
    QuietReadOwners& operator=(const QuietReadOwners&) = delete;

    // Why the owner of `record` no longer wants its read, if it does not.
    std::optional<std::string> staleReason(const PendingPresetReadQuiescence& record) const;
    // The product, Device ID and retry the read of `record` asks with.
    QuietReadFormat readFormat(const PendingPresetReadQuiescence& record) const;
    // The read made for `owner` is armed with `token`; Random Parameters waiting with no read of its
    // own takes a read of the device's current state too.
    void readArmed(PresetReadQuiescenceOwner owner, const UUID& token);
    // The wait for `record` expired (`incomplete`: a message was still arriving) or was stopped.
    void expired(const PendingPresetReadQuiescence& record, bool incomplete, const std::string& reason);
    void stopped(PresetReadQuiescenceOwner owner);
    // A Current Edit Buffer arrived that left the device before the read's request: the read
    // starts over for its owner once the input is quiet. With no read armed, the load in flight
    // waits for a quiet input before its read.
    void staleReplyArrived();

private:
    SessionContext& context_;
    DeviceLink& link_;
    Editor& editor_;
    CurrentEditBufferReads& reads_;
    ReadQuiescence& quiescence_;
    PresetLoadGenerations& generations_;
    ProgramSelection& selection_;
    StartupRead& startup_;
    SysExIngress& ingress_;
};

} // namespace ostrel
