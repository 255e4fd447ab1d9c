/*
 * Runs a scalar fade as a chain of frames on the main queue. Starting one stores the target,
 * allowed keys, timing and start time in snapshots.pendingRandomParameterTransition and sends or
 * schedules frame 1; each frame that finishes hands its sound to the next as the new point of
 * comparison. The id in the pending record marks the chain that owns the link: frame starts,
 * completed messages and frame ends compare their own id with it, so replacing or clearing the
 * record makes late callbacks do nothing. The last frame clears the record, schedules a read of
 * the changed parameters' display texts and reports the result.
 */
#include "editor/session/EditorSession.h"

#include <fmt/format.h>

#include <algorithm>

// Moves the device from the current sound to a target of the same algorithm that differs only in
// scalar values, over the user's Fade and without a Program Change; the editor shows every frame
// as it goes out. Random Parameters uses it with a Fade, Undo and Redo without one.

namespace ostrel {

// Returns true once the fade is accepted, not once it is complete: frame 1 may run inside this
// call and report its own error. Each false return comes before the pending record is touched, so
// a refused start leaves a running fade alone.
bool EditorSession::startRandomParameterFade(const PCMEffect& start, const PCMEffect& target,
                                             const std::string& label, int changedCount, double fadeDuration)
{
    if (!transport->selectedDestinationID() || start.algorithmID != target.algorithmID)
        return false;
    const ParameterKeySet allowed = scalarTransitionAllowedKeys(start, target);
    // The products left here are the ones each changed value is sent to; an empty list means the
    // route refused the algorithm.
    const auto products = refuseAlgorithmOnPCM90Route(target, label);
    if (products.empty()) {
        setReadStatus(label + " · changed locally; this algorithm is not compatible with the confirmed PCM route.");
        return false;
    }
    const int n = scalarDifferenceCount(start, target, allowed);
    if (n < 1)
        return false;
    // The link carries one message per value and product, so 12 differing values for 2 products
    // are timed as 24 messages a frame.
    const ScalarFadeTiming timing = fades_.timing(n * int(products.size()), fadeDuration);
    const Seconds now = mainQueue().now();
    const UUID id = makeToken();
    // Storing the record retires any earlier fade, whose id no longer matches. The count kept for
    // the final status is capped at what really differs: a caller's 14 with 12 allowed differences
    // is reported as 12.
    snapshots.pendingRandomParameterTransition = PendingRandomParameterTransition{
        id, target, label, std::min(changedCount, n), products, allowed, timing, now};
    // The max keeps a later deadline that something else has set. At now = 100 with an effective
    // duration of 2.5 s this asks for 103.5, and an existing 105 stays.
    reading.ignoreHardwareFeedbackUntil =
        std::max(reading.ignoreHardwareFeedbackUntil, now + timing.effectiveDuration + 1.0);
    // The order of the tests matters: no Fade first, then a Fade that had to be lengthened, then
    // one that fits but is limited by the link. A requested 0.5 s against an effective 1.2 s takes
    // the second branch even if wireLimited is set too.
    if (timing.requestedDuration <= 0)
        setReadStatus(fmt::format("{} · sending {} parameter values only…", label, n));
    else if (timing.requestedDuration < timing.effectiveDuration)
        setReadStatus(fmt::format("{} · requested Fade {:.2f} s cannot fit two complete frames on the {}; shortest "
                                  "achievable smooth Fade is {:.2f} s, using that duration…",
                                  label, timing.requestedDuration, timing.linkDescription,
                                  timing.minimumSmoothDuration));
    else if (timing.wireLimited)
        setReadStatus(fmt::format("{} · fading {} parameter values over {:.2f} s using up to {} complete frame slots "
                                  "at the {} rate…",
                                  label, n, timing.requestedDuration, timing.rounds, timing.linkDescription));
    else
        setReadStatus(fmt::format("{} · fading {} parameter values over {:.2f} s…", label, n, timing.requestedDuration));
    updateUndoRedoState();
    // The record must already be stored here, because a delay of zero or less sends frame 1 at
    // once and that frame looks the record up by id. Frame 1 gets start as its previous sound,
    // since nothing of the fade has gone out yet.
    const double delay = ScalarFades::slotStart(timing, 1);
    if (delay <= 0) {
        sendRandomParameterFadeFrame(id, start, start, 1);
    } else {
        // The weak pointer lets the session end while the frame waits; the delayed call then does
        // nothing.
        mainQueue().asyncAfter(delay, [weak = weak_from_this(), id, start] {
            if (auto self = weak.lock())
                self->sendRandomParameterFadeFrame(id, start, start, 1);
        });
    }
    return true;
}

bool EditorSession::isCurrentRandomParameterFade(const UUID& id) const
{
    return snapshots.pendingRandomParameterTransition && snapshots.pendingRandomParameterTransition->id == id;
}

// Sends one frame. `start` stays the same for the whole fade, while `previous` is the sound of the
// frame sent before this one.
void EditorSession::sendRandomParameterFadeFrame(const UUID& id, const PCMEffect& start, const PCMEffect& previous,
                                                 int frame)
{
    if (!isCurrentRandomParameterFade(id))
        return;
    const auto& t = *snapshots.pendingRandomParameterTransition;
    const ComparisonSnapshotMorphPlan plan{.start = start,
                                           .target = t.target,
                                           .products = t.wireProducts,
                                           .allowed = t.allowedParameterKeys,
                                           .timing = t.timing,
                                           .startedAt = t.startedAt};
    ScalarFadeFrameHandlers on;
    // The frame's sender runs these only while the session exists.
    on.isCurrent = [this, id] { return isCurrentRandomParameterFade(id); };
    on.unencodable = [this](const std::string& error) {
        // The label is copied out first because the reset destroys the record that holds it.
        const std::string label = snapshots.pendingRandomParameterTransition->label;
        snapshots.pendingRandomParameterTransition.reset();
        setErrorText(label + ": " + error);
        updateUndoRedoState();
    };
    on.messageCompleted = [this, id](const ComparisonSnapshotMorphMessage& message,
                                     const std::optional<std::string>& error, bool failed) {
        // Returning false stops the frame's remaining messages. That happens both when another
        // fade has taken over, which is silent, and when a message failed, which drops the record
        // and shows the error; values already sent stay on the device.
        if (!isCurrentRandomParameterFade(id))
            return false;
        if (!failed)
            return true;
        snapshots.pendingRandomParameterTransition.reset();
        setErrorText("Random Parameters could not send " + message.label + ": " + error.value_or("MIDI send failed"));
        updateUndoRedoState();
        return false;
    };
    on.frameSent = [this, id, start, frame](const PCMEffect& frameEffect, Seconds frameStart,
                                            const std::vector<ComparisonSnapshotMorphMessage>& messages) {
        randomParameterFadeFrameDidFinish(id, start, frame, frameEffect, frameStart, messages);
    };
    sendScalarFadeFrame(plan, previous, frame, std::move(on));
}

void EditorSession::randomParameterFadeFrameDidFinish(const UUID& id, const PCMEffect& start, int frame,
                                                      const PCMEffect& frameEffect, Seconds frameStart,
                                                      const std::vector<ComparisonSnapshotMorphMessage>& messages)
{
    if (!isCurrentRandomParameterFade(id))
        return;
    const auto& t = *snapshots.pendingRandomParameterTransition;
    // True means that a further frame is on its way, so the fade is not over. The callback carries
    // frameEffect along as the next frame's previous sound and keeps the original start.
    if (advanceScalarFadeFrame(id, frame, frameEffect, frameStart, messages, t.timing, t.startedAt,
                               [id, start, frameEffect](EditorSession& session, int next) {
                                   session.sendRandomParameterFadeFrame(id, start, frameEffect, next);
                               }))
        return;
    // The record is moved out before the reset because the keys, label, count and timing are still
    // needed below, while the undo state refreshed at the end must find no pending fade.
    const PendingRandomParameterTransition done = std::move(*snapshots.pendingRandomParameterTransition);
    snapshots.pendingRandomParameterTransition.reset();
    fades_.logTally(id, done.label);
    // The keys come from start against target, not from the last frame, so a value that reached
    // its target early has its display text read again too.
    auto keys = changedType1Keys(0, int(done.target.type1Parameters.size()), done.allowedParameterKeys, start,
                                 done.target);
    const auto more =
        changedType2Keys(0, int(done.target.type2Parameters.size()), done.allowedParameterKeys, start, done.target);
    keys.insert(keys.end(), more.begin(), more.end());
    schedulePostScalarDisplayRefresh(keys);
    const auto& timing = done.timing;
    std::string suffix;
    if (timing.requestedDuration < timing.effectiveDuration)
        suffix = fmt::format(" Requested Fade {:.2f} s was below the {} capacity; the shortest achievable smooth "
                             "Fade was {:.2f} s.",
                             timing.requestedDuration, timing.linkDescription, timing.minimumSmoothDuration);
    else if (timing.wireLimited)
        suffix = fmt::format(" Fade reserved up to {} complete frame slots at the {} rate; stale intermediate slots "
                             "were skipped if the host fell behind.",
                             timing.rounds, timing.linkDescription);
    setReadStatus(fmt::format("{} · {} parameter values complete; preset unchanged.{}", done.label, done.changedCount,
                              suffix));
    updateUndoRedoState();
}

// Asks for fresh display texts once the device has had time to settle. An empty key list returns
// before the stored token is replaced, so it leaves an earlier scheduled refresh as it was.
void EditorSession::schedulePostScalarDisplayRefresh(const std::vector<PCMParameterKey>& keys)
{
    // Removes duplicates but keeps the order of first appearance: A, B, A becomes A, B.
    std::vector<PCMParameterKey> unique;
    for (const auto& key : keys)
        if (std::find(unique.begin(), unique.end(), key) == unique.end())
            unique.push_back(key);
    if (unique.empty())
        return;
    const UUID token = makeToken();
    // Each call overwrites the stored token, so a request scheduled earlier arrives with one that
    // no longer equals it.
    metadata.postScalarDisplayRefreshToken = token;
    // Algorithm and route are captured now, not when the timer fires, so the request describes the
    // sound and device the fade wrote to.
    const std::optional<uint8_t> algorithm =
        effect() ? std::optional<uint8_t>(effect()->algorithmID) : std::nullopt;
    // The clamp comes before the cast because uint8_t would wrap: 300 becomes 255 here instead of
    // 44.
    const ParameterDisplayTarget target{wireProduct(), uint8_t(std::clamp(deviceID(), 0, 255)),
                                        transport->selectedSourceID(), transport->selectedDestinationID()};
    mainQueue().asyncAfter(std::max(timings.parameterDisplayPostWriteSettleDelay, 0.0),
                           [weak = weak_from_this(), token, algorithm, target, unique] {
                               if (auto self = weak.lock())
                                   self->requestPostScalarParameterDisplays(token, algorithm, target, unique);
                           });
}

} // namespace ostrel
