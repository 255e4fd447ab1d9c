/*
 * Tells the parameter display code whether it may ask the device for a text, which device to ask
 * and which keys the Soft Row needs. The answers are worked out on each call from discovery,
 * reads, scans, live edits and the selected route, so a result holds only for the moment it was
 * asked. The last methods pass display events back to the live edits.
 */
#include "editor/session/wiring/EditorSessionParameterDisplayEditor.h"

#include "editor/session/EditorSession.h"

#include "devicemap/DeviceMapPreset.h"

#include "editor/session/library/LibraryPresetLoads.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/RegisterBankReads.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include <algorithm>

namespace ostrel {

bool EditorSessionParameterDisplayEditor::hasOfflineText(uint8_t type, int offset, const PCMParameterValue& value) const
{
    return parts_.offlineValueTexts.displayText(type, offset, value).has_value();
}

std::optional<PCMParameterValue> EditorSessionParameterDisplayEditor::parameterValue(PCMParameterType type,
                                                                                     int offset) const
{
    return session_.parameterValue(type, offset);
}

bool EditorSessionParameterDisplayEditor::wireIsTaken() const
{
    // One holder is enough: a discovery, a request without a key, a current edit buffer read or a
    // library preset load. Library scans are left out here and added by wireIsBusy.
    const auto& s = session_;
    return s.parts().metadataDiscovery.token() || s.unkeyedRequestOwnsTheWire() ||
           parts_.currentEditBufferReads.token() || s.parts().library.presetLoads().token();
}

std::optional<LiveParameterMetadataContext> EditorSessionParameterDisplayEditor::correlatedContext() const
{
    const auto& s = session_;
    const auto& context = parts_.metadataContext.live();
    // Four conditions must hold together: the values are the device's own, a live context exists,
    // it is still current and a destination is selected. If one fails, no context is returned.
    if (!parts_.parameterDisplayTexts.valuesAreTheDevicesOwn() || !context || !parts_.metadataContext.liveIsCurrent() ||
        !s.transport().selectedDestinationID())
        return std::nullopt;
    return context;
}

bool EditorSessionParameterDisplayEditor::wireIsBusy() const
{
    return wireIsTaken() || parts_.library.scans().isReading();
}

bool EditorSessionParameterDisplayEditor::replyHeavyReadRuns() const
{
    // Narrower than wireIsBusy in one way and wider in another: it ignores discovery and requests
    // without a key, but counts register bank requests.
    const auto& s = session_;
    return parts_.currentEditBufferReads.token() || s.parts().library.presetLoads().token() ||
           parts_.library.bankReads().isRequesting() || s.parts().library.scans().isReading();
}

bool EditorSessionParameterDisplayEditor::discoveryRuns() const
{
    return parts_.metadataDiscovery.token().has_value();
}

Seconds EditorSessionParameterDisplayEditor::remainingPostWriteSettle(const PCMParameterKey& key) const
{
    return parts_.liveEdits.remainingPostWriteSettle(key);
}

std::optional<std::pair<PCMProductID, uint8_t>> EditorSessionParameterDisplayEditor::displayAddress() const
{
    const auto& s = session_;
    // The live context is dereferenced on the strength of this test, so liveIsCurrent() must be
    // true only while a context exists.
    if (parts_.metadataContext.liveIsCurrent())
        return std::pair{parts_.metadataContext.live()->product, parts_.metadataContext.live()->deviceID};
    // A loaded factory preset's texts are asked of the device on the selected route.
    if (!s.parts().deviceMapMetadata.loadedFactoryPreset())
        return std::nullopt;
    // The ID is clamped before it is narrowed to a byte: 300 becomes 255 and -1 becomes 0, where a
    // bare cast would wrap them to 44 and 255.
    return std::pair{s.parts().productProof.wireProduct(), uint8_t(std::clamp(s.parts().settings.deviceID(), 0, 255))};
}

ParameterDisplayTarget EditorSessionParameterDisplayEditor::selectedTarget() const
{
    const auto& s = session_;
    return {s.parts().productProof.wireProduct(), uint8_t(std::clamp(s.parts().settings.deviceID(), 0, 255)),
            s.transport().selectedSourceID(), s.transport().selectedDestinationID()};
}

std::vector<PCMParameterKey> EditorSessionParameterDisplayEditor::softRowKeys() const
{
    auto assignments = session_.softRowPresentation().presetAssignments.get();
    // Works on a copy, so the presented assignments keep their length. Entries beyond slotCount
    // are cut off, and a shorter list is not padded.
    if (assignments.size() > size_t(EditorSoftRowPresentationState::slotCount))
        assignments.resize(size_t(EditorSoftRowPresentationState::slotCount));
    return session_.softRowParameterMetadata(assignments);
}

bool EditorSessionParameterDisplayEditor::displayWaitsForSettle(const PCMParameterKey& key) const
{
    return parts_.liveEdits.displayWaitsForSettle(key);
}

void EditorSessionParameterDisplayEditor::retryBlockedDisplay()
{
    parts_.liveEdits.retryBlockedDisplay();
}

void EditorSessionParameterDisplayEditor::displayRequestWentOut()
{
    parts_.liveEdits.displayRequestWentOut();
}

} // namespace ostrel
