#pragma once

#include <filesystem>
#include <string>

namespace ostrel::testsupport {

// A fresh folder under the system's temporary folder ("ostrel-<label>-XXXXXX"), removed with
// everything in it when the object goes away. Declare it before anything that writes into it:
// settings write their last changes when they are destroyed, and a file written after the removal
// would bring the folder back.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& label = "test");
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

} // namespace ostrel::testsupport
