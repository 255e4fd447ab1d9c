#pragma once

#include "editor/session/snapshots/NativePresetRecall.h"

namespace ostrel {

class EditorSession;
struct EditorSessionParts;

// The editor and the device link as a Native Preset's recall sees them: the root owns one and
// hands it to the recall.
class EditorSessionNativePresetRecallEditor final : public NativePresetRecall::Editor {
public:
    EditorSessionNativePresetRecallEditor(EditorSession& session, EditorSessionParts& parts)
        : session_(session), parts_(parts)
    {
    }

    void takeOfflineSoundMetadata() override;
    std::optional<PCMEffect> knownFactorySound(uint8_t bank, uint8_t program) const override;
    double fadeSeconds() const override;
    void setSound(const PCMEffect& sound) override;
    void adoptSound(const PCMEffect& sound) override;
    void publishUndoRedoState() override;
    void refreshParameterMetadata() override;

private:
    EditorSession& session_;
    EditorSessionParts& parts_;
};

} // namespace ostrel
