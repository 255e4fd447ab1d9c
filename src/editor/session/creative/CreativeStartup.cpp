/*
 * Holds back a Creative start until the device's sound is known, along two separate paths. A start
 * during the start-up read is parked with a question, and the answer or the read's end either runs
 * it or drops it; a start behind a loading Library preset is parked with the load's generation and
 * goes on when that load finishes. Both paths end in the actions' start(). The parked records live
 * in CreativeActions, so the steps that come back later look them up again and compare an id,
 * token or generation before acting. A record is taken out before its action runs, or the action
 * would be met as one still waiting.
 */
#include "editor/session/creative/CreativeStartup.h"

#include "editor/session/creative/CreativeActions.h"
#include "editor/session/creative/CreativeHost.h"

#include <utility>

namespace ostrel {

CreativeStartup::CreativeStartup(SessionContext& context, DeviceLink& link, CreativeHost& host,
                                 CreativeActions& actions)
    : context_(context), link_(link), host_(host), actions_(actions)
{
}

// True tells the caller to stop, either because this start is now parked or because an earlier one
// holds the place. The earlier one is looked for first, so a second press neither replaces the
// parked action nor asks again.
bool CreativeStartup::askDuringStartupRead(CreativeRandomKind kind, std::function<void()> onLoaded,
                                           double fadeDuration)
{
    const std::string title = CreativeActions::title(kind);
    if (const auto& parked = actions_.startupAction()) {
        context_.showStatus(parked->decision.actionTitle + " is waiting for the startup-state choice; " + title +
                            " has not started.");
        return true;
    }
    if (!host_.startupReadRunning())
        return false;
    host_.stopStartupRead(title);
    // The token made here identifies the question. answer() compares it with the parked action, so
    // the two must carry the same decision.
    const StartupCreativeRandomDecision decision{context_.makeToken(), title};
    actions_.askAtStartup(
        PendingStartupCreativeRandomAction{decision, kind, fadeDuration, std::move(onLoaded), std::nullopt});
    context_.clearError();
    context_.showStatus("Startup Read PCM stopped · choose whether " + title +
                        " should read the current state for Undo or start immediately.");
    context_.deviceBusyChanged();
    context_.log(title + " is waiting for the user's startup-state decision");
    return true;
}

void CreativeStartup::answer(StartupCreativeRandomChoice choice)
{
    if (!actions_.startupAction())
        return;
    const auto& asked = actions_.startupQuestion().get();
    if (!asked || asked->id != actions_.startupAction()->decision.id)
        return; // an answer to a question that was replaced or withdrawn
    // Withdrawn before the choice is carried out, so a second answer finds no question and returns
    // above. The action itself stays parked until one of the branches takes it.
    actions_.withdrawStartupQuestion();
    const std::string title = actions_.startupAction()->decision.actionTitle;
    switch (choice) {
    case StartupCreativeRandomChoice::readStateThenStart:
        context_.showStatus("Reading the current PCM state before " + title +
                            ", so its first Undo can restore it…");
        // The action remains parked during the read. The token noted here is what stateRead()
        // later compares, so a read asked for by something else does not start it.
        if (const auto token = host_.readStateForQuestion(actions_.startupAction()->decision.id))
            actions_.expectStartupRead(*token);
        return;
    case StartupCreativeRandomChoice::startNowWithoutUndo: {
        // Copied out and unparked before start(). If it were still parked, askDuringStartupRead()
        // would report this very action as waiting and swallow the start.
        const auto action = *actions_.takeStartupAction();
        context_.showStatus(title +
                            " is starting immediately without a pre-state read; its first Undo will be unavailable.");
        context_.deviceBusyChanged();
        actions_.start(action.kind, action.fadeDuration, action.onLoaded, false, false);
        return;
    }
    case StartupCreativeRandomChoice::cancel:
        actions_.takeStartupAction();
        context_.showStatus(title + " was cancelled; startup Read PCM remains stopped.");
        context_.deviceBusyChanged();
        context_.log("Cancelled " + title + " at the startup-state decision");
        return;
    }
}

// The reason is a clause placed after "because" and closed with a full stop here, so pass it
// without one. The status and log are written in either case; showsError only adds the error text.
void CreativeStartup::cancelQuestion(const std::string& reason, bool showsError)
{
    if (!actions_.startupAction())
        return;
    // A copy, because the record is removed below while its id, read token and title are still
    // needed. The read is dropped first, so that its reply has no claim on an action that is going
    // away.
    const auto action = *actions_.startupAction();
    host_.dropStateRead(action.decision.id, action.expectedReadToken);
    actions_.withdrawStartupQuestion();
    actions_.takeStartupAction();
    const std::string& title = action.decision.actionTitle;
    context_.showStatus(title + " was not started because " + reason + ".");
    if (showsError)
        context_.showError(title + " stopped while waiting for its startup state because " + reason + ".");
    context_.deviceBusyChanged();
    context_.log("Cancelled startup-deferred " + title + ": " + reason);
}

std::optional<std::string> CreativeStartup::actionAwaitingRead(const std::optional<UUID>& readToken) const
{
    const auto& action = actions_.startupAction();
    if (action && action->expectedReadToken == readToken)
        return action->decision.actionTitle;
    return std::nullopt;
}

void CreativeStartup::stateRead(const std::optional<UUID>& readToken)
{
    const auto& pending = actions_.startupAction();
    // With nothing parked, the expected token is empty and agrees with a read that has none. The
    // take below then yields nothing, and only the busy notice goes out.
    const std::optional<UUID> expected = pending ? pending->expectedReadToken : std::nullopt;
    if (expected != readToken)
        return;
    const auto action = actions_.takeStartupAction();
    context_.deviceBusyChanged();
    if (!action)
        return;
    actions_.start(action->kind, action->fadeDuration, action->onLoaded, true, false);
}

// Nothing is parked here, so a refused start has to be repeated by the user. A caller that prefers
// to wait must try waitForLibraryLoad() first, since both act on an unsettled selection.
bool CreativeStartup::selectionSettled(const std::string& title)
{
    if (!link_.presetSelectionIsUnsettled())
        return true;
    context_.showStatus(title + " was not started because the selected PCM preset is still loading.");
    context_.showError("Wait for Follow PCM / Read PCM to receive the selected preset's Current Edit Buffer, then start " +
                       title + " again.");
    return false;
}

bool CreativeStartup::waitForLibraryLoad(CreativeRandomKind kind, std::function<void()> onLoaded,
                                         double fadeDuration)
{
    const auto generation = host_.presetLoadInFlight();
    // Waiting needs a load to wait for. Without a generation nothing could later match the parked
    // start, and a running transaction or probe is left for the caller to deal with.
    if (actions_.transaction() || actions_.probe() || !link_.presetSelectionIsUnsettled() || !generation)
        return false;
    if (const auto& parked = actions_.deferredStart()) {
        context_.showStatus(parked->action + " is already waiting for the selected Library preset to finish loading.");
        return true;
    }
    const std::string title = CreativeActions::title(kind);
    const auto loading = link_.loadingPreset();
    PendingCreativeRandomStart start;
    start.id = context_.makeToken();
    start.action = title;
    start.expectedLoadGeneration = *generation;
    // Left empty when the loading preset is not known; libraryLoadFinished() then accepts whatever
    // preset that generation brings.
    if (loading)
        start.expectedPresetID = loading->id();
    // Resumed as an undoable action: by then the loaded preset is a known starting point. The
    // parked start lives in the actions, which the session owns with these waits.
    start.resume = [this, kind, fadeDuration, onLoaded = std::move(onLoaded)] {
        actions_.start(kind, fadeDuration, onLoaded, true, false);
    };
    // Copied before the record is moved away on the next line; the timer below needs it.
    const UUID id = start.id;
    actions_.deferStart(std::move(start));
    context_.clearError();
    context_.showStatus(title + " is waiting for " +
                        (loading ? PCMLibraryPreset::locationLabel(loading->bank, loading->program)
                                 : std::string("the selected Library preset")) +
                        " to finish loading…");
    context_.deviceBusyChanged();
    // The timer is not stopped when the start resumes or is cancelled early. It carries the id
    // instead, so a late expiry cannot cancel a newer start parked in the same place.
    context_.after(context_.timings().creativeRandomStartWaitTimeout, [this, id] { waitExpired(id); });
    return true;
}

void CreativeStartup::waitExpired(const UUID& startID)
{
    const auto& start = actions_.deferredStart();
    if (start && start->id == startID)
        cancelParkedStart("the selected Library preset did not finish loading before the wait expired");
}

void CreativeStartup::libraryLoadFinished(std::optional<uint64_t> generation,
                                          const std::optional<PCMLibraryPreset>& preset)
{
    const auto& start = actions_.deferredStart();
    // A finish of another load leaves the start parked. Parked for generation 7, a finish of 6 is
    // ignored, while a finish of 7 goes on to the preset check.
    if (!start || !generation || *generation != start->expectedLoadGeneration)
        return;
    // The right generation with the wrong preset, or with none although one was expected, cancels
    // instead of starting from a sound the user did not select.
    if (start->expectedPresetID && (!preset || preset->id() != *start->expectedPresetID))
        return cancelParkedStart("a different Library preset completed the pending load");
    context_.showStatus(start->action + " is starting after " +
                        (preset ? PCMLibraryPreset::locationLabel(preset->bank, preset->program)
                                : std::string("the Library preset")) +
                        " finished loading…");
    // On a later turn, so reading is done with the load's reply before the action starts.
    context_.after(0, [this, id = start->id] { resumeParkedStart(id); });
}

// The start stays parked until this turn comes, so a cancellation or the timeout in between still
// wins, and the id check then finds nothing to resume.
void CreativeStartup::resumeParkedStart(const UUID& startID)
{
    if (!actions_.deferredStart() || actions_.deferredStart()->id != startID)
        return;
    if (actions_.transaction())
        return cancelParkedStart("another Creative Random action took ownership first");
    // The callback is copied out while the record is removed, so the resumed start() finds the
    // place free and does not report itself as already waiting.
    const auto resume = actions_.takeDeferredStart()->resume;
    context_.deviceBusyChanged();
    if (resume)
        resume();
}

void CreativeStartup::cancelParkedStart(const std::string& reason)
{
    if (!actions_.deferredStart())
        return;
    const std::string action = actions_.takeDeferredStart()->action;
    context_.showStatus(action + " was not started because " + reason + ".");
    context_.showError(action + " stopped while waiting for the selected preset because " + reason +
                       ". Wait for the current preset to finish loading, then try again.");
    context_.log("Cancelled deferred " + action + ": " + reason);
    context_.deviceBusyChanged();
}

} // namespace ostrel
