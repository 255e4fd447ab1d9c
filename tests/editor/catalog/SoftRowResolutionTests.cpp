/*
 * Checks how a soft row slot, given as a one-byte code and an optional label, is resolved to a
 * parameter record of the catalog. Without a label the position decides; with one, the name is
 * compared too, and the records must have been confirmed by the device or its map.
 * mappedSoftRowEntry works from a name without a position and refuses ties. A doubtful case gives
 * nothing rather than a guess.
 */
#include "CatalogTestRecords.h"

#include "protocol/PCMEffect.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::record;
using testing::Source;
using Records = std::vector<EditorParameterMetadata>;

// The built-in table of an algorithm, as if the device map or the device had described it.
Records catalogOf(uint8_t algorithm, Source source)
{
    PCMEffect effect = PCMEffect::emptyRegister();
    effect.algorithmID = algorithm;
    Records records = EditorParameterMetadata::builtInCatalog(effect);
    // Both flags are written on each record, so builtIn leaves both false and the other two
    // sources set exactly one.
    for (auto& r : records) {
        r.cameFromDevice = source == Source::device;
        r.cameFromDeviceMap = source == Source::deviceMap;
    }
    return records;
}

// Puts row, name and key into one string, so a failed comparison shows which record was picked; an
// empty result becomes a word of its own.
std::string nameOf(const std::optional<EditorParameterMetadata>& r)
{
    return r ? r->rowName + "/" + r->parameterName + "@" + r->key.label() : "nothing";
}

TEST(SoftRowMatchingKey, SpellsOutAndKeepsOnlyLettersAndNumbers)
{
    // Abbreviations are spelled out word by word, and a capital inside a word starts a new one, so
    // RvbOutLvl reads like Rvb Out Lvl. Letters beyond ASCII are kept and lowered as well. Text
    // without letters or digits gives an empty key.
    const std::pair<const char*, const char*> cases[] = {
        {"Mstr Lvl", "masterlevel"},
        {"Design B", "designb"},
        {"Rvb Out", "reverbout"},
        {"RvbOutLvl", "reverboutlevel"},
        {"Dly L", "delayl"},
        {"Rfl Mstr", "reflectmaster"},
        {"Env L+R", "envlr"},
        {"Größe 2", "größe2"},
        {"ΔT", "δt"},
        {"  ", ""},
        {"?", ""},
    };
    for (const auto& [text, key] : cases)
        EXPECT_EQ(EditorParameterMetadata::matchingKey(text), key) << text;
}

TEST(SoftRowEntry, CodesOutsideTheAlgorithmsRowsNameNothing)
{
    // A code holds the row in its high four bits and the column in the low four. 224 is 0xE0 and
    // 255 is 0xFF, so they ask for rows 14 and 15.
    const Records catalog = catalogOf(0, Source::deviceMap);
    for (int algorithm : {0, 1, 7, 14, 15, 127})
        for (int code : {224, 255})
            EXPECT_EQ(EditorParameterMetadata::softRowEntry(uint8_t(code), uint8_t(algorithm), std::nullopt, catalog),
                      std::nullopt)
                << algorithm << " " << code;
    EXPECT_EQ(EditorParameterMetadata::softRowEntry(0x52, 1, std::nullopt, catalogOf(1, Source::builtIn)),
              std::nullopt);
    // 0x21 works for algorithm 0, but 15 lies past the last named algorithm, so the same code and
    // catalog give nothing.
    EXPECT_EQ(EditorParameterMetadata::softRowEntry(0x21, 15, std::nullopt, catalog), std::nullopt);
}

TEST(SoftRowEntry, WithoutALabelThePositionPicksTheRecord)
{
    // Row 2, column 1. The built-in table is enough here because there is no label to compare with
    // it.
    EXPECT_EQ(nameOf(EditorParameterMetadata::softRowEntry(0x21, 0, std::nullopt, catalogOf(0, Source::builtIn))),
              "Design/Diffusion@1:27");
    EXPECT_EQ(nameOf(EditorParameterMetadata::softRowEntry(0x00, 0, std::nullopt, catalogOf(0, Source::deviceMap))),
              "Controls/Mix@1:0");
    // Row 5 of Chamber / Inverse is either Time B or Design B.
    EXPECT_EQ(nameOf(EditorParameterMetadata::softRowEntry(0x55, 7, std::nullopt, catalogOf(7, Source::device))),
              "Design B/Duration@1:63");
    EXPECT_EQ(EditorParameterMetadata::softRowEntry(0x2F, 0, std::nullopt, catalogOf(0, Source::deviceMap)),
              std::nullopt); // no sixteenth Design position
}

TEST(SoftRowEntry, ALabelPicksByNameButOnlyFromConfirmedRecords)
{
    const auto fromMap =
        EditorParameterMetadata::softRowEntry(0x21, 0, "Design Diffusion", catalogOf(0, Source::deviceMap));
    EXPECT_EQ(nameOf(fromMap), "Design/Diffusion@1:27");
    EXPECT_TRUE(fromMap->cameFromDeviceMap);
    // Nothing confirms the built-in table, so a label cannot be matched against it.
    EXPECT_EQ(EditorParameterMetadata::softRowEntry(0x21, 0, "Design Diffusion", catalogOf(0, Source::builtIn)),
              std::nullopt);
    // The label's name wins over the position: column 0 is Size.
    EXPECT_EQ(nameOf(EditorParameterMetadata::softRowEntry(0x20, 0, "Design Spread", catalogOf(0, Source::device))),
              "Design/Spread@1:31");
}

TEST(SoftRowEntry, ALabelOfAnotherRowNamesNothing)
{
    // The position alone would give Design/Diffusion. A label that contradicts the row must not
    // fall back to the position.
    EXPECT_EQ(EditorParameterMetadata::softRowEntry(0x21, 0, "Echo Feedback", catalogOf(0, Source::deviceMap)),
              std::nullopt);
}

TEST(SoftRowEntry, AMasterLabelTakesThePositionsMasterControl)
{
    // The keys differ, delaymaster against masterdelay, so the match rests on this position
    // holding the row's master control and not on equal names.
    EXPECT_EQ(nameOf(EditorParameterMetadata::softRowEntry(0x40, 0, "Delay Master", catalogOf(0, Source::deviceMap))),
              "Delay/Mstr Dly@1:53");
    EXPECT_EQ(EditorParameterMetadata::softRowEntry(0x43, 0, "Delay Master", catalogOf(0, Source::deviceMap)),
              std::nullopt); // column 3 is Dly L: the label does not name it
}

TEST(SoftRowEntry, APositionTheDeviceMarksInactiveNamesNothing)
{
    Records catalog = catalogOf(0, Source::device);
    // 1:27 is the record that 0x21 points to, so its flag has to block the lookup both with a
    // label and without one.
    for (auto& r : catalog)
        if (r.key == PCMParameterKey{1, 27})
            r.flags |= EditorParameterMetadata::inactiveFlag;
    EXPECT_EQ(EditorParameterMetadata::softRowEntry(0x21, 0, "Design Something", catalog), std::nullopt);
    EXPECT_EQ(EditorParameterMetadata::softRowEntry(0x21, 0, std::nullopt, catalog), std::nullopt);
}

TEST(SoftRowMatchScore, ScoresByHowWellTheTargetNamesTheRecord)
{
    const auto delayMaster = record(1, 52, "Delay", "Mstr Lvl", 100, Source::deviceMap);
    // The score is the length of the parameter's key, plus a tier, plus 2 for the device or 1 for
    // the map. The tier is 1000 when the target is the whole name, 700 when the row name fits too,
    // with the row's letters added, and 500 when a long name fits under a different row.
    EXPECT_EQ(delayMaster.matchScore("masterlevel"), 11 + 1000 + 1);
    EXPECT_EQ(delayMaster.matchScore("delaymasterlevel"), 11 + 700 + 5 + 1);
    EXPECT_EQ(delayMaster.matchScore("reflectmasterlevel"), 11 + 500 + 1);
    EXPECT_EQ(record(1, 1, "Time", "Size", 100, Source::device).matchScore("designsize"),
              std::nullopt); // short name, wrong row
    // An empty row name contradicts nothing: it earns the 700 tier with 0 letters added.
    EXPECT_EQ(record(1, 1, "", "Size", 100, Source::device).matchScore("designsize"), 4 + 700 + 2);
    // A name of "?" has an empty key, which must not count as equal to an empty target.
    EXPECT_EQ(record(1, 1, "?", "?", 100, Source::device).matchScore(""), std::nullopt);
    // This case and the next two each change one thing that rules a record out: an unconfirmed
    // source, a key starting with 2, and 0 in place of 100.
    EXPECT_EQ(record(1, 1, "Time", "Size", 100, Source::builtIn).matchScore("size"), std::nullopt);
    EXPECT_EQ(record(2, 1, "Time", "Size", 100, Source::device).matchScore("size"), std::nullopt);
    EXPECT_EQ(record(1, 1, "Time", "Size", 0, Source::device).matchScore("size"), std::nullopt);
    EXPECT_EQ(record(1, 1, "Time", "Größe", 100, Source::device).matchScore("größe"),
              5 + 1000 + 2); // characters, not bytes
}

TEST(MappedSoftRowEntry, ResolvesANameAloneOrNothingWhenAmbiguous)
{
    const Records hall = catalogOf(0, Source::deviceMap);
    // More than one row has this name, so it decides nothing by itself; adding the row in the next
    // case settles it.
    EXPECT_EQ(EditorParameterMetadata::mappedSoftRowEntry("Mstr Lvl", hall), std::nullopt);
    EXPECT_EQ(nameOf(EditorParameterMetadata::mappedSoftRowEntry("Delay Mstr Lvl", hall)), "Delay/Mstr Lvl@1:52");
    EXPECT_EQ(nameOf(EditorParameterMetadata::mappedSoftRowEntry("Diffusion", hall)), "Design/Diffusion@1:27");
    // A row name followed by Master takes the control that leads the row, provided that one is a
    // master control.
    EXPECT_EQ(nameOf(EditorParameterMetadata::mappedSoftRowEntry("Reflect Master", hall)), "Reflect/Mstr Dly@1:56");
    EXPECT_EQ(EditorParameterMetadata::mappedSoftRowEntry("Time Master", hall), std::nullopt); // Time leads with Low Rt
    EXPECT_EQ(EditorParameterMetadata::mappedSoftRowEntry(" - ", hall), std::nullopt);
    // The name that resolved above fails against records that nothing has confirmed.
    EXPECT_EQ(EditorParameterMetadata::mappedSoftRowEntry("Diffusion", catalogOf(0, Source::builtIn)), std::nullopt);

    const Records plate = catalogOf(2, Source::device);
    EXPECT_EQ(EditorParameterMetadata::mappedSoftRowEntry("Time Echo Master", plate), std::nullopt); // two rows fit
    EXPECT_EQ(nameOf(EditorParameterMetadata::mappedSoftRowEntry("Echo Master", plate)), "Echo/Mstr Dly@1:58");
}

} // namespace
} // namespace ostrel
