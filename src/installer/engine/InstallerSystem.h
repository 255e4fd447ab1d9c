#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ostrel {

// What the install engine asks of the running system; the real one is LocalInstallerSystem,
// tests give a fake. A program is always started from an argument vector, never a shell line.
class InstallerSystem {
public:
    virtual ~InstallerSystem() = default;

    // The names of this user's running programs, in the order the system lists them.
    virtual std::vector<std::string> runningApplicationNames() const = 0;
    // Whether the Ostrel 91 application runs (it holds its single-instance lock).
    virtual bool isApplicationRunning() const = 0;
    // Whether this user may create and remove entries in the folder.
    virtual bool isWritableFolder(const std::filesystem::path& folder) const = 0;
    // Runs a program found on PATH and waits for it; its output is discarded. True on exit status 0.
    virtual bool run(const std::vector<std::string>& arguments) const = 0;
    // Starts a program that goes on after the installer has quit. True when it was started.
    virtual bool launch(const std::vector<std::string>& arguments) const = 0;
};

} // namespace ostrel
