/*
 * Runs one scalar transition at a time, kept in snapshots.pendingKnownScalarTransition.
 * startKnownScalarTransition fills that slot, then sendKnownScalarFrame and
 * knownScalarFrameDidFinish hand over to each other, frame after frame, until the fade has no next
 * one. Completion, failure, cancellation or a replacement empties the slot, and late steps
 * recognise this by comparing ids. Above this, startWholeKnownScalarTransition compares the values
 * sent with those planned; if some were left out, it asks the device to describe its parameters
 * and repeats the pass once without fade.
 */
#include "editor/session/EditorSession.h"

#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>

// Takes the device from a sound it is known to hold to an exact target of the same algorithm:
// the differing scalar values (or every one), paced frame by frame after the Program Change
// settle, then the differing patches. Cancellable, replaceable, and ended by a Failure reply.

namespace ostrel {

// Returns nothing, and leaves a running transition alone, when there is no destination or no
// product to address. Otherwise it returns the new id, even when no scalar differs; completion has
// then already run before the caller gets the id.
std::optional<UUID> EditorSession::startKnownScalarTransition(
    const std::string& label, const PCMEffect& startingEffect, const PCMEffect& targetEffect,
    std::vector<PCMProductID> wireProducts, bool forceAllTypeValues, bool leavesPCMExact, double fadeDuration,
    std::function<void(const ScalarFadeTiming&, int)> completion, std::function<void(const std::string&)> failure,
    std::function<void()> cancellation)
{
    auto& s = snapshots;
    if (!transport->selectedDestinationID() || wireProducts.empty())
        return std::nullopt;
    // The old transition leaves the slot before its cancellation runs, so that callback finds
    // nothing pending. A frame still queued for the old id then stops at the id check.
    if (s.pendingKnownScalarTransition) {
        auto replaced = std::move(*s.pendingKnownScalarTransition);
        s.pendingKnownScalarTransition.reset();
        if (replaced.cancellation)
            replaced.cancellation();
    }
    const ParameterKeySet allowed = scalarTransitionAllowedKeys(startingEffect, targetEffect);
    const int n = transitionScalarCount(startingEffect, targetEffect, allowed, forceAllTypeValues);
    // Each value goes once to each product, so 12 values for 2 products are paced as 24 messages.
    // The timing is asked for at least one message, as the count can be zero here.
    const int total = n * int(wireProducts.size());
    const ScalarFadeTiming timing = fades_.timing(std::max(total, 1), fadeDuration);
    const UUID id = makeToken();
    const bool exact = leavesPCMExact || forceAllTypeValues;
    // With no scalar to send the patches may still differ, so they go at once and the transition
    // never becomes pending. The zero handed to completion matches a plan of zero values.
    if (total < 1) {
        setEffect(targetEffect);
        sendChangedPatches(startingEffect, targetEffect, label, forceAllTypeValues);
        if (exact)
            metadata.parameterDisplayValueCorrelationIsSafe = true;
        if (completion)
            completion(timing, 0);
        return id;
    }
    // After a Program Change the device needs time before it accepts writes; the start time and
    // the first frame are both moved back by this wait, so the fade keeps its full length.
    const Seconds now = mainQueue().now();
    const double wait = live_.writesWaitFor();
    if (wait > 0)
        log(fmt::format("{} · waiting {:.2f} s until the PCM accepts writes after the Program Change", label, wait));
    s.pendingKnownScalarTransition =
        PendingKnownScalarTransition{id,           label,   startingEffect, targetEffect,          wireProducts,
                                     allowed,      forceAllTypeValues,      exact,                 timing,
                                     now + wait,   n,       std::move(completion), std::move(failure),
                                     std::move(cancellation)};
    // The editor goes back to the starting sound, and the display texts are dropped because they
    // belong to whatever values were shown before.
    setEffect(startingEffect);
    metadata.parameterDisplays.clear();
    parameterDisplayPresentation.raiseRevision();
    // Replies caused by the fade must not be taken for edits made at the device. With a wait of
    // 0.5 s and a fade of 2 s, feedback is ignored for 3.75 s from now; a later end that is
    // already set stays.
    reading.ignoreHardwareFeedbackUntil =
        std::max(reading.ignoreHardwareFeedbackUntil, now + wait + timing.effectiveDuration + 1.25);
    updateUndoRedoState();
    // Frames count from 1. When the first slot is due at once, that frame is sent inside this
    // call, before the caller has the id.
    const double delay = wait + ScalarFades::slotStart(timing, 1);
    if (delay <= 0) {
        sendKnownScalarFrame(id, startingEffect, 1);
    } else {
        // The session may be gone when the timer fires, so only a weak reference is held. A
        // cancelled or replaced transition is caught by the id check in sendKnownScalarFrame.
        mainQueue().asyncAfter(delay, [weak = weak_from_this(), id, startingEffect] {
            if (auto self = weak.lock())
                self->sendKnownScalarFrame(id, startingEffect, 1);
        });
    }
    return id;
}

namespace {
// Seconds between two looks at whether the discovery has ended.
constexpr double discoveryPoll = 0.1;
// Seconds to wait, once the description is reported complete, for the discovery to go quiet before
// giving up.
constexpr double discoveryEndWait = 30;

// One whole send: its first pass over the user's fade, and the pass without fade that follows
// the device's description of its parameters.
struct WholeScalarPass {
    std::string label;
    PCMEffect start;
    PCMEffect target;
    std::vector<PCMProductID> products;
    bool forceAll = false;
    bool exact = false;
    // Counts values for one product, not messages, so it can be compared directly with the count
    // that completion reports.
    int planned = 0;
    // Marks the second pass. It keeps a pass that again leaves values out from asking for another
    // description without end.
    bool afterDescription = false;
    // Shared because the pass is copied into several callbacks, which must all reach the same
    // caller functions.
    std::shared_ptr<const EditorSession::WholeScalarSend> send;
};

bool startWholeScalarPass(EditorSession& session, const WholeScalarPass& pass, double fadeSeconds);
void wholeScalarPassLeftValues(EditorSession& session, const WholeScalarPass& pass, int sent);

// The device refuses a value with a Failure that names no request: the values go again only once
// the discovery has ended and its replies have stopped, so that neither takes the other's Failure.
void sendWhenDiscoveryIsQuiet(EditorSession& session, const WholeScalarPass& pass, int sent, Seconds deadline)
{
    // The caller decides through isCurrent whether this send still matters; once it doesn't, the
    // wait ends silently.
    if (!pass.send->isCurrent())
        return;
    if (session.metadata.metadataToken || !session.metadataReplyLaneIsQuiet()) {
        // The pass already has afterDescription set here, so giving up leads to the final report
        // and not to another description.
        if (session.mainQueue().now() >= deadline)
            return wholeScalarPassLeftValues(session, pass, sent);
        // The deadline is passed on unchanged, so repeated polling can't extend it: 30 s at 0.1 s
        // steps allows about 300 looks.
        session.mainQueue().asyncAfter(discoveryPoll, [weak = session.weak_from_this(), pass, sent, deadline] {
            if (auto self = weak.lock())
                sendWhenDiscoveryIsQuiet(*self, pass, sent, deadline);
        });
        return;
    }
    // The whole plan is sent again from the same start, not just the values left out, and without
    // fade. A start is refused when the destination has gone, and none of the transition's own
    // callbacks run then, so the failure is reported here.
    if (!startWholeScalarPass(session, pass, 0) && pass.send->failed)
        pass.send->failed("the scalar values could not be sent again");
}

// Handles a pass that sent fewer values than planned. The first time it asks for a description and
// tries again; after that, or without a source to receive the description, it tells the user and
// marks the sound as still to be sent.
void wholeScalarPassLeftValues(EditorSession& session, const WholeScalarPass& pass, int sent)
{
    const auto& send = *pass.send;
    if (!send.isCurrent())
        return;
    // With 40 values planned and 37 sent, 3 are reported as missing.
    const int unsent = pass.planned - sent;
    if (!pass.afterDescription && session.transport->selectedSourceID()) {
        session.setReadStatus(fmt::format("{} · sent {} of {} scalar values; asking the PCM to describe its "
                                          "parameters before sending the other {}…",
                                          send.subject, sent, pass.planned, unsent));
        session.log(fmt::format("{}: {} of {} scalar values could not go singly yet; asking the PCM to describe its "
                                "parameters",
                                send.subject, unsent, pass.planned));
        // The flag is set on a copy before the request goes out, so both outcomes of the
        // description, success and failure, continue as the second round.
        WholeScalarPass next = pass;
        next.afterDescription = true;
        session.refreshParameterMetadata([weak = session.weak_from_this(), next, sent](bool described) {
            auto self = weak.lock();
            if (!self || !next.send->isCurrent())
                return;
            if (!described)
                return wholeScalarPassLeftValues(*self, next, sent);
            // The time limit starts when the description has arrived, not when it was asked for.
            sendWhenDiscoveryIsQuiet(*self, next, sent, self->mainQueue().now() + discoveryEndWait);
        });
        return;
    }
    const std::string to = send.location.empty() ? std::string() : " to " + send.location;
    session.setReadStatus(fmt::format("{}, but the PCM did not take it: sent {} of {} scalar values{}; the PCM has "
                                      "not described the parameters of the other {}. Send to PCM puts the whole "
                                      "sound into the PCM.",
                                      send.inEditor, sent, pass.planned, to, unsent));
    session.log(fmt::format("{}: {} of {} scalar values were not sent", send.subject, unsent, pass.planned));
    if (send.leftValues)
        send.leftValues();
    // The device plays something between the sound before and this one: not in step until sent whole.
    session.setIsDirty(true);
    session.offline().setSoundAwaitsSend(true);
    session.updateUndoRedoState();
}

// Returns whether the transition was started, not whether it succeeded; the outcome comes through
// the callbacks, which can run before this returns.
bool startWholeScalarPass(EditorSession& session, const WholeScalarPass& pass, double fadeSeconds)
{
    const std::weak_ptr<EditorSession> weak = session.weak_from_this();
    const auto& send = pass.send;
    return session
        .startKnownScalarTransition(
            pass.label, pass.start, pass.target, pass.products, pass.forceAll, pass.exact, fadeSeconds,
            [weak, pass](const ScalarFadeTiming& timing, int sent) {
                auto self = weak.lock();
                if (!self)
                    return;
                // Reaching the end of the fade isn't enough: finished is called only if no planned
                // value was left out. With 37 of 40 sent the pass goes to
                // wholeScalarPassLeftValues instead.
                if (sent < pass.planned)
                    return wholeScalarPassLeftValues(*self, pass, sent);
                if (pass.send->finished)
                    pass.send->finished(timing, sent);
            },
            [send](const std::string& error) {
                // Failure and cancellation hold only the caller's functions and need no session,
                // unlike the completion above.
                if (send->failed)
                    send->failed(error);
            },
            [send] {
                if (send->cancelled)
                    send->cancelled();
            })
        .has_value();
}

} // namespace

// Returns false if nothing could be started, and then calls none of the functions in send. The
// plan is counted with the same keys and the same force flag as the transition uses, otherwise a
// complete pass could look short.
bool EditorSession::startWholeKnownScalarTransition(const std::string& label, const PCMEffect& startingEffect,
                                                    const PCMEffect& targetEffect,
                                                    std::vector<PCMProductID> wireProducts, bool forceAllTypeValues,
                                                    bool leavesPCMExact, double fadeDuration, WholeScalarSend send)
{
    const int planned = transitionScalarCount(startingEffect, targetEffect,
                                              scalarTransitionAllowedKeys(startingEffect, targetEffect),
                                              forceAllTypeValues);
    WholeScalarPass pass{label,
                         startingEffect,
                         targetEffect,
                         std::move(wireProducts),
                         forceAllTypeValues,
                         leavesPCMExact,
                         planned,
                         false,
                         std::make_shared<const WholeScalarSend>(std::move(send))};
    return startWholeScalarPass(*this, pass, fadeDuration);
}

bool EditorSession::isCurrentKnownScalarTransition(const UUID& id) const
{
    return snapshots.pendingKnownScalarTransition && snapshots.pendingKnownScalarTransition->id == id;
}

// Needs a pending transition, which is read without a check. The slot is emptied before the
// callback runs, so the callback may start a new transition.
void EditorSession::failKnownScalarTransition(const std::string& error)
{
    auto& s = snapshots;
    auto failed = std::move(*s.pendingKnownScalarTransition);
    s.pendingKnownScalarTransition.reset();
    if (failed.failure)
        failed.failure(error);
    updateUndoRedoState();
}

// previous is the sound as the last frame left it, or the starting sound for frame 1. The plan is
// built anew from the pending transition for each frame.
void EditorSession::sendKnownScalarFrame(const UUID& id, const PCMEffect& previous, int frame)
{
    if (!isCurrentKnownScalarTransition(id))
        return;
    const auto& t = *snapshots.pendingKnownScalarTransition;
    const ComparisonSnapshotMorphPlan plan{.start = t.startingEffect,
                                           .target = t.targetEffect,
                                           .products = t.wireProducts,
                                           .allowed = t.allowedParameterKeys,
                                           .forceAll = t.forceAllTypeValues,
                                           .timing = t.timing,
                                           .startedAt = t.startedAt};
    ScalarFadeFrameHandlers on;
    // The frame's sender runs these only while the session exists.
    on.isCurrent = [this, id] { return isCurrentKnownScalarTransition(id); };
    on.sender = ScalarFades::Sender::knownScalar;
    on.unencodable = [this](const std::string& error) { failKnownScalarTransition(error); };
    on.messageCompleted = [this, id](const ComparisonSnapshotMorphMessage&, const std::optional<std::string>& error,
                                     bool failed) {
        // A message can complete after its transition was cancelled or replaced. The external
        // program is then selected again, and whichever transition is pending now isn't failed for
        // it.
        if (!isCurrentKnownScalarTransition(id)) {
            reselectExternalProgramAfterSupersededSend();
            return false;
        }
        if (failed) {
            failKnownScalarTransition(error.value_or("MIDI send failed"));
            return false;
        }
        return true;
    };
    // The frame number and the sound it reached go on to knownScalarFrameDidFinish, which needs
    // both to lead into the next frame.
    on.frameSent = [this, id, frame](const PCMEffect& frameEffect, Seconds frameStart,
                                     const std::vector<ComparisonSnapshotMorphMessage>& messages) {
        knownScalarFrameDidFinish(id, frame, frameEffect, frameStart, messages);
    };
    sendScalarFadeFrame(plan, previous, frame, std::move(on));
}

void EditorSession::knownScalarFrameDidFinish(const UUID& id, int frame, const PCMEffect& frameEffect,
                                              Seconds frameStart,
                                              const std::vector<ComparisonSnapshotMorphMessage>& messages)
{
    if (!isCurrentKnownScalarTransition(id))
        return;
    const auto& t = *snapshots.pendingKnownScalarTransition;
    // While this returns true the transition stays pending. The sound just reached becomes the
    // previous one of the next frame.
    if (advanceScalarFadeFrame(id, frame, frameEffect, frameStart, messages, t.timing, t.startedAt,
                               [id, frameEffect](EditorSession& session, int next) {
                                   session.sendKnownScalarFrame(id, frameEffect, next);
                               }))
        return;
    // From here only the moved copy is used. With the slot already empty, completion may start
    // another transition without this one overwriting it.
    PendingKnownScalarTransition done = std::move(*snapshots.pendingKnownScalarTransition);
    snapshots.pendingKnownScalarTransition.reset();
    fades_.logTally(id, done.label);
    // Patches follow the last scalar frame, so during the fade the device still has the patches of
    // the starting sound.
    sendChangedPatches(done.startingEffect, done.targetEffect, done.label, done.forceAllTypeValues);
    if (done.leavesPCMExact)
        metadata.parameterDisplayValueCorrelationIsSafe = true;
    if (effect()) {
        // Ranges from zero to the full size take in the whole target; the changed keys of both
        // types are then gathered in one list.
        const int type1 = int(done.targetEffect.type1Parameters.size());
        const int type2 = int(done.targetEffect.type2Parameters.size());
        auto keys = changedType1Keys(0, type1, done.allowedParameterKeys, done.startingEffect, done.targetEffect);
        const auto more =
            changedType2Keys(0, type2, done.allowedParameterKeys, done.startingEffect, done.targetEffect);
        keys.insert(keys.end(), more.begin(), more.end());
        for (const auto& key : keys) {
            // The expected value is noted before the refresh is scheduled. Type 1 values are
            // stored as they are, type 2 values are converted from their absolute form.
            metadata.displayRefreshPendingValues[key] =
                key.type == rawValue(PCMParameterType::patchable)
                    ? done.targetEffect.type1Parameters[size_t(key.offset)]
                    : PCMParameterValue::fromAbsoluteValue(done.targetEffect.type2Parameters[size_t(key.offset)]);
            scheduleParameterDisplayRefresh(key);
        }
    }
    // The last frame goes from the start to the target, so its messages are every value that went;
    // one the device cannot take singly was left out and is not counted.
    const int sent = int(messages.size() / std::max<size_t>(done.wireProducts.size(), 1));
    // The count is per product, as 24 messages to 2 products make 12 values; the divisor is at
    // least 1.
    if (done.completion)
        done.completion(done.timing, sent);
    updateUndoRedoState();
}

// Returns true only if frames of the cancelled transition may still be going out; false covers
// both an empty slot and a transition that was waiting.
bool EditorSession::cancelKnownScalarTransition()
{
    auto& s = snapshots;
    if (!s.pendingKnownScalarTransition)
        return false;
    // Asked before the cancellation callback runs, since that callback could start sending
    // something else.
    const bool active = fades_.mayBeSending(ScalarFades::Sender::knownScalar);
    auto cancelled = std::move(*s.pendingKnownScalarTransition);
    s.pendingKnownScalarTransition.reset();
    if (cancelled.cancellation)
        cancelled.cancellation();
    updateUndoRedoState();
    return active;
}

// Returns true when the reply has been dealt with here. The Failure names no request, so it is
// matched only by the product, the device ID and the fact that scalar frames may be going out.
bool EditorSession::handleScalarTransitionFailureReply(const PCMSysExHeader& header)
{
    auto& s = snapshots;
    if (!s.pendingKnownScalarTransition || !fades_.mayBeSending(ScalarFades::Sender::knownScalar))
        return false;
    const auto& products = s.pendingKnownScalarTransition->wireProducts;
    // A header with device ID 127 is accepted whatever the session's own ID. A reply from another
    // product or device counts as handled, but the transition goes on.
    if (std::find(products.begin(), products.end(), header.product) == products.end() ||
        (header.deviceID != 127 && header.deviceID != deviceID())) {
        log("Ignored PCM Failure for another product/device during a scalar transition");
        return true;
    }
    fades_.endWatchdog(ScalarFades::Sender::knownScalar);
    failKnownScalarTransition("PCM returned Failure for one of the scalar values");
    return true;
}

// Sends the differing patches one by one, or the whole patch matrix if any of them can't go
// singly.
void EditorSession::sendChangedPatches(const PCMEffect& from, const PCMEffect& to, const std::string& label,
                                       bool forceAll)
{
    if (!transport->selectedDestinationID())
        return;
    std::vector<size_t> candidates;
    // A patch with no counterpart in the old sound counts as changed: going from 4 patches to 6
    // makes indexes 4 and 5 candidates even if the rest are equal.
    for (size_t i = 0; i < to.patches.size(); ++i)
        if (forceAll || i >= from.patches.size() || !(from.patches[i] == to.patches[i]))
            candidates.push_back(i);
    if (candidates.empty())
        return;
    const auto destinationOf = [&](const PCMPatch& patch) {
        return EditorParameterMetadata::entry(patch.destinationListID, patch.destinationListIndex, editorMetadata());
    };
    // All candidates are checked before the first is sent, so that a late switch to the matrix
    // doesn't follow patches already sent singly.
    for (const size_t i : candidates) {
        const PCMPatch& patch = to.patches[i];
        const bool connected = patch.isConnected && patch.pointCount > 0;
        if (patch.tempoMode) // a tempo patch goes only with the whole buffer
            return live_.trySendPatchMatrix(to, label);
        if (connected) {
            const auto entry = destinationOf(patch);
            // Offset 127 stands for a disconnected patch in the loop below, so a real destination
            // can go singly only up to 126.
            if (!entry || entry->key.offset > 126)
                return live_.trySendPatchMatrix(to, label);
        }
    }
    // The first loop has made sure that each connected candidate has a metadata entry, which is
    // why the lookup is used here without a check.
    for (const size_t i : candidates) {
        const PCMPatch& patch = to.patches[i];
        const bool connected = patch.isConnected && patch.pointCount > 0;
        const int destination = connected ? destinationOf(patch)->key.offset : 127;
        const std::string patchLabel = fmt::format("{} · Patch {}", label, i + 1);
        // An error on one patch is shown and logged, and the loop goes on to the next.
        try {
            live_.sendPatchAssignment(patch, destination, patchLabel);
        } catch (const std::exception& error) {
            setErrorText(label + ": " + error.what());
            log(label + " failed: " + error.what());
        }
    }
}

} // namespace ostrel
