#include "editor/session/EditorSession.h"

#include "devicemap/DeviceMap.h"

#include "editor/documents/PresetLibraryFolders.h"

namespace ostrel {

void EditorSession::scanNativePresetFolder()
{
    std::vector<NativePresetLibraryItem> files;
    try {
        files = NativePresetLibraryItem::scan(folders_->nativePresets());
    } catch (const std::exception& error) {
        library.nativePresetFiles.setIfChanged({});
        if (library.nativePresetsDownloading != 0) {
            log("Native Presets: every file from iCloud has arrived");
            library.nativePresetsDownloading = 0;
        }
        log(std::string("Could not scan Native Presets folder: ") + error.what());
        return;
    }
    library.nativePresetFiles.setIfChanged(std::move(files));
    // Files live on the local disk here: none is ever waiting for a download.
    library.nativePresetsDownloading.setIfChanged(0);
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
