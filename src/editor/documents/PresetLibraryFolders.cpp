#include "editor/documents/PresetLibraryFolders.h"

#include "editor/documents/LibraryFileType.h"

#include "platform/AppPaths.h"
#include "platform/CanonicalText.h"
#include "platform/FileIO.h"
#include "platform/UserDefaults.h"

#include <ctime>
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

} // namespace

PresetLibraryFolders::PresetLibraryFolders(const AppPaths& paths, UserDefaults& defaults)
    : root_(paths.libraryFolder())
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
    if (const auto legacyPresets = visibleEntries(root_ / "Presets")) {
        for (const fs::path& entry : *legacyPresets) {
            if (LibraryFileType::nativePreset().matches(entry))
                copyWithoutReplacing(entry, native / entry.filename());
        }
    }
    repairTypeSuffixedFiles(native, ".com.cantorel.native-preset", "pcm91native");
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
    const auto entries = visibleEntries(folder);
    if (!entries)
        return;
    for (const fs::path& entry : *entries) {
        const std::string name = entry.filename().string();
        if (!endsWithIgnoringCase(name, suffix))
            continue;
        const std::string base = name.substr(0, name.size() - suffix.size());
        copyWithoutReplacing(entry, folder / fmt::format("{}.{}", base, fileExtension));
    }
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
