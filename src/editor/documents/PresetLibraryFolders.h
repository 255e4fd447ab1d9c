#pragma once

#include "platform/ISO8601.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace ostrel {

struct AppPaths;
class UserDefaults;

// The user's library: the folder "Ostrel" in the documents folder, with one sub-folder per kind
// of document. Building one moves or merges the library of earlier versions ("VOR 91" in the same
// documents folder) into it once; the program keeps one for its lifetime. Tidying up (the move,
// the merge, copies from the old "Presets" folder, repair of misnamed files) never overwrites a
// file and reports nothing; only the creation of a requested folder can fail.
class PresetLibraryFolders {
public:
    static constexpr const char* favoritesKey = "pcm91FavoritePresets";

    PresetLibraryFolders(const AppPaths& paths, UserDefaults& defaults);

    const std::filesystem::path& root() const { return root_; }

    // Each creates its folder (intermediate folders too) when missing and returns it; throws
    // std::filesystem::filesystem_error when it cannot be created.
    std::filesystem::path folder(std::string_view name) const;
    // Also copies from the old "Presets" folder and repairs names; after the first time only where
    // the kernel noted a change in either folder since (a copy that failed is tried again each
    // time), so asking costs nothing however many presets the folder holds. Main thread only.
    std::filesystem::path nativePresets() const;
    std::filesystem::path offlinePresets() const;  // also repairs names
    std::filesystem::path pcmBackups() const;
    std::filesystem::path offlineProjects() const;
    std::filesystem::path snapshots() const;       // also repairs names

    // Moves the legacy folder to `root`, or merges it into an existing one, and rewrites the
    // favourites that name native presets under it.
    static void migrateLegacyRoot(const std::filesystem::path& legacy, const std::filesystem::path& root,
                                  UserDefaults& defaults);
    // Moves every visible entry of `source` whose name is free in `destination`, recursing into
    // folders present in both; removes `source` once nothing visible is left in it.
    static void mergeFolder(const std::filesystem::path& source, const std::filesystem::path& destination);
    // Gives every file named "<base><suffix>" (suffix matched ignoring case) a copy named
    // "<base>.<fileExtension>" when that name is free. `suffix` is lower case, with its dot.
    static void repairTypeSuffixedFiles(const std::filesystem::path& folder, std::string_view suffix,
                                        std::string_view fileExtension);
    // A chosen backup named "<base>.com.cantorel.snapshot" is read from its copy "<base>.pcm91snapshot".
    static std::filesystem::path normalizedSnapshotURL(const std::filesystem::path& file);

    // "<prefix>yyyy-MM-dd" of `date` in the local time zone, whatever the user's language.
    static std::string datedName(std::string_view prefix, TimePoint date);
    static std::string defaultBackupName(TimePoint date);  // "VOR 91 Backup 2026-08-31"
    static std::string defaultProjectName(TimePoint date); // "VOR 91 Project 2026-08-31"

private:
    struct NativeTidy;

    std::filesystem::path root_;
    std::shared_ptr<NativeTidy> nativeTidy_;
};

} // namespace ostrel
