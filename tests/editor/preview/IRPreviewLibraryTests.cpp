/*
 * Writes small index files into a scratch folder and checks what the library makes of them.
 * Loading is all or nothing: one malformed preset rejects the index, and the failure comes back as
 * an empty result. Accepted presets are stored under a single number made from bank and program,
 * which decides both duplicates and lookups. The search tests then cover the order in which
 * candidate folders are tried and how the plug-in puts its list together.
 */
#include "editor/preview/IRPreviewLibrary.h"

#include "devicemap/ScratchFolder.h"
#include "platform/UserDefaults.h"
#include "preview/PreviewTestSupport.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using nlohmann::json;
using previewtest::indexPreset;
using testsupport::ScratchFolder;

class IRPreviewLibraryIndex : public ::testing::Test {
protected:
    // Every call overwrites the same index.json, so one test can load many variants in turn. The
    // result is empty when the index is rejected.
    std::optional<IRPreviewLibrary> loadIndex(const json& index)
    {
        previewtest::writeText(folder / "index.json", index.dump());
        return IRPreviewLibrary::load(folder.path());
    }

    ScratchFolder folder;
};

TEST_F(IRPreviewLibraryIndex, KeysPresetsByBankAndProgramAndKeepsTheFirstOfTwo)
{
    auto withOptionals = indexPreset(8, 49, "Last", "p8/49.wav");
    withOptionals["decaySeconds"] = 3.25;
    withOptionals["silentInputs"] = json::array({"Left"});
    auto withNulls = indexPreset(0, 1, "Nulls", "p0/1.wav");
    // A null in an optional field is read as if the key were absent, not as a value of the wrong
    // type.
    withNulls["decaySeconds"] = nullptr;
    withNulls["silentInputs"] = nullptr;
    withNulls["comment"] = "other keys are ignored";
    // Two of the four presets share bank 1, program 12, so three entries remain and the name
    // \"Hall\" shows that the earlier one was kept.
    const json index = {
        {"sampleRate", 48000},
        {"presets",
         {indexPreset(1, 12, "Hall", "p1/12.wav"), indexPreset(1, 12, "Later", "x.wav"), withOptionals, withNulls}},
        {"version", 3}};
    const auto library = loadIndex(index);
    ASSERT_TRUE(library);
    EXPECT_EQ(library->root, folder.path());
    EXPECT_EQ(library->sampleRate, 48000.0);
    EXPECT_EQ(library->entries.size(), 3u);

    const auto hall = library->entry(1, 12);
    ASSERT_TRUE(hall);
    EXPECT_EQ(hall->name, "Hall");
    EXPECT_EQ(hall->file, "p1/12.wav");
    EXPECT_EQ(library->entries.count(62), 1u); // 1 × 50 + 12

    // The algorithm \"Concert Hall\" and the length 2.5 are not set in this test; they come from
    // indexPreset.
    const IRPreviewLibrary::Entry last{8,           49,  "Last", "Concert Hall",
                                       "p8/49.wav", 2.5, 3.25,   std::vector<std::string>{"Left"}};
    EXPECT_EQ(library->entry(8, 49), last);
    const auto nulls = library->entry(0, 1);
    ASSERT_TRUE(nulls);
    EXPECT_FALSE(nulls->decaySeconds);
    EXPECT_FALSE(nulls->silentInputs);
    EXPECT_FALSE(library->entry(0, 0));
    EXPECT_FALSE(library->entry(9, 0));
}

TEST_F(IRPreviewLibraryIndex, AnEmptyIndexFindsNothing)
{
    // An index without presets is still a valid library, unlike a failed load, so callers can tell
    // the two apart.
    const auto library = loadIndex({{"sampleRate", 44100.0}, {"presets", json::array()}});
    ASSERT_TRUE(library);
    EXPECT_TRUE(library->entries.empty());
    EXPECT_FALSE(library->entry(0, 0));
}

TEST_F(IRPreviewLibraryIndex, AnyPresetOutOfShapeFailsTheWholeIndex)
{
    // Both helpers start from a well-formed preset and alter one key, so a rejection can only be
    // due to that key.
    const auto without = [](const char* key) {
        auto preset = indexPreset(0, 0, "A", "a.wav");
        preset.erase(key);
        return preset;
    };
    const auto with = [](const char* key, json value) {
        auto preset = indexPreset(0, 0, "A", "a.wav");
        preset[key] = std::move(value);
        return preset;
    };
    // Covers each required key missing, then wrong types. A bank of 1.5 is refused because it is
    // not whole, and an optional field may be absent or null but not of another type.
    const json badPresets[] = {
        without("lengthSeconds"),
        without("algorithm"),
        without("bank"),
        without("program"),
        without("name"),
        without("file"),
        with("bank", 1.5),
        with("program", "3"),
        with("program", true),
        with("name", 5),
        with("lengthSeconds", "2"),
        with("decaySeconds", "long"),
        with("silentInputs", json::array({1})),
        with("silentInputs", "Left"),
        json::array({1, 2}),
    };
    // A good preset stands before the bad one, so a loader that merely skipped bad presets would
    // return a library here and fail the test.
    for (const auto& bad : badPresets)
        EXPECT_FALSE(loadIndex({{"sampleRate", 48000}, {"presets", {indexPreset(1, 1, "Good", "g.wav"), bad}}}))
            << bad.dump();

    // Both top-level keys are required: the rate must be a number, and the presets must be an
    // array, for which even an empty object is no substitute.
    const json badIndexes[] = {
        {{"presets", json::array()}},
        {{"sampleRate", "48000"}, {"presets", json::array()}},
        {{"sampleRate", 48000}},
        {{"sampleRate", 48000}, {"presets", json::object()}},
        json::array(),
    };
    for (const auto& bad : badIndexes)
        EXPECT_FALSE(loadIndex(bad)) << bad.dump();

    // Text cut off in the middle of the array, and a folder that does not exist, must both give an
    // empty result and not an exception.
    previewtest::writeText(folder / "index.json", "{\"sampleRate\": 48000, \"presets\": [");
    EXPECT_FALSE(IRPreviewLibrary::load(folder.path()));
    EXPECT_FALSE(IRPreviewLibrary::load(folder / "missing"));
}

TEST_F(IRPreviewLibraryIndex, WholeNumbersWrittenAsDecimalsAreAcceptedAndWideValuesStoredButNeverFound)
{
    // The key is bank × 50 + program. Bank 256 gives 12800, while INT64_MAX × 50 does not fit in
    // 64 bits, so of four presets two are left.
    const auto library =
        loadIndex({{"sampleRate", 96000.5},
                   {"presets",
                    {indexPreset(0, 0, "Decimal", "d.wav"), indexPreset(256, 0, "Wide bank", "w.wav"),
                     indexPreset(-1, 50, "Negative", "n.wav"), indexPreset(INT64_MAX, 0, "Beyond any key", "b.wav")}}});
    ASSERT_TRUE(library);
    EXPECT_EQ(library->sampleRate, 96000.5);
    EXPECT_EQ(library->entries.count(12800), 1u); // stored under its key…
    EXPECT_EQ(library->entries.count(0), 1u);     // …but -1 × 50 + 50 collides with P0 0.0, which came first
    EXPECT_EQ(library->entry(0, 0)->name, "Decimal");
    EXPECT_EQ(library->entries.size(), 2u); // a key beyond 64 bits cannot be asked for and is dropped

    auto decimal = indexPreset(2.0, 3.0, "Two point three", "t.wav");
    // Set again as doubles so that the written file holds 2.0 and 3.0, which must be read as the
    // whole numbers 2 and 3.
    decimal["bank"] = 2.0;
    decimal["program"] = 3.0;
    const auto again = loadIndex({{"sampleRate", 48000}, {"presets", {decimal}}});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->entry(2, 3)->name, "Two point three");
}

TEST(IRPreviewLibrarySearch, TheFirstLoadableFolderWinsAndThePlugInLooksWhereTheApplicationLives)
{
    ScratchFolder folder;
    previewtest::writeText(folder / "broken/index.json", "not json");
    previewtest::writeText(folder / "good/index.json",
                           json{{"sampleRate", 48000}, {"presets", {indexPreset(0, 0, "A", "a.wav")}}}.dump());
    // The missing and the broken folder are passed over without ending the search, and the
    // library's root tells which folder was used.
    const auto library =
        IRPreviewLibrary::loadFirst({folder / "missing", folder / "broken", folder / "good", folder / "broken"});
    ASSERT_TRUE(library);
    EXPECT_EQ(library->root, folder / "good");
    EXPECT_FALSE(IRPreviewLibrary::loadFirst({folder / "missing", folder / "broken"}));

    UserDefaults defaults(folder / "defaults.json");
    const std::filesystem::path home = "/home/u";
    // The order matters, as the first loadable folder wins: the installation under the home folder
    // goes before the one under /opt.
    const std::vector<std::filesystem::path> installed = {
        "/home/u/.local/lib/ostrel91/Contents/Resources/Cantorel_Cantorel.bundle/ImpulseResponses",
        "/opt/ostrel91/Contents/Resources/Cantorel_Cantorel.bundle/ImpulseResponses"};
    EXPECT_EQ(IRPreviewLibrary::pluginFolders(defaults, std::nullopt, home), installed);
    // A stored value that is not text is treated as if nothing were set, so the list stays the
    // same.
    defaults.set("pcm91PluginImpulseResponsePath", 5);
    EXPECT_EQ(IRPreviewLibrary::pluginFolders(defaults, std::nullopt, home), installed);
    defaults.set("pcm91PluginImpulseResponsePath", "/srv/irs");
    auto withBoth = installed;
    // Expected order: the folder from the settings, then the one inside the given application,
    // then the two installed places.
    withBoth.insert(withBoth.begin(), "/srv/irs");
    withBoth.insert(withBoth.begin() + 1,
                    "/Apps/ostrel91/Contents/Resources/Cantorel_Cantorel.bundle/ImpulseResponses");
    EXPECT_EQ(IRPreviewLibrary::pluginFolders(defaults, std::filesystem::path("/Apps/ostrel91"), home), withBoth);
}

TEST(IRPreviewLibrarySearch, WithoutShippedMaterialTheProcessHasNoLibrary)
{
    // No impulse responses ship: the test program's resource search finds no editor bundle.
    EXPECT_FALSE(IRPreviewLibrary::shared());
}

} // namespace
} // namespace ostrel
