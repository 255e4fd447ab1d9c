#include "editor/session/EditorSession.h"

#include "devicemap/DeviceMap.h"

#include "editor/documents/PresetLibraryFolders.h"

namespace ostrel {

std::filesystem::path EditorSession::nativePresetsFolder() const
{
    return folders_->nativePresets();
}

void EditorSession::takeOfflineSoundMetadataFromMap()
{
    if (!effect())
        return;
    offline_.setSoundIsEditorOnly(true);
    rebuildEditorMetadata();
    if (!loadedFactoryPresetForCurrentAlgorithm())
        loadSoftRowPresentationFromDeviceMap();
}

} // namespace ostrel
