/*
 * Gives scalar transitions their access to the session: they ask about the route, the wait before
 * writes and the parameter discovery, and have frames and patches sent and the editor's sound and
 * displays updated. Most methods pass a single call on to session_, while a few join steps that
 * belong together. The state they change, such as the metadata and the feedback limit, is the
 * session's own and is shared with its other work.
 */
#include "editor/session/EditorSessionKnownScalarTransitionsEditor.h"

#include "editor/session/EditorSessionWhileAlive.h"

#include <algorithm>
#include <utility>

namespace ostrel {

bool EditorSessionKnownScalarTransitionsEditor::hasDestination() const
{
    return session_.transport->selectedDestinationID().has_value();
}

bool EditorSessionKnownScalarTransitionsEditor::hasSource() const
{
    return session_.transport->selectedSourceID().has_value();
}

ParameterKeySet EditorSessionKnownScalarTransitionsEditor::allowedKeys(const PCMEffect& from, const PCMEffect& to) const
{
    return session_.scalarTransitionAllowedKeys(from, to);
}

int EditorSessionKnownScalarTransitionsEditor::scalarCount(const PCMEffect& from, const PCMEffect& to,
                                                           const ParameterKeySet& allowed, bool forceAll) const
{
    return ostrel::transitionScalarCount(from, to, allowed, forceAll);
}

double EditorSessionKnownScalarTransitionsEditor::writesWaitFor() const
{
    return session_.liveEdits().writesWaitFor();
}

// Only ever moves the limit later. If feedback is already ignored until 10 and a call asks for 8,
// it stays at 10.
void EditorSessionKnownScalarTransitionsEditor::ignoreHardwareFeedbackUntil(Seconds until)
{
    auto& ignoredUntil = session_.reading.ignoreHardwareFeedbackUntil;
    ignoredUntil = std::max(ignoredUntil, until);
}

void EditorSessionKnownScalarTransitionsEditor::sendFrame(const ComparisonSnapshotMorphPlan& plan,
                                                          const PCMEffect& previous, int frame,
                                                          ScalarFadeFrameHandlers handlers)
{
    session_.sendScalarFadeFrame(plan, previous, frame, std::move(handlers));
}

void EditorSessionKnownScalarTransitionsEditor::endedTransitionLeftTheWire()
{
    session_.reselectExternalProgramAfterSupersededSend();
}

void EditorSessionKnownScalarTransitionsEditor::sendChangedPatches(const PCMEffect& from, const PCMEffect& to,
                                                                   const std::string& label, bool forceAll)
{
    session_.sendChangedPatches(from, to, label, forceAll);
}

void EditorSessionKnownScalarTransitionsEditor::setSound(const PCMEffect& sound)
{
    session_.setEffect(sound);
}

// The displays are cleared after the sound is set because their texts describe the values before
// it; raising the revision marks that change for the presentation.
void EditorSessionKnownScalarTransitionsEditor::showStart(const PCMEffect& sound)
{
    session_.setEffect(sound);
    session_.metadata.parameterDisplays.clear();
    session_.parameterDisplayPresentation.raiseRevision();
}

// Does what showStart does, then works out again whether the sound counts as changed, which
// showStart leaves alone.
void EditorSessionKnownScalarTransitionsEditor::showFrame(const PCMEffect& sound)
{
    showStart(sound);
    session_.refreshDirtyState();
}

// Call this only when the device holds the editor's values exactly, as it lets displays be matched
// to values.
void EditorSessionKnownScalarTransitionsEditor::trustDisplays()
{
    session_.metadata.parameterDisplayValueCorrelationIsSafe = true;
}

// Does nothing when the session has no sound. Otherwise the allowed keys that differ between the
// two sounds are gathered for both parameter types.
void EditorSessionKnownScalarTransitionsEditor::refreshChangedDisplays(const PCMEffect& from, const PCMEffect& to,
                                                                       const ParameterKeySet& allowed)
{
    auto& s = session_;
    if (!s.effect())
        return;
    auto keys = ostrel::changedType1Keys(0, int(to.type1Parameters.size()), allowed, from, to);
    const auto more = ostrel::changedType2Keys(0, int(to.type2Parameters.size()), allowed, from, to);
    keys.insert(keys.end(), more.begin(), more.end());
    for (const auto& key : keys) {
        // The target value is recorded before its refresh is scheduled. Patchable parameters keep
        // their stored value; the others are converted from the absolute one.
        s.metadata.displayRefreshPendingValues[key] =
            key.type == rawValue(PCMParameterType::patchable)
                ? to.type1Parameters[size_t(key.offset)]
                : PCMParameterValue::fromAbsoluteValue(to.type2Parameters[size_t(key.offset)]);
        s.scheduleParameterDisplayRefresh(key);
    }
}

void EditorSessionKnownScalarTransitionsEditor::publishUndoRedoState()
{
    session_.updateUndoRedoState();
}

// Busy has two parts: a discovery still running, or one that has ended while its replies may still
// be arriving.
bool EditorSessionKnownScalarTransitionsEditor::discoveryIsBusy() const
{
    return session_.metadata.metadataToken || !session_.metadataReplyLaneIsQuiet();
}

// The answer comes later, so the callback is tied to the session through whileAlive.
void EditorSessionKnownScalarTransitionsEditor::describeParameters(std::function<void(bool described)> described)
{
    session_.refreshParameterMetadata(whileAlive(session_, std::move(described)));
}

// Both marks are set together: the sound is changed, and it still has to be sent to the device.
void EditorSessionKnownScalarTransitionsEditor::soundAwaitsSend()
{
    session_.setIsDirty(true);
    session_.offline().setSoundAwaitsSend(true);
}

} // namespace ostrel
