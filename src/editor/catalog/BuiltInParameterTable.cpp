// The parameter table the program carries for when neither the device map nor the device has
// described the algorithm: records without either source flag, shown read-only until confirmed.

#include "editor/catalog/EditorParameterMetadata.h"

#include "protocol/PCMEffect.h"

#include <algorithm>
#include <map>

#include <fmt/format.h>

namespace ostrel {
namespace {

// One line of the tables below. The type number is left out because records() supplies it for a
// whole list. Rows are written as bare braces in this field order, so a constant too large for its
// field does not compile, but swapping two neighbours of the same type, such as flags and list,
// does.
struct Row {
    // Position among the parameters of the list's type. With the type it forms the record's key,
    // so type 1 offset 10 (Follow Env R) and type 2 offset 10 (Tap Duration) are different
    // parameters.
    int offset;
    // Heading the parameter stands under. sectionTitle() later folds some of these together:
    // "LFO1", "Follow" and "Sw 1" all become "Modulation".
    const char* row;
    // Not unique by itself: Random Hall has a "Dly L" under both Reflect and Delay, so the heading
    // is needed to tell them apart.
    const char* parameter;
    // Highest value, inclusive, with 0 as the lowest. It must not be 0 for a usable parameter,
    // since isActive() drops a record whose maximum is 0.
    uint16_t maximum;
    // Bit mask copied unchanged into the record. The rows use 1 on the LFO and switch rates and on
    // many delay times, and 0 elsewhere, for example on each "Mstr Dly".
    uint8_t flags;
    // Destination list the parameter belongs to: 1 for the modulation generators, 0 for Mix and
    // the algorithms' own parameters, noList for type 2.
    uint8_t list;
    // Place within that list, which need not follow the offset: AR Env Attack has offset 12 but
    // index 8. EditorParameterMetadata::entry() returns the first match for a list and index, so a
    // pair used twice would hide the later record.
    uint16_t index;
};

// These two are parameter type numbers, used as the first half of each key, and not bits for
// Row::flags.
constexpr uint8_t patchable = 1;
constexpr uint8_t nonPatchable = 2;
// Also written in the index column of type 2 rows, where it widens to uint16_t. Those rows all
// share one list and index pair, so the pair cannot identify any of them.
constexpr uint8_t noList = EditorParameterMetadata::noDestinationList;

EditorParameterMetadata record(uint8_t type, const Row& row)
{
    // The values go in by position. The last two are cameFromDevice and cameFromDeviceMap; both
    // stay false, which is what makes isEditableLive() refuse these records and rangeDescription()
    // report them as read-only.
    return EditorParameterMetadata{PCMParameterKey{type, row.offset},
                                   row.row,
                                   row.parameter,
                                   row.maximum,
                                   row.flags,
                                   row.list,
                                   row.index,
                                   false,
                                   false};
}

// Turns a table into full records of one type, keeping the order of the rows. It checks nothing: a
// repeated offset would give two records with the same key.
std::vector<EditorParameterMetadata> records(uint8_t type, std::initializer_list<Row> rows)
{
    std::vector<EditorParameterMetadata> list;
    list.reserve(rows.size());
    for (const auto& row : rows)
        list.push_back(record(type, row));
    return list;
}

// clang-format off
// Type 1 offsets 0-21: mix and the modulation generators, the same in every algorithm.
const std::vector<EditorParameterMetadata>& commonModulationList()
{
    // Built on the first call and shared by later ones; C++ guarantees that two threads arriving
    // together build it once. Mix takes index 0 of list 0, which is why the algorithm lists below
    // start at index 1, while the generators fill list 1 from 0 to 20.
    static const auto list = records(patchable, {
        {0, "Controls", "Mix", 100, 0, 0, 0},
        {1, "LFO1", "Rate", 1000, 1, 1, 0},
        {2, "LFO1", "Shape", 6, 0, 1, 1},
        {3, "LFO1", "P Width", 98, 0, 1, 2},
        {4, "LFO1", "Depth", 100, 0, 1, 3},
        {5, "LFO2", "Rate", 1000, 1, 1, 4},
        {6, "LFO2", "Shape", 6, 0, 1, 5},
        {7, "LFO2", "P Width", 98, 0, 1, 6},
        {8, "LFO2", "Depth", 100, 0, 1, 7},
        {9, "Follow", "Env L", 500, 0, 1, 11},
        {10, "Follow", "Env R", 500, 0, 1, 12},
        {11, "Follow", "Env L+R", 500, 0, 1, 13},
        {12, "AR Env", "Attack", 500, 0, 1, 8},
        {13, "AR Env", "Release", 500, 0, 1, 9},
        {14, "AR Env", "Mode", 3, 0, 1, 10},
        {15, "Sw 1", "Mode", 2, 0, 1, 16},
        {16, "Sw 1", "Rate", 1000, 1, 1, 14},
        {17, "Sw 1", "P Width", 98, 0, 1, 15},
        {18, "Sw 2", "Mode", 2, 0, 1, 19},
        {19, "Sw 2", "Rate", 1000, 1, 1, 17},
        {20, "Sw 2", "P Width", 98, 0, 1, 18},
        {21, "Delay", "DlyTime", 250, 1, 1, 20},
    });
    return list;
}

// Type 2 offsets 0-31: tempo, thresholds, control sources and the performance-control limits.
const std::vector<EditorParameterMetadata>& commonType2List()
{
    // The control limits come in threes, lower, upper and mid point, starting at 13 for ADJUST.
    // Custom n starts at 13 + 3n, so Custom 2 has 19, 20 and 21. The source rows have maximum 255,
    // but names such as "AR Env Source" are not among sourceSelectorNames(), so their sliders work
    // on the plain value 0-255 and not on the source code table.
    static const auto list = records(nonPatchable, {
        {0, "Tempo", "Rate", 360, 0, noList, noList},
        {1, "Modulation", "AR Threshold", 127, 0, noList, noList},
        {2, "Modulation", "Switch 1 Threshold", 127, 0, noList, noList},
        {3, "Modulation", "Switch 2 Threshold", 127, 0, noList, noList},
        {4, "Modulation", "Latch Low Threshold", 127, 0, noList, noList},
        {5, "Modulation", "Latch High Threshold", 127, 0, noList, noList},
        {6, "Control Sources", "AR Env Source", 255, 0, noList, noList},
        {7, "Control Sources", "Switch 1 Source", 255, 0, noList, noList},
        {8, "Control Sources", "Switch 2 Source", 255, 0, noList, noList},
        {9, "Control Sources", "Latch Source", 255, 0, noList, noList},
        {10, "Tempo", "Tap Duration", 14, 0, noList, noList},
        {11, "Tempo", "Beat Value", 6, 0, noList, noList},
        {12, "Tempo", "Tap Average", 6, 0, noList, noList},
        {13, "Controls", "ADJUST Lower Limit", 127, 0, noList, noList},
        {14, "Controls", "ADJUST Upper Limit", 127, 0, noList, noList},
        {15, "Controls", "ADJUST Mid Point", 127, 0, noList, noList},
        {16, "Controls", "Custom 1 Lower Limit", 127, 0, noList, noList},
        {17, "Controls", "Custom 1 Upper Limit", 127, 0, noList, noList},
        {18, "Controls", "Custom 1 Mid Point", 127, 0, noList, noList},
        {19, "Controls", "Custom 2 Lower Limit", 127, 0, noList, noList},
        {20, "Controls", "Custom 2 Upper Limit", 127, 0, noList, noList},
        {21, "Controls", "Custom 2 Mid Point", 127, 0, noList, noList},
        {22, "Controls", "Custom 3 Lower Limit", 127, 0, noList, noList},
        {23, "Controls", "Custom 3 Upper Limit", 127, 0, noList, noList},
        {24, "Controls", "Custom 3 Mid Point", 127, 0, noList, noList},
        {25, "Controls", "Custom 4 Lower Limit", 127, 0, noList, noList},
        {26, "Controls", "Custom 4 Upper Limit", 127, 0, noList, noList},
        {27, "Controls", "Custom 4 Mid Point", 127, 0, noList, noList},
        {28, "Control Sources", "Delay Source", 255, 0, noList, noList},
        {29, "Control Sources", "Sample & Hold Source", 255, 0, noList, noList},
        {30, "Control Sources", "Sample & Hold Trigger", 255, 0, noList, noList},
        {31, "Modulation", "Sample & Hold Threshold", 127, 0, noList, noList},
    });
    return list;
}

// The algorithms whose own parameters the program knows; all of list 0.
const std::map<uint8_t, std::vector<EditorParameterMetadata>>& algorithmLists()
{
    // Keyed by algorithm ID. The IDs 0, 1, 2, 5 and 7 have a list; any other, such as 3, goes
    // through the generic scan in builtInCatalog(). The rows start at offset 24 and may skip
    // offsets, for example 35 in Random Hall and 65 in Chamber / Inverse, and a skipped offset has
    // no record. Within each list the indexes run from 1 without gaps or repeats, so a new row
    // needs an index of its own. The vectors are copied into the map once, when it is first built.
    static const std::map<uint8_t, std::vector<EditorParameterMetadata>> lists = {
        // Random Hall
        {0, records(patchable, {
                {24, "Controls", "In Lvl", 15, 0, 0, 1},
                {25, "Controls", "RvbOutLvl", 15, 0, 0, 2},
                {26, "Controls", "Out Width", 720, 0, 0, 3},
                {27, "Design", "Diffusion", 100, 0, 0, 11},
                {28, "Design", "Link", 1, 0, 0, 16},
                {29, "Time", "Low Rt", 9, 0, 0, 4},
                {30, "Time", "Crossover", 62, 0, 0, 6},
                {31, "Design", "Spread", 255, 0, 0, 13},
                {32, "Design", "Size", 63, 0, 0, 10},
                {33, "Time", "Mid Rt", 63, 0, 0, 5},
                {34, "Time", "Pre Delay", 500, 1, 0, 8},
                {36, "Design", "High Cut", 63, 0, 0, 17},
                {37, "Time", "Rt HC", 15, 0, 0, 7},
                {38, "Design", "Spin", 48, 0, 0, 14},
                {39, "Design", "Wander", 255, 0, 0, 15},
                {40, "Design", "Shape", 255, 0, 0, 12},
                {41, "Time", "Shelf", 25, 0, 0, 9},
                {42, "Reflect", "Dly L", 625, 1, 0, 20},
                {43, "Reflect", "Lvl L", 80, 0, 0, 21},
                {44, "Reflect", "Dly R", 625, 1, 0, 22},
                {45, "Reflect", "Lvl R", 80, 0, 0, 23},
                {46, "Delay", "Dly L", 975, 1, 0, 27},
                {47, "Delay", "Lvl L", 80, 0, 0, 28},
                {48, "Delay", "Fbk L", 200, 0, 0, 29},
                {49, "Delay", "Dly R", 975, 1, 0, 30},
                {50, "Delay", "Lvl R", 80, 0, 0, 31},
                {51, "Delay", "Fbk R", 200, 0, 0, 32},
                {52, "Delay", "Mstr Lvl", 100, 0, 0, 25},
                {53, "Delay", "Mstr Dly", 200, 0, 0, 24},
                {54, "Delay", "Mstr Fbk", 100, 0, 0, 26},
                {55, "Reflect", "Mstr Lvl", 100, 0, 0, 19},
                {56, "Reflect", "Mstr Dly", 200, 0, 0, 18},
            })},
        // Ambience
        {1, records(patchable, {
                {24, "Controls", "In Lvl", 15, 0, 0, 1},
                {25, "Controls", "RvbOutLvl", 15, 0, 0, 3},
                {26, "Controls", "Out Width", 720, 0, 0, 4},
                {27, "Design", "Diffusion", 100, 0, 0, 11},
                {28, "Design", "Size", 63, 0, 0, 10},
                {29, "Time", "Decay", 34, 0, 0, 5},
                {30, "Time", "Pre Delay", 100, 0, 0, 7},
                {31, "Design", "High Cut", 15, 0, 0, 14},
                {32, "Time", "Decay Lvl", 25, 0, 0, 6},
                {33, "Time", "Dry Dly", 100, 0, 0, 8},
                {34, "Design", "Spin", 50, 0, 0, 12},
                {35, "Design", "Wander", 255, 0, 0, 13},
                {37, "Time", "Dry Dly Mix", 100, 0, 0, 9},
                {38, "Controls", "In Width", 720, 0, 0, 2},
            })},
        // Plate
        {2, records(patchable, {
                {24, "Controls", "In Lvl", 75, 0, 0, 1},
                {25, "Controls", "RvbOutLvl", 25, 0, 0, 3},
                {26, "Controls", "Out Width", 720, 0, 0, 4},
                {27, "Design", "Diffusion", 100, 0, 0, 11},
                {28, "Design", "Link", 1, 0, 0, 15},
                {29, "Time", "Low Rt", 9, 0, 0, 5},
                {30, "Time", "Crossover", 62, 0, 0, 7},
                {31, "Design", "Spread", 255, 0, 0, 13},
                {32, "Design", "Size", 63, 0, 0, 10},
                {33, "Time", "Mid Rt", 63, 0, 0, 6},
                {34, "Time", "Pre Delay", 500, 1, 0, 9},
                {36, "Design", "High Cut", 63, 0, 0, 16},
                {37, "Time", "Rt HC", 15, 0, 0, 8},
                {38, "Design", "Attack", 255, 0, 0, 12},
                {39, "Design", "Spin", 100, 0, 0, 14},
                {40, "Echo", "Dly L", 625, 1, 0, 25},
                {41, "Echo", "Fbk L", 200, 0, 0, 26},
                {42, "Echo", "Dly R", 625, 1, 0, 27},
                {43, "Echo", "Fbk R", 200, 0, 0, 28},
                {44, "Reflect", "Dly L", 625, 1, 0, 19},
                {45, "Reflect", "Lvl L", 80, 0, 0, 20},
                {46, "Reflect", "Dly R", 625, 1, 0, 21},
                {47, "Reflect", "Lvl R", 80, 0, 0, 22},
                {48, "Delay", "Dly L", 975, 1, 0, 32},
                {49, "Delay", "Lvl L", 80, 0, 0, 33},
                {50, "Delay", "Fbk L", 200, 0, 0, 34},
                {51, "Delay", "Dly R", 975, 1, 0, 35},
                {52, "Delay", "Lvl R", 80, 0, 0, 36},
                {53, "Delay", "Fbk R", 200, 0, 0, 37},
                {54, "Controls", "In Width", 720, 0, 0, 2},
                {55, "Delay", "Mstr Lvl", 100, 0, 0, 30},
                {56, "Delay", "Mstr Dly", 200, 0, 0, 29},
                {57, "Delay", "Mstr Fbk", 100, 0, 0, 31},
                {58, "Echo", "Mstr Dly", 200, 0, 0, 23},
                {59, "Echo", "Mstr Fbk", 100, 0, 0, 24},
                {60, "Reflect", "Mstr Lvl", 100, 0, 0, 18},
                {61, "Reflect", "Mstr Dly", 200, 0, 0, 17},
            })},
        // Chamber / Chamber
        {5, records(patchable, {
                {24, "Controls", "A Out Lvl", 15, 0, 0, 3},
                {25, "Controls", "B Out Lvl", 15, 0, 0, 5},
                {26, "Controls", "In Routing", 2, 0, 0, 1},
                {27, "Design A", "High Cut", 15, 0, 0, 17},
                {28, "Design B", "High Cut", 15, 0, 0, 42},
                {29, "Design A", "Size", 144, 0, 0, 11},
                {30, "Design A", "Spin", 50, 0, 0, 15},
                {31, "Time A", "Rt HC", 48, 0, 0, 9},
                {32, "Time A", "Low Rt", 9, 0, 0, 6},
                {33, "Time A", "Crossover", 60, 0, 0, 8},
                {34, "Time A", "Mid Rt", 63, 0, 0, 7},
                {35, "Design A", "Diffusion", 100, 0, 0, 12},
                {36, "Time A", "Pre Delay", 465, 1, 0, 10},
                {37, "Design A", "Spread", 255, 0, 0, 14},
                {38, "Design A", "Shape", 255, 0, 0, 13},
                {39, "Design A", "Link", 1, 0, 0, 16},
                {40, "Design A", "Rvb Out", 15, 0, 0, 18},
                {41, "Echo A", "Dly L", 600, 1, 0, 27},
                {42, "Echo A", "Dly R", 600, 1, 0, 29},
                {43, "Echo A", "Fbk L", 30, 0, 0, 28},
                {44, "Echo A", "Fbk R", 30, 0, 0, 30},
                {45, "Reflect A", "Dly L", 600, 1, 0, 21},
                {46, "Reflect A", "Dly R", 600, 1, 0, 23},
                {47, "Reflect A", "Lvl L", 15, 0, 0, 22},
                {48, "Reflect A", "Lvl R", 15, 0, 0, 24},
                {49, "Controls", "A In Lvl", 15, 0, 0, 2},
                {50, "Echo A", "Mstr Dly", 200, 0, 0, 25},
                {51, "Echo A", "Mstr Fbk", 100, 0, 0, 26},
                {52, "Reflect A", "Mstr Lvl", 100, 0, 0, 20},
                {53, "Reflect A", "Mstr Dly", 200, 0, 0, 19},
                {54, "Design B", "Size", 144, 0, 0, 36},
                {55, "Design B", "Spin", 50, 0, 0, 40},
                {56, "Time B", "Rt HC", 48, 0, 0, 34},
                {57, "Time B", "Low Rt", 9, 0, 0, 31},
                {58, "Time B", "Crossover", 60, 0, 0, 33},
                {59, "Time B", "Mid Rt", 63, 0, 0, 32},
                {60, "Design B", "Diffusion", 100, 0, 0, 37},
                {61, "Time B", "Pre Delay", 465, 1, 0, 35},
                {62, "Design B", "Spread", 255, 0, 0, 39},
                {63, "Design B", "Shape", 255, 0, 0, 38},
                {64, "Design B", "Link", 1, 0, 0, 41},
                {65, "Design B", "Rvb Out", 15, 0, 0, 43},
                {66, "Echo B", "Dly L", 600, 1, 0, 52},
                {67, "Echo B", "Dly R", 600, 1, 0, 54},
                {68, "Echo B", "Fbk L", 30, 0, 0, 53},
                {69, "Echo B", "Fbk R", 30, 0, 0, 55},
                {70, "Reflect B", "Dly L", 600, 1, 0, 46},
                {71, "Reflect B", "Dly R", 600, 1, 0, 48},
                {72, "Reflect B", "Lvl L", 15, 0, 0, 47},
                {73, "Reflect B", "Lvl R", 15, 0, 0, 49},
                {74, "Controls", "B In Lvl", 15, 0, 0, 4},
                {75, "Echo B", "Mstr Dly", 200, 0, 0, 50},
                {76, "Echo B", "Mstr Fbk", 100, 0, 0, 51},
                {77, "Reflect B", "Mstr Lvl", 100, 0, 0, 45},
                {78, "Reflect B", "Mstr Dly", 200, 0, 0, 44},
            })},
        // Chamber / Inverse
        {7, records(patchable, {
                {24, "Controls", "A Out Lvl", 15, 0, 0, 3},
                {25, "Controls", "B Out Lvl", 15, 0, 0, 5},
                {26, "Controls", "In Routing", 2, 0, 0, 1},
                {27, "Design A", "High Cut", 15, 0, 0, 17},
                {28, "Design B", "High Cut", 15, 0, 0, 39},
                {29, "Design A", "Size", 144, 0, 0, 11},
                {30, "Design A", "Spin", 50, 0, 0, 15},
                {31, "Time A", "Rt HC", 48, 0, 0, 9},
                {32, "Time A", "Low Rt", 9, 0, 0, 6},
                {33, "Time A", "Crossover", 60, 0, 0, 8},
                {34, "Time A", "Mid Rt", 63, 0, 0, 7},
                {35, "Design A", "Diffusion", 100, 0, 0, 12},
                {36, "Time A", "Pre Delay", 465, 1, 0, 10},
                {37, "Design A", "Spread", 255, 0, 0, 14},
                {38, "Design A", "Shape", 255, 0, 0, 13},
                {39, "Design A", "Link", 1, 0, 0, 16},
                {40, "Design A", "Rvb Out", 15, 0, 0, 18},
                {41, "Echo A", "Dly L", 600, 1, 0, 27},
                {42, "Echo A", "Dly R", 600, 1, 0, 29},
                {43, "Echo A", "Fbk L", 30, 0, 0, 28},
                {44, "Echo A", "Fbk R", 30, 0, 0, 30},
                {45, "Reflect A", "Dly L", 600, 1, 0, 21},
                {46, "Reflect A", "Dly R", 600, 1, 0, 23},
                {47, "Reflect A", "Lvl L", 15, 0, 0, 22},
                {48, "Reflect A", "Lvl R", 15, 0, 0, 24},
                {49, "Controls", "A In Lvl", 15, 0, 0, 2},
                {50, "Echo A", "Mstr Dly", 200, 0, 0, 25},
                {51, "Echo A", "Mstr Fbk", 100, 0, 0, 26},
                {52, "Reflect A", "Mstr Lvl", 100, 0, 0, 20},
                {53, "Reflect A", "Mstr Dly", 200, 0, 0, 19},
                {54, "Time B", "Low Slope", 32, 0, 0, 31},
                {55, "Time B", "Mid Slope", 32, 0, 0, 32},
                {56, "Time B", "Crossover", 60, 0, 0, 33},
                {57, "Time B", "Rt HC", 48, 0, 0, 34},
                {58, "Time B", "Pre Delay", 465, 1, 0, 35},
                {59, "Reflect B", "Dly L", 400, 1, 0, 42},
                {60, "Reflect B", "Dly R", 400, 1, 0, 44},
                {61, "Reflect B", "Lvl L", 15, 0, 0, 43},
                {62, "Reflect B", "Lvl R", 15, 0, 0, 45},
                {63, "Design B", "Duration", 112, 0, 0, 36},
                {64, "Design B", "Diffusion", 100, 0, 0, 37},
                {66, "Design B", "Shape", 255, 0, 0, 38},
                {67, "Controls", "B In Lvl", 15, 0, 0, 4},
                {68, "Reflect B", "Mstr Lvl", 100, 0, 0, 41},
                {69, "Reflect B", "Mstr Dly", 200, 0, 0, 40},
            })},
    };
    return lists;
}

// clang-format on

constexpr int firstGenericOffset = 22;
// Inclusive. The scan starts at 22 because commonModulationList() already covers 0-21, so it looks
// at 64 offsets at most and cannot repeat a common key.
constexpr int lastGenericOffset = 85;

} // namespace

// Joins the 22 common type 1 records, the 32 type 2 records and the algorithm's part, in that
// order. Random Hall adds 32 and so gives 86. The result is grouped by source and not by heading;
// sortInCatalogOrder() does that. The effect supplies the algorithm ID and, for an unknown
// algorithm only, its stored values.
std::vector<EditorParameterMetadata> EditorParameterMetadata::builtInCatalog(const PCMEffect& effect)
{
    // A copy, because the shared list is const and has to stay as it is for the next call.
    std::vector<EditorParameterMetadata> result = commonModulationList();
    const auto& type2 = commonType2List();
    result.insert(result.end(), type2.begin(), type2.end());

    const auto& lists = algorithmLists();
    // A known ID takes its fixed list whatever the effect stores, so even a parameter whose value
    // is 0 gets its record.
    if (auto it = lists.find(effect.algorithmID); it != lists.end()) {
        result.insert(result.end(), it->second.begin(), it->second.end());
        // Leaving here keeps the scan below from adding a second, unnamed record for offsets the
        // list has already described.
        return result;
    }

    // An algorithm the program does not know: every non-zero stored value stands for a parameter.
    // An effect read from a file may hold fewer values than the device does; only those it holds count.
    const int lastOffset = std::min(lastGenericOffset, int(effect.type1Parameters.size()) - 1);
    // With 40 stored values the last offset is 39; with 100 it is held at 85. With none, the size
    // is made an int before 1 is taken off, so the limit is -1 and the loop does not run; an
    // unsigned subtraction would wrap to a huge number.
    for (int offset = firstGenericOffset; offset <= lastOffset; ++offset) {
        // The zero test and the maximum below both use this one number, so the record's range fits
        // the value that caused it to be listed.
        const uint16_t stored = effect.type1Parameters[size_t(offset)].absoluteValue();
        if (stored == 0)
            continue;
        // The real range is not known, so the maximum is 127 or the stored value if that is
        // larger: 40 gives 127, 500 gives 500. The slider can then reach the present value. The
        // explicit uint16_t is needed because 127 is an int and std::max wants both arguments of
        // one type. The offset becomes part of the name, as in "Parameter 30", which keeps the
        // records apart under their common heading.
        result.push_back(EditorParameterMetadata{PCMParameterKey{patchable, offset}, "Algorithm",
                                                 fmt::format("Parameter {}", offset), std::max<uint16_t>(127, stored),
                                                 0, noList, noList, false, false});
    }
    // If no stored value in the scanned range is non-zero, only the 54 common records come back;
    // the result is never empty.
    return result;
}

} // namespace ostrel
