#include "installer/engine/LocalInstallerSystem.h"
#include "platform/SingleInstanceLock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;

TEST(LocalInstallerSystem, SeesThisUsersProgramsAndTheApplicationsLock)
{
    const auto folder = fs::temp_directory_path() / ("ostrel-local-system-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const auto lockFile = folder / "ostrel91.lock";
    const LocalInstallerSystem system(lockFile);

    EXPECT_THAT(system.runningApplicationNames(), Contains("ostrel_installer_tests"));
    EXPECT_FALSE(system.isApplicationRunning());
    {
        const auto lock = SingleInstanceLock::acquire(lockFile);
        ASSERT_TRUE(lock.has_value());
        EXPECT_TRUE(system.isApplicationRunning());
    }
    EXPECT_FALSE(system.isApplicationRunning());
    EXPECT_TRUE(system.isWritableFolder(folder));
    EXPECT_FALSE(system.isWritableFolder(folder / "missing"));
    fs::remove_all(folder);
}

TEST(LocalInstallerSystem, RunsProgramsFromAnArgumentVectorWithoutAShell)
{
    const LocalInstallerSystem system("/nonexistent");
    EXPECT_TRUE(system.run({"true"}));
    EXPECT_FALSE(system.run({"false"}));
    EXPECT_FALSE(system.run({"ostrel-no-such-program"}));
    EXPECT_FALSE(system.run({}));
    // One argument stays one argument: a shell would have run the second command.
    const auto marker = fs::temp_directory_path() / ("ostrel-shell-marker-" + std::to_string(::getpid()));
    EXPECT_TRUE(system.run({"test", "-n", "x; touch " + marker.string()}));
    EXPECT_FALSE(fs::exists(marker));
}

} // namespace
} // namespace ostrel
