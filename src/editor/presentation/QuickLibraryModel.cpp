/*
 * Filters the library once, in the constructor, and answers later questions from the two resulting
 * lists. Scope is applied before the search; matching presets are copied into presets_, while
 * natives_ points to items of the file list held in inputs_. entries() joins the two with files
 * first, and movedHighlight steps through that same order by the ids entryID gives.
 */
#include "editor/presentation/QuickLibraryModel.h"

#include "editor/presentation/LibraryStoredLists.h"
#include "editor/session/library/NativePresetSearchTexts.h"
#include "platform/TextFolding.h"
#include "platform/UnicodeText.h"

#include <algorithm>

namespace ostrel {

std::string QuickLibraryModel::entryID(const Entry& entry)
{
    if (const auto* item = std::get_if<NativePresetLibraryItem>(&entry))
        return item->url.string();
    return std::get<PCMLibraryPreset>(entry).id();
}

// inputs_ must stay declared ahead of favorites_ and query_: members are initialised in
// declaration order, and both read from it after the move.
QuickLibraryModel::QuickLibraryModel(Inputs inputs)
    : inputs_(std::move(inputs)), favorites_(LibraryStoredLists::favoriteIDs(inputs_.favorites)),
      query_(trimmingWhitespaceAndNewlines(inputs_.search))
{
    const auto s = scope();
    for (const auto& preset : inputs_.presets) {
        // Favourites are picked by preset id across the banks; the other scopes are decided by the
        // bank alone.
        if (s == LibraryScope::favorites ? !favorites_.contains(preset.id()) : !libraryScopeHoldsBank(s, preset.bank))
            continue;
        const auto* texts = detail(preset);
        if (matches({preset.name, preset.algorithmName, PCMLibraryPreset::locationLabel(preset.bank, preset.program),
                     texts ? texts->description : std::string(), texts ? texts->adjust : std::string()}))
            presets_.push_back(preset);
    }
    // Files belong to the All and Favorites scopes; under another scope natives_ stays empty.
    if (s != LibraryScope::all && s != LibraryScope::favorites)
        return;
    const auto& files = inputs_.nativeFiles;
    // The find below compares exactly, so the query is folded here, once for all files.
    const std::string folded = foldForComparison(query_);
    // Each text folded apart, the texts kept apart by a character no typed query holds, so the query
    // still has to occur within one of them.
    for (size_t i = 0; i < files.size(); ++i) {
        const auto& item = files[i];
        // The favourites lookup takes the id nativeRowID makes from the path, whereas entryID
        // returns the path itself.
        if (s == LibraryScope::favorites && !favorites_.contains(LibraryStoredLists::nativeRowID(item.url.string())))
            continue;
        if (query_.empty() || files.derivedText(i, NativePresetSearchTexts::quickLibrary).find(folded) != std::string::npos)
            natives_.push_back(&item);
    }
}

// Texts are tested one at a time, so a query can't match across the end of a name and the start of
// the next text. An empty query matches everything.
bool QuickLibraryModel::matches(const std::vector<std::string>& texts) const
{
    return query_.empty() || std::ranges::any_of(texts, [&](const std::string& text) {
               return containsIgnoringCaseAndDiacritics(text, query_);
           });
}

const PCMFactoryPresetDetail* QuickLibraryModel::detail(const PCMLibraryPreset& preset) const
{
    // Presets in a register bank get no detail, even if the table holds their id. The pointer
    // returned leads into the caller's table, which the model doesn't own.
    if (!inputs_.details || isRegisterBank(preset.bank))
        return nullptr;
    const auto found = inputs_.details->find(preset.id());
    return found == inputs_.details->end() ? nullptr : &found->second;
}

std::vector<QuickLibraryModel::Entry> QuickLibraryModel::entries() const
{
    std::vector<Entry> all;
    all.reserve(natives_.size() + presets_.size());
    for (const auto* item : natives_)
        all.emplace_back(*item);
    for (const auto& preset : presets_)
        all.emplace_back(preset);
    return all;
}

std::optional<QuickLibraryModel::Entry> QuickLibraryModel::entry(const std::optional<std::string>& id) const
{
    // The search covers the filtered lists alone, so an id hidden by scope or search gives none.
    if (!id)
        return std::nullopt;
    for (const auto* item : natives_)
        if (item->url.string() == *id)
            return Entry{*item};
    for (const auto& preset : presets_)
        if (preset.id() == *id)
            return Entry{preset};
    return std::nullopt;
}

std::optional<std::string> QuickLibraryModel::movedHighlight(const std::optional<std::string>& highlighted,
                                                             QuickLibraryKeyCommand command) const
{
    const auto all = entries();
    if (all.empty())
        return highlighted;
    std::optional<size_t> index;
    if (highlighted)
        for (size_t i = 0; i < all.size(); ++i)
            if (entryID(all[i]) == *highlighted) {
                index = i;
                break;
            }
    // A highlight that was filtered out counts as none, and next stays 0. With three entries, Down
    // from index 2 stays at 2 and Up from 0 stays at 0.
    size_t next = 0;
    if (index) {
        if (command == QuickLibraryKeyCommand::moveUp)
            next = *index == 0 ? 0 : *index - 1;
        else
            next = std::min(*index + 1, all.size() - 1);
    }
    return entryID(all[next]);
}

std::string QuickLibraryModel::rowHelpText(const PCMLibraryPreset& preset) const
{
    if (const auto* texts = detail(preset))
        return texts->description;
    return "Load " + preset.name + " in VOR 91 and Edit";
}

} // namespace ostrel
