/*
 * Answers the display side of the metadata host: who holds the wire, which device a display
 * request is addressed to, which keys the Soft Rows need and how long a display must wait after a
 * write. Most methods pass the question to the part that owns the state, and the rest combine
 * several parts into one answer. The Soft Row methods write to the session's presentation state,
 * which softRowKeys() later reads back to build its keys. Device IDs taken from the settings are
 * clamped to one byte before they enter a route or an address.
 */
#include "editor/session/wiring/EditorSessionMetadataHost.h"

#include "editor/session/EditorSession.h"

#include "devicemap/DeviceMapPreset.h"

#include "editor/session/files/DeviceSettings.h"
#include "editor/session/files/Files.h"
#include "editor/session/files/OfflineMode.h"
#include "editor/session/library/Library.h"
#include "editor/session/library/LibraryPresetLoads.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/RegisterBankReads.h"
#include "editor/session/link/Link.h"
#include "editor/session/link/ProductProof.h"
#include "editor/session/live/Live.h"
#include "editor/session/live/LiveEdits.h"
#include "editor/session/metadata/DeviceMapMetadata.h"
#include "editor/session/metadata/DisplayRefresh.h"
#include "editor/session/metadata/Metadata.h"
#include "editor/session/metadata/MetadataContext.h"
#include "editor/session/metadata/MetadataDiscovery.h"
#include "editor/session/metadata/MetadataHost.h"
#include "editor/session/metadata/OfflineValueTexts.h"
#include "editor/session/metadata/ParameterDisplayTexts.h"
#include "editor/session/reading/CurrentEditBufferReads.h"
#include "editor/session/reading/Reading.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include <algorithm>

namespace ostrel {

// Only the presence of an offline text is reported; the text itself is looked up and dropped.
bool EditorSessionMetadataHost::hasOfflineText(uint8_t type, int offset, const PCMParameterValue& value) const
{
    return parts_.metadata.offlineTexts().displayText(type, offset, value).has_value();
}

// A token stands for an operation in progress, so one token that is present is enough. Library
// scans are left out here and added by wireIsBusy(), and a bank request has no test of its own in
// this method.
bool EditorSessionMetadataHost::wireIsTaken() const
{
    const auto& s = session_;
    return s.parts().metadata.discovery().token() || s.unkeyedRequestOwnsTheWire() || parts_.reading.reads().token() ||
           s.parts().library.presetLoads().token();
}

// The context is handed out only if four things hold together: the displayed values are the
// device's own, a live context is stored, it is still current and a destination is selected. If
// one fails, a display reply could not be tied to the edited sound, so the result is empty.
std::optional<LiveParameterMetadataContext> EditorSessionMetadataHost::correlatedContext() const
{
    const auto& s = session_;
    const auto& context = parts_.metadata.context().live();
    if (!parts_.metadata.displayTexts().valuesAreTheDevicesOwn() || !context ||
        !parts_.metadata.context().liveIsCurrent() || !s.transport().selectedDestinationID())
        return std::nullopt;
    return context;
}

bool EditorSessionMetadataHost::wireIsBusy() const
{
    return wireIsTaken() || parts_.library.scans().isReading();
}

// Covers the edit buffer read, the preset load, the bank request and the Library scan. A metadata
// discovery does not count, so its own token cannot make this true.
bool EditorSessionMetadataHost::replyHeavyReadRuns() const
{
    const auto& s = session_;
    return parts_.reading.reads().token() || s.parts().library.presetLoads().token() ||
           parts_.library.bankReads().isRequesting() || s.parts().library.scans().isReading();
}

Seconds EditorSessionMetadataHost::remainingPostWriteSettle(const PCMParameterKey& key) const
{
    return parts_.live.edits().remainingPostWriteSettle(key);
}

// A current live context wins, because it records the product and device ID that the metadata was
// read with. Without one, only a loaded factory preset still yields an address, built from the
// wire product and the settings. In all other cases there is none.
std::optional<std::pair<PCMProductID, uint8_t>> EditorSessionMetadataHost::displayAddress() const
{
    const auto& s = session_;
    // The context is dereferenced without a test of its own, so this relies on liveIsCurrent()
    // being true only while a context is stored.
    if (parts_.metadata.context().liveIsCurrent())
        return std::pair{parts_.metadata.context().live()->product, parts_.metadata.context().live()->deviceID};
    // A loaded factory preset's texts are asked of the device on the selected route.
    if (!s.parts().metadata.deviceMap().loadedFactoryPreset())
        return std::nullopt;
    // The clamp comes before the cast because a bare cast would wrap: a setting of 300 becomes 255
    // here, where uint8_t(300) would give 44, and -1 becomes 0 instead of 255.
    return std::pair{s.parts().link.productProof().wireProduct(),
                     uint8_t(std::clamp(s.parts().files.settings().deviceID(), 0, 255))};
}

// Unlike displayAddress(), this ignores the live context and describes the route as it is selected
// now, with both endpoints.
ParameterDisplayTarget EditorSessionMetadataHost::selectedTarget() const
{
    const auto& s = session_;
    return {s.parts().link.productProof().wireProduct(),
            uint8_t(std::clamp(s.parts().files.settings().deviceID(), 0, 255)), s.transport().selectedSourceID(),
            s.transport().selectedDestinationID()};
}

std::vector<PCMParameterKey> EditorSessionMetadataHost::softRowKeys() const
{
    // A copy is taken, so trimming it below leaves the published assignments as they are. Entries
    // past the slot count are cut off, and a shorter list is passed on without padding.
    auto assignments = session_.softRowPresentation().presetAssignments.get();
    if (assignments.size() > size_t(EditorSoftRowPresentationState::slotCount))
        assignments.resize(size_t(EditorSoftRowPresentationState::slotCount));
    return session_.softRowParameterMetadata(assignments);
}

bool EditorSessionMetadataHost::displayWaitsForSettle(const PCMParameterKey& key) const
{
    return parts_.live.edits().displayWaitsForSettle(key);
}

void EditorSessionMetadataHost::retryBlockedDisplay()
{
    parts_.live.edits().retryBlockedDisplay();
}

void EditorSessionMetadataHost::displayRequestWentOut()
{
    parts_.live.edits().displayRequestWentOut();
}

bool EditorSessionMetadataHost::soundUsesMap() const
{
    return parts_.files.offline().soundUsesMap();
}

// The descriptors and the catalogue are put in place before the state turns to available, so the
// state does not announce a catalogue that has yet to be stored. The preset's own assignments and
// custom names follow.
void EditorSessionMetadataHost::showSoftRows(const DeviceMapSoftRows& rows)
{
    auto& presentation = session_.softRowPresentation();
    session_.publishSoftRowDescriptors(rows.descriptors);
    presentation.catalog.setIfChanged(rows.catalogue);
    session_.setSoftRowCatalogState(SoftRowCatalogState::available());
    presentation.presetAssignments.setIfChanged(rows.assignments);
    presentation.customControlNames.setIfChanged(rows.customControlNames);
}

// Clears what belongs to the preset and leaves the catalogue and its state alone. The assignments
// become a full set of empty slots, not an empty list, so code that indexes the list by slot still
// finds an entry.
void EditorSessionMetadataHost::clearPresetSoftRows()
{
    auto& presentation = session_.softRowPresentation();
    presentation.customControlNames.setIfChanged({});
    presentation.presetAssignments.setIfChanged(
        std::vector<std::optional<uint8_t>>(size_t(EditorSoftRowPresentationState::slotCount)));
}

void EditorSessionMetadataHost::setSoftRowCatalogState(SoftRowCatalogState state)
{
    session_.setSoftRowCatalogState(std::move(state));
}

void EditorSessionMetadataHost::forgetDisplaySettles()
{
    parts_.live.edits().forgetDisplaySettles();
}

// The product is fixed to pcm91 because the proof was tested just before; without that proof there
// is no route at all, whatever the settings say.
std::optional<VerboseSuppressionRoute> EditorSessionMetadataHost::provenVOR91Route() const
{
    if (!parts_.link.productProof().isVOR91Proven())
        return std::nullopt;
    return VerboseSuppressionRoute{PCMProductID::pcm91, uint8_t(std::clamp(parts_.files.settings().deviceID(), 0, 255)),
                                   session_.transport().selectedSourceID(),
                                   session_.transport().selectedDestinationID()};
}

} // namespace ostrel
