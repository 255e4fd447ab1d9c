/*
 * Passes requests from the session's concerns to the session itself or to the part that owns the
 * answer. Two clocks are in play: the main queue's time serves delays and settling, while the
 * environment's wall clock serves dates. Delayed work goes onto that same main queue behind a weak
 * hold on the session. Change signals such as editedSoundChanged() become refreshes of derived
 * state: the dirty state, Undo/Redo availability or a presentation revision.
 */
#include "editor/session/wiring/EditorSessionContext.h"

#include "editor/session/EditorSession.h"
#include "editor/session/creative/Creative.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/files/DeviceSettings.h"
#include "editor/session/files/Files.h"
#include "editor/session/history/History.h"
#include "editor/session/history/HistoryRestore.h"
#include "editor/session/history/UndoRedoAvailability.h"
#include "editor/session/identity/Identity.h"
#include "editor/session/identity/SoundIdentity.h"
#include "editor/session/metadata/Metadata.h"
#include "editor/session/metadata/MetadataCatalog.h"
#include "editor/session/metadata/MetadataResets.h"
#include "editor/session/presentation/EditorHistoryState.h"
#include "editor/session/snapshots/ComparisonSnapshots.h"
#include "editor/session/snapshots/Snapshots.h"
#include "editor/session/wiring/EditorSessionParts.h"

namespace ostrel {

// The log receives *this while the context is still being built, so session_ and parts_ have to be
// initialised before it. Both callbacks hold the session by reference and need it alive whenever
// the log calls them.
EditorSessionContext::EditorSessionContext(EditorSession& session, EditorSessionParts& parts)
    : session_(session), parts_(parts), eventLog_(
                                            *this, [&session] { session.diagnosticPresentation().raiseRevision(); },
                                            [&session] { session.sendWillChange(); })
{
}

Seconds EditorSessionContext::now() const
{
    return session_.mainQueue().now();
}

TimePoint EditorSessionContext::date() const
{
    // The environment may leave the wall clock unset; callers then get a default TimePoint instead
    // of a call into an empty function.
    const auto& wallClock = session_.environment().wallClock;
    return wallClock ? wallClock() : TimePoint{};
}

void EditorSessionContext::after(Seconds delay, std::function<void()> work)
{
    // The WorkItem is dropped here, so the caller has no handle to cancel with. The check that the
    // session still exists applies all the same.
    afterCancellable(delay, std::move(work));
}

WorkItem EditorSessionContext::afterCancellable(Seconds delay, std::function<void()> work)
{
    // The queued closure holds the session weakly, so waiting work does not prolong its life. If
    // the session is gone when the delay ends, the task is skipped; otherwise `alive` keeps it in
    // existence until the task returns. weak_from_this() is empty until a shared_ptr owns the
    // session, so work queued from its constructor would never run.
    return session_.mainQueue().asyncAfter(delay, [weakSession = session_.weak_from_this(), task = std::move(work)] {
        if (auto alive = weakSession.lock())
            task();
    });
}

const std::vector<EditorParameterMetadata>& EditorSessionContext::parameterMetadata() const
{
    return session_.editorMetadata();
}

// Both conditions must hold. uploadSettlesAt() is compared with the main queue's now(), so it has
// to be a time on that clock. With a settle time of 12.0, the answer is false at 11.9 and can be
// true from exactly 12.0.
bool EditorSessionContext::deviceHasSettled() const
{
    // An Undo restore that uploaded the whole buffer gives the device a moment before the next step.
    return !session_.hasPendingHardwareSynchronization() && now() >= parts_.history.historyRestore().uploadSettlesAt();
}

const std::optional<PCMEffect>& EditorSessionContext::effect() const
{
    return session_.effect();
}

PCMProductID EditorSessionContext::sourceProduct() const
{
    return session_.sourceProduct();
}

std::shared_ptr<const DeviceMap> EditorSessionContext::deviceMap() const
{
    return session_.deviceMap();
}

int EditorSessionContext::deviceID() const
{
    return parts_.files.settings().deviceID();
}

int EditorSessionContext::midiChannel() const
{
    return parts_.files.settings().midiChannel();
}

const EditorSessionTimings& EditorSessionContext::timings() const
{
    return session_.timings();
}

bool EditorSessionContext::canStartOperation(const std::string& operation)
{
    return session_.canStartOperation(operation);
}

bool EditorSessionContext::canEditParameters()
{
    return session_.canEditParameters();
}

void EditorSessionContext::setEffect(std::optional<PCMEffect> sound)
{
    session_.setEffect(std::move(sound));
}

void EditorSessionContext::setModified(bool modified)
{
    session_.setIsDirty(modified);
}

const std::optional<PCMEffect>& EditorSessionContext::savedModifiedEffect() const
{
    return session_.savedModifiedEffect();
}

PCMEffect EditorSessionContext::withControlsMixLock(const PCMEffect& sound) const
{
    // Leaves the sound passed in untouched and returns a separate one, built with the controls mix
    // locked at the time of the call.
    return CreativeActions::withControlsMix(sound, parts_.creative.actions().lockedControlsMix());
}

SoundRecord& EditorSessionContext::soundRecord()
{
    return parts_.identity.soundIdentity();
}

EditorHistoryState EditorSessionContext::currentState() const
{
    return parts_.history.historyRestore().currentState();
}

void EditorSessionContext::forgetEditHistory()
{
    session_.resetEditHistory(false);
}

void EditorSessionContext::leaveComparisonSnapshot()
{
    parts_.snapshots.comparisonSnapshots().setActiveSlot(std::nullopt);
}

void EditorSessionContext::refreshSnapshotStatus()
{
    parts_.snapshots.comparisonSnapshots().refreshStatus();
}

std::error_code EditorSessionContext::writeFile(const std::filesystem::path& file, std::span<const uint8_t> bytes)
{
    return session_.writeFile(file, bytes);
}

ParameterKeySet EditorSessionContext::transitionAllowedKeys(const PCMEffect& from, const PCMEffect& to) const
{
    return parts_.metadata.catalog().transitionAllowedKeys(from, to);
}

void EditorSessionContext::forgetLiveMetadata()
{
    parts_.metadata.resets().forgetLive();
}

void EditorSessionContext::clearSoftRowDescriptors()
{
    session_.publishSoftRowDescriptors({});
}

UUID EditorSessionContext::makeToken()
{
    return session_.makeToken();
}

void EditorSessionContext::showStatus(const std::string& text)
{
    session_.setReadStatus(text);
}

const std::optional<std::string>& EditorSessionContext::status() const
{
    return session_.readStatus();
}

void EditorSessionContext::showError(const std::string& text)
{
    session_.setErrorText(text);
}

void EditorSessionContext::addError(const std::string& text)
{
    // Reads the current error before replacing it, so the new text is combined with the earlier
    // one. showError() hands over its text alone.
    session_.setErrorText(withFurtherError(session_.errorText(), text));
}

void EditorSessionContext::clearError()
{
    // Clearing means no value at all, which differs from an empty error string.
    session_.setErrorText(std::nullopt);
}

void EditorSessionContext::log(const std::string& line)
{
    eventLog_.log(line);
}

void EditorSessionContext::editedSoundChanged()
{
    parts_.identity.soundIdentity().refreshDirtyState();
}

void EditorSessionContext::deviceBusyChanged()
{
    parts_.history.undoRedoAvailability().refresh();
}

void EditorSessionContext::displayTextsChanged()
{
    session_.parameterDisplayPresentation().raiseRevision();
}

} // namespace ostrel
