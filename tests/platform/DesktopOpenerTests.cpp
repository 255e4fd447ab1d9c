/*
 * Runs DesktopOpener against a throwaway desktop in a temporary folder, so opening, revealing and
 * trashing do not depend on the applications installed on the machine. The fixture registers a
 * script as the handler for https addresses and folders and points the XDG variables at it. The
 * script runs as a separate process and leaves its argument in the file "seen"; a test therefore
 * calls the opener, waits for that file and compares its contents.
 */
#include "devicemap/ScopedEnvironmentVariable.h"
#include "files/FakeFileManager.h"
#include "platform/DesktopOpener.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ostrel {
namespace {

namespace fs = std::filesystem;

// Reads the bytes unchanged; a file that cannot be opened gives an empty string.
std::string contentsOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A desktop of its own whose default browser is a script that writes down what it was given.
// The environment is set before this process first asks GIO anything.
class DesktopOpenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs that run at the same time apart, and the removal
        // clears what an earlier run with the same id left behind.
        folder_ = fs::temp_directory_path() / ("ostrel-opener-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "data/applications");
        fs::create_directories(folder_ / "config");
        const auto browser = folder_ / "browser";
        // The script writes to seen.tmp and then renames it, so "seen" never appears half written.
        // printf '%s' adds no newline, which lets the tests compare the argument exactly.
        std::ofstream(browser) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << (folder_ / "seen.tmp").string() << "' && mv '"
                               << (folder_ / "seen.tmp").string() << "' '" << (folder_ / "seen").string() << "'\n";
        fs::permissions(browser, fs::perms::owner_all);
        // %u hands over one address per start. inode/directory is claimed too, so opening a folder
        // also ends at the script.
        std::ofstream(folder_ / "data/applications/ostrel-test-browser.desktop")
            << "[Desktop Entry]\nType=Application\nName=Test Browser\nExec=" << browser.string()
            << " %u\nMimeType=x-scheme-handler/https;inode/directory;\n";
        std::ofstream(folder_ / "config/mimeapps.list")
            << "[Default Applications]\nx-scheme-handler/https=ostrel-test-browser.desktop\n"
               "inode/directory=ostrel-test-browser.desktop\n";
        // The system-wide directory lists are replaced along with the user's own, as they would
        // otherwise bring in the machine's applications and defaults.
        const auto set = [this](const char* name, std::optional<std::string> value) {
            environment_.push_back(std::make_unique<testsupport::ScopedEnvironmentVariable>(name, value));
        };
        set("XDG_DATA_HOME", (folder_ / "data").string());
        set("XDG_DATA_DIRS", (folder_ / "data").string());
        set("XDG_CONFIG_HOME", (folder_ / "config").string());
        set("XDG_CONFIG_DIRS", (folder_ / "config").string());
        set("XDG_CURRENT_DESKTOP", std::nullopt);
    }
    void TearDown() override
    {
        // The variables are restored before the folder they point to is removed.
        environment_.clear();
        fs::remove_all(folder_);
    }

    // Looks every 10 ms for up to 10 seconds, because the opener can return before the handler has
    // run. False means that the file never came.
    bool waitFor(const fs::path& path)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!fs::exists(path)) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    fs::path folder_;
    // The tests after these find the environment they started with.
    std::vector<std::unique_ptr<testsupport::ScopedEnvironmentVariable>> environment_;
};

TEST_F(DesktopOpenerTest, TheAddressReachesTheBrowserAsOneArgumentThatNoShellReads)
{
    // What a hostile feed could put in an address: quotes, command substitution, a second command.
    const auto marker = folder_ / "ran";
    // Holds both kinds of quote, so it would break out of either if pasted into a shell command.
    // Each touch would then create the marker file.
    const std::string address =
        "https://example.invalid/a\"$(touch " + marker.string() + ")\"b';touch " + marker.string() + ";'c";

    const auto result = DesktopOpener::openURI(address);

    ASSERT_TRUE(result.opened) << result.error;
    ASSERT_TRUE(waitFor(folder_ / "seen"));
    EXPECT_EQ(contentsOf(folder_ / "seen"), address);
    // Checked after "seen" has arrived; earlier, the absence of the marker would prove nothing.
    EXPECT_FALSE(fs::exists(marker));
}

TEST_F(DesktopOpenerTest, AnAddressNothingOpensIsReportedWithGIOsWords)
{
    const auto result = DesktopOpener::openURI("ostrel-nothing-opens-this:thing");

    EXPECT_FALSE(result.opened);
    // Only the presence of a message is tested, since its wording can vary with the language and
    // the GLib in use.
    EXPECT_FALSE(result.error.empty());
}

TEST_F(DesktopOpenerTest, RevealAsksTheFileManagerToShowTheItemByItsAddress)
{
    // A quote and a space in the name reach the file manager escaped inside the address.
    const auto item = folder_ / "Native Presets" / "it's \"here\".pcm91native";
    fs::create_directories(item.parent_path());
    std::ofstream(item) << "{}";
    // Has to exist before the call, so that there is a service to answer it.
    testsupport::FakeFileManager manager;

    const auto result = DesktopOpener::revealInFolder(item);

    ASSERT_TRUE(result.opened) << result.error;
    const auto shown = manager.shown();
    ASSERT_EQ(shown.size(), 1u);
    // Turning the address back into a path compares the file meant and not the escaping, such as
    // %20 for a space.
    GFile* file = g_file_new_for_uri(shown[0].c_str());
    char* path = g_file_get_path(file);
    EXPECT_EQ(std::string(path), item.string());
    g_free(path);
    g_object_unref(file);
}

TEST_F(DesktopOpenerTest, RevealWithoutAFileManagerServiceOpensTheFolder)
{
    GTestDBus* bus = g_test_dbus_new(G_TEST_DBUS_NONE); // a bus on which nothing answers
    // This also points the session bus address at the new bus, so the user's real file manager is
    // not reached.
    g_test_dbus_up(bus);
    const auto folder = folder_ / "PCM Backups";
    fs::create_directories(folder);

    const auto result = DesktopOpener::revealInFolder(folder);

    // Taken down before the assertions, because a failing ASSERT leaves the function at once and
    // the bus would stay up.
    g_test_dbus_down(bus);
    g_object_unref(bus);
    ASSERT_TRUE(result.opened) << result.error;
    ASSERT_TRUE(waitFor(folder_ / "seen"));
    // The handler may be given the address or, for a local folder, its path.
    GFile* opened = g_file_new_for_commandline_arg(contentsOf(folder_ / "seen").c_str());
    char* path = g_file_get_path(opened);
    // An address without a local path gives null, from which no std::string may be built.
    ASSERT_NE(path, nullptr) << contentsOf(folder_ / "seen");
    EXPECT_EQ(std::string(path), folder.string());
    g_free(path);
    g_object_unref(opened);
}

TEST_F(DesktopOpenerTest, TrashKeepsTheItemInTheUsersTrashInsteadOfDeletingIt)
{
    // A bundle is a folder, so the test covers moving a whole tree and not just one file.
    const auto bundle = folder_ / "Ostrel 91.vst3";
    fs::create_directories(bundle / "Contents");
    std::ofstream(bundle / "Contents" / "marker") << "old";

    const auto result = DesktopOpener::moveToTrash(bundle);

    ASSERT_TRUE(result.opened) << result.error;
    EXPECT_FALSE(fs::exists(bundle));
    // The trash lies under XDG_DATA_HOME, which the fixture has set to the data folder.
    EXPECT_EQ(contentsOf(folder_ / "data" / "Trash" / "files" / "Ostrel 91.vst3" / "Contents" / "marker"), "old");
    // With the bundle gone, a second attempt has to report failure.
    EXPECT_FALSE(DesktopOpener::moveToTrash(bundle).opened);
}

} // namespace
} // namespace ostrel
