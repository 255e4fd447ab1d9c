#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace ostrel {

// A destination folder, held open while things are installed into it. The folder itself is the
// one the caller named (a link the user made to it is followed once, on opening); every entry
// below it is reached through the open folder without following a symbolic link, so a link found
// or planted inside never leads the install somewhere else.
//
// Every change is whole or nothing: a bundle or file is written under a hidden temporary name
// beside its destination and then renamed into place in one step, so an entry is either the old
// one or the complete new one, never half of it. Errors are std::system_error.
class InstallFolder {
public:
    // Opens the folder, first creating it and its missing parents when `create` is set.
    static InstallFolder open(const std::filesystem::path& path, bool create);
    // None when the folder does not exist.
    static std::optional<InstallFolder> openExisting(const std::filesystem::path& path);

    InstallFolder(InstallFolder&& other) noexcept;
    InstallFolder& operator=(InstallFolder&& other) noexcept;
    InstallFolder(const InstallFolder&) = delete;
    InstallFolder& operator=(const InstallFolder&) = delete;
    ~InstallFolder();

    const std::filesystem::path& path() const { return path_; }

    // Whether an entry of that name exists (a link counts as itself, not as what it points at).
    bool contains(const std::string& name) const;

    // Copies the folder `source` in as `name`, replacing whatever is there. Links inside the
    // source are copied as links, other files with their permission bits (set-id bits dropped)
    // and times. Sockets, pipes and devices are refused.
    void installTree(const std::filesystem::path& source, const std::string& name);
    void writeFile(const std::string& name, std::string_view bytes, mode_t mode);
    void placeSymlink(const std::string& name, const std::filesystem::path& target);
    // Removes the entry and everything inside it; nothing happens when it does not exist.
    void removeEntry(const std::string& name);

private:
    InstallFolder(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
    // Renames the temporary entry over `name`, replacing what is there in one step.
    void moveIntoPlace(const std::string& temporary, const std::string& name);

    int fd_ = -1;
    std::filesystem::path path_;
};

} // namespace ostrel
