#pragma once

#include "installer/engine/InstallLocations.h"
#include "installer/engine/InstallerCommandLine.h"
#include "installer/engine/InstallerSystem.h"
#include "installer/engine/OstrelInstaller.h"

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <vector>

namespace ostrel {

// The unattended install of `--install`, for scripts. It does not ask whether the application
// runs and removes no older copies.
struct CommandLineInstall {
    // What the arguments ask for: the payload folder and the targets in install order.
    struct Plan {
        std::filesystem::path payload;
        std::vector<InstallTarget> targets;

        friend bool operator==(const Plan&, const Plan&) = default;
    };

    // `ownPayload` is the installer's own payload folder, used when --payload names none.
    static Plan plan(const InstallerCommandLine& commandLine, const std::filesystem::path& ownPayload,
                     const std::filesystem::path& home);

    // Installs; prints the report's lines to `out` and returns 0, or prints the error to `err`
    // and returns 1.
    static int run(const InstallerCommandLine& commandLine, const std::filesystem::path& ownPayload,
                   const InstallLocations& locations, std::shared_ptr<const InstallerSystem> system, std::ostream& out,
                   std::ostream& err);
};

} // namespace ostrel
