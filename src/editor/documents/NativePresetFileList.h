#pragma once

#include "editor/documents/NativePresetLibraryItem.h"

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

// The Native Preset files of one listing, shared: the session publishes one and every view that
// shows it keeps it alive by holding a copy of this handle, never copying a document. A listing
// never changes once made; a new listing is a new list, which shares with the one before it every
// file that did not change (a file changed costs its own entry, not a copy of the library).
class NativePresetFileList {
public:
    // A text made from each file for one purpose (the folded text a search looks in): made with
    // the file's entry when the listing knows the purpose, else at the first call on a listing.
    struct Derivation {
        const char* purpose;
        std::string (*make)(const NativePresetLibraryItem&);
    };
    // One file of a listing with the texts made from it when it was read.
    struct Entry {
        NativePresetLibraryItem item;
        std::vector<std::pair<const char*, std::string>> texts; // by purpose

        const std::string* text(const char* purpose) const;
    };
    using SharedEntry = std::shared_ptr<const Entry>;

    // An entry for `item` with the texts of `derivations`; any thread.
    static SharedEntry makeEntry(NativePresetLibraryItem item, std::span<const Derivation> derivations = {});

    NativePresetFileList() = default;
    NativePresetFileList(std::vector<NativePresetLibraryItem> items); // NOLINT: a list is its items
    NativePresetFileList(std::initializer_list<NativePresetLibraryItem> items)
        : NativePresetFileList(std::vector<NativePresetLibraryItem>(items))
    {
    }
    explicit NativePresetFileList(std::vector<SharedEntry> entries);

    const std::vector<SharedEntry>& entries() const;

    // The items in list order.
    class Iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = NativePresetLibraryItem;
        using difference_type = std::ptrdiff_t;
        using pointer = const NativePresetLibraryItem*;
        using reference = const NativePresetLibraryItem&;

        Iterator() = default;
        explicit Iterator(std::vector<SharedEntry>::const_iterator at) : at_(at) {}
        reference operator*() const { return (*at_)->item; }
        pointer operator->() const { return &(*at_)->item; }
        reference operator[](difference_type n) const { return at_[n]->item; }
        Iterator& operator++() { ++at_; return *this; }
        Iterator operator++(int) { return Iterator(at_++); }
        Iterator& operator--() { --at_; return *this; }
        Iterator operator--(int) { return Iterator(at_--); }
        Iterator& operator+=(difference_type n) { at_ += n; return *this; }
        Iterator& operator-=(difference_type n) { at_ -= n; return *this; }
        friend Iterator operator+(Iterator i, difference_type n) { return i += n; }
        friend Iterator operator+(difference_type n, Iterator i) { return i += n; }
        friend Iterator operator-(Iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const Iterator& a, const Iterator& b) { return a.at_ - b.at_; }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.at_ == b.at_; }
        friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.at_ <=> b.at_; }

    private:
        std::vector<SharedEntry>::const_iterator at_;
    };
    // The items themselves: the list, read as a sequence of items.
    const NativePresetFileList& items() const { return *this; }
    Iterator begin() const { return Iterator(entries().begin()); }
    Iterator end() const { return Iterator(entries().end()); }
    size_t size() const { return entries().size(); }
    bool empty() const { return entries().empty(); }
    const NativePresetLibraryItem& operator[](size_t index) const { return entries()[index]->item; }

    // `item`, one of this list's, held with the whole list: it stays valid however long it is kept.
    std::shared_ptr<const NativePresetLibraryItem> share(const NativePresetLibraryItem& item) const;

    // The text of `derivation` for the item at `index`: the one made with its entry, or one made
    // on the first call for this purpose on this listing and kept with it. Main thread only.
    const std::string& derivedText(size_t index, const Derivation& derivation) const;
    // Asks the memory early for what derivedText() reads of the entries a few places after
    // `index`: a search that visits every file's text in turn waits for the memory once, not once
    // per file and pointer (each entry, its texts and their characters lie apart).
    void prefetchTexts(size_t index) const;

    // The same listing, or one with equal items.
    friend bool operator==(const NativePresetFileList& a, const NativePresetFileList& b);

private:
    struct Storage;
    std::shared_ptr<Storage> storage_;
};

} // namespace ostrel
