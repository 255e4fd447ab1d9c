#include "editor/session/wiring/EditorSessionMetadataEditor.h"

#include "editor/session/EditorSession.h"

#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/live/LiveEdits.h"
#include <algorithm>

namespace ostrel {

std::optional<PCMLibraryPreset> EditorSessionMetadataEditor::factoryBase() const
{
    return parts_.soundIdentity.activeFactoryBasePreset();
}

bool EditorSessionMetadataEditor::soundUsesMap() const
{
    return parts_.offline.soundUsesMap();
}

void EditorSessionMetadataEditor::showSoftRows(const DeviceMapMetadata::SoftRows& rows)
{
    auto& presentation = session_.softRowPresentation();
    session_.publishSoftRowDescriptors(rows.descriptors);
    presentation.catalog.setIfChanged(rows.catalogue);
    session_.setSoftRowCatalogState(SoftRowCatalogState::available());
    presentation.presetAssignments.setIfChanged(rows.assignments);
    presentation.customControlNames.setIfChanged(rows.customControlNames);
}

void EditorSessionMetadataEditor::clearPresetSoftRows()
{
    auto& presentation = session_.softRowPresentation();
    presentation.customControlNames.setIfChanged({});
    presentation.presetAssignments.setIfChanged(
        std::vector<std::optional<uint8_t>>(size_t(EditorSoftRowPresentationState::slotCount)));
}

void EditorSessionMetadataEditor::clearSoftRowDescriptors()
{
    session_.publishSoftRowDescriptors({});
}

void EditorSessionMetadataEditor::setSoftRowCatalogState(SoftRowCatalogState state)
{
    session_.setSoftRowCatalogState(std::move(state));
}

void EditorSessionMetadataEditor::publishStatus(const std::string& text)
{
    session_.publishMetadataDiscoveryStatus(text);
}

void EditorSessionMetadataEditor::setProgress(double progress)
{
    session_.setMetadataProgress(progress);
}

void EditorSessionMetadataEditor::forgetDisplaySettles()
{
    parts_.live.edits().forgetDisplaySettles();
}

std::optional<VerboseSuppressionRoute> EditorSessionMetadataEditor::provenVOR91Route() const
{
    if (!parts_.productProof.isVOR91Proven())
        return std::nullopt;
    return VerboseSuppressionRoute{PCMProductID::pcm91, uint8_t(std::clamp(parts_.settings.deviceID(), 0, 255)),
                                   session_.transport().selectedSourceID(),
                                   session_.transport().selectedDestinationID()};
}

} // namespace ostrel
