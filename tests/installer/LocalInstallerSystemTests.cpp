/*
 * Checks the real system interface against live processes, a real lock file and a scratch folder,
 * so it depends on the machine it runs on.
 */
#include "devicemap/ScratchFolder.h"
#include "installer/engine/LocalInstallerSystem.h"
#include "platform/SingleInstanceLock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;

TEST(LocalInstallerSystem, SeesThisUsersProgramsAndTheApplicationsLock)
{
    const testsupport::ScratchFolder scratch{"local-system"};
    const auto& folder = scratch.path();
    const auto lockFile = folder / "ostrel91.lock";
    const LocalInstallerSystem system(lockFile);

    // Needs a running program with this exact name, so renaming the test executable breaks it. The
    // name has 22 characters, more than the 15 Linux keeps in a process's comm field.
    EXPECT_THAT(system.runningApplicationNames(), Contains("ostrel_installer_tests"));
    EXPECT_FALSE(system.isApplicationRunning());
    {
        // The block limits how long the lock is held, so the answer must turn true and then false
        // again. Holder and asker are the same process here.
        const auto lock = SingleInstanceLock::acquire(lockFile);
        ASSERT_TRUE(lock.has_value());
        EXPECT_TRUE(system.isApplicationRunning());
    }
    EXPECT_FALSE(system.isApplicationRunning());
    EXPECT_TRUE(system.isWritableFolder(folder));
    EXPECT_FALSE(system.isWritableFolder(folder / "missing"));
}

// run() reports whether the program could be started and exited with zero; an empty vector counts
// as failure.
TEST(LocalInstallerSystem, RunsProgramsFromAnArgumentVectorWithoutAShell)
{
    const LocalInstallerSystem system("/nonexistent");
    EXPECT_TRUE(system.run({"true"}));
    EXPECT_FALSE(system.run({"false"}));
    EXPECT_FALSE(system.run({"ostrel-no-such-program"}));
    EXPECT_FALSE(system.run({}));
    // One argument stays one argument: a shell would have run the second command.
    const testsupport::ScratchFolder scratch{"shell-marker"};
    const auto marker = scratch / "marker";
    EXPECT_TRUE(system.run({"test", "-n", "x; touch " + marker.string()}));
    EXPECT_FALSE(fs::exists(marker));
}

} // namespace
} // namespace ostrel
