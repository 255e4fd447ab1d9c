/*
 * Forwards the fade's requests to the session and its parts, so that the fade itself needs no
 * knowledge of either.
 */
#include "editor/session/EditorSessionRandomParameterFadeEditor.h"

#include "editor/session/EditorSession.h"

#include "editor/session/EditorSessionParts.h"
#include <algorithm>
#include <utility>

namespace ostrel {

bool EditorSessionRandomParameterFadeEditor::hasDestination() const
{
    return session_.transport().selectedDestinationID().has_value();
}

std::optional<PCMProductID> EditorSessionRandomParameterFadeEditor::provenProduct() const
{
    return parts_.productProof.provenProduct();
}

// The sound is set first, so the display revision and the dirty state that follow are worked out
// for this frame; shown texts are forgotten because they described the values before it.
void EditorSessionRandomParameterFadeEditor::showFrame(const PCMEffect& sound)
{
    auto& s = session_;
    s.setEffect(sound);
    parts_.parameterDisplayTexts.forgetShown();
    s.parameterDisplayPresentation().raiseRevision();
    s.parts().soundIdentity.refreshDirtyState();
}

void EditorSessionRandomParameterFadeEditor::refreshDisplays(const std::vector<PCMParameterKey>& keys)
{
    parts_.displayRefresh.refreshAfterFade(keys);
}

void EditorSessionRandomParameterFadeEditor::publishUndoRedoState()
{
    session_.parts().undoRedoAvailability.refresh();
}

} // namespace ostrel
