/*
 * Decides whether two sounds count as the same and puts their differences into words.
 * `isSameSound` compares the effects as they are, then compares copies from `comparableEffect`, in
 * which different codes for the same thing are folded into one. The difference text works on the
 * unfolded effects, so it can list differences that `isSameSound` ignores. The identity checks
 * look at a few fields only and leave parameter values and patches out. Nothing here keeps state
 * or changes the effects passed in.
 */
#include "editor/session/core/EffectComparisons.h"

#include "devicemap/DeviceMap.h"
#include "editor/catalog/DeviceMapCatalogAdapter.h"
#include "editor/catalog/EditorParameterMetadata.h"
#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

#include <algorithm>

namespace ostrel {
namespace {

// The device's text of a name: its character set, twelve characters.
std::string deviceName(const std::string& name)
{
    return PCM91SysEx::sanitizedLexiconText(name, 12);
}

std::string joined(const std::vector<std::string>& items, const std::string& separator)
{
    std::string text;
    for (size_t i = 0; i < items.size(); ++i)
        text += (i ? separator : std::string()) + items[i];
    return text;
}

// "Type 1 #0 #3 …": at most six offsets, then how many more.
template <class Values>
std::optional<std::string> offsetsItem(const std::string& title, const Values& a, const Values& b)
{
    std::vector<std::string> entries;
    // Lists of different length cannot be matched offset by offset, so they give the single entry
    // "layout".
    if (a.size() != b.size()) {
        entries.push_back("layout");
    } else {
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i])
                entries.push_back(fmt::format("#{}", i));
    }
    if (entries.empty())
        return std::nullopt;
    // Nine differing offsets, for example, show the first six followed by " +3".
    const size_t shown = std::min<size_t>(entries.size(), 6);
    std::string text = title + " " + joined(std::vector<std::string>(entries.begin(), entries.begin() + shown), " ");
    if (entries.size() > 6)
        text += fmt::format(" +{}", entries.size() - 6);
    return text;
}

// Values the algorithm does not use never make two sounds differ.
void clearUnlistedType1Values(PCMEffect& effect, const std::shared_ptr<const DeviceMap>& map)
{
    if (!map)
        return;
    // Offsets outside the effect's own values are skipped. Without a map, or without a list for
    // this algorithm, nothing is cleared and leftover values still count as differences.
    if (const auto unlisted = map->unlistedType1Offsets(effect.algorithmID))
        for (int offset : *unlisted)
            if (offset >= 0 && size_t(offset) < effect.type1Parameters.size())
                effect.type1Parameters[size_t(offset)] = PCMParameterValue{};
}

} // namespace

// Treats 255 and 127 as the same slot value, so 5, 255 becomes 5, 127. Slots past
// `softRowSlotCount` are ignored, while a shorter list stays shorter and so differs from a full
// one.
std::vector<uint8_t> comparableSoftRowAssignments(const std::vector<uint8_t>& assignments)
{
    std::vector<uint8_t> result;
    for (size_t i = 0; i < assignments.size() && i < size_t(PCMEffect::softRowSlotCount); ++i)
        result.push_back(assignments[i] == 255 ? 127 : assignments[i]);
    return result;
}

PCMCustomControl controlClampedToRange(const PCMCustomControl& control, int rangeOffset, const PCMEffect& effect)
{
    PCMCustomControl result = control;
    // Both bounds must exist, at `rangeOffset` and the offset after it; otherwise the control is
    // returned unchanged.
    if (rangeOffset < 0 || size_t(rangeOffset) + 1 >= effect.type2Parameters.size())
        return result;
    const int a = effect.type2Parameters[size_t(rangeOffset)];
    const int b = effect.type2Parameters[size_t(rangeOffset) + 1];
    // The bounds may be stored in either order, and `std::clamp` needs the lower one first: with
    // 100 and 20, a value of 120 becomes 100. The cap at 255 keeps a larger bound from wrapping
    // round in the cast to a byte.
    const int clamped = std::min(std::clamp<int>(control.lastValue, std::min(a, b), std::max(a, b)), 255);
    result.lastValue = uint8_t(clamped);
    return result;
}

PCMEffect comparableEffect(const PCMEffect& effect, const std::shared_ptr<const DeviceMap>& map)
{
    PCMEffect result = effect;
    for (auto& slot : result.softRowAssignments)
        if (slot == 255)
            slot = 127;

    // Source selectors above 162 name the same few sources in several codes.
    for (int offset : EditorParameterMetadata::controlSourceKeys(effect.algorithmID, DeviceMapCatalogAdapter(map))) {
        if (offset < 0 || size_t(offset) >= result.type2Parameters.size())
            continue;
        auto& value = result.type2Parameters[size_t(offset)];
        if (value < 163 || value > 253)
            continue;
        // 164 becomes 255, odd codes from 165 to 253 become 162, and 163 and the even codes from
        // 166 to 252 become 254. So 167 gives 162 and 170 gives 254. The results lie outside 163
        // to 253, so an offset listed twice is not changed again.
        if (value == 164)
            value = 255;
        else if (value % 2 == 1 && value != 163)
            value = 162;
        else
            value = 254;
    }
    clearUnlistedType1Values(result, map);
    for (auto& patch : result.patches) {
        const bool zeroPoints = std::all_of(patch.points.begin(), patch.points.end(), [](const PCMStoredPatchPoint& p) {
            return p.position == 0 && p.value == 0;
        });
        // An empty patch may hold 0 or the 255 and 127 markers in its source and destination; both
        // forms are rewritten to the markers. Any other value there, such as a destination index
        // of 5, leaves the patch as it is, and it still counts as a difference.
        if (!patch.isConnected && patch.pointCount == 0 && zeroPoints &&
            (patch.sourceIndex == 0 || patch.sourceIndex == 255) &&
            (patch.destinationListID == 0 || patch.destinationListID == 127) &&
            (patch.destinationListIndex == 0 || patch.destinationListIndex == 127)) {
            patch.tempoMode = false;
            patch.sourceIndex = 255;
            patch.destinationListID = 127;
            patch.destinationListIndex = 127;
        }
    }
    // The ADJUST range sits at Type 2 offsets 13 and 14, and each Custom Control's range starts
    // three offsets after the one before: 16 and 17, then 19 and 20. Stored values beyond the same
    // end of a range become equal: with a range of 0 to 100, both 110 and 120 compare as 100.
    result.adjust = controlClampedToRange(result.adjust, 13, result);
    for (size_t i = 0; i < result.customControls.size(); ++i)
        result.customControls[i] = controlClampedToRange(result.customControls[i], int(16 + 3 * i), result);
    return result;
}

bool isSameSound(const PCMEffect& a, const PCMEffect& b, const std::shared_ptr<const DeviceMap>& map)
{
    // Equal effects return at once, without the cost of two folded copies.
    return a == b || comparableEffect(a, map) == comparableEffect(b, map);
}

bool matchesLoadedBaseline(const std::optional<PCMEffect>& current, const std::optional<PCMEffect>& baseline,
                           const std::shared_ptr<const DeviceMap>& map)
{
    // Two absent sounds match; one absent and one present do not.
    if (!current || !baseline)
        return !current && !baseline;
    return isSameSound(*current, *baseline, map);
}

bool effectsShareIdentity(const std::optional<PCMEffect>& a, const std::optional<PCMEffect>& b)
{
    // Unlike the baseline check, two absent sounds share no identity. Names are compared in the
    // device's own text, and Soft Rows in their folded form.
    return a && b && a->algorithmID == b->algorithmID && deviceName(a->name) == deviceName(b->name) &&
           comparableSoftRowAssignments(a->softRowAssignments) == comparableSoftRowAssignments(b->softRowAssignments);
}

std::optional<bool> effectIdentityMatchesIfPresent(const std::optional<PCMEffect>& a, const PCMEffect& b)
{
    // Empty means there was nothing to compare, which a caller must keep apart from false. Names
    // are compared here exactly as stored, and keywords count while the Soft Row does not.
    if (!a)
        return std::nullopt;
    return a->algorithmID == b.algorithmID && a->name == b.name && a->keywordIndices == b.keywordIndices;
}

std::string controlChangeSummary(const PCMCustomControl& a, const PCMCustomControl& b)
{
    std::vector<std::string> items;
    if (a.lastValue != b.lastValue)
        items.push_back(fmt::format("value {}→{}", a.lastValue, b.lastValue));
    if (a.name != b.name)
        items.push_back("name");
    if (a.highLabel != b.highLabel || a.lowLabel != b.lowLabel || a.midLabel != b.midLabel ||
        a.highRangeLabel != b.highRangeLabel || a.lowRangeLabel != b.lowRangeLabel)
        items.push_back("labels");
    // Starts with a space so that it can be appended straight to a control's title, as in " (value
    // 10→64, name)". It is empty when the controls differ only in fields not looked at here, and
    // the title then stands alone.
    return items.empty() ? std::string() : " (" + joined(items, ", ") + ")";
}

std::string presetDifferenceDescriptions(const PCMEffect& a, const PCMEffect& b)
{
    std::vector<std::string> items;
    if (a.algorithmID != b.algorithmID)
        items.push_back("algorithm");
    if (a.name != b.name)
        items.push_back("name");
    if (a.editMatrixPosition != b.editMatrixPosition)
        items.push_back(fmt::format("edit position {}→{}", a.editMatrixPosition, b.editMatrixPosition));
    if (a.flags != b.flags)
        items.push_back("flags");
    if (a.keywordIndices != b.keywordIndices)
        items.push_back("keywords");
    std::vector<std::string> softRow;
    if (a.softRowAssignments.size() != b.softRowAssignments.size()) {
        softRow.push_back("layout");
    } else {
        // Slots are numbered from 1 with values in hexadecimal: a second slot going from 5 to 127
        // reads "2 05→7F". The Type 1 and Type 2 offsets below count from 0.
        for (size_t i = 0; i < a.softRowAssignments.size(); ++i)
            if (a.softRowAssignments[i] != b.softRowAssignments[i])
                softRow.push_back(
                    fmt::format("{} {:02X}→{:02X}", i + 1, a.softRowAssignments[i], b.softRowAssignments[i]));
    }
    if (!softRow.empty())
        items.push_back("Soft Row " + joined(softRow, ", "));
    if (auto item = offsetsItem("Type 1", a.type1Parameters, b.type1Parameters))
        items.push_back(*item);
    if (auto item = offsetsItem("Type 2", a.type2Parameters, b.type2Parameters))
        items.push_back(*item);
    // Sizes are compared before the loop, which indexes both lists with the first one's length.
    if (a.patches.size() != b.patches.size()) {
        items.push_back("patch layout");
    } else {
        for (size_t i = 0; i < a.patches.size(); ++i)
            if (a.patches[i] != b.patches[i])
                items.push_back(fmt::format("Patch {}", i + 1));
    }
    if (a.customControls.size() != b.customControls.size()) {
        items.push_back("Custom Control layout");
    } else {
        for (size_t i = 0; i < a.customControls.size(); ++i)
            if (a.customControls[i] != b.customControls[i])
                items.push_back(fmt::format("Custom Control {}", i + 1) +
                                controlChangeSummary(a.customControls[i], b.customControls[i]));
    }
    if (a.adjust != b.adjust)
        items.push_back("ADJUST" + controlChangeSummary(a.adjust, b.adjust));
    // The text is never empty: when no field compared here differs, it says so.
    return items.empty() ? std::string("no field") : joined(items, ", ");
}

} // namespace ostrel
