#pragma once

#include "editor/catalog/PCMParameterKey.h"
#include "editor/session/core/ScalarDifferences.h"
#include "editor/session/core/ScalarFadeTiming.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/transitions/TransitionsHost.h"
#include "platform/UUID.h"
#include "protocol/PCMEffect.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace ostrel {

// What every frame of one scalar transition shares: where it starts and ends, the products and
// parameters it writes, whether every value goes, and its plan from its start.
struct ComparisonSnapshotMorphPlan {
    PCMEffect start;
    PCMEffect target;
    std::vector<PCMProductID> products;
    ParameterKeySet allowed;
    bool forceAll = false;
    ScalarFadeTiming timing;
    Seconds startedAt = 0;
    // The device has just selected a program whose stored controls are not known: every control
    // and ADJUST go, not only those that differ from `start`.
    bool everyControl = false;
};

// The pacing of every scalar transition (a known-scalar transition, the parameter fade, a
// snapshot morph): how fast one message may go on the link, how many frames a Fade gets and when
// each is due, what each frame sounds like, what each transition has put on the wire, and until
// when one of its messages may still be on the wire.
//
// A Fade plans its frames once, from its start; each frame's messages go paced, and the next frame
// is the first whose moment has not passed and that still leaves the last frame its wire time
// (stale frames are skipped and logged). While a message is out its sender's watchdog runs, from
// the message's start to the scalar send window's end; the front panel's selections and the
// preset reads wait for it.
//
// Called by the transitions, the snapshot recall, the front-panel follow and the preset reads;
// main thread only.
class ScalarFades {
public:
    // The transitions whose messages are watched while they go out.
    enum class Sender { snapshotMorph, knownScalar };

    // Both outlive the fades (the session owns them).
    ScalarFades(SessionContext& context, TransitionsHost& host);
    ScalarFades(const ScalarFades&) = delete;
    ScalarFades& operator=(const ScalarFades&) = delete;

    // ---- Frames and their moments
    // The plan of a Fade of `duration` seconds whose frames hold `messageCount` messages each.
    ScalarFadeTiming timing(int messageCount, double duration) const;
    // When frame `frame` starts, in seconds after the plan's start.
    static double slotStart(const ScalarFadeTiming& timing, int frame);
    // The frame to send after frame `after`, whose messages took `frameWireTime` on the wire.
    int nextFrame(int after, const ScalarFadeTiming& timing, Seconds startedAt, double frameWireTime);
    // How long after now frame `next` goes out.
    double nextFrameDelay(const ScalarFadeTiming& timing, Seconds startedAt, int next) const;
    // A parameter that moves smoothly; a mode, a shape, a switch and the like jump at the end.
    bool isContinuous(uint8_t type, int offset) const;
    // The sound `fraction` of the way from `from` to `to`: continuous `allowed` values move, the
    // rest keep their start until the last frame, which is `to`.
    PCMEffect frameEffect(double fraction, const PCMEffect& from, const PCMEffect& to,
                          const ParameterKeySet& allowed) const;

    // The frame a transition sends next, and how long after now.
    struct Next {
        int frame = 0;
        double delay = 0;
    };
    // Frame `frame` of `transition`, begun at `frameStart`, went out whole: its messages count in
    // the tally. The frame to send next, none after the last.
    std::optional<Next> frameSent(const UUID& transition, int frame,
                                  const std::vector<ComparisonSnapshotMorphMessage>& messages,
                                  const ScalarFadeTiming& timing, Seconds startedAt, Seconds frameStart);

    // ---- What a transition put on the wire
    void recordFrame(const UUID& transition, const std::vector<ComparisonSnapshotMorphMessage>& messages);
    // Logs the transition's messages and bytes under `label`, then forgets them.
    void logTally(const UUID& transition, const std::string& label);

    // ---- Messages still on the wire
    void armWatchdog(Sender sender);
    void endWatchdog(Sender sender);
    // One of the sender's messages may still be on the wire.
    bool mayBeSending(Sender sender) const;
    bool anyMayBeSending() const { return mayBeSending(Sender::snapshotMorph) || mayBeSending(Sender::knownScalar); }

private:
    std::optional<Seconds>& watchdog(Sender sender);
    const std::optional<Seconds>& watchdog(Sender sender) const;

    SessionContext& context_;
    TransitionsHost& host_;
    std::map<UUID, ScalarSendTally> tallies_;
    std::optional<Seconds> morphWatchdog_;
    std::optional<Seconds> knownScalarWatchdog_;
};

// What a scalar transition (known-scalar transition, parameter fade, snapshot morph) does
// around one of its frames. None of them runs once the session is gone.
struct ScalarFadeFrameHandlers {
    // The transition is still the one running; asked before each message and after each completion.
    std::function<bool()> isCurrent;
    // Whose watchdog runs while each message goes; none when the transition keeps none.
    std::optional<ScalarFades::Sender> sender;
    std::function<void(const std::string& error)> unencodable;
    // A message goes to the wire now; its completion follows.
    std::function<void(const ComparisonSnapshotMorphMessage&)> willSend;
    // A message completed (or failed); true lets the frame go on.
    std::function<bool(const ComparisonSnapshotMorphMessage&, const std::optional<std::string>& error, bool failed)>
        messageCompleted;
    std::function<void(const PCMEffect& frameEffect, Seconds frameStart,
                       const std::vector<ComparisonSnapshotMorphMessage>& messages)>
        frameSent;
};

} // namespace ostrel
