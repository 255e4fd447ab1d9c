/*
 * Checks what the session takes from a device map instead of asking the device: parameter entries,
 * Soft Rows, algorithm names and the factory library list. The context supplies the map, the
 * current sound, its factory base and the product, while the fake host says whether an offline
 * sound came from the map and records the Soft Rows shown. Most answers turn on whether the base
 * is a factory preset whose algorithm is that of the sound. Where the map does not apply, the
 * results are empty or come from the catalogue, the shown entries or the built-in names.
 */
#include "editor/session/metadata/DeviceMapMetadata.h"

#include "../FakeSessionContext.h"
#include "FakeMetadataHost.h"
#include "devicemap/DeviceMap.h"
#include "devicemap/SyntheticDeviceMap.h"
#include "editor/catalog/ParameterCatalog.h"
#include "emulator/VOR91Emulator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel {
namespace {

// Factory preset 0-3 is of algorithm 3 in the synthetic map.
constexpr uint8_t algorithm = 3;

struct Fixture {
    // A complete synthetic map is the default. Passing a null pointer stands for a session without
    // any map.
    explicit Fixture(std::shared_ptr<const DeviceMap> map = testsupport::sharedCompleteMap())
    {
        context.map = std::move(map);
        context.sound = VOR91Emulator::makeEffect("Mapped", algorithm);
    }
    FakeSessionContext context;
    FakeMetadataHost editor;
    // Declared after the context and the host because it is constructed from both, and members are
    // initialised in order of declaration.
    DeviceMapMetadata metadata{context, editor};
};

// The name and algorithm are fillers. A result such as Factory P0-03 therefore shows that the text
// came from the map and not from this preset.
PCMLibraryPreset preset(uint8_t bank, uint8_t program)
{
    return {bank, program, "Base", "Algorithm"};
}

TEST(DeviceMapMetadata, AFactoryPresetOfTheEditedAlgorithmIsTheBase)
{
    struct Case {
        const char* name;
        std::optional<PCMLibraryPreset> base;
        bool hasSound;
        bool isBase;
    };
    // Program 3 of bank 0 has the sound's algorithm and program 4 another one. Banks 9 and 10 hold
    // registers, which the map does not describe even when the program number fits.
    const Case cases[] = {
        {"a factory preset of the algorithm", preset(0, 3), true, true},
        {"a factory preset of another algorithm", preset(0, 4), true, false},
        {"a register", preset(9, 3), true, false},
        {"the other register bank", preset(10, 3), true, false},
        {"no base", std::nullopt, true, false},
        {"no sound", preset(0, 3), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.context.record.factoryBase = c.base;
        if (!c.hasSound)
            f.context.sound.reset();
        const auto loaded = f.metadata.loadedFactoryPreset();
        // Asserted before the name is read, so a wrong outcome ends the test at the row named by
        // the trace.
        ASSERT_EQ(loaded.has_value(), c.isBase);
        if (loaded) {
            EXPECT_EQ(loaded->name, "Factory P0-03");
        }
    }
}

TEST(DeviceMapMetadata, TheMapDescribesALoadedFactoryPresetOrAnOfflineSoundItGave)
{
    struct Case {
        const char* name;
        std::optional<PCMLibraryPreset> base;
        bool usesMap;
        bool describes;
        // Has a default so that only the rows about the other product need to name one.
        PCMProductID product = PCMProductID::pcm91;
    };
    // There are two ways in. A matching factory base is enough for either product, while an
    // offline sound given by the map counts only for the product whose texts the map holds.
    const Case cases[] = {
        {"loaded factory preset", preset(0, 3), false, true},
        {"offline sound from the map", std::nullopt, true, true},
        {"a sound the device holds", std::nullopt, false, false},
        // The map's texts are a VOR 91's: a PCM 90 sound gets no catalogue from them.
        {"an offline PCM 90 sound", std::nullopt, true, false, PCMProductID::pcm90},
        {"a PCM 90 sound on a factory preset", preset(0, 3), false, true, PCMProductID::pcm90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.context.record.factoryBase = c.base;
        f.editor.usesMap = c.usesMap;
        f.context.product = c.product;
        const auto entries = f.metadata.parameterEntries();
        ASSERT_EQ(!entries.empty(), c.describes);
        // The summary is present exactly when there are entries, so a view never gets a summary
        // for an empty catalogue.
        EXPECT_EQ(f.metadata.catalogueSummary().has_value(), c.describes);
        if (entries.empty())
            continue;
        // Every parameter of the algorithm, named as the map names it.
        EXPECT_EQ(entries.size(), size_t(testsupport::SyntheticDeviceMap::roleCount));
        EXPECT_EQ(entries.front().key, (PCMParameterKey{1, 0}));
        EXPECT_EQ(entries.front().rowName, "Mix");
        EXPECT_EQ(entries.front().parameterName, "Wet");
        // The origin flags exclude each other here: the entry was built from the map and no device
        // reply took part.
        EXPECT_TRUE(entries.front().cameFromDeviceMap);
        EXPECT_FALSE(entries.front().cameFromDevice);
        // Nine are shown (not the inactive or the unnamed one); five of them have a table of their own.
        EXPECT_EQ(*f.metadata.catalogueSummary(),
                  "Built-in VOR 91 map · 5 value labels offline with evidence · 4 read live from PCM");
    }
}

TEST(DeviceMapMetadata, TheSoftRowsComeFromTheMapAndTheSound)
{
    Fixture f;
    auto& sound = *f.context.sound;
    // 127 marks an empty slot in the sound. Only slot 0 gets an entry, so slot 1 shows how the
    // empty ones are passed on: as 255.
    sound.softRowAssignments.assign(size_t(PCMEffect::softRowSlotCount), 127);
    sound.softRowAssignments[0] = 0x01;
    // The space in front and the line break behind must both go, leaving Swell. The name of blanks
    // below trims to nothing and is dropped.
    sound.customControls[0].name = " Swell\n";
    sound.customControls[1].name = "   ";
    f.metadata.showSoftRows();
    ASSERT_EQ(f.editor.shown.size(), 1u);
    const auto& rows = f.editor.shown.front();
    // Both positions of the map are listed, though the sound assigns only 0x01: the descriptors
    // cover what can be chosen, not what is in use.
    EXPECT_EQ(rows.descriptors, (std::map<uint8_t, std::string>{{0x00, "Position 0"}, {0x01, "Position 1"}}));
    EXPECT_EQ(rows.catalogue, (std::vector<PCMSoftRowDescriptor>{{0, 0, "Position 0"}, {0, 1, "Position 1"}}));
    ASSERT_EQ(rows.assignments.size(), size_t(PCMEffect::softRowSlotCount));
    EXPECT_EQ(rows.assignments[0], 0x01);
    EXPECT_EQ(rows.assignments[1], 255) << "the empty slot";
    EXPECT_EQ(rows.customControlNames, (std::map<uint8_t, std::string>{{0, "Swell"}})) << "trimmed, blanks left out";

    Fixture unknown;
    // The synthetic map has no algorithm 200, so nothing is shown, just as with no sound at all.
    // The host is not called with empty rows.
    unknown.context.sound->algorithmID = 200;
    unknown.metadata.showSoftRows();
    Fixture silent;
    silent.context.sound.reset();
    silent.metadata.showSoftRows();
    EXPECT_TRUE(unknown.editor.shown.empty());
    EXPECT_TRUE(silent.editor.shown.empty());
}

// The map names the algorithm and its Soft Row entries only for a loaded factory preset of it;
// otherwise the catalogue names the algorithm and the entries are the ones the views were shown.
TEST(DeviceMapMetadata, ALoadedFactoryPresetTakesItsNamesFromTheMap)
{
    // Three ids test the order of lookup: 0x01 is both here and in the map, 0x25 only here, and
    // 0x30 in neither.
    const std::map<uint8_t, std::string> shown{{0x01, "Shown 1"}, {0x25, "Shown 25"}};
    struct Case {
        const char* name;
        std::optional<PCMLibraryPreset> base;
        std::string algorithmName;
        std::optional<std::string> entry01, entry25, entry30;
    };
    const Case cases[] = {
        {"a loaded factory preset", preset(0, 3), "Algorithm 3", "Position 1", "Shown 25", std::nullopt},
        {"a register", preset(9, 3), ParameterCatalog::algorithmName(algorithm), "Shown 1", "Shown 25", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.context.record.factoryBase = c.base;
        EXPECT_EQ(f.metadata.algorithmName(), c.algorithmName);
        // For the factory preset the map wins with Position 1, and for the register the shown
        // entry stands.
        EXPECT_EQ(f.metadata.softRowName(0x01, shown), c.entry01);
        // The map has no 0x25, so even the factory preset falls back to the shown entry. 0x30
        // stays empty instead of getting an invented name.
        EXPECT_EQ(f.metadata.softRowName(0x25, shown), c.entry25);
        EXPECT_EQ(f.metadata.softRowName(0x30, shown), c.entry30);
    }
    Fixture silent;
    silent.context.sound.reset();
    EXPECT_EQ(silent.metadata.algorithmName(), "No algorithm");
}

TEST(DeviceMapMetadata, TheLibraryListsTheMapsFactoryPresetsOnlyWhenItHasAll)
{
    Fixture complete;
    const auto listed = complete.metadata.factoryLibraryPresets();
    ASSERT_EQ(listed.size(), size_t(DeviceMap::factoryPresetCount));
    // The list runs by bank and then program: index 3 is program 3 of bank 0, and index 50 is the
    // first of bank 1, so a bank takes 50 places.
    EXPECT_EQ(listed[3].name, "Factory P0-03");
    EXPECT_EQ(listed[3].algorithmName, "Algorithm 3");
    EXPECT_EQ(listed[50].bank, 1);
    EXPECT_EQ(complete.metadata.libraryCatalogStatus(),
              "450 factory presets from verified device map + 100 R0/R1 slots");

    // Without a map the list is still full, but it holds the built-in names, and the status text
    // says that the sounds have to be read from the device.
    Fixture none(nullptr);
    EXPECT_EQ(none.metadata.factoryLibraryPresets(), PCMLibraryPreset::builtInFactoryPresets());
    EXPECT_EQ(none.metadata.libraryCatalogStatus(),
              "450 factory presets + 100 R0/R1 slots by name; their sounds are read from the VOR 91, as no device "
              "map could be used.");
}

} // namespace
} // namespace ostrel
