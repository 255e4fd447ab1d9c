#pragma once

#include "installer/engine/InstallerSystem.h"

namespace ostrel {

// The installer's view of this machine: processes from /proc, the application's lock file,
// access(2) for permissions and posix_spawn for programs.
class LocalInstallerSystem final : public InstallerSystem {
public:
    explicit LocalInstallerSystem(std::filesystem::path applicationLock);

    // The installer's own payload: the folder "Payload" beside the running installer program.
    // Empty when the program's location cannot be read, which every install then reports as a
    // missing bundle.
    static std::filesystem::path installerPayloadFolder();

    std::vector<std::string> runningApplicationNames() const override;
    bool isApplicationRunning() const override;
    bool isWritableFolder(const std::filesystem::path& folder) const override;
    bool run(const std::vector<std::string>& arguments) const override;
    bool launch(const std::vector<std::string>& arguments) const override;

private:
    std::filesystem::path applicationLock_;
};

} // namespace ostrel
