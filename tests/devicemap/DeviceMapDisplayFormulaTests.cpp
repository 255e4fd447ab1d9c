/*
 * Tests how the texts of a display are computed from the current values of other parameters. The
 * first half drives the resolver directly with a hand-built layer: a rule turns each raw position
 * into a table index, and numeric table texts let the chosen indices be read back. A small value
 * source answers the lookups and records them. The second half validates the formula layer of a
 * synthetic map and then queries a loaded map, where the number of recorded lookups shows whether
 * an answer was computed or came from the cache.
 */
#include "devicemap/DeviceMap.h"
#include "devicemap/DeviceMapDisplayFormulaResolver.h"
#include "devicemap/ScratchFolder.h"
#include "devicemap/SyntheticDeviceMap.h"

#include <functional>
#include <map>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testsupport::ScratchFolder;
using testsupport::SyntheticDeviceMap;
using Role = SyntheticDeviceMap::Role;
using Address = DeviceMapFactoryPresetParameterAddress;
using Rule = DeviceMapDisplayFormulaRule;
using Texts = std::vector<std::string>;

constexpr Address master{1, 0};
constexpr Address link{1, 5};
constexpr Address size{2, 0};

// Table "index" holds the texts "0" to "199", so a result shows the indices the rule chose.
Texts indexTexts(int count)
{
    Texts texts;
    for (int i = 0; i < count; ++i)
        texts.push_back(std::to_string(i));
    return texts;
}

// Supplies the current parameter values. An address absent from known has no value, and asked
// keeps the addresses in the order of the lookups, repeats and misses included.
struct Values {
    std::map<std::pair<int, int>, int64_t> known;
    mutable std::vector<Address> asked;

    DeviceMapParameterValueLookup lookup() const
    {
        // The lookup keeps a pointer to this object, so it must not outlive it. A temporary Values
        // works only within the expression that creates it.
        return [this](const Address& address) -> std::optional<int64_t> {
            asked.push_back(address);
            const auto found = known.find({address.type, address.offset});
            if (found == known.end())
                return std::nullopt;
            return found->second;
        };
    }
};

DeviceMapDisplayFormulas layerWith(std::vector<DeviceMapSizeScale> scales,
                                   std::vector<DeviceMapTempoTable> extraTables = {})
{
    DeviceMapDisplayFormulas layer;
    layer.tables = {{"index", indexTexts(200)}, {"short", indexTexts(4)}};
    layer.tables.insert(layer.tables.end(), extraTables.begin(), extraTables.end());
    layer.sizeScales = std::move(scales);
    return layer;
}

DeviceMapDisplayFormula formulaOf(Rule rule, uint16_t maximum)
{
    // No influencer, centre or scale is set; each test adds what its rule needs, and may take
    // something away again to see the rule give nothing.
    DeviceMapDisplayFormula formula;
    formula.algorithmID = 3;
    formula.type = 1;
    formula.offset = 20;
    formula.rule = rule;
    formula.maximum = maximum;
    formula.tableID = "index";
    return formula;
}

// The indices a formula picks, or nothing.
std::optional<std::vector<int>> indices(const DeviceMapDisplayFormulaResolver& resolver,
                                        const DeviceMapDisplayFormula& formula, const Values& values)
{
    const auto texts = resolver.texts(formula, values.lookup());
    if (!texts)
        return std::nullopt;
    std::vector<int> result;
    for (const auto& text : *texts)
        result.push_back(std::stoi(text));
    return result;
}

std::vector<int> pick(const std::vector<int>& all, std::initializer_list<int> positions)
{
    std::vector<int> picked;
    for (int i : positions)
        picked.push_back(all[size_t(i)]);
    return picked;
}

TEST(DeviceMapDisplayFormulaResolver, MasterLevel)
{
    const DeviceMapDisplayFormulaResolver resolver(layerWith({}));
    auto formula = formulaOf(Rule::masterLevel, 4);
    formula.master = master;
    // Position i takes text i * master / 100, rounded down. With master 50, positions 0 to 4 give
    // 0, 0.5, 1, 1.5 and 2, hence 0, 0, 1, 1, 2. A maximum of 4 means five positions.
    EXPECT_EQ(indices(resolver, formula, {{{{1, 0}, 50}}}), (std::vector<int>{0, 0, 1, 1, 2}));
    EXPECT_EQ(indices(resolver, formula, {{{{1, 0}, 0}}}), (std::vector<int>{0, 0, 0, 0, 0}));
    formula.tableID = "short";
    formula.maximum = 3;
    // Position 3 reads the last of four texts; maximum 4 below asks for a fifth, and then the
    // whole answer is refused, not just the missing text.
    EXPECT_EQ(indices(resolver, formula, {{{{1, 0}, 100}}}), (std::vector<int>{0, 1, 2, 3}));
    formula.maximum = 4; // one text more than the table has
    EXPECT_FALSE(indices(resolver, formula, {{{{1, 0}, 100}}}));
    EXPECT_FALSE(indices(resolver, formula, {})); // master value unknown
    formula.master.reset();
    EXPECT_FALSE(indices(resolver, formula, {{{{1, 0}, 100}}}));
    // Products beyond 64 bits give nothing, never a wrapped index.
    formula = formulaOf(Rule::masterLevel, 4);
    formula.master = master;
    EXPECT_FALSE(indices(resolver, formula, {{{{1, 0}, INT64_MAX / 2}}}));
}

TEST(DeviceMapDisplayFormulaResolver, MasterFeedback)
{
    const DeviceMapDisplayFormulaResolver resolver(layerWith({}));
    auto formula = formulaOf(Rule::masterFeedback, 100);
    formula.master = master;
    formula.centre = 50;
    const auto at = [&](int64_t m) { return *indices(resolver, formula, {{{{1, 0}, m}}}); };
    // Master 50 halves the distance from centre 50: position 0 goes to 25 and 100 to 75. Positions
    // 1, 49, 51 and 99 fall on a half and take the higher index.
    EXPECT_EQ(pick(at(50), {0, 1, 49, 50, 51, 52, 99, 100}), (std::vector<int>{25, 26, 50, 50, 51, 51, 75, 75}));
    EXPECT_EQ(at(100), [] {
        std::vector<int> identity;
        for (int i = 0; i <= 100; ++i)
            identity.push_back(i);
        return identity;
    }());
    EXPECT_EQ(at(0), std::vector<int>(101, 50));
    // The exact values are 33.5, 36.8, 63.2 and 66.5. The last gives 66 although the first goes up
    // to 34, so simply rounding halves upwards would not reproduce this row.
    EXPECT_EQ(pick(at(33), {0, 10, 90, 100}), (std::vector<int>{34, 37, 63, 66}));
    formula.centre.reset();
    EXPECT_FALSE(indices(resolver, formula, {{{{1, 0}, 50}}}));
    // The distance 0 - INT64_MIN does not fit 64 bits, so the rule must give up instead of using
    // it.
    formula.centre = INT64_MIN;
    EXPECT_FALSE(indices(resolver, formula, {{{{1, 0}, 50}}}));
    formula.centre = 50;
    EXPECT_FALSE(indices(resolver, formula, {{{{1, 0}, INT64_MAX / 1000}}}));
}

TEST(DeviceMapDisplayFormulaResolver, LinkSizeSpread)
{
    // The fields are the ID, n listed by size, an offset that gives n as size plus offset, the
    // divisor and the class multiplier.
    const DeviceMapDisplayFormulaResolver resolver(layerWith({{"n3", std::vector<int64_t>{3, 3, 3}, std::nullopt, 2, 1},
                                                              {"zero", std::vector<int64_t>{3}, std::nullopt, 0, 1}}));
    auto formula = formulaOf(Rule::linkSizeSpread, 3);
    formula.link = link;

    // With link 0 the indices are the positions themselves, and the recorded lookups show that
    // only the link was read.
    Values linkOff{{{{1, 5}, 0}}};
    EXPECT_EQ(indices(resolver, formula, linkOff), (std::vector<int>{0, 1, 2, 3})); // no size, no scale needed
    EXPECT_EQ(linkOff.asked, (std::vector<Address>{link}));
    EXPECT_FALSE(indices(resolver, formula, {{{{1, 5}, 1}}})); // no scale

    formula.size = size;
    formula.sizeScaleID = "n3";
    // Size 2 selects n = 3 and the divisor is 2, so positions 0 to 3 give 0, 1.5, 3 and 4.5, cut
    // to 0, 1, 3 and 4.
    EXPECT_EQ(indices(resolver, formula, {{{{1, 5}, 1}, {{2, 0}, 2}}}), (std::vector<int>{0, 1, 3, 4}));
    EXPECT_FALSE(indices(resolver, formula, {{{{1, 5}, 1}, {{2, 0}, 3}}})); // no n for size 3
    EXPECT_FALSE(indices(resolver, formula, {{{{1, 5}, 1}}}));              // size unknown
    // A divisor of 0 gives no texts instead of dividing by zero.
    formula.sizeScaleID = "zero";
    EXPECT_FALSE(indices(resolver, formula, {{{{1, 5}, 1}, {{2, 0}, 0}}}));
}

TEST(DeviceMapDisplayFormulaResolver, ClassRules)
{
    std::vector<DeviceMapTempoTable> classTables;
    for (int k = 1; k <= 20; ++k)
        classTables.push_back({"class" + std::to_string(k), Texts(4, "class " + std::to_string(k))});
    const DeviceMapDisplayFormulaResolver resolver(
        layerWith({{"explicit", std::vector<int64_t>{31, 15, 32, -17}, std::nullopt, 1, 1},
                   {"double", std::vector<int64_t>{32}, std::nullopt, 1, 2},
                   {"huge", std::nullopt, INT64_MAX - 1, 1, 1}},
                  classTables));
    std::vector<std::string> ids;
    // Class k is found at index k - 1 of this list, so classes run from 1 to 20, and a class of 0
    // or below has no table.
    for (int k = 1; k <= 20; ++k)
        ids.push_back("class" + std::to_string(k));

    auto formula = formulaOf(Rule::sizeClass, 3);
    formula.tableID.reset();
    formula.classTableIDs = ids;
    formula.size = size;
    formula.sizeScaleID = "explicit";
    // Takes Values by value, which keeps the object alive while its lookup is in use. The formula
    // is captured by reference, so the edits between the calls take effect.
    const auto first = [&](Values values) -> std::optional<std::string> {
        const auto texts = resolver.texts(formula, values.lookup());
        return texts ? std::optional(texts->front()) : std::nullopt;
    };
    // The results fit n times the multiplier, divided by 16 and truncated: 31 / 16 gives 1, 15 /
    // 16 gives 0, and 32 * 2 / 16 gives 4.
    EXPECT_EQ(first({{{{2, 0}, 0}}}), "class 1"); // n 31: class 1
    EXPECT_FALSE(first({{{{2, 0}, 1}}}));         // n 15: class 0
    EXPECT_FALSE(first({{{{2, 0}, 3}}}));         // n -17: class -1
    formula.sizeScaleID = "double";
    EXPECT_EQ(first({{{{2, 0}, 0}}}), "class 4"); // n 32, multiplier 2: class 4
    formula.sizeScaleID = "huge";
    EXPECT_FALSE(first({{{{2, 0}, 5}}})); // n beyond 64 bits

    formula.rule = Rule::linkSizeClass;
    formula.link = link;
    formula.sizeScaleID = "explicit";
    // Link 0 selects class 20 with the size unknown, while link 1 goes by the class of the size.
    EXPECT_EQ(first({{{{1, 5}, 0}}}), "class 20");
    EXPECT_EQ(first({{{{1, 5}, 1}, {{2, 0}, 0}}}), "class 1");
    (*formula.classTableIDs)[19] = "";
    EXPECT_FALSE(first({{{{1, 5}, 0}}}));
    formula.classTableIDs.reset();
    EXPECT_FALSE(first({{{{1, 5}, 0}}}));
}

TEST(DeviceMapSizeScale, NAndClassOfASize)
{
    const DeviceMapSizeScale listed{"s", std::vector<int64_t>{7, 8, -17}, std::nullopt, 1, 1};
    // The list has n for sizes 0 to 2; -1 and 3 lie just outside.
    EXPECT_FALSE(listed.nForSize(-1));
    EXPECT_EQ(listed.nForSize(1), 8);
    EXPECT_FALSE(listed.nForSize(3));
    EXPECT_EQ(listed.sizeClass(2), -1); // truncation toward zero, not -2
    const DeviceMapSizeScale offset{"s", std::nullopt, 3, 1, 1};
    EXPECT_EQ(offset.nForSize(10), 13);
    EXPECT_FALSE(DeviceMapSizeScale({"s", std::nullopt, std::nullopt, 1, 1}).nForSize(10));
    EXPECT_FALSE(DeviceMapSizeScale({"s", std::nullopt, INT64_MAX, 1, 1}).nForSize(1));
}

TEST(DeviceMapDisplayFormulaResolver, TheFirstOfRepeatedIdsServes)
{
    const DeviceMapDisplayFormulaResolver resolver(layerWith({}, {{"index", Texts(200, "later")}}));
    auto formula = formulaOf(Rule::masterLevel, 1);
    formula.master = master;
    // The later table would answer "later" for both positions, so "0" and "1" prove that the table
    // placed first was used.
    EXPECT_EQ(resolver.texts(formula, Values{{{{1, 0}, 100}}}.lookup()), (Texts{"0", "1"}));
}

std::optional<std::string> checkFailure(const SyntheticDeviceMap& synthetic)
{
    const auto [document, digests] = synthetic.anchored();
    try {
        DeviceMap::validateDisplayFormulas(document, digests);
        return std::nullopt;
    } catch (const DeviceMap::LoadFailure& failure) {
        return failure.message;
    }
}

SyntheticDeviceMap withFormulas()
{
    SyntheticDeviceMap synthetic;
    synthetic.addDisplayFormulas();
    return synthetic;
}

// Formulas 2a and 2a + 1 are algorithm a's "Level" (master level) and "Spread" (link, size).
DeviceMapDisplayFormula& formulaAt(SyntheticDeviceMap& s, size_t index)
{
    return s.document.displayFormulas->parameters[index];
}

TEST(DeviceMapDisplayFormulas, LayerCheck)
{
    EXPECT_EQ(checkFailure(withFormulas()), std::nullopt);
    EXPECT_EQ(checkFailure(SyntheticDeviceMap()), "The device map has no display formulas.");
    const std::string version = "The display formula layer has an unexpected version, anchor or count.";
    const std::string spread4 = "Display formula 4/Reverb/Spread does not match the map.";
    const std::vector<std::string> twentyTables(20, "spread-texts");

    struct Case {
        const char* what;
        std::function<void(SyntheticDeviceMap&)> edit;
        std::optional<std::string> message;
    };
    // This check covers structure: references, maxima, addresses and certain counts. Whether a
    // rule has the inputs it needs is left to the resolver, so a missing master or a zero divisor
    // passes here and shows up later as no texts.
    const Case cases[] = {
        {"grid mismatch", [](auto& s) { s.document.displayFormulas->counts.gridMismatches = 1; }, version},
        {"table count", [](auto& s) { ++s.document.displayFormulas->counts.tables; }, version},
        {"any grid, stale and match counts",
         [](auto& s) {
             // These totals are not compared with the layer, so even negative ones pass; grid
             // mismatches and the table count are checked.
             auto& counts = s.document.displayFormulas->counts;
             counts.gridPoints = -1, counts.gridStalePoints = 99, counts.factoryMatches = -5;
         },
         std::nullopt},
        {"19 class tables", [&](auto& s) { formulaAt(s, 9).classTableIDs = std::vector<std::string>(19, ""); },
         spread4},
        {"an empty entry among 20",
         [&](auto& s) {
             auto ids = std::vector<std::string>(20, "");
             // The entry names a new table with four texts, one for each position up to maximum 3.
             // The table count has to rise with it, or the layer would fail earlier with the
             // version message.
             ids[3] = "spread-texts-4";
             s.document.displayFormulas->tables.push_back({"spread-texts-4", Texts(4, "x")});
             ++s.document.displayFormulas->counts.tables;
             formulaAt(s, 9).classTableIDs = ids;
         },
         std::nullopt},
        {"a class table one text short", [&](auto& s) { formulaAt(s, 9).classTableIDs = twentyTables; }, spread4},
        {"a master at no parameter",
         [](auto& s) {
             formulaAt(s, 8).master = Address{1, 99};
         },
         "Display formula 4/Reverb/Level does not match the map."},
        {"an unknown size scale", [](auto& s) { formulaAt(s, 9).sizeScaleID = "other"; }, spread4},
        {"an unknown table", [](auto& s) { formulaAt(s, 9).tableID = "other"; }, spread4},
        {"another maximum", [](auto& s) { formulaAt(s, 9).maximum = 4; }, spread4},
        {"the same address twice",
         [](auto& s) { formulaAt(s, 9).type = formulaAt(s, 8).type, formulaAt(s, 9).offset = formulaAt(s, 8).offset; },
         spread4},
        {"master level without a master", [](auto& s) { formulaAt(s, 8).master.reset(); }, std::nullopt},
        {"a zero divisor", [](auto& s) { s.document.displayFormulas->sizeScales[0].divisor = 0; }, std::nullopt},
    };
    for (const auto& c : cases) {
        auto synthetic = withFormulas();
        c.edit(synthetic);
        EXPECT_EQ(checkFailure(synthetic), c.message) << c.what;
    }
}

// The map is loaded once and shared, along with its cache of answers. A test that counts lookups
// therefore needs a formula whose answers no other test has requested, or a map of its own.
class DeviceMapDisplayFormulaTexts : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        auto synthetic = withFormulas();
        formulaAt(synthetic, 6).master.reset(); // algorithm 3's "Level": a rule without its master
        map = synthetic.load(folder->path());
        ASSERT_TRUE(map->displayFormulaStatus().isAvailable()) << *map->displayFormulaStatus().degradationReason;
    }
    static void TearDownTestSuite() { map.reset(); }

    static inline std::unique_ptr<ScratchFolder> folder = std::make_unique<ScratchFolder>();
    static inline std::shared_ptr<const DeviceMap> map;
};

TEST_F(DeviceMapDisplayFormulaTexts, KeyNamesTheFormulaAndItsInfluencers)
{
    const auto spread = *map->displayFormula(3, PCMParameterType::patchable, 6);
    EXPECT_EQ(spread.influencers(), (std::vector<Address>{link, size}));
    // The key is algorithm/type/offset, then @ and the influencers' values in the order of
    // influencers(). An unknown value becomes a lone hyphen, which stays distinct from a negative
    // number such as -2.
    EXPECT_EQ(DeviceMap::displayFormulaTextKey(spread, Values{{{{1, 5}, 1}}}.lookup()), "3/1/6@1,-");
    EXPECT_EQ(DeviceMap::displayFormulaTextKey(spread, Values{{{{1, 5}, -2}, {{2, 0}, 7}}}.lookup()), "3/1/6@-2,7");
    auto formula = formulaOf(Rule::linkSizeSpread, 3);
    formula.link = link;
    formula.size = size;
    EXPECT_EQ(DeviceMap::displayFormulaTextKey(formula, Values{{{{1, 5}, 1}}}.lookup()), "3/1/20@1,-");
    formula.link.reset();
    formula.size.reset();
    EXPECT_EQ(DeviceMap::displayFormulaTextKey(formula, Values{}.lookup()), "3/1/20@");
}

TEST_F(DeviceMapDisplayFormulaTexts, AnswersComeFromTheCacheUntilAnInfluencerChanges)
{
    const auto spread = *map->displayFormula(7, PCMParameterType::patchable, 6);
    Values values{{{{1, 5}, 1}, {{2, 0}, 2}}};
    const auto first = map->displayFormulaTexts(spread, values.lookup());
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, (Texts{"sp 0", "sp 3", "sp 6", "sp 9"})); // n = size + 1 = 3, divisor 1
    EXPECT_EQ(values.asked.size(), 4u);                         // the key, then the computation
    values.asked.clear();
    EXPECT_EQ(map->displayFormulaTexts(spread, values.lookup()), first);
    EXPECT_EQ(values.asked.size(), 2u); // the key only
    // Size 3 makes n = 4, so the last position, 3, reads index 12. The new size also changes the
    // key, which is why the old answer is not found.
    values.known[{2, 0}] = 3;
    values.asked.clear();
    EXPECT_EQ(map->displayFormulaTexts(spread, values.lookup())->back(), "sp 12");
    EXPECT_EQ(values.asked.size(), 4u);

    // No texts is an answer too, and is kept.
    const auto level = *map->displayFormula(3, PCMParameterType::patchable, 4);
    Values none;
    EXPECT_FALSE(map->displayFormulaTexts(level, none.lookup()));
    EXPECT_FALSE(map->displayFormulaTexts(level, none.lookup()));
}

TEST_F(DeviceMapDisplayFormulaTexts, TheCacheEmptiesPastItsLimit)
{
    // A fresh map, so that the count of stored answers is known.
    ScratchFolder otherFolder;
    const auto fresh = withFormulas().load(otherFolder.path());
    const auto level = *fresh->displayFormula(9, PCMParameterType::patchable, 4);
    // One lookup, for the master in the key, means the cache answered; a second one means the
    // texts were computed. Fresh Values for each call start the count at 0.
    const auto callsFor = [&](int64_t masterValue) {
        Values values{{{{1, 0}, masterValue}}};
        fresh->displayFormulaTexts(level, values.lookup());
        return values.asked.size();
    };
    // Values 0 to 4096 store 4097 answers. The limit is compared before storing, so the last of
    // these goes in with 4096 present and empties nothing.
    for (int64_t m = 0; m < 4097; ++m)
        ASSERT_EQ(callsFor(m), 2u);
    EXPECT_EQ(callsFor(0), 1u);    // 4097 stored: still an answer from the cache
    EXPECT_EQ(callsFor(5000), 2u); // a miss past the limit empties the cache and stores one
    EXPECT_EQ(callsFor(0), 2u);    // so the first answer is computed again
    EXPECT_EQ(callsFor(5000), 1u);
}

TEST(DeviceMapDisplayFormulas, AMissingOrRejectedLayerAnswersNothing)
{
    ScratchFolder folder;
    const auto map = SyntheticDeviceMap().load(folder.path());
    EXPECT_TRUE(map->status().isAvailable());
    EXPECT_EQ(map->displayFormulaStatus().degradationReason, "The device map has no display formulas.");
    EXPECT_FALSE(map->displayFormula(3, PCMParameterType::patchable, 4));
    auto formula = formulaOf(Rule::masterLevel, 4);
    formula.master = master;
    Values values{{{{1, 0}, 50}}};
    EXPECT_FALSE(map->displayFormulaTexts(formula, values.lookup()));
    // The formula has its master and a known value for it; without the layer the request ends
    // before a single value is read, even for the cache key.
    EXPECT_TRUE(values.asked.empty());
}

} // namespace
} // namespace ostrel
