/*
 * Loads the shipped guide texts and finds them by factory slot or by folded preset name. The slot
 * table comes from the JSON file in the editor bundle, and the name table is derived from it by
 * walking the factory catalogue. Both are built on first use and kept for the life of the process.
 * A failed load gives an empty table, so callers see missing texts and not an error.
 */
#include "editor/session/PCMFactoryPresetDetail.h"

#include "editor/session/core/PCMLibraryPreset.h"
#include "platform/FileIO.h"
#include "platform/ResourceBundleSearch.h"
#include "platform/TextFolding.h"
#include "platform/UnicodeText.h"

#include <nlohmann/json.hpp>

namespace ostrel {

namespace {

constexpr const char* editorBundleName = "Cantorel_Cantorel.bundle";

PCMFactoryPresetDetail::Table loadShippedTable()
{
    // The empty result is what detailsBySlot then keeps, so a file that appears later is not
    // picked up by the running process.
    try {
        const auto bundle = ResourceBundleSearch::forThisProcess(editorBundleName).findBundle();
        if (!bundle)
            return {};
        return PCMFactoryPresetDetail::readTable(*bundle / PCMFactoryPresetDetail::resourceName);
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

void to_json(nlohmann::json& j, const PCMFactoryPresetDetail& detail)
{
    j = nlohmann::json{{"adjust", detail.adjust}, {"description", detail.description}};
}

void from_json(const nlohmann::json& j, PCMFactoryPresetDetail& detail)
{
    // at throws on a missing key and get on a value that is not a string; readTable relies on both
    // to reject a bad file.
    detail.adjust = j.at("adjust").get<std::string>();
    detail.description = j.at("description").get<std::string>();
}

PCMFactoryPresetDetail::Table PCMFactoryPresetDetail::readTable(const std::filesystem::path& file)
{
    std::error_code error;
    const auto bytes = readFileBytes(file, error);
    if (!bytes)
        return {};
    try {
        const auto json = nlohmann::json::parse(bytes->begin(), bytes->end());
        if (!json.is_object())
            return {};
        // Filled locally, so an exception at a late entry discards the earlier ones too.
        Table table;
        for (const auto& [key, value] : json.items())
            table.emplace(key, value.get<PCMFactoryPresetDetail>());
        return table;
    } catch (const std::exception&) {
        return {};
    }
}

std::string PCMFactoryPresetDetail::nameKey(std::string_view name)
{
    return keepingLettersAndNumbers(foldForComparison(name));
}

PCMFactoryPresetDetail::Table PCMFactoryPresetDetail::nameTable(const Table& bySlot)
{
    Table byName;
    for (const auto& preset : PCMLibraryPreset::builtInFactoryPresets()) {
        auto key = nameKey(preset.name);
        // Names without any letter or number would all share the empty key, so they are left out.
        if (key.empty() || byName.contains(key))
            continue;
        // A preset without texts does not claim its key: if the first of two presets with the same
        // key has none, the second still supplies them.
        if (const auto found = bySlot.find(preset.id()); found != bySlot.end())
            byName.emplace(std::move(key), found->second);
    }
    return byName;
}

const PCMFactoryPresetDetail::Table& PCMFactoryPresetDetail::detailsBySlot()
{
    // Initialization of a local static runs once even when several threads arrive together.
    static const Table table = loadShippedTable();
    return table;
}

const PCMFactoryPresetDetail::Table& PCMFactoryPresetDetail::detailsByName()
{
    static const Table table = nameTable(detailsBySlot());
    return table;
}

// The result points into the static tables, so it stays valid and must not be deleted. A slot ID
// that is not a factory slot is ignored.
const PCMFactoryPresetDetail* PCMFactoryPresetDetail::lookUp(const std::string& slotID, bool isFactorySlot,
                                                             std::string_view effectName)
{
    if (isFactorySlot) {
        const auto& bySlot = detailsBySlot();
        if (const auto found = bySlot.find(slotID); found != bySlot.end())
            return &found->second;
    }
    const auto key = nameKey(effectName);
    if (key.empty())
        return nullptr;
    const auto& byName = detailsByName();
    const auto found = byName.find(key);
    return found == byName.end() ? nullptr : &found->second;
}

} // namespace ostrel
