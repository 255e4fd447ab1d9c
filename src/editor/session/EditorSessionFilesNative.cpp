/*
 * Hands out the Native Presets folder from the session's folder object.
 */
#include "editor/session/EditorSession.h"

#include "editor/documents/PresetLibraryFolders.h"

namespace ostrel {

std::filesystem::path EditorSession::nativePresetsFolder() const
{
    return folders_->nativePresets();
}

} // namespace ostrel
