#include "editor/session/EditorSession.h"

// Creative starts that arrive before the session knows what the device holds: during the start-up
// read the user chooses between reading the state first (so the action gets an Undo) and starting
// at once; while a Library preset loads the start waits for it, for a bounded time.

namespace ostrel {

bool EditorSession::deferCreativeStartForStartupDecision(CreativeRandomKind kind, std::function<void()> onLoaded,
                                                         double fadeDuration)
{
    const std::string title = CreativeActions::title(kind);
    if (const auto& parked = creative_.startupAction()) {
        setReadStatus(parked->decision.actionTitle + " is waiting for the startup-state choice; " + title +
                      " has not started.");
        return true;
    }
    if (!reading.startupReadOperationID)
        return false;
    cancelStartupRandomParameters(title + " superseded it", false);
    retireStartupRead(title + " was requested", false, false);
    const StartupCreativeRandomDecision decision{makeToken(), title};
    creative_.askAtStartup(
        PendingStartupCreativeRandomAction{decision, kind, fadeDuration, std::move(onLoaded), std::nullopt});
    setErrorText(std::nullopt);
    setReadStatus("Startup Read PCM stopped · choose whether " + title +
                  " should read the current state for Undo or start immediately.");
    updateUndoRedoState();
    log(title + " is waiting for the user's startup-state decision");
    return true;
}

void EditorSession::resolveStartupCreativeRandomDecision(StartupCreativeRandomChoice choice)
{
    auto& r = reading;
    if (!creative_.startupAction())
        return;
    const auto& published = creative_.startupQuestion().get();
    if (!published || published->id != creative_.startupAction()->decision.id)
        return; // an answer to a question that was replaced or withdrawn
    creative_.withdrawStartupQuestion();
    const std::string title = creative_.startupAction()->decision.actionTitle;
    switch (choice) {
    case StartupCreativeRandomChoice::readStateThenStart: {
        setReadStatus("Reading the current PCM state before " + title + ", so its first Undo can restore it…");
        if (!r.activeReadToken && !r.pendingPresetReadQuiescence && inputLaneAllowsImmediateRead()) {
            const UUID token = armCurrentEditBufferRead(std::nullopt, std::nullopt, false);
            creative_.expectStartupRead(token);
            return;
        }
        PendingPresetReadQuiescence request;
        request.owner = PresetReadQuiescenceOwner::startupCreativeRead;
        request.ownerID = creative_.startupAction()->decision.id;
        beginPresetReadQuiescence(std::move(request));
        return;
    }
    case StartupCreativeRandomChoice::startNowWithoutUndo: {
        const auto action = *creative_.takeStartupAction();
        setReadStatus(title + " is starting immediately without a pre-state read; its first Undo will be unavailable.");
        updateUndoRedoState();
        creative_.start(action.kind, action.fadeDuration, action.onLoaded, false, false);
        return;
    }
    case StartupCreativeRandomChoice::cancel:
        creative_.takeStartupAction();
        setReadStatus(title + " was cancelled; startup Read PCM remains stopped.");
        updateUndoRedoState();
        log("Cancelled " + title + " at the startup-state decision");
        return;
    }
}

bool EditorSession::checkPresetSelectionSettled(const std::string& title)
{
    if (!presetSelectionIsUnsettled())
        return true;
    setReadStatus(title + " was not started because the selected PCM preset is still loading.");
    setErrorText("Wait for Follow PCM / Read PCM to receive the selected preset's Current Edit Buffer, then start " +
                 title + " again.");
    return false;
}

bool EditorSession::deferCreativeStartUntilLibraryLoad(CreativeRandomKind kind, std::function<void()> onLoaded,
                                                       double fadeDuration)
{
    const auto generation = reading.inFlightPresetLoadGeneration;
    if (creative_.transaction() || creative_.probe() || !presetSelectionIsUnsettled() || !generation)
        return false;
    if (creative_.deferredStart()) {
        setReadStatus(creative_.deferredStart()->action +
                      " is already waiting for the selected Library preset to finish loading.");
        return true;
    }
    const std::string title = CreativeActions::title(kind);
    const auto& loading = library.pendingLibraryPreset;
    PendingCreativeRandomStart start;
    start.id = makeToken();
    start.action = title;
    start.expectedLoadGeneration = *generation;
    if (loading)
        start.expectedPresetID = loading->id();
    // Resumed as an undoable action: by then the loaded preset is a known starting point.
    start.resume = [weak = weak_from_this(), kind, fadeDuration, onLoaded = std::move(onLoaded)] {
        if (auto self = weak.lock())
            self->creative_.start(kind, fadeDuration, onLoaded, true, false);
    };
    const UUID id = start.id;
    creative_.deferStart(std::move(start));
    setErrorText(std::nullopt);
    setReadStatus(title + " is waiting for " +
                  (loading ? PCMLibraryPreset::locationLabel(loading->bank, loading->program)
                           : std::string("the selected Library preset")) +
                  " to finish loading…");
    updateUndoRedoState();
    mainQueue().asyncAfter(timings.creativeRandomStartWaitTimeout, [weak = weak_from_this(), id] {
        if (auto self = weak.lock())
            self->creativeStartWaitExpired(id);
    });
    return true;
}

void EditorSession::creativeStartWaitExpired(const UUID& startID)
{
    const auto& start = creative_.deferredStart();
    if (start && start->id == startID)
        cancelDeferredCreativeStart("the selected Library preset did not finish loading before the wait expired");
}

void EditorSession::resumeCreativeStartAfterLibraryLoad(std::optional<uint64_t> generation,
                                                        const std::optional<PCMLibraryPreset>& preset)
{
    const auto& start = creative_.deferredStart();
    if (!start || !generation || *generation != start->expectedLoadGeneration)
        return;
    if (start->expectedPresetID && (!preset || preset->id() != *start->expectedPresetID))
        return cancelDeferredCreativeStart("a different Library preset completed the pending load");
    setReadStatus(start->action + " is starting after " +
                  (preset ? PCMLibraryPreset::locationLabel(preset->bank, preset->program)
                          : std::string("the Library preset")) +
                  " finished loading…");
    asyncOnMain([id = start->id](EditorSession& session) {
        auto& c = session.creative_;
        if (!c.deferredStart() || c.deferredStart()->id != id)
            return;
        if (c.transaction())
            return session.cancelDeferredCreativeStart("another Creative Random action took ownership first");
        const auto resume = c.takeDeferredStart()->resume;
        session.updateUndoRedoState();
        if (resume)
            resume();
    });
}

void EditorSession::cancelDeferredCreativeActions(const std::string& reason, bool showsError)
{
    auto& r = reading;
    if (!creative_.startupAction())
        return;
    const auto action = *creative_.startupAction();
    const bool readMatches = action.expectedReadToken && action.expectedReadToken == r.activeReadToken;
    const auto& quiescence = r.pendingPresetReadQuiescence;
    if (quiescence && quiescence->owner == PresetReadQuiescenceOwner::startupCreativeRead &&
        quiescence->ownerID == action.decision.id) {
        r.pendingPresetReadQuiescence.reset();
        if (!readMatches) {
            r.retiredStartupReadRequiresQuiescence = true;
            extendUnsolicitedSingleEffectWindow();
        }
    }
    if (readMatches) {
        setActiveReadToken(std::nullopt);
        setIsReadingCurrentBuffer(false);
    }
    creative_.withdrawStartupQuestion();
    creative_.takeStartupAction();
    const std::string& title = action.decision.actionTitle;
    setReadStatus(title + " was not started because " + reason + ".");
    if (showsError)
        setErrorText(title + " stopped while waiting for its startup state because " + reason + ".");
    updateUndoRedoState();
    log("Cancelled startup-deferred " + title + ": " + reason);
}

} // namespace ostrel
