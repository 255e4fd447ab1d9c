#include "editor/session/wiring/EditorSessionKnownScalarTransitionsEditor.h"

#include "editor/session/EditorSessionWhileAlive.h"

#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/metadata/DisplayRefresh.h"
#include "editor/session/metadata/MetadataDiscovery.h"
#include "editor/session/metadata/MetadataReplyLane.h"
#include "editor/session/metadata/ParameterDisplayTexts.h"
#include <algorithm>
#include <utility>

namespace ostrel {

double EditorSessionKnownScalarTransitionsEditor::writesWaitFor() const
{
    return session_.parts().liveEdits.writesWaitFor();
}

void EditorSessionKnownScalarTransitionsEditor::endedTransitionLeftTheWire()
{
    parts_.programSelection.reassertAfterSupersededSend();
}

void EditorSessionKnownScalarTransitionsEditor::setSound(const PCMEffect& sound)
{
    session_.setEffect(sound);
}

void EditorSessionKnownScalarTransitionsEditor::showStart(const PCMEffect& sound)
{
    session_.setEffect(sound);
    parts_.metadata.displayTexts().forgetShown();
    session_.parameterDisplayPresentation().raiseRevision();
}

void EditorSessionKnownScalarTransitionsEditor::showFrame(const PCMEffect& sound)
{
    showStart(sound);
    session_.parts().context.editedSoundChanged();
}

void EditorSessionKnownScalarTransitionsEditor::trustDisplays()
{
    parts_.metadata.displayTexts().setValuesAreTheDevicesOwn(true);
}

void EditorSessionKnownScalarTransitionsEditor::refreshChangedDisplays(const PCMEffect& from, const PCMEffect& to,
                                                                       const ParameterKeySet& allowed)
{
    auto& s = session_;
    if (!s.effect())
        return;
    for (const auto& key : changedScalarKeys(from, to, allowed)) {
        parts_.metadata.displayRefresh().refreshLater(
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
    return session_.parts().metadata.discovery().token() || !parts_.metadata.replyLane().isQuiet();
}

void EditorSessionKnownScalarTransitionsEditor::describeParameters(std::function<void(bool described)> described)
{
    session_.parts().metadata.discovery().refresh(whileAlive(session_, std::move(described)));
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
