#include "devicemap/DeviceMap.h"
#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionViewAdapter.h"
#include "platform/UnicodeText.h"

// The offline value texts of the parameter pages in their least form, until the session has its
// own: the device map's measured tables and edit matrix of the edited algorithm (no formula or
// tempo tables, no display influencers, no cache). The metadata discovery's offline value texts
// replace every member here with the session's own.

namespace ostrel {
namespace {

constexpr const char* closing = "The slider or Exact sets the stored number.";

// A connected patch with points leads to the parameter whose destination it names.
bool isPatched(const EditorSession& session, PCMParameterType type, int offset)
{
    const auto& effect = session.effect();
    if (!effect)
        return false;
    for (const auto& patch : effect->patches) {
        if (!patch.isConnected || patch.pointCount == 0)
            continue;
        const auto destination = EditorParameterMetadata::entry(patch.destinationListID, patch.destinationListIndex,
                                                                session.editorMetadata());
        if (destination && destination->key == PCMParameterKey{uint8_t(type), offset})
            return true;
    }
    return false;
}

// The device map's texts may stand for the device's: a factory preset of this algorithm is
// loaded, or the sound is a VOR 91's and the map knows its algorithm.
bool offlineValueTextsAvailable(const EditorSession& session, const DeviceMap& map)
{
    const auto& effect = session.effect();
    if (!effect)
        return false;
    if (session.loadedFactoryPresetForCurrentAlgorithm())
        return true;
    return session.sourceProduct() == PCMProductID::pcm91 && map.algorithm(effect->algorithmID).has_value();
}

bool isUnnamed(const EditorParameterMetadata& m)
{
    return trimmingWhitespaceAndNewlines(m.rowName) == "?" && trimmingWhitespaceAndNewlines(m.parameterName) == "?";
}

// Inactive, empty and unnamed positions are left out of the matrix, and cells and rows left empty.
PCMMatrixLayout filtered(PCMMatrixLayout layout)
{
    for (auto& row : layout.rows) {
        for (auto& cell : row.cells)
            std::erase_if(cell.parameters, [](const EditorParameterMetadata& m) {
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

std::optional<PCMMatrixLayout> EditorSessionViewAdapter::pcmMatrixLayout()
{
    const auto map = session_->deviceMap();
    const auto& effect = session_->effect();
    if (!map || !effect || !offlineValueTextsAvailable(*session_, *map))
        return std::nullopt;
    const auto algorithm = map->algorithm(effect->algorithmID);
    if (!algorithm)
        return std::nullopt;
    auto layout = PCMMatrixLayout::build(algorithm->softRowDictionary.entries, session_->editorMetadata());
    if (!layout)
        return std::nullopt;
    return filtered(std::move(*layout));
}

std::optional<std::vector<std::string>> EditorSessionViewAdapter::offlineValueTexts(const PCMParameterKey& key)
{
    const auto map = session_->deviceMap();
    const auto& effect = session_->effect();
    if (!map || !effect || key.offset < 0 || key.offset > 255 || !offlineValueTextsAvailable(*session_, *map))
        return std::nullopt;
    auto table = map->valueTextTable(effect->algorithmID, PCMParameterType(key.type), uint8_t(key.offset), false);
    if (!table)
        return std::nullopt;
    return std::move(table->texts);
}

std::vector<std::pair<PCMParameterKey, std::string>> EditorSessionViewAdapter::displayInfluencerKeys(PCMParameterType,
                                                                                                     int)
{
    return {};
}

std::string EditorSessionViewAdapter::unitEntryExplanation(PCMParameterType type, int offset)
{
    if (!session_->effect())
        return std::string("Units are not available for this value. ") + closing;
    if (isPatched(*session_, type, offset))
        return std::string("A patch (such as ADJUST) moves this value, so the PCM shows its text live and a unit "
                           "can't be typed. ") +
               closing;
    return std::string("The PCM shows this text and there are no measured units for it, so a unit can't be typed. ") +
           closing;
}

} // namespace ostrel
