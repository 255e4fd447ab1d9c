#include "editor/session/EditorSession.h"
#include "editor/session/metadata/Metadata.h"
#include "editor/session/metadata/MetadataResets.h"
#include "editor/session/metadata/SoftRowMetadataCache.h"
#include "editor/session/wiring/EditorSessionParts.h"

namespace ostrel {

void EditorSession::setEditorMetadata(std::vector<EditorParameterMetadata> records)
{
    // Announced by the presentation object only; the session's own observers are not woken.
    if (metadataPresentation_.editorMetadata.setIfChanged(std::move(records)))
        parts_->metadata.softRowCache().clear();
}

void EditorSession::publishMetadataDiscoveryStatus(const std::string& status)
{
    metadataDiscoveryPresentation_.status.setIfChanged(status);
}

void EditorSession::applyParameterCatalogStatus(const std::string& fallback, bool keepsPresetSoftRowMetadata)
{
    parts_->metadata.resets().applyParameterCatalogStatus(fallback, keepsPresetSoftRowMetadata);
}

void EditorSession::publishSoftRowDescriptors(const std::map<uint8_t, std::string>& descriptors)
{
    if (softRowPresentation_.descriptors.get() == descriptors)
        return;
    softRowPresentation_.descriptors.setIfChanged(descriptors);
    if (descriptors.empty())
        softRowPresentation_.catalog.setIfChanged({});
    // What a Soft Row look-up found was found by the old names.
    parts_->metadata.softRowCache().clear();
}

} // namespace ostrel
