/*
 * Puts the frames of a parameter fade into the editor, and passes the display refresh and the Undo
 * and Redo state on to the concerns that own them.
 */
#include "editor/session/wiring/EditorSessionParameterFadeEditor.h"

#include "editor/session/EditorSession.h"

#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/metadata/DisplayRefresh.h"
#include "editor/session/metadata/ParameterDisplayTexts.h"
#include <algorithm>
#include <utility>

namespace ostrel {

void EditorSessionParameterFadeEditor::showFrame(const PCMEffect& sound)
{
    auto& s = session_;
    // The sound is replaced before the shown texts are forgotten and the revision is raised, so
    // whoever reacts to the new revision finds this frame's values.
    s.setEffect(sound);
    parts_.metadata.displayTexts().forgetShown();
    s.parameterDisplayPresentation().raiseRevision();
    s.parts().context.editedSoundChanged();
}

void EditorSessionParameterFadeEditor::refreshDisplays(const std::vector<PCMParameterKey>& keys)
{
    parts_.metadata.displayRefresh().refreshAfterFade(keys);
}

void EditorSessionParameterFadeEditor::publishUndoRedoState()
{
    session_.parts().undoRedoAvailability.refresh();
}

} // namespace ostrel
