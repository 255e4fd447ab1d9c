/*
 * Exercises a lock file that lets one instance run at a time, against real files in a scratch
 * folder. The lock lives as long as the object that acquire returns, while isHeld asks from
 * outside without taking it. The tests follow the lock through a move, the end of its scope and
 * the killing of a process that owns it. The rest put unusable things at the path and check that
 * acquire refuses them with an error distinct from a lock held elsewhere.
 */
#include "devicemap/ScratchFolder.h"
#include "platform/SingleInstanceLock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace ostrel {
namespace {

namespace fs = std::filesystem;

class SingleInstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The path lies in a folder below the scratch root, which has to exist first: acquire
        // creates no missing parent folders.
        lockFile_ = SingleInstanceLock::defaultPath(AppPaths::underRoot(folder_));
        fs::create_directories(lockFile_.parent_path());
    }

    testsupport::ScratchFolder scratch_{"lock"};
    // Bound to a member of scratch_, so it must stay declared after it; members are initialised in
    // declaration order.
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
        // The optional still contains the moved-from lock. Ownership now sits in moved, and both
        // objects are destroyed at the end of this scope.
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
        // Tells the parent whether the child got the lock: 1 if it did, 0 if not.
        char byte = lock ? 1 : 0;
        (void)!::write(ready[1], &byte, 1);
        ::sleep(30);
        ::_exit(0);
    }
    char byte = 0;
    // Blocks until the child has tried to take the lock, so the check below cannot run too early.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 1);
    EXPECT_TRUE(SingleInstanceLock::isHeld(lockFile_));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // SIGKILL runs no destructors, so the release comes from the system ending the process. The
    // waitpid before this check matters because kill returns without waiting for the child to be
    // gone.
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
    // Reading the text back shows that the refused acquire neither truncated nor overwrote the
    // link's target.
    std::ifstream in(target);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "not ours to lock");
}

// Only a lock that another process holds reads as "another copy runs"; a file that cannot be used
// at all is an error of its own, so the program can start without the guard and say why.
TEST_F(SingleInstanceLockTest, AnotherCopysLockIsToldApartFromAFileThatCannotBeUsed)
{
    std::error_code error;
    auto held = SingleInstanceLock::acquire(lockFile_, error);
    ASSERT_TRUE(held.has_value());
    EXPECT_FALSE(error);
    // A second acquire within this process is refused just like one from another process, so no
    // fork is needed here.
    EXPECT_FALSE(SingleInstanceLock::acquire(lockFile_, error).has_value());
    EXPECT_TRUE(SingleInstanceLock::heldByAnotherProcess(error)) << error.message();

    const auto other = folder_ / "other";
    fs::create_directories(other);
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    // The error variable still holds the "held" result from above, so each case also shows that
    // acquire replaces it. Opening a FIFO can block until its other end is opened; that case needs
    // acquire to return.
    const std::vector<Case> cases = {
        {"a link planted in its place", [&](const fs::path& f) { fs::create_symlink(folder_ / "elsewhere", f); }},
        {"a folder in its place", [](const fs::path& f) { fs::create_directory(f); }},
        {"a FIFO in its place", [](const fs::path& f) { ::mkfifo(f.c_str(), 0600); }},
        {"a folder that does not exist", [](const fs::path&) {}},
        {"another user's file",
         [](const fs::path& f) {
             std::ofstream(f) << "";
             // Root can give the file away; an ordinary user's test finds it theirs and skips.
             [[maybe_unused]] const int changed = ::chown(f.c_str(), 65534, 65534);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The missing-folder case needs a parent that was never created; the others get a file
        // named after the case, directly in the existing folder.
        const auto file = std::string(c.name) == "a folder that does not exist" ? other / "missing" / "x.lock"
                                                                                 : other / (std::string(c.name) + ".lock");
        c.make(file);
        if (std::string(c.name) == "another user's file" && ::geteuid() != 0)
            continue;
        EXPECT_FALSE(SingleInstanceLock::acquire(file, error).has_value());
        EXPECT_TRUE(error);
        EXPECT_FALSE(SingleInstanceLock::heldByAnotherProcess(error)) << error.message();
    }
}

} // namespace
} // namespace ostrel
