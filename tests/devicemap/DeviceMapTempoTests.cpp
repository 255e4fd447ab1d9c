/*
 * Checks the tempo layer of a device map: how it is validated, how its time texts are read and
 * written, and what lookups answer once it is loaded. Tests start from a synthetic map, and those
 * that need a broken layer edit the one that withTempo() adds. The validation test calls the
 * validator directly and compares the failure message, while the lookup tests go through a real
 * load from a scratch folder. The lookup fixture loads one map for the whole suite and shares it
 * read-only, so its tests do not depend on their order.
 */
#include "devicemap/DeviceMap.h"
#include "devicemap/ScratchFolder.h"
#include "devicemap/SyntheticDeviceMap.h"

#include <functional>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testsupport::ScratchFolder;
using testsupport::SyntheticDeviceMap;
using Role = SyntheticDeviceMap::Role;

constexpr auto T1 = PCMParameterType::patchable;
// One message answers for several broken rules: the mismatch counts, the record count, the schema
// version and, in the last test, a digest that does not match.
constexpr const char* versionMessage = "The tempo value text layer has an unexpected version, anchor or count.";

SyntheticDeviceMap withTempo()
{
    SyntheticDeviceMap synthetic;
    synthetic.addTempoValueText();
    return synthetic;
}

// Records 2a and 2a + 1 of the layer are algorithm a's delay tap ("Tap 1") and rate ("LFO Rate").
DeviceMapTempoParameter& tapRecord(SyntheticDeviceMap& s, int algorithm)
{
    // Two records per algorithm put algorithm 4's tap at index 8 and its rate at index 9. The
    // caller gets a reference into the document, so edits through it change the map itself.
    return s.document.tempoValueText->parameters[size_t(2 * algorithm)];
}
DeviceMapTempoParameter& rateRecord(SyntheticDeviceMap& s, int algorithm)
{
    return s.document.tempoValueText->parameters[size_t(2 * algorithm + 1)];
}

// Turns the validator's exception into a value: nullopt means the layer passed, otherwise the text
// is the failure's message. Other exception types are not caught and fail the test by themselves.
std::optional<std::string> checkFailure(const SyntheticDeviceMap& synthetic)
{
    try {
        // anchored() is called after a case has made its edit, so the validator is given a
        // document and digests that came out of the same call. That lets a case reach the rule it
        // is about.
        const auto [document, digests] = synthetic.anchored();
        DeviceMap::validateTempoValueText(document, digests);
        return std::nullopt;
    } catch (const DeviceMap::LoadFailure& failure) {
        return failure.message;
    }
}

// Fills a text with spaces to the 20 characters of a display line. A longer text would be cut to
// 20.
std::string padded(std::string text)
{
    text.resize(20, ' ');
    return text;
}

TEST(DeviceMapTempo, LayerCheck)
{
    EXPECT_EQ(checkFailure(withTempo()), std::nullopt);
    // A map that never had the layer fails with a message of its own, not with the version
    // message.
    EXPECT_EQ(checkFailure(SyntheticDeviceMap()), "The device map has no tempo value text.");

    struct Case {
        const char* what;
        std::function<void(SyntheticDeviceMap&)> edit;
        std::string message;
    };
    // An owner is written as algorithm/group/name. Both parts after the number come from the
    // layer's record, which is why the renamed record further down reports "tap 1" in lower case.
    const std::string tapOwner = "Tempo table owner 4/Delay/Tap 1 does not match the map.";
    const Case cases[] = {
        {"grid mismatch", [](auto& s) { s.document.tempoValueText->counts.gridMismatches = 1; }, versionMessage},
        {"factory mismatch", [](auto& s) { s.document.tempoValueText->counts.factoryMismatches = 1; }, versionMessage},
        {"one record more than counted",
         [](auto& s) { s.document.tempoValueText->parameters.push_back(tapRecord(s, 0)); }, versionMessage},
        {"version 2", [](auto& s) { s.document.tempoValueText->schemaVersion = 2; }, versionMessage},
        {"repeated table id",
         [](auto& s) {
             auto& layer = *s.document.tempoValueText;
             layer.tables.push_back(layer.tables[0]);
             // The count rises with the added table, from two to three, so the count rule is
             // satisfied and the repeated id is what gets reported.
             layer.counts.tables = 3;
         },
         "The tempo value text layer contains a duplicate table."},
        {"delay time with a Master Delay",
         [](auto& s) {
             // A delay time must not name a Master Delay, whereas a delay tap must. Both fields
             // are set in one expression through the comma operator.
             rateRecord(s, 4).tableClass = DeviceMapTempoTableClass::delayTime,
                           rateRecord(s, 4).masterDelay = SyntheticDeviceMap::address(Role::masterDelay);
         },
         "Tempo table owner 4/Mod/LFO Rate does not match the map."},
        {"delay tap without one", [](auto& s) { tapRecord(s, 4).masterDelay.reset(); }, tapOwner},
        {"Master Delay of another name",
         [](auto& s) { s.document.algorithms[4].parameters[Role::masterDelay].name = "Mstr Dly2"; }, tapOwner},
        {"Master Delay at no parameter", [](auto& s) { tapRecord(s, 4).masterDelay->offset = 99; }, tapOwner},
        {"table one text short", [](auto& s) { s.document.tempoValueText->tables[0].rawTexts.pop_back(); },
         "Tempo table owner 0/Delay/Tap 1 does not match the map."},
        {"owner not tempo-capable", [](auto& s) { s.document.algorithms[4].parameters[Role::tap].flags = 0; },
         tapOwner},
        {"owner of another maximum", [](auto& s) { tapRecord(s, 4).maximum = 4; }, tapOwner},
        {"owner of another name", [](auto& s) { tapRecord(s, 4).name = "tap 1"; },
         "Tempo table owner 4/Delay/tap 1 does not match the map."},
        {"unknown table", [](auto& s) { tapRecord(s, 4).tableID = "none"; }, tapOwner},
        {"the same address twice",
         [](auto& s) {
             auto& layer = *s.document.tempoValueText;
             // Overwriting algorithm 4's rate record (9) with its tap record (8) repeats an
             // address without changing the number of records, so the count rule cannot hide the
             // fault.
             layer.parameters[9] = layer.parameters[8];
         },
         tapOwner},
    };
    for (const auto& c : cases) {
        // A fresh map for each case keeps one edit from leaking into the next.
        auto synthetic = withTempo();
        c.edit(synthetic);
        EXPECT_EQ(checkFailure(synthetic), c.message) << c.what;
    }
}

TEST(DeviceMapTempo, MillisecondsOfATimeText)
{
    struct Case {
        const char* text;
        std::optional<int64_t> milliseconds;
    };
    // The accepted form is a decimal number, at least one space, then "ms" or "sec" in lower case.
    // Halves round away from zero, so 12.5 gives 13 and -2.5 gives -3, while 2.0004 sec is 2000.4
    // ms and gives 2000. A point needs digits on both sides. The largest 64-bit integer gives
    // nothing: its nearest double is 2^63, one past the range.
    const Case cases[] = {
        {"250 ms", 250},
        {" 12.5   ms ", 13},
        {"0.25 sec", 250},
        {"1.000 sec", 1000},
        {"-2.5 ms", -3},
        {"+7 ms", 7},
        {"1e3 ms", 1000},
        {"2.0004 sec", 2000},
        {"250ms", std::nullopt},
        {"250 MS", std::nullopt},
        {"1 2 ms", std::nullopt},
        {"", std::nullopt},
        {"ms", std::nullopt},
        {"12. ms", std::nullopt},
        {".5 ms", std::nullopt},
        {"0x10 ms", std::nullopt},
        {"inf ms", std::nullopt},
        {"nan sec", std::nullopt},
        {"1e400 ms", std::nullopt},
        {"1e17 sec", std::nullopt}, // beyond a 64-bit count of milliseconds
        {"9223372036854775807 ms", std::nullopt},
        {"250\tms", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeviceMap::tempoMilliseconds(c.text), c.milliseconds) << '"' << c.text << '"';
}

TEST(DeviceMapTempo, TextOfATime)
{
    // The number takes six columns and the whole text 20. From 1000 ms on, the unit changes to
    // seconds with three decimals.
    EXPECT_EQ(DeviceMap::tempoText(250), "   250 ms           ");
    EXPECT_EQ(DeviceMap::tempoText(999), padded("   999 ms"));
    EXPECT_EQ(DeviceMap::tempoText(1000), " 1.000 sec          ");
    EXPECT_EQ(DeviceMap::tempoText(12345), padded("12.345 sec"));
    EXPECT_EQ(DeviceMap::tempoText(0), padded("     0 ms"));
    // In seconds this value alone would need 23 characters with its unit, so the fixed width has
    // to hold by cutting.
    EXPECT_EQ(DeviceMap::tempoText(123456789012345678).size(), 20u);
}

class DeviceMapTempoLookups : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        auto synthetic = withTempo();
        // Algorithm 5's tap table has one text the scaling cannot read.
        auto& layer = *synthetic.document.tempoValueText;
        // Four texts match the number the tap's range needs, so the table passes validation. The
        // unreadable third text matters only when a lookup tries to scale it.
        layer.tables.push_back({"tap-broken", {"0 ms", "125 ms", "about 300", "1.000 sec"}});
        layer.counts.tables = 3;
        tapRecord(synthetic, 5).tableID = "tap-broken";
        map = synthetic.load(folder->path());
        ASSERT_TRUE(map->tempoValueTextStatus().isAvailable()) << *map->tempoValueTextStatus().degradationReason;
    }
    // Releases the map while the folder it was loaded from still exists.
    static void TearDownTestSuite() { map.reset(); }

    // Created during static initialisation, before the suite's setup needs its path.
    static inline std::unique_ptr<ScratchFolder> folder = std::make_unique<ScratchFolder>();
    static inline std::shared_ptr<const DeviceMap> map;
};

TEST_F(DeviceMapTempoLookups, DelayTapsScaleByTheMasterDelay)
{
    using Texts = std::vector<std::string>;
    EXPECT_EQ(map->tempoValueTexts(3, T1, 2, 100),
              (Texts{padded("     0 ms"), padded("   125 ms"), padded("   333 ms"), padded(" 1.000 sec")}));
    // Scaling drops the fraction: 125 × 50 / 100 is 62.5 and shows 62, and 333 gives 166. At 150
    // percent, 187.5 shows 187, and 1500 is held at the longest tap, 1000.
    EXPECT_EQ(map->tempoValueTexts(3, T1, 2, 50),
              (Texts{padded("     0 ms"), padded("    62 ms"), padded("   166 ms"), padded("   500 ms")}));
    // Above full scale a time never passes the tap's longest.
    EXPECT_EQ(map->tempoValueTexts(3, T1, 2, 150),
              (Texts{padded("     0 ms"), padded("   187 ms"), padded("   499 ms"), padded(" 1.000 sec")}));
    EXPECT_EQ(map->tempoValueTexts(3, T1, 2, 0)->back(), padded("     0 ms"));
    EXPECT_EQ(map->tempoValueTexts(3, T1, 2, 50), map->tempoValueTexts(7, T1, 2, 50)); // one table, one entry
    // A tap cannot be shown without its Master Delay, so a missing percentage gives nothing, as
    // does a negative one.
    EXPECT_FALSE(map->tempoValueTexts(3, T1, 2, std::nullopt));
    EXPECT_FALSE(map->tempoValueTexts(3, T1, 2, -1));
    // A product beyond 64 bits gives nothing rather than a wrapped time.
    EXPECT_FALSE(map->tempoValueTexts(3, T1, 2, INT64_MAX / 500));
    // One unreadable text withholds the table at any of these percentages, even 0, where every
    // time would be zero. The second round checks that asking again does not change the answer.
    for (int attempt = 0; attempt < 2; ++attempt)
        for (int64_t percent : {0, 50, 100})
            EXPECT_FALSE(map->tempoValueTexts(5, T1, 2, percent));
}

TEST_F(DeviceMapTempoLookups, OtherClassesKeepTheirStoredTexts)
{
    const std::vector<std::string> rates = {"0.10 Hz", "0.50 Hz", "1.00 Hz", "2.00 Hz"};
    // A rate needs no Master Delay, so the missing and the negative percentage that stop a tap
    // leave these texts as stored.
    EXPECT_EQ(map->tempoValueTexts(3, T1, 8, std::nullopt), rates);
    EXPECT_EQ(map->tempoValueTexts(3, T1, 8, -5), rates);
    EXPECT_EQ(map->tempoParameter(3, T1, 8)->tableClass, DeviceMapTempoTableClass::rate);
    EXPECT_EQ(map->tempoTable(*map->tempoParameter(3, T1, 8))->id, "rate-3");
    EXPECT_FALSE(map->tempoParameter(3, T1, 0));
    // The parameter type is part of the address: offset 8 has a record only under the patchable
    // type.
    EXPECT_FALSE(map->tempoParameter(3, PCMParameterType::nonPatchable, 8));
}

TEST_F(DeviceMapTempoLookups, TempoModeTexts)
{
    // The wording follows the record's class: a rate counts cycles per beat, a tap echoes per
    // beat. Both numbers are right-aligned in two columns, and the text is filled to 20.
    EXPECT_EQ(map->tempoModeText(3, T1, 8, 1, 4), " 1: 4 Cycl:Beat     ");
    EXPECT_EQ(map->tempoModeText(3, T1, 2, 12, 16), "12:16 Echo:Beat     ");
    EXPECT_FALSE(map->tempoModeText(3, T1, 0, 1, 4));
}

TEST(DeviceMapTempo, ADegradedLayerAnswersNothing)
{
    ScratchFolder folder;
    auto synthetic = withTempo();
    auto bundle = synthetic.writeBundle(folder.path());
    // The expected digest no longer matches the layer in the bundle, which degrades this layer
    // without failing the load.
    bundle.constants.layerDigests.tempoValueText = SyntheticDeviceMap::fakeDigest("another ancestor");
    const auto map = DeviceMap::load(bundle.mapPath, bundle.manifestPath, bundle.constants);
    EXPECT_EQ(map->tempoValueTextStatus().degradationReason, versionMessage);
    // The document still holds the layer, so a caller must go by the status or the lookups and not
    // by its presence.
    EXPECT_TRUE(map->document()->tempoValueText);
    EXPECT_FALSE(map->tempoParameter(3, T1, 8));
    EXPECT_FALSE(map->tempoValueTexts(3, T1, 8, 100));
    EXPECT_FALSE(map->tempoModeText(3, T1, 8, 1, 4));
    // Reading a time text is a static function and works without any usable layer.
    EXPECT_EQ(DeviceMap::tempoMilliseconds("5 ms"), 5);
}

} // namespace
} // namespace ostrel
