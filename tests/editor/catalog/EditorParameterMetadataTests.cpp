/*
 * Checks the rules for a parameter record: whether it is in use, whether it may be edited live,
 * under which heading and in which order it appears, and how slider positions and raw values turn
 * into each other. Several of these rules depend on where the record came from, which the record()
 * helper sets through Source: a range from the device or the device map is confirmed, a built-in
 * one is not.
 */
#include "CatalogTestRecords.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

using testing::record;
using testing::Source;

TEST(PCMParameterKey, LabelIsTypeColonOffset)
{
    EXPECT_EQ((PCMParameterKey{1, 34}.label()), "1:34");
    EXPECT_EQ((PCMParameterKey{0, 0}.id()), "0:0");
    // The offset is signed, so a negative one is printed with its sign.
    EXPECT_EQ((PCMParameterKey{2, -1}.label()), "2:-1");
}

TEST(EditorParameterMetadata, IsActiveFollowsTheSourceOfTheRecord)
{
    struct Case {
        EditorParameterMetadata record;
        bool active;
    };
    // The sources follow different rules. A built-in record is inactive if its maximum is 0 or its
    // name says "not active", in capitals or not. A confirmed record is inactive if its maximum is
    // 0, bit 3 of its flags is set, or row and name are both a question mark after trimming; the
    // words "not active" in its name do not count.
    const Case cases[] = {
        {record(1, 30, "Algorithm", "Parameter 30", 127, Source::builtIn), true},
        {record(1, 30, "Algorithm", "Parameter 30 (NOT Active)", 127, Source::builtIn), false},
        {record(1, 30, "Algorithm", "Parameter 30", 0, Source::builtIn), false},
        // The built-in table's flags are not confirmed, so bit 3 does not count there.
        {record(1, 30, "Algorithm", "Parameter 30", 127, Source::builtIn, 0x08), true},
        {record(1, 5, " ? ", "?", 100, Source::device), false},
        {record(1, 5, "?", "Size", 100, Source::device), true},
        {record(1, 5, "Time", "Size", 100, Source::deviceMap, 0x08), false},
        {record(1, 5, "Time", "Size", 0, Source::deviceMap), false},
        {record(1, 5, "Time", "not active", 10, Source::deviceMap), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.record.isActive(), c.active) << c.record.rowName << " / " << c.record.parameterName;
}

// Only a range the device or the device map gave, of a parameter the algorithm uses, is edited
// and sent as the user moves it; the built-in table's guess stays read-only.
TEST(EditorParameterMetadata, EditableLiveNeedsAConfirmedRangeOfAnActiveParameter)
{
    struct Case {
        EditorParameterMetadata record;
        bool editableLive;
    };
    // Being active is not enough: the third record is active, but its range is only built in. The
    // last three have a confirmed source and fail for being inactive, by flag, by zero maximum and
    // by question marks.
    const Case cases[] = {
        {record(1, 5, "Time", "Size", 100, Source::device), true},
        {record(1, 5, "Time", "Size", 100, Source::deviceMap), true},
        {record(1, 5, "Time", "Size", 100, Source::builtIn), false},
        {record(1, 5, "Time", "Size", 100, Source::device, EditorParameterMetadata::inactiveFlag), false},
        {record(1, 5, "Time", "Size", 0, Source::deviceMap), false},
        {record(1, 5, "?", "?", 100, Source::device), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.record.isEditableLive(), c.editableLive)
            << c.record.parameterName << " " << c.record.maximumValue << " " << int(c.record.flags) << " "
            << c.record.cameFromDevice << c.record.cameFromDeviceMap;
}

TEST(EditorParameterMetadata, ActiveParametersKeepTheActiveEntriesInListOrder)
{
    const auto offsets = [](const std::vector<EditorParameterMetadata>& list) {
        std::vector<int> result;
        for (const auto& m : list)
            result.push_back(m.key.offset);
        return result;
    };
    const std::vector<EditorParameterMetadata> mixed{
        record(1, 4, "Time", "Decay", 100, Source::builtIn), record(1, 1, "Time", "Spare", 0, Source::builtIn),
        record(1, 2, "Time", "Not Active", 10, Source::builtIn), record(1, 3, "Time", "Mix", 100, Source::builtIn)};
    using M = EditorParameterMetadata;
    // Offset 1 falls out for its maximum of 0 and offset 2 for its name. 4 stays before 3, so the
    // list is filtered but not sorted.
    EXPECT_EQ(offsets(M::activeParameters(mixed)), (std::vector<int>{4, 3}));
    EXPECT_TRUE(M::activeParameters({mixed[1], mixed[2]}).empty());
    EXPECT_TRUE(M::activeParameters({}).empty());
}

TEST(EditorParameterMetadata, SectionTitleGroupsRowsUnderTheirHeadings)
{
    // Outer spaces and one trailing asterisk are removed before the lookup, which ignores case: "
    // sw 2 * " is found as "sw 2". Rows match as a whole, so "Control Sources" does not fall under
    // Controls. An unlisted row keeps its text, with a colon turned into a space, and an empty one
    // becomes Other.
    const std::pair<const char*, const char*> cases[] = {
        {"LFO1", "Modulation"},
        {"AR Env*", "Modulation"},
        {" sw 2 * ", "Modulation"},
        {"Mod", "Modulation"},
        {"SpatialEQ", "Spatial EQ"},
        {"Control", "Controls"},
        {"CONTROLS", "Controls"},
        {"Tempo", "Tempo"},
        {"Control Sources", "Control Sources"},
        {"  ", "Other"},
        {"*", "Other"},
        {"Time A", "Time A"},
        {"Design:", "Design "},
        {"Spatial EQ", "Spatial EQ"},
        {"Time**", "Time*"},
    };
    for (const auto& [row, title] : cases)
        EXPECT_EQ(record(1, 0, row, "X").sectionTitle(), title) << row;
}

TEST(EditorParameterMetadata, RangeDescriptionNeedsAConfirmedRange)
{
    // Bit 0 of the flags adds the Tempo wording, but only to a confirmed range; the built-in
    // record with the same flag gets the waiting text. A confirmed maximum of 0 is still shown as
    // a range, although such a parameter is inactive.
    EXPECT_EQ(record(1, 34, "Time", "Pre Delay", 500, Source::device, 0x01).rangeDescription(),
              "0 \u2014 500, or Tempo-linked");
    EXPECT_EQ(record(1, 34, "Time", "Pre Delay", 0, Source::deviceMap).rangeDescription(), "0 \u2014 0");
    EXPECT_EQ(record(1, 34, "Time", "Pre Delay", 500, Source::builtIn, 0x01).rangeDescription(),
              "Unavailable \u2014 waiting for the built-in device map or parameter specification (0x16); read-only");
}

TEST(EditorParameterMetadata, CatalogOrderRanksHeadingsThenTypeThenOffset)
{
    // Unlisted headings rank after every listed one; among them (Time A, Spatial EQ) the offset decides.
    std::vector<EditorParameterMetadata> records = {
        record(1, 40, "Time A", "Pre Delay"), record(1, 3, "Time", "Mid Rt"),
        record(2, 0, "Time", "Decay"),        record(1, 1, "Time", "Low Rt"),
        record(1, 20, "Spatial EQ", "Gain"),  record(1, 90, "Controls", "Mix"),
        record(2, 0, "Tempo", "Rate"),        record(1, 22, "Algorithm", "Parameter 22"),
    };
    // The heading outweighs the key: Controls at offset 90 comes before Time at offset 1. Within
    // Time, Type 1 offsets 1 and 3 come before Type 2 offset 0.
    EditorParameterMetadata::sortInCatalogOrder(records);
    std::vector<std::string> order;
    for (const auto& r : records)
        order.push_back(r.rowName + "/" + r.key.label());
    EXPECT_EQ(order, (std::vector<std::string>{"Controls/1:90", "Time/1:1", "Time/1:3", "Time/2:0", "Tempo/2:0",
                                               "Algorithm/1:22", "Spatial EQ/1:20", "Time A/1:40"}));
}

TEST(EditorParameterMetadata, EntryFindsTheFirstRecordOfAPatchDestination)
{
    const std::vector<EditorParameterMetadata> records = {
        record(1, 1, "LFO1", "Rate", 100, Source::deviceMap, 0, 1, 0),
        record(1, 24, "Controls", "In Lvl", 15, Source::deviceMap, 0, 0, 1),
        record(1, 25, "Controls", "Twin", 15, Source::deviceMap, 0, 0, 1),
    };
    // The arguments are the destination list, then the index in it. The last two records share
    // list 0, index 1, and since equality covers the name, this shows that "In Lvl" is returned
    // and not "Twin".
    EXPECT_EQ(EditorParameterMetadata::entry(0, 1, records), records[1]);
    EXPECT_EQ(EditorParameterMetadata::entry(1, 0, records), records[0]);
    EXPECT_EQ(EditorParameterMetadata::entry(1, 1, records), std::nullopt);
}

TEST(EditorParameterMetadata, SourceSelectorSliderWalksTheSourceCodes)
{
    const auto selector = record(2, 30, "Control Sources", " T Src ", 255);
    ASSERT_TRUE(selector.isControlSourceSelector());
    // Positions up to 162 are the codes themselves, and the two above them stand for 254 and 255,
    // so the slider ends at 164 and not at 255.
    EXPECT_EQ(selector.sliderMaximum(), 164);

    // Raw codes in the gap between 162 and 254 still get a position, but need not come back from
    // it: 163 sits at 163, and that position gives 254. A raw 300 lies beyond the codes and goes
    // to 0.
    const std::pair<uint16_t, double> positions[] = {
        {0, 0},     {162, 162}, {200, 163}, {201, 162}, {163, 163},
        {164, 164}, {253, 162}, {254, 163}, {255, 164}, {300, 0},
    };
    for (const auto& [raw, position] : positions)
        EXPECT_EQ(selector.sliderPosition(raw), position) << raw;

    // The position is rounded first and turned into a code afterwards: 162.5 becomes 163 and so
    // 254. A huge finite position stops at the top, 255, while NaN and infinity give 0.
    const std::pair<double, uint16_t> raws[] = {
        {163.6, 255},
        {163.4, 254},
        {162.5, 254},
        {-3, 0},
        {1e300, 255},
        {12.49, 12},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), 0},
    };
    for (const auto& [position, raw] : raws)
        EXPECT_EQ(selector.rawValue(position), raw) << position;
}

TEST(EditorParameterMetadata, PlainSliderIsTheRawValueClampedToSixteenBits)
{
    const auto plain = record(1, 34, "Time", "Pre Delay", 0);
    EXPECT_FALSE(plain.isControlSourceSelector());
    // A maximum of 0 still gives the slider a length of 1, so its range is not empty. The position
    // is not held to the maximum: 300 stays 300.
    EXPECT_EQ(plain.sliderMaximum(), 1);
    EXPECT_EQ(record(1, 34, "Time", "Pre Delay", 500).sliderMaximum(), 500);
    EXPECT_EQ(plain.sliderPosition(300), 300);

    // Converting a double outside the integer type's range is undefined in C++, so the value has
    // to be brought into 0 to 65535 before the cast. A half goes up, 2.5 to 3, and NaN needs its
    // own answer, 0, because it compares false with both bounds.
    const std::pair<double, uint16_t> raws[] = {
        {70000.2, 65535},
        {-0.4, 0},
        {-0.5, 0},
        {2.5, 3},
        {-1e300, 0},
        {-std::numeric_limits<double>::infinity(), 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& [position, raw] : raws)
        EXPECT_EQ(plain.rawValue(position), raw) << position;
}

TEST(EditorParameterMetadata, OnlyFullRangeTypeTwoSourcesAreSelectors)
{
    // Type 2, a maximum of 255 and a known name are needed together; the first four records each
    // miss one of them.
    EXPECT_FALSE(record(2, 6, "Control Sources", "Src", 127).isControlSourceSelector());
    EXPECT_FALSE(record(1, 6, "Control Sources", "Src", 255).isControlSourceSelector());
    EXPECT_FALSE(record(2, 6, "Control Sources", "Source", 255).isControlSourceSelector());
    EXPECT_FALSE(record(2, 6, "Control Sources", "Src\n", 255).isControlSourceSelector()); // spaces only are trimmed
    EXPECT_TRUE(record(2, 6, "Control Sources", "Trigger", 255).isControlSourceSelector());
}

TEST(EditorParameterMetadata, IdentityIsTheKeyButEqualityIsEveryField)
{
    const auto a = record(1, 34, "Time", "Pre Delay", 500);
    auto b = a;
    // One field differs, 500 against 501. The id remains 1:34, while equality and the hash both
    // take the maximum into account.
    b.maximumValue = 501;
    EXPECT_EQ(a.id(), b.id());
    EXPECT_NE(a, b);
    EXPECT_NE(std::hash<EditorParameterMetadata>{}(a), std::hash<EditorParameterMetadata>{}(b));
}

TEST(EditorParameterMetadata, JsonRoundTripsAndRejectsOutOfRangeFields)
{
    // The index of 300 does not fit in eight bits, so a round trip that cut it to a byte would
    // return 44 and fail.
    const auto original = record(2, 30, "Control Sources", "Sample & Hold Trigger", 255, Source::device, 9, 127, 300);
    const nlohmann::json j = original;
    EXPECT_EQ(j.get<EditorParameterMetadata>(), original);

    for (const char* field : {"maximumValue", "flags", "destinationListID"}) {
        nlohmann::json bad = j;
        // 70000 is too large for all three fields. A plain narrowing cast would accept it, as 4464
        // in sixteen bits or 112 in eight, so the range has to be checked before the value is
        // stored.
        bad[field] = 70000;
        EXPECT_THROW(bad.get<EditorParameterMetadata>(), nlohmann::json::exception) << field;
    }
    nlohmann::json wrongType = j;
    // A number is not taken for a boolean, not even 1.
    wrongType["cameFromDevice"] = 1;
    EXPECT_THROW(wrongType.get<EditorParameterMetadata>(), nlohmann::json::exception);
    nlohmann::json badKey = j;
    // 256 is the first value too large for the type byte; cut to eight bits it would pass as Type
    // 0.
    badKey["key"]["type"] = 256;
    EXPECT_THROW(badKey.get<EditorParameterMetadata>(), nlohmann::json::exception);
}

} // namespace
} // namespace ostrel
