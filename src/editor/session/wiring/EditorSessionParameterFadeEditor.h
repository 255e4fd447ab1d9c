#pragma once

#include "editor/session/wiring/EditorSessionScalarTransitionEditor.h"

namespace ostrel {

class EditorSession;

// The editor and the link as the parameter fade sees them: the root owns one and hands it
// to the fade.
class EditorSessionParameterFadeEditor final : public EditorSessionScalarTransitionEditor<ParameterFade::Editor> {
public:
    using EditorSessionScalarTransitionEditor::EditorSessionScalarTransitionEditor;

    void showFrame(const PCMEffect& sound) override;
    void refreshDisplays(const std::vector<PCMParameterKey>& keys) override;
    void publishUndoRedoState() override;
};

} // namespace ostrel
