#pragma once

#include "devicemap/ScratchFolder.h"
#include "installer/engine/InstallLocations.h"
#include "installer/engine/InstallerSystem.h"
#include "installer/engine/OstrelInstaller.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace ostrel::test {

// The running system as the engine sees it, set by the test: programs, the application's lock,
// folders this user may not write, and the programs the engine ran or started.
class FakeInstallerSystem final : public InstallerSystem {
public:
    std::vector<std::string> runningApplicationNames() const override { return programs; }
    bool isApplicationRunning() const override { return applicationRunning; }
    bool isWritableFolder(const std::filesystem::path& folder) const override;
    bool run(const std::vector<std::string>& arguments) const override;
    bool launch(const std::vector<std::string>& arguments) const override;

    std::vector<std::vector<std::string>> ranPrograms() const;

    std::vector<std::string> programs;
    bool applicationRunning = false;
    // Folders (and everything below them) that this user may not change.
    std::set<std::filesystem::path> readOnly;
    mutable std::vector<std::vector<std::string>> launched;

private:
    mutable std::mutex mutex_;
    mutable std::vector<std::vector<std::string>> ran_;
};

// A temporary root with a home folder, a payload holding the application and the VST3 bundle,
// and an engine on them.
class InstallerFixture : public ::testing::Test {
protected:
    void SetUp() override;

    std::shared_ptr<OstrelInstaller> makeInstaller() const;
    // Writes a file (and its folders); `executable` sets the owner's execute bit.
    static void writeFile(const std::filesystem::path& file, const std::string& text, bool executable = false);
    static std::string readFile(const std::filesystem::path& file);
    // Every entry below `folder` with its kind and content, to compare two trees.
    static std::vector<std::string> describeTree(const std::filesystem::path& folder);
    // Names in `folder` that begin with a dot: leftovers of an interrupted copy.
    static std::vector<std::string> hiddenEntries(const std::filesystem::path& folder);

    testsupport::ScratchFolder scratch{"installer"};
    std::filesystem::path root = scratch.path();
    std::filesystem::path home;
    std::filesystem::path payload;
    InstallLocations locations;
    std::shared_ptr<FakeInstallerSystem> system = std::make_shared<FakeInstallerSystem>();
};

} // namespace ostrel::test
