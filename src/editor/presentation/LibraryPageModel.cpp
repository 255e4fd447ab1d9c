/*
 * Works out which library rows are listed for a scope, a search and the favourites, and answers
 * questions about those rows. The constructor does the filtering: it splits and folds the search,
 * then keeps the matching Native Preset files and presets in two separate lists. Grouping, row
 * IDs, counts, selection and arrow-key moves read these two lists, so a row that was filtered out
 * cannot be selected. A changed search or scope needs a new model.
 */
#include "editor/presentation/LibraryPageModel.h"

#include "editor/catalog/ParameterCatalog.h"
#include "editor/documents/NativePresetFolderGroup.h"
#include "editor/presentation/LibraryStoredLists.h"
#include "editor/session/library/NativePresetSearchTexts.h"
#include "platform/TextFolding.h"
#include "platform/UnicodeText.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

namespace ostrel {

namespace {

// The search's words, each folded: split at every white-space character.
std::vector<std::string> searchTokens(const std::string& search)
{
    std::vector<std::string> tokens;
    std::u32string word;
    const auto flush = [&] {
        // Two spaces in a row, or one at the start, leave the word empty; an empty token would
        // match every text, so it is dropped.
        if (!word.empty())
            tokens.push_back(foldForComparison(encodeUtf8(word)));
        word.clear();
    };
    for (const char32_t scalar : decodeUtf8(search)) {
        if (isWhitespaceOrNewline(scalar))
            flush();
        else
            word.push_back(scalar);
    }
    // The last word has no white space after it to end it.
    flush();
    return tokens;
}

// A text folded for comparison, worked out once per process: the same names, slot labels and
// factory texts come back at every keystroke. Main thread only.
const std::string& foldedOnce(const std::string& text)
{
    static std::unordered_map<std::string, std::string> folded;
    // The texts a library can show are a few thousand; a bound keeps a long session's memo small.
    if (folded.size() > 100000)
        folded.clear();
    // One lookup serves both cases: a new text gets an empty entry, which is filled at once, and a
    // known one skips the folding.
    const auto [found, isNew] = folded.try_emplace(text);
    if (isNew)
        found->second = foldForComparison(text);
    return found->second;
}

// The texts one after another, a space between two.
std::string joined(const std::vector<std::string>& texts)
{
    return LibraryStoredLists::joined(texts, ' ');
}

} // namespace

std::vector<PCMLibraryPreset> offlineLibraryPresets(const std::vector<PCMLibraryPreset>& presets,
                                                    const std::map<uint8_t, PCM91SnapshotBank>& offlineBanks)
{
    // Works on a copy, so the caller's presets keep the names they came with.
    auto listed = presets;
    for (auto& preset : listed) {
        if (!isRegisterBank(preset.bank))
            continue;
        const auto bank = offlineBanks.find(preset.bank);
        const PCMEffect* effect = nullptr;
        // A bank that is not held, or a program number past the end of its effects, leaves the
        // pointer null and the row reads "Empty register".
        if (bank != offlineBanks.end() && preset.program < bank->second.effects.size())
            effect = &bank->second.effects[preset.program];
        // An effect counts as held only when the lowest bit of its flags is set.
        if (effect && (effect->flags & 1) != 0) {
            preset.name = trimmingSpaces(effect->name);
            preset.algorithmName = ParameterCatalog::algorithmName(effect->algorithmID);
        } else {
            preset.name = "Empty register";
        }
    }
    return listed;
}

// The favourites and tokens are read from inputs_, not from the parameter, which has been moved
// from by then. This relies on inputs_ being declared first in the class.
LibraryPageModel::LibraryPageModel(Inputs inputs)
    : inputs_(std::move(inputs)), favorites_(LibraryStoredLists::favoriteIDs(inputs_.favorites)),
      tokens_(searchTokens(inputs_.search))
{
    const auto s = scope();
    // Native Preset files belong to no bank, so the factory, R0 and R1 scopes list none of them.
    if (s == LibraryScope::all || s == LibraryScope::favorites) {
        const auto& files = inputs_.nativeFiles;
        visibleNatives_.reserve(files.size());
        for (size_t i = 0; i < files.size(); ++i) {
            if (!tokens_.empty())
                files.prefetchTexts(i);
            const auto& item = files[i];
            if (s == LibraryScope::favorites &&
                !favorites_.contains(LibraryStoredLists::nativeRowID(item.url.string())))
                continue;
            const auto& preset = item.document.preset;
            // Without a search no text is needed; the factory texts are looked up only when Full
            // text searches them.
            if (!tokens_.empty() &&
                !foldedTextMatches(files.derivedText(i, NativePresetSearchTexts::libraryPage),
                                   inputs_.fullTextSearch ? detail(preset.baseFactoryBank, preset.baseFactoryProgram)
                                                          : nullptr))
                continue;
            // Points into the file list held by inputs_, so the pointers are good only as long as
            // that list lives.
            visibleNatives_.push_back(&item);
        }
    }
    for (const auto& preset : inputs_.presets)
        if (matchesScope(preset) && matchesSearch(preset))
            matchingPresets_.push_back(preset);
}

bool LibraryPageModel::matchesScope(const PCMLibraryPreset& preset) const
{
    const auto s = scope();
    // Favourites cut across the banks, so here the ID decides; in the other scopes the bank does.
    if (s == LibraryScope::favorites)
        return favorites_.contains(preset.id());
    return libraryScopeHoldsBank(s, preset.bank);
}

bool LibraryPageModel::searchTextMatches(const std::vector<std::string>& texts,
                                         const PCMFactoryPresetDetail* detail) const
{
    // Without a search every row matches, and returning early spares joining and folding its
    // texts.
    if (tokens_.empty())
        return true;
    return foldedTextMatches(foldedOnce(joined(texts)), detail);
}

bool LibraryPageModel::foldedTextMatches(const std::string& folded, const PCMFactoryPresetDetail* detail) const
{
    // Words never hold white space, so one found in either text is found in both joined.
    const std::string* detailText = nullptr;
    if (inputs_.fullTextSearch && detail)
        detailText = &foldedOnce(detail->description + ' ' + detail->adjust);
    // Words are found as parts of the text, in any order, and may be spread over both texts: with
    // Full text, "hall warm" finds a row named "Large Hall" whose description contains "warm".
    return std::ranges::all_of(tokens_, [&](const std::string& token) {
        return folded.find(token) != std::string::npos ||
               (detailText && detailText->find(token) != std::string::npos);
    });
}

const PCMFactoryPresetDetail* LibraryPageModel::detail(uint8_t bank, uint8_t program) const
{
    // Registers hold the user's own sounds, so the factory texts do not apply to them. Callers
    // must expect null for these, for a missing table and for a slot without an entry.
    if (!inputs_.details || isRegisterBank(bank))
        return nullptr;
    const auto found = inputs_.details->find(LibraryStoredLists::slotID(bank, program));
    return found == inputs_.details->end() ? nullptr : &found->second;
}

bool LibraryPageModel::matchesSearch(const PCMLibraryPreset& preset) const
{
    // The slot label is searched along with the names, so typing a location finds its row. Without
    // Full text the detail lookup is skipped.
    return searchTextMatches(
        {preset.name, preset.algorithmName, PCMLibraryPreset::locationLabel(preset.bank, preset.program)},
        inputs_.fullTextSearch ? detail(preset.bank, preset.program) : nullptr);
}

std::vector<std::pair<std::string, std::vector<const NativePresetLibraryItem*>>>
LibraryPageModel::visibleNativeGroups() const
{
    return NativePresetFolderGroup::groupedBy(visibleNatives_,
                                              [](const NativePresetLibraryItem* item) -> const std::string& { return item->folder; });
}

std::vector<PCMLibraryPreset> LibraryPageModel::visiblePresets(uint8_t bank) const
{
    std::vector<PCMLibraryPreset> shown;
    for (const auto& preset : matchingPresets_)
        if (preset.bank == bank)
            shown.push_back(preset);
    return shown;
}

std::vector<PCMLibraryPreset> LibraryPageModel::visiblePresets() const
{
    std::vector<PCMLibraryPreset> shown;
    // Ordered by the bank list first and by the presets' own order within a bank; a preset whose
    // bank is not in that list is left out.
    for (const auto& bank : inputs_.banks)
        for (const auto& preset : matchingPresets_)
            if (preset.bank == bank.id)
                shown.push_back(preset);
    return shown;
}

std::vector<std::string> LibraryPageModel::visibleRowIDs() const
{
    std::vector<std::string> rows;
    // Files come first, in their folder groups, then the presets bank by bank. movedSelection()
    // steps through exactly this order, so it has to agree with the order on screen.
    for (const auto& [folder, items] : visibleNativeGroups())
        for (const auto* item : items)
            rows.push_back(LibraryStoredLists::nativeRowID(item->url.string()));
    for (const auto& preset : visiblePresets())
        rows.push_back(LibraryStoredLists::presetRowID(preset.bank, preset.program));
    return rows;
}

int LibraryPageModel::shownCount() const
{
    return int(visibleNatives_.size() + matchingPresets_.size());
}

std::optional<std::string> LibraryPageModel::noMatchText() const
{
    if (tokens_.empty() || shownCount() > 0 || inputs_.presets.empty())
        return std::nullopt;
    const char* where = "the library";
    switch (scope()) {
    case LibraryScope::all: break;
    case LibraryScope::factory: where = "the factory banks"; break;
    case LibraryScope::r0: where = "R0"; break;
    case LibraryScope::r1: where = "R1"; break;
    case LibraryScope::favorites: where = "your favorites"; break;
    }
    // Takes an unsigned char because std::isspace is undefined for negative values, which the
    // bytes of non-ASCII UTF-8 text can be as plain char.
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    auto search = inputs_.search;
    search.erase(search.begin(), std::find_if_not(search.begin(), search.end(), blank));
    // base() of the reverse search is the place just after the last non-blank character, so " hall
    // " ends up as "hall".
    search.erase(std::find_if_not(search.rbegin(), search.rend(), blank).base(), search.end());
    return std::string("Nothing in ") + where + " matches \u201C" + search + "\u201D.";
}

std::optional<LibraryPageModel::SelectedRow>
LibraryPageModel::selectedRow(const std::optional<std::string>& rowID) const
{
    if (!rowID)
        return std::nullopt;
    // The prefix tells the two kinds of row apart. Both prefixes are seven characters long, hence
    // substr(7) in either branch.
    if (rowID->starts_with("native:")) {
        const auto path = rowID->substr(7);
        for (const auto* item : visibleNatives_)
            if (item->url.string() == path)
                return SelectedRow{*item};
        return std::nullopt;
    }
    if (rowID->starts_with("preset:")) {
        const auto slot = rowID->substr(7);
        for (const auto& preset : matchingPresets_)
            if (preset.id() == slot)
                return SelectedRow{preset};
    }
    // Reached for an unknown prefix, and for a preset that the scope or search no longer lists.
    return std::nullopt;
}

std::optional<std::string> LibraryPageModel::movedSelection(const std::optional<std::string>& current, int delta) const
{
    const auto rows = visibleRowIDs();
    if (rows.empty())
        return current;
    // No current row is treated like one that is not listed: both give the end iterator and so
    // lead to the first row.
    const auto found = current ? std::ranges::find(rows, *current) : rows.end();
    if (found == rows.end())
        return rows.front();
    // Signed arithmetic lets a step below zero be clamped instead of wrapping. With three rows,
    // index 2 and a delta of 1 stay at 2, and index 1 with a delta of -5 goes to 0.
    const auto position = std::clamp<std::ptrdiff_t>(found - rows.begin() + delta, 0, std::ptrdiff_t(rows.size()) - 1);
    return rows[size_t(position)];
}

std::string LibraryPageModel::rowHelpText(const PCMLibraryPreset& preset) const
{
    if (isRegisterBank(preset.bank))
        return "User register " + PCMLibraryPreset::locationLabel(preset.bank, preset.program) + " \u00B7 " +
               preset.name;
    // The texts are shown whether or not Full text is on; a slot without them falls back to its
    // algorithm's name.
    if (const auto* texts = detail(preset.bank, preset.program))
        return texts->description + "\n\nADJUST: " + texts->adjust;
    return preset.algorithmName;
}

std::string LibraryPageModel::nativeRowHelpText(const NativePresetLibraryItem& item) const
{
    const auto& preset = item.document.preset;
    std::string text = "Native Preset file \u2014 not stored in the PCM\nFactory base: " +
                       PCMLibraryPreset::locationLabel(preset.baseFactoryBank, preset.baseFactoryProgram) + " " +
                       preset.baseFactoryName + "\n\n";
    // The description is that of the factory base, but the fallback names the algorithm of the
    // file's own effect.
    if (const auto* texts = detail(preset.baseFactoryBank, preset.baseFactoryProgram))
        return text + texts->description;
    return text + ParameterCatalog::algorithmName(preset.effect.algorithmID);
}

PCMLibraryPreset LibraryPageModel::nativeInfoPreset(const NativePresetLibraryItem& item)
{
    const auto& preset = item.document.preset;
    // Slot and name are the base's, while the algorithm is read from the effect stored in the
    // file.
    return {preset.baseFactoryBank, preset.baseFactoryProgram, preset.baseFactoryName,
            ParameterCatalog::algorithmName(preset.effect.algorithmID)};
}

} // namespace ostrel
