/*
 * Asks for Current Edit Buffer reads on behalf of actions outside the reading code and ends them
 * again. Requests go to one shared read lane, whose token names the read in flight; a request that
 * cannot start yet waits in the quiet lane under its owner. Ending a read clears the token through
 * endRead. Where a late reply must be kept out, the method then marks a retired read, so that the
 * next read waits for quiet, starts an ignore period on the input, or does both.
 */
#include "editor/session/reading/ActionStateReads.h"

#include "editor/session/link/ProgramSelection.h"
#include "editor/session/link/SysExIngress.h"
#include "editor/session/reading/CurrentEditBufferReads.h"
#include "editor/session/reading/PresetLoadGenerations.h"
#include "editor/session/reading/ReadQuiescence.h"
#include "editor/session/reading/ReadingHost.h"
#include "editor/session/reading/ReadingLanes.h"
#include "editor/session/reading/StartupRead.h"

#include <algorithm>

namespace ostrel {

// Only the references inside `lanes` are kept, so `lanes` itself need not outlive this call.
ActionStateReads::ActionStateReads(SessionContext& context, ReadingHost& host, const ReadingLanes& lanes)
    : context_(context), host_(host), reads_(lanes.reads), quiescence_(lanes.quiescence),
      generations_(lanes.generations), selection_(lanes.selection), startup_(lanes.startup), ingress_(lanes.ingress)
{
}

std::optional<UUID> ActionStateReads::readForStartupQuestion(const UUID& questionID)
{
    return reads_.readForAction(PresetReadQuiescenceOwner::startupCreativeRead, questionID, true);
}

void ActionStateReads::dropStartupQuestionRead(const UUID& questionID, const std::optional<UUID>& readToken)
{
    // Judged before endRead clears the token; the first test keeps two absent tokens from counting
    // as a match.
    const bool readMatches = readToken && readToken == reads_.token();
    const auto& quiet = quiescence_.pending();
    if (quiet && quiet->owner == PresetReadQuiescenceOwner::startupCreativeRead && quiet->ownerID == questionID) {
        quiescence_.drop();
        if (!readMatches) {
            // What it waited to fall quiet may still arrive: the next read waits for a quiet lane.
            quiescence_.setRetiredReadMayAnswer(true);
            ingress_.ignoreUnsolicitedEffectsFor(reads_.drainInterval());
        }
    }
    if (readMatches)
        endRead();
}

std::optional<UUID> ActionStateReads::readForRandomParameters(const UUID& actionID, bool onlyOnceQuiet)
{
    return reads_.readForAction(PresetReadQuiescenceOwner::startupRandomParametersRead, actionID, !onlyOnceQuiet);
}

// Does nothing when no read runs, when another read holds the lane or while a start-up operation
// exists.
void ActionStateReads::dropRandomParametersRead(const std::optional<UUID>& token)
{
    // The read may still answer: the next read waits for a quiet lane.
    if (reads_.token() && token == reads_.token() && !startup_.operation()) {
        endRead();
        quiescence_.setRetiredReadMayAnswer(true);
    }
}

void ActionStateReads::dropUnlocatedReads()
{
    // One time for the whole pass, so that the ignore periods below count from the same moment.
    const Seconds now = context_.now();
    const double readWait = std::max(context_.timings().readTimeoutDelay, EditorSessionPacing::readTimeoutFloor);
    const double automaticWait = std::max(context_.timings().automaticReadDelay, 0.0);
    if (quiescence_.pending()) {
        quiescence_.drop();
        ingress_.extendUnsolicitedEffectIgnore(now + readWait);
        context_.log("Cancelled an unlocated Current Edit Buffer quiet lane before Random Parameters");
    }
    bool cancelledAutomaticRead = false;
    if (startup_.cancelScheduled()) {
        cancelledAutomaticRead = true;
        ingress_.extendUnsolicitedEffectIgnore(now + automaticWait + readWait);
        context_.log("Cancelled the scheduled startup Current Edit Buffer read before Random Parameters");
    }
    if (!reads_.token() && !host_.isReading())
        return;
    endRead();
    // With an automatic delay of 2 s and a read wait of 5 s, the period runs to now + 7 s if a
    // scheduled read was cancelled, otherwise to now + 5 s.
    ingress_.extendUnsolicitedEffectIgnore(now + (cancelledAutomaticRead ? automaticWait : 0.0) + readWait);
    context_.log("Cancelled an unlocated Current Edit Buffer read before Random Parameters");
}

// Returns false with the lanes untouched when nobody here waits for `token`.
bool ActionStateReads::failed(const UUID& token, const std::string& reason)
{
    const bool startup = startup_.token() == token;
    const auto generation = generations_.read();
    if (!host_.creativeStartWaitsFor(token) && !startup)
        return false;
    endRead();
    quiescence_.setRetiredReadMayAnswer(true);
    ingress_.ignoreUnsolicitedEffectsFor(reads_.drainInterval());
    if (startup)
        startup_.end();
    // Random Parameters is offered the failure only when no Creative start took it.
    return host_.creativeStartReadFailed(token, reason) || host_.randomParametersReadFailed(token, generation, reason);
}

bool ActionStateReads::readRunsOrWaits() const
{
    return reads_.token() || quiescence_.pending();
}

bool ActionStateReads::readsLoad(const std::optional<UUID>& readToken, uint64_t generation) const
{
    return generations_.committedRecall() == generation && readToken == reads_.token();
}

bool ActionStateReads::presetIsLoading() const
{
    // A quiet wait for a manual read does not count as loading; one for another owner does.
    const auto& quiet = quiescence_.pending();
    return generations_.isLoading() || host_.libraryLoadAwaitsBuffer() ||
           (quiet && quiet->owner != PresetReadQuiescenceOwner::manualRead) || selection_.isUnsettled();
}

// Clears the token and the host's flag together. It does not block a late reply: callers that
// expect one do so themselves.
void ActionStateReads::endRead()
{
    reads_.setToken(std::nullopt);
    host_.setReading(false);
}

} // namespace ostrel
