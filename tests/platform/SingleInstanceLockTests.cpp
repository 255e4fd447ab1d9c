#include "devicemap/ScratchFolder.h"
#include "platform/SingleInstanceLock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace ostrel {
namespace {

namespace fs = std::filesystem;

class SingleInstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lockFile_ = SingleInstanceLock::defaultPath(AppPaths::underRoot(folder_));
        fs::create_directories(lockFile_.parent_path());
    }

    testsupport::ScratchFolder scratch_{"lock"};
    const fs::path& folder_ = scratch_.path();
    fs::path lockFile_;
};

TEST_F(SingleInstanceLockTest, HeldExactlyWhileTheOwnerKeepsIt)
{
    EXPECT_EQ(lockFile_.parent_path(), folder_ / "runtime");
    EXPECT_FALSE(SingleInstanceLock::isHeld(lockFile_)); // no file yet
    {
        auto lock = SingleInstanceLock::acquire(lockFile_);
        ASSERT_TRUE(lock.has_value());
        EXPECT_TRUE(SingleInstanceLock::isHeld(lockFile_));
        // A second instance does not get it, and asking does not take it away.
        EXPECT_FALSE(SingleInstanceLock::acquire(lockFile_).has_value());
        EXPECT_TRUE(SingleInstanceLock::isHeld(lockFile_));
        auto moved = std::move(*lock);
        EXPECT_TRUE(SingleInstanceLock::isHeld(lockFile_));
    }
    // The file stays behind but nobody holds it: a new instance takes it.
    EXPECT_TRUE(fs::exists(lockFile_));
    EXPECT_FALSE(SingleInstanceLock::isHeld(lockFile_));
    EXPECT_TRUE(SingleInstanceLock::acquire(lockFile_).has_value());
}

TEST_F(SingleInstanceLockTest, AProcessThatEndsReleasesItsLock)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto lock = SingleInstanceLock::acquire(lockFile_);
        char byte = lock ? 1 : 0;
        (void)!::write(ready[1], &byte, 1);
        ::sleep(30);
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 1);
    EXPECT_TRUE(SingleInstanceLock::isHeld(lockFile_));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_FALSE(SingleInstanceLock::isHeld(lockFile_));
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST_F(SingleInstanceLockTest, ALinkPlantedInPlaceOfTheFileIsNotFollowed)
{
    const auto target = folder_ / "elsewhere";
    std::ofstream(target) << "not ours to lock";
    fs::create_symlink(target, lockFile_);
    EXPECT_FALSE(SingleInstanceLock::acquire(lockFile_).has_value());
    EXPECT_FALSE(SingleInstanceLock::isHeld(lockFile_));
    std::ifstream in(target);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "not ours to lock");
}

} // namespace
} // namespace ostrel
