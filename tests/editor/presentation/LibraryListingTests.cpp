/*
 * Runs the library page, the Quick Library, the offline register list and the stored text lists
 * against one small in-memory library. The fixture holds presets, files and factory texts, and
 * each test builds a fresh model from them with its own search, scope and favorites. Results are
 * compared as row identifiers in display order, so filtering and sorting are checked together. The
 * page and the Quick Library match searches differently, and their cases are kept apart for that
 * reason.
 */
#include "editor/catalog/ParameterCatalog.h"
#include "editor/presentation/LibraryPageModel.h"
#include "editor/presentation/LibraryStoredLists.h"
#include "editor/presentation/QuickLibraryModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel {
namespace {

// The default base, bank 2 and program 7, is what the tooltip test later reads back as "P2 0.7".
// The path becomes the item's url and so its identity: the page prefixes it with "native:", the
// Quick Library uses it bare.
NativePresetLibraryItem nativeFile(const std::string& path, const std::string& name, const std::string& folder,
                                   uint8_t baseBank = 2, uint8_t baseProgram = 7)
{
    NativePresetLibraryItem item;
    item.url = path;
    item.folder = folder;
    item.document.preset.name = name;
    item.document.preset.baseFactoryBank = baseBank;
    item.document.preset.baseFactoryProgram = baseProgram;
    item.document.preset.baseFactoryName = "Base Plate";
    item.document.preset.effect.algorithmID = 3;
    return item;
}

// Three factory slots, two registers and two Native Preset files; P1 0.3 has factory texts.
struct Library {
    // Tests index this list directly, as in presets[3] for MY HALL, so new entries belong at the
    // end. A slot's program is written in tens and units in its label: bank 9, program 12 reads
    // "R0 1.2". Adding an entry also changes the total of seven rows that two tests expect.
    std::vector<PCMLibraryPreset> presets{{0, 0, "Vocal Hall", "Halls"},
                                          {1, 3, "Large Hall", "Halls"},
                                          {2, 3, "Café Room", "Rooms"},
                                          {9, 12, "MY HALL", "Concert Hall"},
                                          {10, 5, "Hall Vocal", "Chamber"}};
    // The key is "bank:program". The first text is the ADJUST hint and the second the description,
    // although the tooltip prints them in the opposite order.
    PCMFactoryPresetDetail::Table details{{"2:3", {"Turns the walls", "A warm shimmering space"}}};
    // One file lies at the top level with an empty folder and the other in nested folders, so a
    // search can hit the second through its folder alone.
    std::vector<NativePresetLibraryItem> natives{nativeFile("/n/Root.pcm91native", "Root Sound", ""),
                                                 nativeFile("/n/Live/Halls/Deep.pcm91native", "Deep", "Live/Halls")};

    LibraryPageModel page(const std::string& search, const std::string& scope = "All", bool fullText = false,
                          const std::string& favorites = "") const
    {
        return LibraryPageModel(
            {presets, PCMLibraryBank::all(), natives, scope, search, fullText, favorites, &details});
    }
    std::vector<std::string> shown(const LibraryPageModel& model) const { return model.visibleRowIDs(); }
};

TEST(LibraryPageSearch, EveryWordMustOccurInNameAlgorithmOrSlot)
{
    const Library library;
    struct Case {
        std::string search, scope;
        bool fullText;
        std::vector<std::string> rows;
    };
    // Rows come back with files before presets, and presets in bank order. The last case shows
    // both: "halls" reaches the Deep file through its folder "Live/Halls" and two presets through
    // their algorithm name, while "Concert Hall" lacks the final s and stays out.
    const Case cases[] = {
        {"vocal hall", "Factory", false, {"preset:0:0"}},
        {"vocal hall", "All", false, {"preset:0:0", "preset:10:5"}}, // both words, any order
        {"hall p1", "Factory", false, {"preset:1:3"}},               // the second word in the slot label
        {"CAFÉ", "Factory", false, {"preset:2:3"}},                  // case and accents ignored
        {"0.3", "Factory", false, {"preset:1:3", "preset:2:3"}},     // through the slot label
        {"shimmering", "All", false, {}},                            // texts only with Full text
        {"shimmering", "All", true, {"preset:2:3"}},
        {"native", "All", false, {"native:/n/Root.pcm91native", "native:/n/Live/Halls/Deep.pcm91native"}},
        {"native", "R0", false, {}},           // no files outside All and Favorites
        {"   ", "R1", false, {"preset:10:5"}}, // a blank search shows the scope
        {"halls", "All", false, {"native:/n/Live/Halls/Deep.pcm91native", "preset:0:0", "preset:1:3"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(library.shown(library.page(c.search, c.scope, c.fullText)), c.rows) << c.search << " in " << c.scope;
}

TEST(LibraryPageSearch, FavoritesAndUnknownScopes)
{
    const Library library;
    // Only exact lines count: "9:1" is not 9:12, "09:12" nothing.
    EXPECT_EQ(library.shown(library.page("", "Favorites", false, "9:1\n\n09:12\n1:3\nnative:/n/Root.pcm91native")),
              (std::vector<std::string>{"native:/n/Root.pcm91native", "preset:1:3"}));
    // An empty favorites list shows no rows; it does not fall back to the whole library.
    EXPECT_EQ(library.page("", "Favorites").shownCount(), 0);
    // A scope name that is not recognised, for example from an old setting, is read as All, which
    // here means two files plus five presets.
    const auto unknown = library.page("", "Everything");
    EXPECT_EQ(unknown.scope(), LibraryScope::all);
    EXPECT_EQ(unknown.shownCount(), 7);
    EXPECT_EQ(nextLibraryScope(libraryScope("Everything")), LibraryScope::factory);
    // Stepping past the last scope wraps round to the first.
    EXPECT_EQ(nextLibraryScope(LibraryScope::favorites), LibraryScope::all);
}

TEST(LibraryPageSearch, ASearchThatLeavesTheScopeEmptySaysSoInItsWords)
{
    const Library library;
    struct Case {
        std::string search, scope;
        std::optional<std::string> said;
    };
    // The message quotes the search without its outer spaces. A register bank is named by its
    // label, while All, Factory and Favorites get a phrase of their own. R0 holds only MY HALL,
    // which has "hall" but not "vocal", so the first case finds nothing.
    const Case cases[] = {
        {"  vocal hall ", "R0", "Nothing in R0 matches \u201Cvocal hall\u201D."},
        {"zzz", "All", "Nothing in the library matches \u201Czzz\u201D."},
        {"zzz", "Factory", "Nothing in the factory banks matches \u201Czzz\u201D."},
        {"zzz", "Favorites", "Nothing in your favorites matches \u201Czzz\u201D."},
        {"vocal hall", "All", std::nullopt}, // something is listed
        {"", "Favorites", std::nullopt},     // no search: an empty scope is not a search's doing
        {"   ", "R0", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(library.page(c.search, c.scope).noMatchText(), c.said) << c.search << " in " << c.scope;
    // Before the library is read there is nothing to match: the page asks to read it instead.
    const LibraryPageModel unread({{}, PCMLibraryBank::all(), {}, "All", "zzz", false, "", nullptr});
    // Without presets and files an unmatched search gives no message, even though "zzz" finds
    // nothing here either.
    EXPECT_EQ(unread.noMatchText(), std::nullopt);
}

TEST(LibraryPageSelection, ArrowsClampAndStartAgainAtTheFirstListedRow)
{
    const Library library;
    // This model lists exactly two rows, preset:0:0 and preset:1:3, so the first and last
    // positions are one step apart.
    const auto model = library.page("hall", "Factory");
    EXPECT_EQ(model.movedSelection(std::nullopt, 1), "preset:0:0");
    // The step of 5 is ignored when the selected row is not listed: the selection restarts at the
    // first row and does not count on from there.
    EXPECT_EQ(model.movedSelection("preset:9:12", 5), "preset:0:0"); // hidden by the scope
    EXPECT_EQ(model.movedSelection("preset:0:0", -1), "preset:0:0");
    EXPECT_EQ(model.movedSelection("preset:0:0", 1), "preset:1:3");
    EXPECT_EQ(model.movedSelection("preset:1:3", 1), "preset:1:3");
    EXPECT_FALSE(model.selectedRow("preset:9:12")); // the row is hidden, the selection kept
    // With no rows to move to, the old selection is handed back unchanged, so it is still there
    // when the search is cleared.
    EXPECT_EQ(library.page("nothing matches").movedSelection("preset:0:0", 1), "preset:0:0");
}

TEST(LibraryPageTexts, TooltipsNameTheRegisterOrGiveTheFactoryTexts)
{
    const Library library;
    const auto model = library.page("");
    EXPECT_EQ(model.rowHelpText(library.presets[3]), "User register R0 1.2 \u00B7 MY HALL");
    EXPECT_EQ(model.rowHelpText(library.presets[2]), "A warm shimmering space\n\nADJUST: Turns the walls");
    // This factory slot has no entry in the details table, so its algorithm name serves as the
    // tooltip.
    EXPECT_EQ(model.rowHelpText(library.presets[1]), "Halls");
    // The algorithm name is fetched from the catalog for ID 3, so the test keeps passing if the
    // catalog's wording changes.
    EXPECT_EQ(model.nativeRowHelpText(library.natives[0]),
              "Native Preset file \u2014 not stored in the PCM\nFactory base: P2 0.7 Base Plate\n\n" +
                  ParameterCatalog::algorithmName(3));
    const auto info = LibraryPageModel::nativeInfoPreset(library.natives[0]);
    // The info preset describes the factory base, so it carries "Base Plate" and not the file's
    // own name "Root Sound".
    EXPECT_EQ(info, (PCMLibraryPreset{2, 7, "Base Plate", ParameterCatalog::algorithmName(3)}));
}

TEST(OfflineLibraryList, RegistersShowTheOfflineBanks)
{
    PCM91SnapshotBank r0;
    // Only register 1 gets a nonzero flags value. The other slots keep their defaults, and flags
    // decide whether a slot counts as stored.
    r0.effects.resize(50);
    r0.effects[1].flags = 1;
    r0.effects[1].name = "  Stored  ";
    r0.effects[1].algorithmID = 2;
    const std::vector<PCMLibraryPreset> presets{{0, 1, "Factory", "Halls"},
                                                {9, 1, "Old", "Old Algo"},
                                                {9, 2, "Old 2", "Old Algo"},
                                                {10, 0, "R1 Slot", "Old Algo"}};
    // The offline banks are keyed by bank number, so 9 puts this snapshot in place of the R0
    // entries.
    const auto listed = offlineLibraryPresets(presets, {{9, r0}});
    EXPECT_EQ(listed[0], presets[0]);
    // Name and algorithm come from the offline effect, not from the old listing: the name loses
    // its outer spaces and algorithm ID 2 replaces "Old Algo".
    EXPECT_EQ(listed[1], (PCMLibraryPreset{9, 1, "Stored", ParameterCatalog::algorithmName(2)}));
    // An empty register takes a fixed name but keeps the algorithm text of the old listing.
    EXPECT_EQ(listed[2], (PCMLibraryPreset{9, 2, "Empty register", "Old Algo"}));  // flags 0: empty
    EXPECT_EQ(listed[3], (PCMLibraryPreset{10, 0, "Empty register", "Old Algo"})); // no offline R1
}

TEST(LibraryStoredLists, HistoryAndFavoriteSearches)
{
    // The history is one query per line, newest first. A repeated query is trimmed, matched
    // without regard to case and moved to the front in its new spelling, so "hall" becomes "Hall"
    // and is not listed twice.
    EXPECT_EQ(LibraryStoredLists::rememberingQuery("hall\nplate", "  Hall "), "Hall\nplate");
    EXPECT_EQ(LibraryStoredLists::rememberingQuery("hall", "   "), "hall");
    std::string history;
    // Thirteen different queries go one over the limit of twelve, so the oldest, q1, falls off the
    // end.
    for (int i = 1; i <= 13; ++i)
        history = LibraryStoredLists::rememberingQuery(history, "q" + std::to_string(i));
    const auto entries = LibraryStoredLists::entries(history);
    ASSERT_EQ(entries.size(), 12u);
    EXPECT_EQ(entries.front(), "q13");
    EXPECT_EQ(entries.back(), "q2");
    // Removal compares exactly, unlike remembering: "Hall" survives, while both "hall" lines and
    // the blank one go.
    EXPECT_EQ(LibraryStoredLists::removingEntry("Hall\nhall\n\nhall", "hall"), "Hall");
    // A favorite search that differs only in case is not added again and the saved spelling stays,
    // whereas the history would take the new one.
    EXPECT_EQ(LibraryStoredLists::addingFavoriteSearch("Hall", "hall"), "Hall");
    EXPECT_EQ(LibraryStoredLists::addingFavoriteSearch("Hall", " Plate "), "Plate\nHall");
}

// ---- The Quick Library

struct Quick : Library {
    // There is no Full text switch here, unlike page(), because the factory texts are part of each
    // search.
    QuickLibraryModel model(const std::string& search, const std::string& scope = "All",
                            const std::string& favorites = "") const
    {
        return QuickLibraryModel({presets, natives, scope, search, favorites, &details});
    }
    // Entry identifiers carry no "preset:" or "native:" prefix, so a preset is "9:12" and a file
    // is its bare path.
    static std::vector<std::string> ids(const QuickLibraryModel& m)
    {
        std::vector<std::string> out;
        for (const auto& e : m.entries())
            out.push_back(QuickLibraryModel::entryID(e));
        return out;
    }
};

TEST(QuickLibrarySearch, TheQueryMatchesAsOnePiece)
{
    const Quick quick;
    struct Case {
        std::string search, scope;
        std::vector<std::string> ids;
    };
    // "deeplive" would match if the name "Deep" and the folder "Live/Halls" were joined before
    // searching, so that case guards against it.
    const Case cases[] = {
        {"vocal hall", "All", {"0:0"}}, // words next to each other, in order
        {"concert", "All", {"9:12"}},   // the algorithm name
        {"p1 0.3", "All", {"1:3"}},     // the slot label in lower case
        {"cafe", "All", {"2:3"}},
        {"shimmering", "All", {"2:3"}},                      // the factory texts always count
        {"deep", "R0", {}},                                  // no files in R0
        {"live", "All", {"/n/Live/Halls/Deep.pcm91native"}}, // the folder
        {"deeplive", "All", {}},                             // within one text, never across two
        {"", "R1", {"10:5"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Quick::ids(quick.model(c.search, c.scope)), c.ids) << c.search;
    // The favorites text keeps the "native:" prefix for files although entryID drops it. "9:1"
    // must not select 9:12 as a prefix would.
    EXPECT_EQ(Quick::ids(quick.model("", "Favorites", "9:1\n9:12\nnative:/n/Root.pcm91native")),
              (std::vector<std::string>{"/n/Root.pcm91native", "9:12"}));
    EXPECT_EQ(quick.model("", "All").shownCount(), 7);
}

TEST(QuickLibrarySearch, TheHighlightStopsAtBothEnds)
{
    const Quick quick;
    // Deep is listed for its folder, 0:0 and 1:3 for name and algorithm, and 2:3 is missing
    // because neither "Café Room" nor its texts contain "hall".
    const auto m = quick.model("hall", "All");
    ASSERT_EQ(Quick::ids(m),
              (std::vector<std::string>{"/n/Live/Halls/Deep.pcm91native", "0:0", "1:3", "9:12", "10:5"}));
    using K = QuickLibraryKeyCommand;
    // Without a highlight either direction starts at the first entry, so moveUp does not jump to
    // the bottom.
    EXPECT_EQ(m.movedHighlight(std::nullopt, K::moveUp), "/n/Live/Halls/Deep.pcm91native");
    EXPECT_EQ(m.movedHighlight("2:3", K::moveDown), "/n/Live/Halls/Deep.pcm91native"); // filtered out: from the top
    EXPECT_EQ(m.movedHighlight("0:0", K::moveDown), "1:3");
    EXPECT_EQ(m.movedHighlight("10:5", K::moveDown), "10:5");
    EXPECT_EQ(m.movedHighlight("/n/Live/Halls/Deep.pcm91native", K::moveUp), "/n/Live/Halls/Deep.pcm91native");
    // An empty result leaves nothing to highlight, so the answer is no identifier at all.
    EXPECT_EQ(quick.model("zzz").movedHighlight(std::nullopt, K::moveDown), std::nullopt);
    EXPECT_EQ(m.rowHelpText(quick.presets[3]), "Load MY HALL in VOR 91 and Edit");
    // Where factory texts exist the description replaces the load sentence, and the ADJUST hint
    // that the page's tooltip adds is left out.
    EXPECT_EQ(m.rowHelpText(quick.presets[2]), "A warm shimmering space");
}

} // namespace
} // namespace ostrel
