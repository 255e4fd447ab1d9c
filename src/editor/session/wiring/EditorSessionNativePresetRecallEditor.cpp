/*
 * Carries out what a Native Preset's recall asks of the editor by passing each request to the
 * session or to the part that holds the state. The recall can set a sound in two ways: setSound
 * replaces the edited effect alone, while adoptSound also makes it the new reference for later
 * edits.
 */
#include "editor/session/wiring/EditorSessionNativePresetRecallEditor.h"

#include "devicemap/DeviceMap.h"
#include "editor/documents/SnapshotFadeDuration.h"
#include "editor/session/EditorSessionWhileAlive.h"

#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/metadata/MetadataDiscovery.h"
#include <utility>

namespace ostrel {

void EditorSessionNativePresetRecallEditor::takeOfflineSoundMetadata()
{
    parts_.offline.soundBecameEditorOnly();
}

std::optional<PCMEffect> EditorSessionNativePresetRecallEditor::knownFactorySound(uint8_t bank, uint8_t program) const
{
    return parts_.productProof.provenFactorySound(bank, program);
}

double EditorSessionNativePresetRecallEditor::fadeSeconds() const
{
    return SnapshotFadeDuration::current(*session_.defaults_).seconds();
}

void EditorSessionNativePresetRecallEditor::setSound(const PCMEffect& sound)
{
    session_.setEffect(sound);
}

// The baseline is set to the same sound as the effect. The dirty flag is cleared last, so neither
// earlier call can leave it set on return.
void EditorSessionNativePresetRecallEditor::adoptSound(const PCMEffect& sound)
{
    session_.setEffect(sound);
    parts_.soundIdentity.setLoadedEffectBaseline(sound);
    session_.setIsDirty(false);
}

void EditorSessionNativePresetRecallEditor::publishUndoRedoState()
{
    parts_.undoRedoAvailability.refresh();
}

void EditorSessionNativePresetRecallEditor::refreshParameterMetadata()
{
    parts_.metadata.discovery().refresh({});
}

} // namespace ostrel
