#include "editor/session/EditorSession.h"

#include "devicemap/DeviceMap.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

// What the parameter catalogue (metadata/MetadataCatalog) takes from the device map: its entries
// for the edited algorithm and its summary line; and the resets that keep the metadata consistent
// when the effect, the product, the Device ID, the route or the preset changes.

namespace ostrel {

namespace {

// The Soft Row assignments and custom-control names belong to the preset: a new generation
// refuses the late answers of the old one, and both passes start afresh.
void forgetPresetOwnedSoftRowMetadata(EditorSession& session, bool ignoresLateReplies)
{
    session.softRowPresentation().customControlNames.setIfChanged({});
    session.softRowPresentation().presetAssignments.setIfChanged(
        std::vector<std::optional<uint8_t>>(size_t(EditorSoftRowPresentationState::slotCount)));
    session.softRowAssignmentReads().forgetPreset(ignoresLateReplies);
    session.customControlNameReads().forgetLateRequests();
    session.customControlNameReads().reset(ignoresLateReplies);
}

} // namespace

void EditorSession::applyParameterCatalogStatus(const std::string& fallback, bool keepsPresetSoftRowMetadata)
{
    if (!keepsPresetSoftRowMetadata)
        invalidatePresetOwnedSoftRowMetadata();
    displayTexts_.forgetShown();
    std::string status;
    const auto summary = deviceMapMetadata_.catalogueSummary();
    if (liveMetadataContextIsCurrent()) {
        rebuildEditorMetadata();
        status = !catalog_.specifications().empty() ? "Using confirmed PCM parameter catalog"
                                                     : summary.value_or(fallback);
    } else {
        resetLiveParameterMetadata();
        publishSoftRowDescriptors({});
        rebuildEditorMetadata();
        const auto map = deviceMap();
        const auto reason = map ? map->degradationReason() : std::nullopt;
        status = summary ? *summary : reason ? *reason + " " + fallback : fallback;
    }
    publishMetadataDiscoveryStatus(status);
    setMetadataProgress(0.0);
    displayTexts_.schedulePublication();
}

void EditorSession::sourceProductDidChange()
{
    if (!metadataContext_.live() || liveMetadataContextIsCurrent())
        return;
    displayTexts_.setValuesAreTheDevicesOwn(false);
    discovery_.stop();
    softRows_.reset(true);
    applyParameterCatalogStatus("Using offline parameter catalog", true);
}

void EditorSession::resetLiveParameterMetadata()
{
    // Answers to the old context's requests may still arrive: they are discarded, not taken.
    quarantine_.arm();
    metadataContext_.forget();
    softRowDisplays_.forgetLateCatalogue();
    displayTexts_.setValuesAreTheDevicesOwn(false);
    catalog_.forgetSpecifications();
    specifications_.forgetResults();
    setSoftRowCatalogState(SoftRowCatalogState::idle());
    forgetPresetOwnedSoftRowMetadata(*this, false);
    resetParameterDisplayState();
}

void EditorSession::invalidatePresetOwnedSoftRowMetadata()
{
    // A 0x12 or 0x1C request of the old preset may still be answered: that answer is discarded.
    if (softRows_.isRunning() || customNames_.isRunning() || softRows_.lane().isOpen() ||
        customNames_.laneIsOpen() || !softRows_.lateRequests().empty() || !customNames_.lateRequests().empty())
        quarantine_.arm();
    forgetPresetOwnedSoftRowMetadata(*this, true);
}

void EditorSession::resetParameterDisplayState()
{
    displayTexts_.forgetShown();
    live_.forgetDisplaySettles();
    // The refresh stops first: a batch's step that a forgotten send completes finds it ended.
    displayRefresh_.reset();
    displays_.reset();
}

} // namespace ostrel
