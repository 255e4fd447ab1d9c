/*
 * Covers the names given to a numbered run of registers and the descriptive texts attached to
 * factory presets. The texts are read from a JSON table keyed by slot, then offered again under a
 * folded form of the preset's name, so that differently written names meet on one key.
 */
#include "devicemap/ScratchFolder.h"
#include "editor/session/core/NumberedRegisterNames.h"
#include "editor/session/PCMFactoryPresetDetail.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "platform/FileIO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace ostrel {
namespace {

TEST(NumberedRegisterNames, EveryNameFitsTwelveCharacters)
{
    struct Case {
        std::string base;
        int last;
        std::vector<std::string> expected; // the first and the last name
    };
    // The number and its space come out of the twelve characters, so the room left depends on the
    // digits: "BRIGHT PLATE" keeps ten characters before " 1" but nine before " 12".
    const Case cases[] = {
        {"HALL", 12, {"HALL 1", "HALL 12"}},
        {"WARM HALL 22", 10, {"WARM HALL 1", "WARM HALL 10"}}, // cut, then trimmed
        {"BRIGHT PLATE", 12, {"BRIGHT PLA 1", "BRIGHT PL 12"}},
        {"", 2, {" 1", " 2"}},
    };
    for (const auto& c : cases) {
        const auto names = numberedRegisterNames(1, c.last, c.base);
        // Must stop the test on failure, since front() and back() need a non-empty list.
        ASSERT_EQ(names.size(), size_t(c.last));
        EXPECT_EQ((std::vector<std::string>{names.front(), names.back()}), c.expected) << c.base;
    }
    EXPECT_TRUE(numberedRegisterNames(3, 2, "HALL").empty());
}

// Each write replaces the previous text in the same scratch file, so one object serves many inputs
// in turn.
struct DetailFile {
    testsupport::ScratchFolder folder;
    std::filesystem::path write(const std::string& text)
    {
        const auto file = folder.path() / PCMFactoryPresetDetail::resourceName;
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is handed to a reader.
        std::ofstream(file) << text;
        return file;
    }
};

TEST(FactoryPresetDetails, TheTableLoadsWholeOrNotAtAll)
{
    DetailFile f;
    // An unknown field is ignored and an empty text is accepted.
    const auto good = PCMFactoryPresetDetail::readTable(f.write(
        R"({"0:7": {"adjust": "Size", "description": "A hall", "extra": 1}, " 01:2": {"adjust": "", "description": "x"}})"));
    ASSERT_EQ(good.size(), 2u);
    EXPECT_EQ(good.at("0:7"), (PCMFactoryPresetDetail{"Size", "A hall"}));
    EXPECT_TRUE(good.contains(" 01:2")); // kept, though no caller forms that key

    // In the first text a single incomplete entry costs the valid "0:7" its place too.
    const std::string spoilt[] = {
        R"({"0:7": {"adjust": "Size", "description": "A hall"}, "0:8": {"description": "no adjust"}})",
        R"({"0:7": {"adjust": 3, "description": "A hall"}})",
        R"(["0:7"])",
        "{ not json",
    };
    for (const auto& text : spoilt)
        EXPECT_TRUE(PCMFactoryPresetDetail::readTable(f.write(text)).empty()) << text;
    EXPECT_TRUE(PCMFactoryPresetDetail::readTable(f.folder.path() / "missing.json").empty());
}

TEST(FactoryPresetDetails, NamesFoldToOneKeyAndTheFirstDetailedNamesakeWins)
{
    EXPECT_EQ(PCMFactoryPresetDetail::nameKey("BIG ROOM #2"), "bigroom2");
    EXPECT_EQ(PCMFactoryPresetDetail::nameKey("big-róom 2"), "bigroom2");
    EXPECT_EQ(PCMFactoryPresetDetail::nameKey(" -- "), "");

    // Two factory presets whose names fold alike ("Small Hall" in P0, "Small>Hall" later): the first
    // has no texts here, so the later one gives the shared key its texts.
    const auto& factory = PCMLibraryPreset::builtInFactoryPresets();
    std::map<std::string, std::vector<PCMLibraryPreset>> byKey;
    // Presets join their key in factory order, which makes index 1 below a later namesake.
    for (const auto& preset : factory)
        byKey[PCMFactoryPresetDetail::nameKey(preset.name)].push_back(preset);
    const auto shared =
        std::ranges::find_if(byKey, [](const auto& entry) { return !entry.first.empty() && entry.second.size() > 1; });
    ASSERT_NE(shared, byKey.end());
    const PCMFactoryPresetDetail later{"later adjust", "later text"};
    // Only the second namesake gets texts, plus one preset under another key, hence two names in
    // the result.
    const PCMFactoryPresetDetail::Table bySlot{{shared->second[1].id(), later}, {factory[0].id(), {"adjust", "text"}}};
    const auto byName = PCMFactoryPresetDetail::nameTable(bySlot);
    EXPECT_EQ(byName.size(), 2u);
    EXPECT_EQ(byName.at(shared->first), later);
    EXPECT_EQ(byName.at(PCMFactoryPresetDetail::nameKey(factory[0].name)), (PCMFactoryPresetDetail{"adjust", "text"}));
}

} // namespace
} // namespace ostrel
