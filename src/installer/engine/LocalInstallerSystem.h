#pragma once

#include "installer/engine/InstallerSystem.h"

namespace ostrel {

// The installer's view of this machine: processes from /proc, the application's lock file,
// access(2) for permissions and posix_spawn for programs.
class LocalInstallerSystem final : public InstallerSystem {
public:
    explicit LocalInstallerSystem(std::filesystem::path applicationLock);

    std::vector<std::string> runningApplicationNames() const override;
    bool isApplicationRunning() const override;
    bool isWritableFolder(const std::filesystem::path& folder) const override;
    bool run(const std::vector<std::string>& arguments) const override;
    bool launch(const std::vector<std::string>& arguments) const override;

private:
    std::filesystem::path applicationLock_;
};

} // namespace ostrel
