#include "editor/documents/NativePresetLibraryItem.h"

#include "editor/documents/LibraryFileType.h"
#include "platform/CanonicalText.h"
#include "platform/FileIO.h"
#include "platform/TextFolding.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <new>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel {
namespace fs = std::filesystem;

namespace {

// A native preset is a few kilobytes; a huge file with the extension is not one.
constexpr uintmax_t maximumPresetBytes = uintmax_t(16) << 20;

std::optional<PCM91NativePreset> readPreset(const fs::path& file, std::string& reason)
{
    std::error_code error;
    // Only regular files: a folder or a pipe named like a preset is passed over, never opened.
    if (!fs::is_regular_file(file, error)) {
        reason = "it is not a regular file";
        return std::nullopt;
    }
    const auto bytes = readFileBytes(file, error, maximumPresetBytes);
    if (!bytes) {
        reason = error.message();
        return std::nullopt;
    }
    try {
        return NativePresetFileDocument::decodePreset(*bytes);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        reason = e.what();
        return std::nullopt;
    }
}

// Every entry under `folder`, in pre-order, hidden entries and their contents skipped, symbolic
// links to folders not followed; a folder that cannot be listed is passed over. `visit` gets the
// open folder, the entry's name, the folder's path (ending in "/"), its path relative to the
// scanned folder ("Halls/Large"), `folder` itself being at `relative`, and whether the entry is a
// folder, which is then walked into; the walk ends where `visit` returns false. Names are taken as
// the folder lists them, each folder opened relative to its parent, so no path is resolved again
// per file.
template <class Entering, class Visit>
void walk(const fs::path& folder, const std::string& relative, Entering&& entering, Visit&& visit)
{
    struct Open {
        DIR* dir;
        std::string path;
        std::string relative;
    };
    std::vector<Open> stack;
    struct CloseAll {
        std::vector<Open>& stack;
        ~CloseAll()
        {
            for (const auto& open : stack)
                ::closedir(open.dir);
        }
    } closeAll{stack};
    const auto open = [&](int fd, std::string path, std::string relativePath) {
        if (fd < 0)
            return;
        entering(path, relativePath);
        if (DIR* dir = ::fdopendir(fd))
            stack.push_back({dir, std::move(path), std::move(relativePath)});
        else
            ::close(fd);
    };
    std::string top = folder.native();
    if (top.empty())
        return;
    if (top.back() != '/')
        top += '/';
    open(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), top, relative);
    while (!stack.empty()) {
        // The rest of a folder that cannot be read is passed over with its end.
        const dirent* entry = ::readdir(stack.back().dir);
        if (!entry) {
            ::closedir(stack.back().dir);
            stack.pop_back();
            continue;
        }
        const std::string_view name(entry->d_name);
        if (name.empty() || name.front() == '.')
            continue;
        const int fd = ::dirfd(stack.back().dir);
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat status {};
            isFolder = ::fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
        }
        if (!visit(fd, entry->d_name, stack.back().path, stack.back().relative, isFolder))
            return;
        if (isFolder) {
            const auto& parent = stack.back();
            std::string path = parent.path + std::string(name) + "/";
            std::string inner = parent.relative.empty() ? std::string(name) : parent.relative + "/" + std::string(name);
            open(::openat(fd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC), std::move(path),
                 std::move(inner));
        }
    }
}

// Why an entry named like a native preset is not a file that can be read as one, from its status
// through links (`target`) and of itself (`own`).
std::string notAFile(const struct stat& target, const struct stat& own)
{
    const bool link = S_ISLNK(own.st_mode);
    const char* what = S_ISDIR(target.st_mode)    ? "a folder"
                       : S_ISFIFO(target.st_mode) ? "a named pipe (FIFO)"
                       : S_ISSOCK(target.st_mode) ? "a socket"
                       : S_ISCHR(target.st_mode) || S_ISBLK(target.st_mode) ? "a device"
                                                                             : "not a regular file";
    return std::string(link ? "it is a link to " : "it is ") + what + ", not a preset file";
}

// An entry named like a native preset, `name` in the open folder `fd` whose path is `path`: the
// file to read, or why it is none. A folder so named is still walked into by the caller.
NativePresetLibraryItem::Looked lookAtEntry(int fd, const char* name, const std::string& path,
                                            const std::string& relative, bool isFolder)
{
    NativePresetLibraryItem::Looked looked;
    const auto passOver = [&](std::string reason) {
        looked.passedOver = NativePresetLibraryItem::PassedOver{fs::path(path + name), std::move(reason)};
    };
    struct stat own {};
    if (isFolder) {
        // The folder itself is no preset.
        own.st_mode = S_IFDIR;
        passOver(notAFile(own, own));
        return looked;
    }
    // One status call gives the kind, size and time (through a link, as reading would).
    struct stat status {};
    if (::fstatat(fd, name, &status, 0) != 0) {
        const int error = errno;
        const bool dangling = ::fstatat(fd, name, &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(own.st_mode);
        passOver(dangling ? std::string("it is a link to nothing that exists") : std::generic_category().message(error));
        return looked;
    }
    // Only regular files: a folder or a pipe named like a preset is passed over, never opened.
    if (!S_ISREG(status.st_mode)) {
        if (::fstatat(fd, name, &own, AT_SYMLINK_NOFOLLOW) != 0)
            own = status;
        passOver(notAFile(status, own));
        return looked;
    }
    const auto modified = fs::file_time_type(std::chrono::duration_cast<fs::file_time_type::duration>(
        std::chrono::seconds(status.st_mtim.tv_sec) + std::chrono::nanoseconds(status.st_mtim.tv_nsec)));
    looked.file = NativePresetLibraryItem::FoundFile{fs::path(path + name), relative, uintmax_t(status.st_size),
                                                     modified};
    return looked;
}

} // namespace

std::vector<NativePresetLibraryItem::FoundFile>
NativePresetLibraryItem::find(const fs::path& folder, const Entering& entering, std::vector<PassedOver>* passedOver,
                              const std::string& relative, size_t atMost, const std::atomic<bool>* stop)
{
    std::vector<FoundFile> found;
    try {
        const auto& type = LibraryFileType::nativePreset();
        const auto enter = [&](const std::string& path, const std::string& relativePath) {
            if (entering)
                entering(path, relativePath);
        };
        walk(folder, relative, enter,
             [&](int fd, const char* name, const std::string& path, const std::string& inner, bool isFolder) {
                 if (stop && stop->load(std::memory_order_relaxed))
                     return false;
                 if (!type.matches(fs::path(name)))
                     return true;
                 auto looked = lookAtEntry(fd, name, path, inner, isFolder);
                 if (looked.file)
                     found.push_back(std::move(*looked.file));
                 else if (looked.passedOver && passedOver)
                     passedOver->push_back(std::move(*looked.passedOver));
                 return found.size() <= atMost;
             });
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        // A file system that fails in an unforeseen way ends the walk with what it found.
    }
    return found;
}

bool NativePresetLibraryItem::namesMoreThan(const fs::path& folder, size_t atMost)
{
    size_t named = 0;
    try {
        const auto& type = LibraryFileType::nativePreset();
        walk(folder, {}, [](const std::string&, const std::string&) {},
             [&](int, const char* name, const std::string&, const std::string&, bool) {
                 if (type.matches(fs::path(name)))
                     ++named;
                 return named <= atMost;
             });
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        // A file system that fails in an unforeseen way: what was counted.
    }
    return named > atMost;
}

NativePresetLibraryItem::Looked NativePresetLibraryItem::lookAt(const fs::path& entry, const std::string& relative)
{
    try {
        // Nothing there, not even a link: neither a file nor an entry to pass over.
        struct stat own {};
        if (::fstatat(AT_FDCWD, entry.c_str(), &own, AT_SYMLINK_NOFOLLOW) != 0)
            return {};
        return lookAtEntry(AT_FDCWD, entry.c_str(), {}, relative, S_ISDIR(own.st_mode));
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        return {};
    }
}

std::optional<NativePresetLibraryItem> NativePresetLibraryItem::read(const FoundFile& file, std::string* whyNot)
{
    std::string reason;
    try {
        if (auto preset = readPreset(file.url, reason))
            return NativePresetLibraryItem{file.url, {std::move(*preset)}, file.folder};
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        reason = e.what();
    }
    if (whyNot)
        *whyNot = std::move(reason);
    return std::nullopt;
}

std::vector<NativePresetLibraryItem> NativePresetLibraryItem::scan(const fs::path& folder)
{
    std::vector<NativePresetLibraryItem> items;
    for (const auto& file : find(folder))
        if (auto item = read(file))
            items.push_back(std::move(*item));
    std::stable_sort(items.begin(), items.end(), precedes);
    return items;
}

bool NativePresetLibraryItem::precedes(const NativePresetLibraryItem& a, const NativePresetLibraryItem& b)
{
    if (!canonicallyEqual(a.folder, b.folder)) {
        if (a.folder.empty())
            return true;
        if (b.folder.empty())
            return false;
        if (const int order = localizedStandardCompare(a.folder, b.folder); order != 0)
            return order < 0;
        // Folders that differ only in case still get an order of their own, so their items
        // stay together.
        return canonicallyComposed(a.folder) < canonicallyComposed(b.folder);
    }
    return localizedCaseInsensitiveCompare(a.document.preset.name, b.document.preset.name) < 0;
}

} // namespace ostrel
