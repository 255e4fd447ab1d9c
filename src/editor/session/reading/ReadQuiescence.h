#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/core/SessionPhases.h"
#include "midi/MIDISendResult.h"
#include "platform/MainQueue.h"
#include "platform/UUID.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ostrel {

class CurrentEditBufferReads;
class QuietReadHost;
class PresetLoadGenerations;
class SysExIngress;

// A read that waits for a quiet input lane. The owner says who asked for it; its payload is the
// generation or identity that must still be current when the lane is quiet.
struct PendingPresetReadQuiescence {
    UUID token;
    PresetReadQuiescenceOwner owner = PresetReadQuiescenceOwner::manualRead;
    PresetReadQuiescencePhase phase = PresetReadQuiescencePhase::draining;
    uint64_t loadGeneration = 0; // generatedLoad
    int followGeneration = 0;    // followSelection
    UUID ownerID;                // startupRead, startupCreativeRead, startupRandomParametersRead
    std::optional<PCMLibraryPreset> preset;
    std::function<void()> completion; // handed on to the loaded preset's read, never called here
    Seconds quietUntil = 0;
    Seconds expiresAt = 0;
};

// One Current Edit Buffer read at a time waits for the input to fall quiet before its request, so
// that an older reply still on its way cannot be taken for its answer.
//
// Phases: draining (the input stays quiet for a drain interval, at least as long as unsolicited
//   dumps are ignored; traffic, a snapshot morph still sending or an editor Program Change on its
//   way starts the interval again; a message that stopped arriving mid-way and stayed silent a
//   drain interval is dropped, so it counts as quiet) -> reselecting (a loaded or selected program is selected once
//   more) -> settling (the device's settle delay) -> the read. It ends early when its owner moved on
//   (stale), when the input is not quiet within the maximum wait (expired) or when it is dropped;
//   a reply arriving meanwhile sends it back to draining.
// Besides the wait it keeps two reasons for the next read to wait: a retired read that may still
// answer, and the load generation whose read must wait.
// Called by Read PCM, the start-up, Follow and selected-program reads, preset loads, the Creative
// actions' state reads, the reply intake and the session's supersession; main thread only.
class ReadQuiescence {
public:
    // All outlive the wait (the session owns them). `ingress` tells whether a message is arriving
    // (and drops one that stopped), how long unasked dumps are ignored and whether an expired
    // read's tail is still thrown away;
    // `generations` whether a loaded preset is being read.
    ReadQuiescence(SessionContext& context, DeviceLink& link, QuietReadHost& host, CurrentEditBufferReads& reads,
                   SysExIngress& ingress, const PresetLoadGenerations& generations);
    ReadQuiescence(const ReadQuiescence&) = delete;
    ReadQuiescence& operator=(const ReadQuiescence&) = delete;

    // Ends the read in flight and waits, replacing any wait, before `record`'s read.
    void begin(PendingPresetReadQuiescence record);
    // A reply arrived: a waiting read drains again (true), or there is none.
    bool extend(const std::string& replyLabel);
    // One of the editor's own sends just left the wire: a draining wait stays quiet a drain
    // interval from now.
    void keepDraining();
    // The wait ends without a read; a status line that still says it waits says it stopped.
    void drop();
    // A status line about the wait, shown while it lasts (a drop replaces it).
    void show(const std::string& status);

    const std::optional<PendingPresetReadQuiescence>& pending() const { return pending_; }
    // Whether a read may go without this wait: no read is armed, reads a loaded preset or waits
    // here, no retired read may still answer and unsolicited dumps are no longer ignored. A read
    // armed at once (`armedNow`) also needs an input where no SysEx message is arriving, waiting to
    // be decoded or quarantined; a read that follows a Program Change looks at the input when it
    // is due.
    bool mayReadWithoutWaiting(bool armedNow) const;

    // A retired read may still answer: the next read waits for a quiet input.
    const bool& retiredReadMayAnswer() const { return retiredReadMayAnswer_; }
    void setRetiredReadMayAnswer(bool value) { retiredReadMayAnswer_ = value; }
    // The load generation whose read must wait for a quiet input.
    const std::optional<uint64_t>& loadRequiringQuiet() const { return loadRequiringQuiet_; }
    void setLoadRequiringQuiet(std::optional<uint64_t> generation) { loadRequiringQuiet_ = generation; }

private:
    bool isCurrent(const UUID& token) const { return pending_ && pending_->token == token; }
    void scheduleCheck(const UUID& token);
    void checkFired(const UUID& token);
    void advance(const UUID& token);
    void reselect(const UUID& token);
    void reselected(const std::optional<std::string>& error, const UUID& token, const PCMLibraryPreset& preset,
                    uint64_t generation, bool generated);
    void read(const UUID& token);
    void expire(const UUID& token);
    void stop(const UUID& token, const std::string& message);
    void cancelActiveRead();
    // A message is arriving; one that stopped mid-way a drain interval ago is dropped first.
    bool inputIsBusy();

    SessionContext& context_;
    DeviceLink& link_;
    QuietReadHost& host_;
    CurrentEditBufferReads& reads_;
    SysExIngress& ingress_;
    const PresetLoadGenerations& generations_;
    std::optional<PendingPresetReadQuiescence> pending_;
    std::optional<std::string> shown_;
    bool retiredReadMayAnswer_ = false;
    std::optional<uint64_t> loadRequiringQuiet_;
};

} // namespace ostrel
