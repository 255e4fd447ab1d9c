#pragma once

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace ostrel {

// The two guide texts of a factory preset that the device does not report: what the sound is,
// and what its ADJUST knob does. They ship as the editor bundle's "pcm91-preset-details.json";
// without that file every lookup finds nothing and the views fall back to the algorithm's name.
struct PCMFactoryPresetDetail {
    std::string adjust;
    std::string description;

    friend bool operator==(const PCMFactoryPresetDetail&, const PCMFactoryPresetDetail&) = default;

    using Table = std::map<std::string, PCMFactoryPresetDetail>;

    // By factory slot ("bank:program", decimal); loaded once, on first use. Any thread.
    static const Table& detailsBySlot();
    // By folded preset name (nameKey): the first factory preset in catalogue order that has texts
    // gives its name's key those texts. Built once, after the slot table.
    static const Table& detailsByName();

    // Case and accents folded, everything but letters and numbers dropped: "BIG ROOM #2" and
    // "big-room 2" both give "bigroom2". May be empty.
    static std::string nameKey(std::string_view name);

    // The slot table as the file holds it; empty when the file is missing, unreadable or not a
    // table whose every entry has both texts as strings (one bad entry spoils the whole file).
    static Table readTable(const std::filesystem::path& file);
    // The name table over the factory catalogue for a given slot table.
    static Table nameTable(const Table& bySlot);
    // The texts for a loaded factory slot, else for the edited sound's name; none when neither has them.
    static const PCMFactoryPresetDetail* lookUp(const std::string& slotID, bool isFactorySlot,
                                                std::string_view effectName);

    static constexpr const char* resourceName = "pcm91-preset-details.json";
};

void to_json(nlohmann::json& j, const PCMFactoryPresetDetail& detail);
void from_json(const nlohmann::json& j, PCMFactoryPresetDetail& detail); // throws without both strings

} // namespace ostrel
