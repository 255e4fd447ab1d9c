#include "platform/DesktopOpener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace ostrel {
namespace {

namespace fs = std::filesystem;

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
        folder_ = fs::temp_directory_path() / ("ostrel-opener-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "data/applications");
        fs::create_directories(folder_ / "config");
        const auto browser = folder_ / "browser";
        std::ofstream(browser) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << (folder_ / "seen.tmp").string() << "' && mv '"
                               << (folder_ / "seen.tmp").string() << "' '" << (folder_ / "seen").string() << "'\n";
        fs::permissions(browser, fs::perms::owner_all);
        std::ofstream(folder_ / "data/applications/ostrel-test-browser.desktop")
            << "[Desktop Entry]\nType=Application\nName=Test Browser\nExec=" << browser.string()
            << " %u\nMimeType=x-scheme-handler/https;\n";
        std::ofstream(folder_ / "config/mimeapps.list")
            << "[Default Applications]\nx-scheme-handler/https=ostrel-test-browser.desktop\n";
        ::setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (folder_ / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (folder_ / "config").c_str(), 1);
        ::unsetenv("XDG_CURRENT_DESKTOP");
    }
    void TearDown() override { fs::remove_all(folder_); }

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
};

TEST_F(DesktopOpenerTest, TheAddressReachesTheBrowserAsOneArgumentThatNoShellReads)
{
    // What a hostile feed could put in an address: quotes, command substitution, a second command.
    const auto marker = folder_ / "ran";
    const std::string address =
        "https://example.invalid/a\"$(touch " + marker.string() + ")\"b';touch " + marker.string() + ";'c";

    const auto result = DesktopOpener::openURI(address);

    ASSERT_TRUE(result.opened) << result.error;
    ASSERT_TRUE(waitFor(folder_ / "seen"));
    EXPECT_EQ(contentsOf(folder_ / "seen"), address);
    EXPECT_FALSE(fs::exists(marker));
}

TEST_F(DesktopOpenerTest, AnAddressNothingOpensIsReportedWithGIOsWords)
{
    const auto result = DesktopOpener::openURI("ostrel-nothing-opens-this:thing");

    EXPECT_FALSE(result.opened);
    EXPECT_FALSE(result.error.empty());
}

} // namespace
} // namespace ostrel
