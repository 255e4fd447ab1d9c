/*
 * Holds a listing behind one shared Storage, so copying a handle copies a pointer and not the
 * presets. Texts come from two places: those made with an entry stay inside it and travel with it
 * into later lists, while those asked for later go into the Storage's derived map, which
 * derivedText() fills even though it is const. A default-made list has no Storage: entries() then
 * gives an empty vector, but derivedText() and prefetchTexts() need a list that has one.
 */
#include "editor/documents/NativePresetFileList.h"

#include <cstring>
#include <map>
#include <optional>

namespace ostrel {

struct NativePresetFileList::Storage {
    std::vector<SharedEntry> entries;
    // Texts of purposes the entries were not made with, made on first use.
    std::map<std::string, std::vector<std::optional<std::string>>> derived;
};

const std::string* NativePresetFileList::Entry::text(const char* purpose) const
{
    // Purposes are compared by their characters, since equal literals may lie at different
    // addresses.
    for (const auto& [made, text] : texts)
        if (std::strcmp(made, purpose) == 0)
            return &text;
    return nullptr;
}

NativePresetFileList::SharedEntry NativePresetFileList::makeEntry(NativePresetLibraryItem item,
                                                                  std::span<const Derivation> derivations)
{
    auto entry = std::make_shared<Entry>();
    entry->item = std::move(item);
    entry->texts.reserve(derivations.size());
    // The entry keeps the purpose pointer, not its characters, so that string must outlive the
    // entry.
    for (const auto& derivation : derivations)
        entry->texts.emplace_back(derivation.purpose, derivation.make(entry->item));
    return entry;
}

NativePresetFileList::NativePresetFileList(std::vector<NativePresetLibraryItem> items)
{
    std::vector<SharedEntry> entries;
    entries.reserve(items.size());
    for (auto& item : items)
        entries.push_back(makeEntry(std::move(item)));
    storage_ = std::make_shared<Storage>(Storage{std::move(entries), {}});
}

NativePresetFileList::NativePresetFileList(std::vector<SharedEntry> entries)
    : storage_(std::make_shared<Storage>(Storage{std::move(entries), {}}))
{
}

const std::vector<NativePresetFileList::SharedEntry>& NativePresetFileList::entries() const
{
    static const std::vector<SharedEntry> none;
    return storage_ ? storage_->entries : none;
}

std::shared_ptr<const NativePresetLibraryItem> NativePresetFileList::share(const NativePresetLibraryItem& item) const
{
    // The pointer shares ownership of the Storage but points at the item, so holding one item
    // keeps the whole listing alive.
    return {storage_, &item};
}

const std::string& NativePresetFileList::derivedText(size_t index, const Derivation& derivation) const
{
    const auto& entry = *storage_->entries.at(index);
    if (const auto* made = entry.text(derivation.purpose))
        return *made;
    auto& texts = storage_->derived[derivation.purpose];
    // Sizes the row on the first call for a purpose and changes nothing after that, so references
    // already returned stay valid.
    texts.resize(storage_->entries.size());
    if (!texts[index])
        texts[index] = derivation.make(entry.item);
    return *texts[index];
}

void NativePresetFileList::prefetchTexts(size_t index) const
{
    // Three steps ahead, each one pointer deeper: the entry, its list of texts, their characters.
    constexpr size_t step = 4;
    const auto& entries = storage_->entries;
    // With 10 entries and index 0, entry 12 is skipped, entry 8's text list and entry 4's
    // characters are fetched.
    if (index + 3 * step < entries.size())
        __builtin_prefetch(&entries[index + 3 * step]->texts);
    if (index + 2 * step < entries.size())
        __builtin_prefetch(entries[index + 2 * step]->texts.data());
    if (index + step < entries.size())
        if (const auto& texts = entries[index + step]->texts; !texts.empty())
            __builtin_prefetch(texts.front().second.data());
}

bool operator==(const NativePresetFileList& a, const NativePresetFileList& b)
{
    if (a.storage_ == b.storage_)
        return true;
    const auto& x = a.entries();
    const auto& y = b.entries();
    if (x.size() != y.size())
        return false;
    // Entries shared by both lists match by pointer, without comparing their documents.
    for (size_t i = 0; i < x.size(); ++i)
        if (x[i] != y[i] && !(x[i]->item == y[i]->item))
            return false;
    return true;
}

} // namespace ostrel
