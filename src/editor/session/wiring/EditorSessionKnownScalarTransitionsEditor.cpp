/*
 * Lets scalar transitions change the sound on screen and reach the link without knowing the
 * session. A transition shows its start and its frames through here, has changed displays
 * refreshed, and asks whether metadata discovery leaves room for it. The sound itself is kept in
 * the session, and the display texts and discovery state in the parts.
 */
#include "editor/session/wiring/EditorSessionKnownScalarTransitionsEditor.h"

#include "editor/session/EditorSessionWhileAlive.h"

#include "editor/session/link/ProgramSelection.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include <algorithm>
#include <utility>

namespace ostrel {

double EditorSessionKnownScalarTransitionsEditor::writesWaitFor() const
{
    return session_.parts().liveEdits.writesWaitFor();
}

void EditorSessionKnownScalarTransitionsEditor::endedTransitionLeftTheWire()
{
    parts_.link.programSelection().reassertAfterSupersededSend();
}

void EditorSessionKnownScalarTransitionsEditor::setSound(const PCMEffect& sound)
{
    session_.setEffect(sound);
}

// Texts shown for the earlier sound no longer fit, so they are forgotten once the new one is set.
// The revision is raised last, so whoever reacts to it finds both changes made.
void EditorSessionKnownScalarTransitionsEditor::showStart(const PCMEffect& sound)
{
    session_.setEffect(sound);
    parts_.parameterDisplayTexts.forgetShown();
    session_.parameterDisplayPresentation().raiseRevision();
}

// Differs from showStart only in also reporting an edited sound.
void EditorSessionKnownScalarTransitionsEditor::showFrame(const PCMEffect& sound)
{
    showStart(sound);
    session_.parts().context.editedSoundChanged();
}

void EditorSessionKnownScalarTransitionsEditor::trustDisplays()
{
    parts_.parameterDisplayTexts.setValuesAreTheDevicesOwn(true);
}

void EditorSessionKnownScalarTransitionsEditor::refreshChangedDisplays(const PCMEffect& from, const PCMEffect& to,
                                                                       const ParameterKeySet& allowed)
{
    auto& s = session_;
    if (!s.effect())
        return;
    // Only changed keys within the allowed set are refreshed. Patchable values are passed as
    // stored, while the others are absolute numbers and must first be wrapped as parameter values.
    for (const auto& key : changedScalarKeys(from, to, allowed)) {
        parts_.displayRefresh.refreshLater(
            key, key.type == rawValue(PCMParameterType::patchable)
                     ? to.type1Parameters[size_t(key.offset)]
                     : PCMParameterValue::fromAbsoluteValue(to.type2Parameters[size_t(key.offset)]));
    }
}

void EditorSessionKnownScalarTransitionsEditor::publishUndoRedoState()
{
    session_.parts().undoRedoAvailability.refresh();
}

bool EditorSessionKnownScalarTransitionsEditor::discoveryIsBusy() const
{
    // A quiet reply lane is needed as well, as replies can be outstanding without a discovery
    // token.
    return session_.parts().metadataDiscovery.token() || !parts_.metadataReplyLane.isQuiet();
}

void EditorSessionKnownScalarTransitionsEditor::describeParameters(std::function<void(bool described)> described)
{
    session_.parts().metadataDiscovery.refresh(whileAlive(session_, std::move(described)));
}

void EditorSessionKnownScalarTransitionsEditor::soundAwaitsSend()
{
    session_.setIsDirty(true);
    session_.parts().offline.setSoundAwaitsSend(true);
}

void EditorSessionKnownScalarTransitionsEditor::sendChangedPatches(const PCMEffect& from, const PCMEffect& to,
                                                                   const std::string& label, bool forceAll)
{
    session_.parts().liveEdits.sendChangedPatches(from, to, label, forceAll);
}

} // namespace ostrel
