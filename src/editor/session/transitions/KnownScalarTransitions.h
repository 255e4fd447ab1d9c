#pragma once

#include "editor/catalog/PCMParameterKey.h"
#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/ScalarDifferences.h"
#include "editor/session/core/ScalarFadeTiming.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/transitions/ScalarRefusals.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class ScalarFrameSender;
class ScalarFades;
class TransitionsHost;

// A transition that owns the device while it runs; the edit gates refuse new work meanwhile.
struct PendingKnownScalarTransition {
    UUID id;
    std::string label;
    PCMEffect startingEffect;
    PCMEffect targetEffect;
    std::vector<PCMProductID> wireProducts;
    ParameterKeySet allowedParameterKeys;
    bool forceAllTypeValues = false;
    bool leavesPCMExact = false;
    ScalarFadeTiming timing;
    Seconds startedAt = 0;
    int scalarValueCount = 0;
    std::function<void(const ScalarFadeTiming&, int)> completion;
    std::function<void(const std::string&)> failure;
    std::function<void()> cancellation;
    bool everyControl = false; // every control and ADJUST go, not only those that differ
};

// What the caller of a whole known-scalar send says and does. A value the device has not yet
// described cannot go singly: the device is asked to describe its parameters and the values go
// once more; what still cannot go is told, and the sound waits for Send to PCM.
struct WholeScalarSend {
    std::string subject;             // names the action in the status and the log
    std::string inEditor;            // opens the status when values did not go ("… is in the editor")
    std::string location;            // the program the values went to, or empty
    std::function<bool()> isCurrent; // the caller still waits for these values
    std::function<void(const ScalarFadeTiming&, int sent)> finished;
    std::function<void()> leftValues; // the caller ends its action once the status tells what went
    std::function<void(const std::string&)> failed;
    std::function<void()> cancelled;
    // The device has just selected a program whose stored controls are not known: every control
    // and ADJUST go too.
    bool everyControl = false;
};

// Takes the device from a sound it is known to hold to an exact target of the same algorithm: the
// differing scalar values (or every one), paced frame by frame after the Program Change settles,
// then the differing patches.
//
// Phases of one transition: waiting for the device to accept writes -> sending frames -> idle,
// ended complete, failed (a message not taken, or a Failure reply), cancelled (the front panel,
// an Undo) or replaced by the next transition. A whole send wraps it: when values could not go
// singly it asks the device to describe its parameters, waits for that discovery to go quiet and
// sends the values once more, at most once.
//
// Called by Native Preset recall, the Creative actions' final sound, Undo and Redo, the
// front-panel follow and the Failure replies; main thread only.
class KnownScalarTransitions {
public:
    // All three outlive the transitions (the session owns them).
    KnownScalarTransitions(SessionContext& context, DeviceLink& link, TransitionsHost& host, ScalarFades& fades,
                           ScalarFrameSender& frames);
    KnownScalarTransitions(const KnownScalarTransitions&) = delete;
    KnownScalarTransitions& operator=(const KnownScalarTransitions&) = delete;

    // Starts a transition from `startingEffect` to `targetEffect` on `wireProducts`, replacing (and
    // cancelling) the one running; none when nothing can go. `completion` gets the plan and how many
    // values went.
    std::optional<UUID> start(const std::string& label, const PCMEffect& startingEffect, const PCMEffect& targetEffect,
                              std::vector<PCMProductID> wireProducts, bool forceAllTypeValues, bool leavesPCMExact,
                              double fadeDuration, std::function<void(const ScalarFadeTiming&, int)> completion,
                              std::function<void(const std::string&)> failure, std::function<void()> cancellation,
                              bool everyControl = false);
    // A transition whose values the device must all take; false when it could not start.
    bool startWhole(const std::string& label, const PCMEffect& startingEffect, const PCMEffect& targetEffect,
                    std::vector<PCMProductID> wireProducts, bool forceAllTypeValues, bool leavesPCMExact,
                    double fadeDuration, WholeScalarSend send);
    // `transition` owns the device from now on.
    void own(PendingKnownScalarTransition transition);
    const std::optional<PendingKnownScalarTransition>& pending() const { return pending_; }
    bool isRunning() const { return pending_.has_value(); }

    // ---- Its ends from outside
    // Ends the transition, its caller told; true when one of its messages may still be on the wire.
    bool cancel();
    // Drops the transition without a word to its caller.
    void abandon();
    // The device refused a message from `product`; `addressesUs` when its Device ID is ours. True
    // when the Failure was the transition's to take.
    bool failureReplyArrived(PCMProductID product, bool addressesUs);

private:
    struct WholePass;
    bool startPass(const WholePass& pass, double fadeSeconds);
    void passLeftValues(const WholePass& pass, int sent);
    void sendWhenDiscoveryIsQuiet(const WholePass& pass, int sent, Seconds deadline);
    bool isCurrent(const UUID& id) const;
    void fail(const std::string& error);
    void sendFrame(const UUID& id, const PCMEffect& previous, int frame);
    void finish(const UUID& id, int sent);
    void frameSent(const UUID& id, int frame, const PCMEffect& frameEffect, Seconds frameStart,
                   const std::vector<ComparisonSnapshotMorphMessage>& messages);

    SessionContext& context_;
    DeviceLink& link_;
    TransitionsHost& host_;
    ScalarFades& fades_;
    ScalarFrameSender& frames_;
    std::optional<PendingKnownScalarTransition> pending_;
    // Its values, which the device may refuse up to the quiet interval after each one's send.
    ScalarRefusals refusals_;
};

} // namespace ostrel
