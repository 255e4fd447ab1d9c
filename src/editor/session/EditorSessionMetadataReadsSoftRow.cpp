#include "editor/session/EditorSession.h"

#include <fmt/format.h>

#include <algorithm>

// What the Soft Row stage of a discovery leaves to the session: the parameters the preset's slots
// name, the front panel's changes of a slot, and the end of the stage. Its passes are
// metadata/SoftRowAssignmentReads and metadata/CustomControlNameReads.

namespace ostrel {

std::vector<PCMParameterKey>
EditorSession::softRowParameterMetadata(const std::vector<std::optional<uint8_t>>& assignments) const
{
    const auto& current = effect();
    if (!current)
        return {};
    std::map<uint8_t, std::string> names;
    for (const auto& descriptor : softRowPresentation_.catalog.get())
        names[descriptor.packedAssignment()] = descriptor.displayName;
    std::vector<PCMParameterKey> keys;
    for (const auto& assignment : assignments) {
        if (!assignment || *assignment == 255 || (*assignment >= 224 && *assignment <= 227))
            continue;
        const auto name = names.find(*assignment);
        const auto entry = EditorParameterMetadata::softRowEntry(
            *assignment, current->algorithmID,
            name == names.end() ? std::nullopt : std::optional<std::string>(name->second), editorMetadata());
        if (entry)
            keys.push_back(entry->key);
    }
    return keys;
}

void EditorSession::handleSoftRowAssignmentReply(const PCMSoftRowAssignment& reply)
{
    if (softRows_.handleReply(reply))
        return;
    // A change made on the front panel: only from exactly this device, and not an echo of our own.
    const int slot = reply.slot;
    const uint8_t byte = reply.packed();
    const Seconds now = mainQueue().now();
    const auto& current = effect();
    const auto& assignments = softRowPresentation_.presetAssignments.get();
    if (!followHardwareChanges() || now < ingress_.hardwareFeedbackIgnoredUntil() ||
        now < softRows_.ignoresRepliesUntil() || reply.header.product != wireProduct() ||
        reply.header.deviceID != deviceID() || !current || slot < 0 ||
        size_t(slot) >= current->softRowAssignments.size() || size_t(slot) >= assignments.size())
        return;
    PCMEffect changed = *current;
    changed.softRowAssignments[size_t(slot)] = byte;
    setEffect(std::move(changed));
    auto published = softRowPresentation_.presetAssignments.get();
    published[size_t(slot)] = byte;
    softRowPresentation_.presetAssignments.setIfChanged(std::move(published));
    clearSoftRowMetadataCaches();
    requestPriorityParameterDisplays();
    refreshDirtyState();
    log(fmt::format("Follow PCM · Soft {} assignment", slot + 1));
}

void EditorSession::finishSoftRowMetadata(const UUID& token, std::vector<PCMParameterKey> keys)
{
    if (discovery_.token() != token)
        return;
    if (!discovery_.refreshesPresetSoftRowsOnly()) {
        specifications_.schedule(token, std::move(keys));
        return;
    }
    // A refresh of the preset's Soft Rows only: the ranges read earlier stay in use.
    metadataContext_.markCompleted();
    const bool ready = liveMetadataContextIsCurrent() && specifications_.hasRead(allParameterKeys());
    discovery_.resolveWaiter(token, ready);
    const auto& assignments = softRowPresentation_.presetAssignments.get();
    const auto occupied =
        std::count_if(assignments.begin(), assignments.end(), [](const auto& byte) { return byte && *byte != 0xFF; });
    setMetadataProgress(1.0);
    publishMetadataDiscoveryStatus(specifications_.withIncompleteReads(
        fmt::format("PCM ranges retained · {} confirmed occupied Soft Row slot(s) refreshed", occupied)));
    discovery_.close(token);
}

} // namespace ostrel
