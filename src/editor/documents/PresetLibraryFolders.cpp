#include "editor/documents/PresetLibraryFolders.h"

#include "editor/documents/LibraryFileType.h"

#include "platform/AppPaths.h"
#include "platform/CanonicalText.h"
#include "platform/FileIO.h"
#include "platform/FolderChangeWatch.h"
#include "platform/UserDefaults.h"

#include <ctime>
#include <set>
#include <utility>

#include <dirent.h>
#include <optional>
#include <vector>

#include <fmt/format.h>

namespace ostrel {
namespace fs = std::filesystem;

namespace {

bool isHidden(const fs::path& entry)
{
    const std::string name = entry.filename().string();
    return !name.empty() && name.front() == '.';
}

// Anything at the path, a dangling symbolic link included: tidying up never replaces it.
bool itemExists(const fs::path& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

bool moveWithoutReplacing(const fs::path& from, const fs::path& to)
{
    return !renameWithoutReplacing(from, to);
}

// Every entry of a folder, hidden ones included; nullopt when it cannot be listed.
std::optional<std::vector<fs::path>> allEntries(const fs::path& folder)
{
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error)
        return std::nullopt;
    std::vector<fs::path> entries;
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        if (error)
            return std::nullopt;
        entries.push_back(it->path());
    }
    return entries;
}

// The visible entries of a folder in listing order; nullopt when it cannot be listed.
std::optional<std::vector<fs::path>> visibleEntries(const fs::path& folder)
{
    auto entries = allEntries(folder);
    if (entries)
        std::erase_if(*entries, isHidden);
    return entries;
}

// Copies a file, a symbolic link as a link, or a folder with everything in it, when nothing is
// at the target yet. Failures are left for the caller to ignore.
void copyWithoutReplacing(const fs::path& from, const fs::path& to)
{
    if (itemExists(to))
        return;
    std::error_code error;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
}

// A copy the tidying up makes when its target's name is free: from, to.
using Copy = std::pair<fs::path, fs::path>;

// Makes each copy; the ones that failed (the source still there, the name still free) in `failed`.
void copyEach(const std::vector<Copy>& copies, std::vector<Copy>& failed)
{
    for (const auto& [from, to] : copies) {
        copyWithoutReplacing(from, to);
        if (!itemExists(to) && itemExists(from))
            failed.emplace_back(from, to);
    }
}

// The names of a folder's visible entries, as the folder lists them; nullopt when it cannot be
// listed. Only names: a folder of thousands is listed without a path made for each.
template <class Visit> bool forEachVisibleName(const fs::path& folder, Visit&& visit)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (!name.empty() && name.front() != '.')
            visit(name);
    }
    ::closedir(dir);
    return true;
}

// The suffixes are ASCII; no other character lower-cases to one of their letters.
bool endsWithIgnoringCase(std::string_view name, std::string_view lowerSuffix)
{
    if (name.size() < lowerSuffix.size())
        return false;
    const std::string_view tail = name.substr(name.size() - lowerSuffix.size());
    for (size_t i = 0; i < tail.size(); ++i) {
        const char c = tail[i];
        const char lowered = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        if (lowered != lowerSuffix[i])
            return false;
    }
    return true;
}

std::string withoutTrailingSlash(const fs::path& path)
{
    std::string text = path.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

void rewriteNativeFavorites(const fs::path& legacy, const fs::path& root, UserDefaults& defaults)
{
    const std::string oldPrefix = "native:" + withoutTrailingSlash(legacy) + "/";
    const std::string newPrefix = "native:" + withoutTrailingSlash(root) + "/";
    const auto favorites = defaults.stringValue(PresetLibraryFolders::favoritesKey);
    if (!favorites || favorites->find(oldPrefix) == std::string::npos)
        return;
    std::string rewritten;
    size_t start = 0;
    while (start <= favorites->size()) {
        size_t end = favorites->find('\n', start);
        if (end == std::string::npos)
            end = favorites->size();
        const std::string_view piece = std::string_view(*favorites).substr(start, end - start);
        start = end + 1;
        if (piece.empty())
            continue;
        if (!rewritten.empty())
            rewritten += '\n';
        size_t prefixLength = 0;
        if (hasCanonicalPrefix(piece, oldPrefix, &prefixLength))
            rewritten += newPrefix + std::string(piece.substr(prefixLength));
        else
            rewritten += piece;
    }
    defaults.set(PresetLibraryFolders::favoritesKey, rewritten);
}

// The name a type-suffixed file is repaired to: "<base>.<fileExtension>".
std::string repairedName(std::string_view name, std::string_view suffix, std::string_view fileExtension)
{
    return fmt::format("{}.{}", name.substr(0, name.size() - suffix.size()), fileExtension);
}

constexpr std::string_view nativeSuffix = ".com.cantorel.native-preset";
constexpr std::string_view nativeExtension = "pcm91native";

// The copies from the old "Presets" folder that its native presets ask for.
std::vector<Copy> legacyCopies(const fs::path& legacy, const fs::path& native)
{
    std::vector<Copy> copies;
    if (const auto legacyPresets = visibleEntries(legacy))
        for (const fs::path& entry : *legacyPresets)
            if (LibraryFileType::nativePreset().matches(entry))
                copies.emplace_back(entry, native / entry.filename());
    return copies;
}

} // namespace

// What the Native Presets folder's tidying up heard of: the top folder, the old "Presets" folder
// and the library root (where "Presets" may appear) watched, the type-suffixed files of the top
// folder known by name, and the copies that failed, tried again at every request.
struct PresetLibraryFolders::NativeTidy {
    FolderChangeWatch watch;
    bool watching = false;
    fs::path native;
    int nativeWatch = -1, legacyWatch = -1, rootWatch = -1;
    std::set<std::string> typeSuffixed;
    std::vector<Copy> failed;

    void watchLegacy(const fs::path& legacy)
    {
        std::error_code error;
        legacyWatch = fs::is_directory(legacy, error) ? watch.watch(legacy.string()) : -1;
    }

    // Everything afresh: the watches first, so that nothing done after them is missed.
    void tidyWhole(const fs::path& root, const fs::path& folder)
    {
        watch.restart();
        watching = true;
        native = folder;
        rootWatch = watch.watch(root.string());
        watchLegacy(root / "Presets");
        nativeWatch = watch.watch(folder.string());
        typeSuffixed.clear();
        std::vector<Copy> copies = legacyCopies(root / "Presets", folder);
        forEachVisibleName(folder, [&](std::string_view name) {
            if (!endsWithIgnoringCase(name, nativeSuffix))
                return;
            typeSuffixed.emplace(name);
            copies.emplace_back(folder / name, folder / repairedName(name, nativeSuffix, nativeExtension));
        });
        failed.clear();
        copyEach(copies, failed);
    }

    void tidy(const fs::path& root, const fs::path& folder)
    {
        const auto heard = watch.take();
        if (!watching || folder != native || !heard.complete) {
            tidyWhole(root, folder);
            return;
        }
        std::vector<Copy> copies = std::move(failed);
        failed.clear();
        bool legacyChanged = false;
        std::vector<std::string> freed; // names that left the top folder
        for (const auto& change : heard.changes) {
            if (change.folder == rootWatch) {
                if (change.name == "Native Presets") {
                    tidyWhole(root, folder);
                    return;
                }
                if (change.name == "Presets") {
                    watchLegacy(root / "Presets");
                    legacyChanged = true;
                }
            } else if (change.folder == legacyWatch) {
                legacyChanged = true;
            } else if (change.folder == nativeWatch) {
                if (change.name.empty() || (change.kind & (FolderChangeWatch::Change::folderGone |
                                                           FolderChangeWatch::Change::watchEnded))) {
                    tidyWhole(root, folder);
                    return;
                }
                if (change.name.front() == '.')
                    continue;
                const bool suffixed = endsWithIgnoringCase(change.name, nativeSuffix);
                if (change.kind & FolderChangeWatch::Change::left) {
                    typeSuffixed.erase(change.name);
                    freed.push_back(change.name);
                } else if (suffixed) {
                    typeSuffixed.insert(change.name);
                    copies.emplace_back(folder / change.name,
                                        folder / repairedName(change.name, nativeSuffix, nativeExtension));
                }
            }
        }
        if (legacyChanged) {
            auto fromLegacy = legacyCopies(root / "Presets", folder);
            copies.insert(copies.end(), fromLegacy.begin(), fromLegacy.end());
        }
        // A name that came free is taken again by the file it was a copy of.
        for (const auto& name : freed) {
            if (const fs::path old = root / "Presets" / name; LibraryFileType::nativePreset().matches(old))
                copies.emplace_back(old, folder / name);
            for (const auto& source : typeSuffixed)
                if (repairedName(source, nativeSuffix, nativeExtension) == name)
                    copies.emplace_back(folder / source, folder / name);
        }
        copyEach(copies, failed);
    }
};


PresetLibraryFolders::PresetLibraryFolders(const AppPaths& paths, UserDefaults& defaults)
    : root_(paths.libraryFolder()), nativeTidy_(std::make_shared<NativeTidy>())
{
    migrateLegacyRoot(paths.documents / "VOR 91", root_, defaults);
}

void PresetLibraryFolders::migrateLegacyRoot(const fs::path& legacy, const fs::path& root, UserDefaults& defaults)
{
    std::error_code error;
    if (!fs::is_directory(legacy, error))
        return;
    if (itemExists(root) || !moveWithoutReplacing(legacy, root))
        mergeFolder(legacy, root);
    rewriteNativeFavorites(legacy, root, defaults);
}

void PresetLibraryFolders::mergeFolder(const fs::path& source, const fs::path& destination)
{
    std::error_code error;
    fs::create_directories(destination, error);
    // Hidden entries move too (notes, a version-control folder, drafts): they are the user's as
    // much as the presets are, and nothing is deleted with the old folder.
    for (const fs::path& entry : allEntries(source).value_or(std::vector<fs::path>{})) {
        const fs::path target = destination / entry.filename();
        if (!itemExists(target)) {
            moveWithoutReplacing(entry, target);
            continue;
        }
        // A folder present on both sides is merged; a clash with a file leaves the entry where it is.
        if (!fs::is_directory(target, error))
            continue;
        const fs::file_status status = fs::symlink_status(entry, error);
        if (!error && fs::is_directory(status))
            mergeFolder(entry, target);
    }
    // Only a truly empty folder goes; fs::remove never takes contents with it.
    if (const auto remaining = allEntries(source); remaining && remaining->empty())
        fs::remove(source, error);
}

fs::path PresetLibraryFolders::folder(std::string_view name) const
{
    const fs::path path = root_ / name;
    fs::create_directories(path); // throws the file system's error
    return path;
}

fs::path PresetLibraryFolders::nativePresets() const
{
    const fs::path native = folder("Native Presets");
    // Native presets of earlier versions stay where they are; a copy appears while the name is free.
    nativeTidy_->tidy(root_, native);
    return native;
}

fs::path PresetLibraryFolders::offlinePresets() const
{
    const fs::path presets = folder("Offline Presets");
    repairTypeSuffixedFiles(presets, ".com.cantorel.preset", "pcm91preset");
    return presets;
}

fs::path PresetLibraryFolders::pcmBackups() const
{
    return folder("PCM Backups");
}

fs::path PresetLibraryFolders::offlineProjects() const
{
    return folder("Offline Projects");
}

fs::path PresetLibraryFolders::snapshots() const
{
    const fs::path sets = folder("Snapshots");
    repairTypeSuffixedFiles(sets, ".com.cantorel.snapshot-set", "pcm91snapshots");
    return sets;
}

void PresetLibraryFolders::repairTypeSuffixedFiles(const fs::path& folder, std::string_view suffix,
                                                   std::string_view fileExtension)
{
    std::vector<Copy> copies;
    forEachVisibleName(folder, [&](std::string_view name) {
        if (endsWithIgnoringCase(name, suffix))
            copies.emplace_back(folder / name, folder / repairedName(name, suffix, fileExtension));
    });
    std::vector<Copy> failed;
    copyEach(copies, failed);
}

fs::path PresetLibraryFolders::normalizedSnapshotURL(const fs::path& file)
{
    constexpr std::string_view suffix = ".com.cantorel.snapshot";
    const std::string name = file.filename().string();
    if (!endsWithIgnoringCase(name, suffix))
        return file;
    const fs::path target = file.parent_path() / (name.substr(0, name.size() - suffix.size()) + ".pcm91snapshot");
    copyWithoutReplacing(file, target);
    return itemExists(target) ? target : file;
}

std::string PresetLibraryFolders::datedName(std::string_view prefix, TimePoint date)
{
    const std::time_t seconds = std::chrono::floor<std::chrono::seconds>(date).time_since_epoch().count();
    std::tm local{};
    localtime_r(&seconds, &local);
    return fmt::format("{}{:04}-{:02}-{:02}", prefix, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::string PresetLibraryFolders::defaultBackupName(TimePoint date)
{
    return datedName("VOR 91 Backup ", date);
}

std::string PresetLibraryFolders::defaultProjectName(TimePoint date)
{
    return datedName("VOR 91 Project ", date);
}

} // namespace ostrel
