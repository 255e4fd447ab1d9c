/*
 * Sorts an effect's patches into connected and unused ones, and holds the rules for editing one
 * patch: pivot ranges, switching it on, and picking its destination and source. Apart from the
 * index lists these are free functions without stored state. Choosing a destination takes two
 * steps: chooseDestination() looks up an offset and returns a value, and applyTo() then writes it
 * into the patch. Destinations that cannot be edited live are left out of both the choices and the
 * lookups.
 */
#include "editor/presentation/PatchMatrixModel.h"

#include <algorithm>

#include <fmt/format.h>

namespace ostrel {

PatchMatrixIndices PatchMatrixIndices::of(const PCMEffect& effect)
{
    PatchMatrixIndices indices;
    for (int i = 0; i < int(effect.patches.size()); ++i) {
        const auto& patch = effect.patches[size_t(i)];
        (patch.isConnected && patch.pointCount != 0 ? indices.connected : indices.unused).push_back(i);
    }
    return indices;
}

std::vector<int> PatchMatrixIndices::listed(bool showUnused) const
{
    auto all = connected;
    // Unused patches follow all connected ones, so the list is not in index order overall:
    // connected 0 and 2 with unused 1 give 0, 2, 1.
    if (showUnused)
        all.insert(all.end(), unused.begin(), unused.end());
    return all;
}

namespace patch_card {
namespace {

bool usable(const EditorParameterMetadata& m)
{
    return m.isEditableLive();
}

} // namespace

int pivotsInUse(const PCMPatch& patch)
{
    return std::min<int>(patch.pointCount, int(patch.points.size()));
}

IntegerRange pivotSourceRange(const PCMPatch& patch, int pivot)
{
    const int count = pivotsInUse(patch);
    // Uses the same limits as dragging on the curve, so typed and dragged positions agree.
    // Neighbours at 10 and 20 give 11 to 19; without a gap the range shrinks to the single value
    // low.
    const int low = pivot <= 0 ? 0 : patch.points[size_t(pivot - 1)].position + 1;
    const int high = pivot + 1 >= count ? 127 : patch.points[size_t(pivot + 1)].position - 1;
    return {low, std::max(high, low)};
}

std::string pivotSourceHelp(IntegerRange range)
{
    return fmt::format("Source {}\u2013{}: between the neighbouring pivots", range.lower, range.upper);
}

void setConnected(PCMPatch& patch, bool on)
{
    patch.isConnected = on;
    // Switching off keeps the points, so switching on again brings back the old curve. Only a
    // patch with no points in use gets the default one.
    if (!on || patch.pointCount != 0)
        return;
    // Storage is grown when needed but never shrunk. Points stored beyond the second stay there,
    // outside the count set below.
    if (patch.points.size() < 2)
        patch.points.resize(2);
    patch.pointCount = 2;
    // A straight line over the full range: Source 0 gives Target 0, and Source 127 gives Target
    // 1024.
    patch.points[0] = {0, 0};
    patch.points[1] = {127, 1024};
}

std::optional<EditorParameterMetadata> destinationMetadata(const PCMPatch& patch,
                                                           const std::vector<EditorParameterMetadata>& metadata)
{
    auto entry = EditorParameterMetadata::entry(patch.destinationListID, patch.destinationListIndex, metadata);
    // An unknown destination and one that cannot be edited live both come back as none, so callers
    // cannot tell them apart.
    if (!entry || !usable(*entry))
        return std::nullopt;
    return entry;
}

std::vector<EditorParameterMetadata> destinationChoices(const std::vector<EditorParameterMetadata>& metadata)
{
    std::vector<EditorParameterMetadata> choices;
    for (const auto& m : metadata)
        if (PCMParameterType(m.key.type) == PCMParameterType::patchable && usable(m))
            choices.push_back(m);
    return choices;
}

std::string destinationTitle(const EditorParameterMetadata& metadata)
{
    return metadata.sectionTitle() + " \u00b7 " + metadata.parameterName;
}

void DestinationChoice::applyTo(PCMPatch& patch) const
{
    // Only the destination fields and the tempo mode are written; the patch's points and
    // connection stay as they were.
    patch.destinationListID = destinationListID;
    patch.destinationListIndex = destinationListIndex;
    patch.tempoMode = tempoMode;
}

std::optional<DestinationChoice> chooseDestination(int offset, const std::vector<EditorParameterMetadata>& metadata,
                                                   const std::optional<PCMEffect>& effect)
{
    const auto found = std::find_if(metadata.begin(), metadata.end(), [offset](const EditorParameterMetadata& m) {
        // The type is checked along with the offset, because the offset is only one part of a
        // parameter's key.
        return PCMParameterType(m.key.type) == PCMParameterType::patchable && m.key.offset == offset && usable(m);
    });
    if (found == metadata.end())
        return std::nullopt;
    // The tempo mode is taken over from the effect's own parameter at that offset. It stays false
    // when the parameter cannot be linked to tempo, no effect is given, or the offset lies outside
    // the effect's parameters.
    bool tempo = false;
    if ((found->flags & EditorParameterMetadata::tempoLinkableFlag) != 0 && effect && offset >= 0 &&
        offset < int(effect->type1Parameters.size()))
        tempo = effect->type1Parameters[size_t(offset)].tempoMode;
    return DestinationChoice{found->destinationListID, found->destinationListIndex, tempo};
}

std::string destinationHelp(bool onlineEditing, bool offlineSoundAwaitsSend, bool offlineMode)
{
    // One of the three conditions is enough to lose the live text: being online does not help
    // while an offline sound still waits to be sent.
    return onlineEditing && !offlineSoundAwaitsSend && !offlineMode ? liveDestinationHelp : offlineDestinationHelp;
}

const std::vector<uint8_t>& sourceCodes()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid between
    // calls. The list holds 0 to 162, then 254 and 255, 165 codes in all, so beyond 162 an index
    // is no longer the code itself.
    static const std::vector<uint8_t> codes = [] {
        std::vector<uint8_t> all;
        for (int code = 0; code <= 162; ++code)
            all.push_back(uint8_t(code));
        all.push_back(254);
        all.push_back(255);
        return all;
    }();
    return codes;
}

} // namespace patch_card
} // namespace ostrel
