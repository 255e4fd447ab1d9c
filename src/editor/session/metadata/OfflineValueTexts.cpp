/*
 * Finds value texts in the device map and the current effect, without a request to the device. A
 * parameter is looked up first in the map's own texts, then in a table worked out from its display
 * formula, then in one from the tempo tables, and the first source that gives a result wins. The
 * two worked-out sources give nothing for a parameter that a patch moves, since its stored number
 * is then not what the device displays. The explanations for units and the ADJUST texts rest on
 * the same patch and influencer lookups. Only the last matrix layout is kept between calls, so a
 * change of the effect shows on the next call.
 */
#include "editor/session/metadata/OfflineValueTexts.h"

#include "editor/session/metadata/DeviceMapMetadata.h"

#include "devicemap/DeviceMap.h"
#include "platform/UnicodeText.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

namespace {

// Ends each unit explanation. Nothing is put between the two, so the text before it must end with
// a space.
constexpr const char* closingSentence = "The slider or Exact sets the stored number.";
constexpr uint8_t adjustPatchSource = 157; // the patch source code of ADJUST

// Both names must be "?" once trimmed: a "?" row that holds a parameter with a real name still
// counts as named.
bool isUnnamed(const EditorParameterMetadata& m)
{
    return trimmingWhitespaceAndNewlines(m.rowName) == "?" && trimmingWhitespaceAndNewlines(m.parameterName) == "?";
}

// A parameter's texts worked out from the map's tables, standing as measured ones.
template <class Source>
DeviceMapValueTextTable workedOutTable(uint8_t algorithmID, const Source& source, std::vector<std::string> texts,
                                       std::string note)
{
    DeviceMapValueTextTable table;
    table.algorithmID = algorithmID;
    table.group = source.group;
    table.name = source.name;
    table.maximum = source.maximum;
    table.texts = std::move(texts);
    // The evidence is the same as for a measured table; the note is what records which source the
    // texts came from.
    table.evidence = DeviceMapEvidence::measured;
    table.note = std::move(note);
    return table;
}

// Inactive, empty and unnamed positions are left out of the matrix, and cells and rows left empty.
PCMMatrixLayout withoutHiddenParameters(PCMMatrixLayout layout)
{
    // Works from the inside out: a cell can be seen to be empty only after its parameters are
    // filtered, and a row only after its cells are.
    for (auto& row : layout.rows) {
        for (auto& cell : row.cells)
            std::erase_if(cell.parameters, [](const EditorParameterMetadata& m) {
                // The inactive flag and the "?" names are tested only for entries from the device
                // or the map. Others are judged by the words "not active" in their name, in upper
                // or lower case.
                if (m.cameFromDevice || m.cameFromDeviceMap)
                    return m.maximumValue == 0 || (m.flags & EditorParameterMetadata::inactiveFlag) != 0 ||
                           isUnnamed(m);
                return m.maximumValue == 0 || containsIgnoringCase(m.parameterName, "not active");
            });
        std::erase_if(row.cells, [](const PCMMatrixLayout::Cell& c) { return c.parameters.empty(); });
    }
    std::erase_if(layout.rows, [](const PCMMatrixLayout::Row& r) { return r.cells.empty(); });
    return layout;
}

} // namespace

// Both arguments are kept by reference and must outlive this object.
OfflineValueTexts::OfflineValueTexts(SessionContext& context, const DeviceMapMetadata& deviceMap)
    : context_(context), deviceMap_(deviceMap)
{
}

// The patch's list ID and index are turned into a parameter through the editor metadata, so a
// patch whose destination the metadata does not list never makes a parameter count as patched.
bool OfflineValueTexts::isPatched(const PCMParameterKey& key) const
{
    const auto& current = context_.effect();
    if (!current)
        return false;
    const auto& catalog = context_.parameterMetadata();
    for (const auto& patch : current->patches) {
        if (!patch.isConnected || patch.pointCount == 0)
            continue;
        const auto destination =
            EditorParameterMetadata::entry(patch.destinationListID, patch.destinationListIndex, catalog);
        if (destination && destination->key == key)
            return true;
    }
    return false;
}

bool OfflineValueTexts::available() const
{
    return deviceMap_.offlineValueTextsAvailable();
}

std::optional<DeviceMapValueTextTable> OfflineValueTexts::table(const PCMParameterKey& key) const
{
    const auto& current = context_.effect();
    const auto map = deviceMap_.map();
    const auto type = pcmParameterTypeFromRaw(key.type);
    // The offset is narrowed to uint8_t below, so it must lie in 0 to 255: 256 would wrap to 0 and
    // fetch another parameter's texts.
    if (!current || !map || !type || key.offset < 0 || key.offset > 255 || !available())
        return std::nullopt;
    // The patch test sits in the two worked-out sources, so a table found here is returned for a
    // patched parameter too.
    if (auto table = map->valueTextTable(current->algorithmID, *type, uint8_t(key.offset), false))
        return table;
    if (auto table = formulaTable(*type, key.offset, *current))
        return table;
    return tempoTable(*type, key.offset, *current);
}

// The raw number a formula may use for one of its inputs. None when it is not a patchable
// parameter, lies past the end of the effect's values, is in tempo mode or is moved by a patch,
// because the stored bytes then do not give the number in effect.
std::optional<int64_t> OfflineValueTexts::formulaInput(const DeviceMapFactoryPresetParameterAddress& address,
                                                       const PCMEffect& current) const
{
    if (address.type != rawValue(PCMParameterType::patchable) || address.offset >= current.type1Parameters.size())
        return std::nullopt;
    const auto& value = current.type1Parameters[address.offset];
    if (value.tempoMode || isPatched({address.type, address.offset}))
        return std::nullopt;
    // Low byte first: 44 and 1 give 44 + 256 * 1 = 300.
    return int64_t(value.lowByte) + 256 * int64_t(value.highByte);
}

std::optional<DeviceMapValueTextTable> OfflineValueTexts::formulaTable(PCMParameterType type, int offset,
                                                                       const PCMEffect& current) const
{
    const auto map = deviceMap_.map();
    if (!map || offset < 0 || offset > 255)
        return std::nullopt;
    const auto formula = map->displayFormula(current.algorithmID, type, uint8_t(offset));
    if (!formula || isPatched({rawValue(type), offset}))
        return std::nullopt;
    // The inputs are read here, on the caller's thread, before the map takes its cache's lock.
    std::map<std::pair<uint8_t, uint8_t>, std::optional<int64_t>> inputs;
    for (const auto& address : formula->influencers())
        inputs[{address.type, address.offset}] = formulaInput(address, current);
    // The callback holds its own copy of the inputs and touches no session state. It gives none
    // both for an address that is not listed and for one whose value could not be read.
    const auto texts = map->displayFormulaTexts(*formula, [inputs](const DeviceMapFactoryPresetParameterAddress& a) {
        const auto found = inputs.find({a.type, a.offset});
        return found == inputs.end() ? std::nullopt : found->second;
    });
    // Texts that are all alike cannot tell one value from another: "0 ms", "0 ms", "0 ms" gives
    // none, and the caller goes on to the tempo tables. A table with a single text is turned down
    // by the same test.
    if (!texts || texts->empty() ||
        std::all_of(texts->begin(), texts->end(), [&](const std::string& t) { return t == texts->front(); }))
        return std::nullopt;
    return workedOutTable(current.algorithmID, *formula, *texts, "D2 formula");
}

std::optional<DeviceMapValueTextTable> OfflineValueTexts::tempoTable(PCMParameterType type, int offset,
                                                                     const PCMEffect& current) const
{
    const auto map = deviceMap_.map();
    if (!map || map->valueTextDegradationReason() || offset < 0 || offset > 255)
        return std::nullopt;
    const auto tempo = map->tempoParameter(current.algorithmID, type, uint8_t(offset));
    if (!tempo || isPatched({rawValue(type), offset}))
        return std::nullopt;
    // Stays none when the parameter has no master delay; the texts are then asked for without a
    // percentage.
    std::optional<int64_t> percent;
    if (const auto& master = tempo->masterDelay) {
        if (master->type == rawValue(PCMParameterType::patchable)) {
            if (master->offset >= current.type1Parameters.size())
                return std::nullopt;
            const auto& value = current.type1Parameters[master->offset];
            const int64_t raw = int64_t(value.lowByte) + 256 * int64_t(value.highByte);
            // The master's stored number serves as the percentage only if it is a plain number
            // that no patch moves. At 0 every value would show the same text, so no table is
            // given.
            if (value.tempoMode || isPatched({master->type, master->offset}) || raw == 0)
                return std::nullopt;
            percent = raw;
        } else if (master->type == rawValue(PCMParameterType::system) ||
                   master->type == rawValue(PCMParameterType::nonPatchable)) {
            // Only patchable values are read here, so the percentage of such a master is unknown,
            // and a table made without it would leave the master out.
            return std::nullopt;
        }
    }
    auto texts = map->tempoValueTexts(current.algorithmID, type, uint8_t(offset), percent);
    if (!texts)
        return std::nullopt;
    return workedOutTable(current.algorithmID, *tempo, std::move(*texts), "Phase T");
}

std::optional<std::string> OfflineValueTexts::displayText(uint8_t type, int offset,
                                                          const PCMParameterValue& value) const
{
    const auto map = deviceMap_.map();
    const auto parameterType = pcmParameterTypeFromRaw(type);
    const auto& current = context_.effect();
    if (!map || !parameterType || !current || offset < 0 || offset > 255 || !available())
        return std::nullopt;
    std::optional<std::string> text;
    if (!value.tempoMode) {
        // The same byte order as in formulaInput: low 10 and high 2 give 10 + 512 = 522.
        const uint16_t raw = uint16_t(value.lowByte + 256 * value.highByte);
        text = map->valueText(current->algorithmID, *parameterType, uint8_t(offset), raw, false);
        // Text is tested again before each fallback because a table can exist and still have no
        // text for this raw value. A formula table with such a gap therefore leaves the tempo
        // tables their turn, whereas table() stops at the first table it finds.
        if (!text)
            if (const auto table = formulaTable(*parameterType, offset, *current))
                text = table->text(raw);
        if (!text)
            if (const auto table = tempoTable(*parameterType, offset, *current))
                text = table->text(raw);
    } else if (!map->valueTextDegradationReason() && !isPatched({type, offset})) {
        // In tempo mode the value is a ratio and not one raw number, so the tables looked up by
        // raw value do not apply.
        text = map->tempoModeText(current->algorithmID, *parameterType, uint8_t(offset), value.numerator(),
                                  value.denominator());
    }
    if (!text)
        return std::nullopt;
    return trimmingWhitespaceAndNewlines(*text);
}

std::vector<std::pair<PCMParameterKey, std::string>> OfflineValueTexts::displayInfluencers(PCMParameterType type,
                                                                                           int offset) const
{
    std::vector<std::pair<PCMParameterKey, std::string>> result;
    const auto map = deviceMap_.map();
    const auto& current = context_.effect();
    if (!map || !current || offset < 0 || offset > 255 || !available())
        return result;
    // The map's listed influences come first, then the formula's inputs. This order is kept in the
    // result, and unitEntryExplanation names the first influencer that fits.
    std::vector<DeviceMapFactoryPresetParameterAddress> addresses;
    for (const auto& influence : map->displayInfluencers(current->algorithmID, type, uint8_t(offset)))
        addresses.push_back(influence.address());
    // An input that the map already lists is not added again, so its name does not appear twice in
    // an explanation.
    if (const auto formula = map->displayFormula(current->algorithmID, type, uint8_t(offset)))
        for (const auto& address : formula->influencers())
            if (std::none_of(addresses.begin(), addresses.end(),
                             [&](const auto& a) { return a.type == address.type && a.offset == address.offset; }))
                addresses.push_back(address);
    for (const auto& address : addresses) {
        const auto addressType = pcmParameterTypeFromRaw(address.type);
        if (!addressType)
            continue;
        // An address the map has no parameter for is left out, so an empty result can also mean
        // that no influencer could be named.
        if (const auto parameter = map->parameter(current->algorithmID, *addressType, address.offset))
            result.emplace_back(PCMParameterKey{address.type, address.offset},
                                parameter->group + " " + parameter->name);
    }
    return result;
}

// The checks run from the most specific reason to the most general, and the first that fits gives
// the text: the parameter is patched, an influencer is patched, a master stands at 0 %, nothing is
// known to influence it, and last the plain list of influencers.
std::string OfflineValueTexts::unitEntryExplanation(PCMParameterType type, int offset) const
{
    const auto& current = context_.effect();
    const auto closed = [](const std::string& reason) { return reason + closingSentence; };
    if (!current)
        return std::string("Units are not available for this value. ") + closingSentence;
    if (isPatched({rawValue(type), offset}))
        return closed("A patch (such as ADJUST) moves this value, so the PCM shows its text live and a unit can't be "
                      "typed. ");
    const auto influencers = displayInfluencers(type, offset);
    for (const auto& [key, name] : influencers)
        if (isPatched(key))
            return closed("Linked to " + name +
                          ", which a patch moves, so the PCM shows this text live and a unit "
                          "can't be typed. ");
    for (const auto& [key, name] : influencers) {
        // Masters are recognised by "Mstr" in the group or name. Only those held in
        // type1Parameters can be tested for 0 %, and the bounds are checked before the index is
        // used.
        if (name.find("Mstr") == std::string::npos || key.type != rawValue(PCMParameterType::patchable) ||
            key.offset < 0 || size_t(key.offset) >= current->type1Parameters.size())
            continue;
        const auto& value = current->type1Parameters[size_t(key.offset)];
        if (value.lowByte == 0 && value.highByte == 0)
            return closed("Linked to " + name + ": at 0 % every value shows the same text, so a unit can't pick one. ");
    }
    // This is also reached when the offline texts are not available, as displayInfluencers then
    // returns an empty list.
    if (influencers.empty())
        return closed("The PCM shows this text and there are no measured units for it, so a unit can't be typed. ");
    std::string names;
    for (const auto& [key, name] : influencers)
        names += (names.empty() ? "" : ", ") + name;
    return closed("Linked to " + names + ": the PCM works out this text, so a unit can't be typed. ");
}

// The result can be shorter than `patches`, so its indexes need not match theirs. Whether a patch
// is connected or has points is not tested here; adjustPatchDestinations filters before it calls.
std::vector<std::string> OfflineValueTexts::patchDestinationLabels(const std::vector<PCMPatch>& patches) const
{
    std::vector<std::string> labels;
    for (const auto& patch : patches)
        if (const auto destination = EditorParameterMetadata::entry(patch.destinationListID, patch.destinationListIndex,
                                                                    context_.parameterMetadata()))
            labels.push_back(destination->sectionTitle() + " " + destination->parameterName);
    return labels;
}

std::vector<std::string> OfflineValueTexts::adjustPatchDestinations() const
{
    const auto& current = context_.effect();
    if (!current)
        return {};
    std::vector<PCMPatch> fromAdjust;
    // The same test of a working patch as in isPatched, narrowed to one source.
    for (const auto& patch : current->patches)
        if (patch.isConnected && patch.pointCount > 0 && patch.sourceIndex == adjustPatchSource)
            fromAdjust.push_back(patch);
    return patchDestinationLabels(fromAdjust);
}

std::string OfflineValueTexts::adjustPatchSummary() const
{
    // Without a sound the text is empty, which keeps that case apart from a sound with no patch
    // from ADJUST.
    if (!context_.effect())
        return {};
    const auto labels = adjustPatchDestinations();
    if (labels.empty())
        return "ADJUST is not patched to any parameter in this preset.";
    std::string summary = "Patched to: ";
    for (size_t i = 0; i < labels.size(); ++i)
        summary += (i ? ", " : "") + labels[i];
    return summary;
}

std::optional<PCMMatrixLayout> OfflineValueTexts::matrixLayout() const
{
    const auto map = deviceMap_.map();
    const auto& current = context_.effect();
    // Tested before the cache is looked at, so a kept layout is not handed out once the map's
    // texts may no longer stand for the device's.
    if (!map || !current || !available())
        return std::nullopt;
    const auto algorithm = map->algorithm(current->algorithmID);
    if (!algorithm)
        return std::nullopt;
    const auto& metadata = context_.parameterMetadata();
    // The metadata is compared by content with the copy in the cache, so a change made in place to
    // the session's list is noticed. The algorithm is compared first, which spares the longer
    // comparison when it differs.
    if (pcmMatrixLayoutCache_ && pcmMatrixLayoutCache_->algorithmID == current->algorithmID &&
        pcmMatrixLayoutCache_->metadata == metadata)
        return pcmMatrixLayoutCache_->layout;
    auto layout = PCMMatrixLayout::build(algorithm->softRowDictionary.entries, metadata);
    // Filtered before it is stored, so a cache hit returns the layout without the hidden
    // positions.
    if (layout)
        layout = withoutHiddenParameters(std::move(*layout));
    pcmMatrixLayoutCache_ = MatrixLayoutCache{current->algorithmID, metadata, layout};
    return layout;
}

} // namespace ostrel
