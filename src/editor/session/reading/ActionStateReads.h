#pragma once

#include "editor/session/core/SessionContext.h"
#include "platform/UUID.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ostrel {

class SysExIngress;
class ProgramSelection;
class StartupRead;
struct ReadingLanes;
class ReadQuiescence;
class PresetLoadGenerations;
class CurrentEditBufferReads;
class ReadingHost;

// The Current Edit Buffer reads that actions outside reading ask for, watch and give up: the
// Creative start-up question's and Random Parameters' reads of the device's state, the read of a
// load a Creative action waits for, and the reads Random Parameters clears away before its result
// goes on the device.
//
// Phases: asked (armed now, or waiting for a quiet input) -> answered by the reply intake | failed
//   (handed back to the action that waited) | dropped (its late reply is kept out).
// Called by the Creative actions (through the Creative host) and by the read failures; main
// thread only.
class ActionStateReads {
public:
    // All outlive the reads (the session owns them).
    ActionStateReads(SessionContext& context, ReadingHost& host, const ReadingLanes& lanes);
    ActionStateReads(const ActionStateReads&) = delete;
    ActionStateReads& operator=(const ActionStateReads&) = delete;

    // The Creative start-up question's read: armed now when nothing else reads or waits and the
    // input is quiet (its token), otherwise made once the input is quiet (none).
    std::optional<UUID> readForStartupQuestion(const UUID& questionID);
    // Drops that read, armed as `readToken` or still waiting for the quiet input.
    void dropStartupQuestionRead(const UUID& questionID, const std::optional<UUID>& readToken);
    // Random Parameters' read of the device's state, armed now unless `onlyOnceQuiet`.
    std::optional<UUID> readForRandomParameters(const UUID& actionID, bool onlyOnceQuiet);
    // Drops the read `token` when it is the running one and not the start-up read.
    void dropRandomParametersRead(const std::optional<UUID>& token);
    // Ends the reads and quiet waits that belong to no preset, so their replies cannot overwrite
    // what Random Parameters makes.
    void dropUnlocatedReads();
    // The read `token` failed: a Creative start or Random Parameters waiting for it, or the
    // start-up read, takes it over (true) after the read ends here.
    bool failed(const UUID& token, const std::string& reason);

    // A read runs or waits for a quiet input.
    bool readRunsOrWaits() const;
    // The read `readToken` is the one running for the committed load `generation`.
    bool readsLoad(const std::optional<UUID>& readToken, uint64_t generation) const;
    // A preset is still loading, selected, recalled or read for its location.
    bool presetIsLoading() const;

private:
    // The read in flight ends without its reply.
    void endRead();

    SessionContext& context_;
    ReadingHost& host_;
    CurrentEditBufferReads& reads_;
    ReadQuiescence& quiescence_;
    PresetLoadGenerations& generations_;
    ProgramSelection& selection_;
    StartupRead& startup_;
    SysExIngress& ingress_;
};

} // namespace ostrel
