#pragma once

#include "editor/session/wiring/EditorSessionScalarTransitionEditor.h"

namespace ostrel {

class EditorSession;

// The editor and the link as the known-scalar transitions see them: the root owns one and hands
// it to the transitions.
class EditorSessionKnownScalarTransitionsEditor final
    : public EditorSessionScalarTransitionEditor<KnownScalarTransitions::Editor> {
public:
    using EditorSessionScalarTransitionEditor::EditorSessionScalarTransitionEditor;

    double writesWaitFor() const override;
    void endedTransitionLeftTheWire() override;
    void sendChangedPatches(const PCMEffect& from, const PCMEffect& to, const std::string& label,
                            bool forceAll) override;
    void setSound(const PCMEffect& sound) override;
    void showStart(const PCMEffect& sound) override;
    void showFrame(const PCMEffect& sound) override;
    void trustDisplays() override;
    void refreshChangedDisplays(const PCMEffect& from, const PCMEffect& to, const ParameterKeySet& allowed) override;
    void publishUndoRedoState() override;
    bool discoveryIsBusy() const override;
    void describeParameters(std::function<void(bool described)> described) override;
    void soundAwaitsSend() override;
};

} // namespace ostrel
