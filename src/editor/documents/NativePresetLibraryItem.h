#pragma once

#include "editor/documents/NativePresetFileDocument.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// A native preset file found by the library scan.
struct NativePresetLibraryItem {
    std::filesystem::path url;
    NativePresetFileDocument document;
    // The file's folder relative to the scanned folder ("Halls/Large"); empty for the top folder.
    std::string folder;

    std::string id() const { return url.string(); }

    // Every readable native preset under `folder`, sub-folders included: the top folder's files
    // first, then folder by folder in file-browser order (Room 9 before Room 10), names in each
    // folder ignoring case. Hidden files and folders are skipped; unreadable folders, unreadable
    // files and files that fail the native preset checks are left out. Never throws.
    static std::vector<NativePresetLibraryItem> scan(const std::filesystem::path& folder);

    // A file the scan would read, as the folder shows it now: a listing reads again only the
    // files whose size or modification time changed since it last read them.
    struct FoundFile {
        std::filesystem::path url;
        std::string folder;
        uintmax_t size = 0;
        std::filesystem::file_time_type modified;

        friend bool operator==(const FoundFile&, const FoundFile&) = default;
    };
    // An entry named as a native preset that is no file to read (a folder, a FIFO, a link to a
    // device or to nothing), and why.
    struct PassedOver {
        std::filesystem::path url;
        std::string reason;

        friend bool operator==(const PassedOver&, const PassedOver&) = default;
    };
    // The scan's first half: every regular file named as a native preset under `folder`, in walk
    // order, with its size and time, nothing read. `entering` is told each folder's path (ending
    // in "/") and its path relative to the scanned folder before the folder is listed; `relative`
    // is `folder`'s own, for a walk of one of the scanned folder's sub-folders; `passedOver`, when
    // given, gets the entries named as presets that are not regular files. The walk ends once it
    // found more than `atMost` files (the result then holds atMost + 1), or at the next entry once
    // `stop` is set (what it found so far). Never throws.
    using Entering = std::function<void(const std::string& folder, const std::string& relative)>;
    static std::vector<FoundFile> find(const std::filesystem::path& folder, const Entering& entering = {},
                                       std::vector<PassedOver>* passedOver = nullptr,
                                       const std::string& relative = {}, size_t atMost = SIZE_MAX,
                                       const std::atomic<bool>* stop = nullptr);
    // Whether more than `atMost` entries under `folder` are named as native presets, the walk's
    // folders and rules, from the folders' listings alone: no entry's status is asked for, so a
    // folder too large to walk at once is told apart for the cost of reading a few hundred names.
    // An entry so named that is no file counts too. Never throws.
    static bool namesMoreThan(const std::filesystem::path& folder, size_t atMost);
    // One entry named as a native preset looked at again, its folder being `relative`: the file
    // the scan would read, or why it is no file to read; neither when nothing is there.
    struct Looked {
        std::optional<FoundFile> file;
        std::optional<PassedOver> passedOver;
    };
    static Looked lookAt(const std::filesystem::path& entry, const std::string& relative);
    // The scan's second half for one file: none when it cannot be read or fails the checks, with
    // why in `whyNot` when given.
    static std::optional<NativePresetLibraryItem> read(const FoundFile& file, std::string* whyNot = nullptr);

    // Library order: whether `a` comes before `b`.
    static bool precedes(const NativePresetLibraryItem& a, const NativePresetLibraryItem& b);

    friend bool operator==(const NativePresetLibraryItem&, const NativePresetLibraryItem&) = default;
};

} // namespace ostrel
