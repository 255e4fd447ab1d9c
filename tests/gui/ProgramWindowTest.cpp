#include "ChildProcess.h"
#include "MessageLoop.h"
#include "X11Display.h"

#include "devicemap/ScratchFolder.h"
#include "platform/AppPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

namespace ostrel {
namespace {

using test::ChildProcess;
using test::X11Display;

struct ProgramCase {
    const char* name;
    const char* path;
    const char* title;
};

class ProgramWindow : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramWindow, OpensOneWindowWithItsTitleAndEndsWhenTheWindowIsClosed)
{
    X11Display display;
    ASSERT_TRUE(display.isOpen()) << "no X display: run the window tests under xvfb-run";
    display.createWindowManagerAtoms();
    display.watchTopLevelMaps();

    // A user of its own: the program's settings, session, logs, lock and socket go into a scratch
    // home that goes with the test, never into the real user's folders or the shared temporary one.
    const testsupport::ScratchFolder root{"program-window"};
    const auto paths = AppPaths::underRoot(root.path());
    std::filesystem::create_directories(paths.runtimeDir);
    std::filesystem::permissions(paths.runtimeDir, std::filesystem::perms::owner_all);
    ChildProcess program(GetParam().path, {.set = {{"HOME", paths.home.string()},
                                                   {"XDG_CONFIG_HOME", paths.configHome.string()},
                                                   {"XDG_DATA_HOME", paths.dataHome.string()},
                                                   {"XDG_STATE_HOME", paths.stateHome.string()},
                                                   {"XDG_CACHE_HOME", paths.cacheHome.string()},
                                                   {"XDG_RUNTIME_DIR", paths.runtimeDir.string()},
                                                   {"XDG_DOCUMENTS_DIR", paths.documents.string()}}});
    ASSERT_TRUE(program.started()) << GetParam().path;

    // A start and an end take what the build and the machine make them take: the waits end with
    // the program's own work, and only the test's time-out stops a program that hangs.
    std::vector<X11Display::WindowInfo> shown;
    while (shown.empty() && !program.hasExited()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        shown = display.viewableWindowsOf(program.pid());
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, GetParam().title);
    ASSERT_TRUE(display.offersDeleteWindow(shown[0].id));
    // The window is put together before it shows: no other window flashes up on the way, only to
    // be replaced by the one that stays.
    EXPECT_EQ(display.topLevelWindowsMapped(), std::vector<unsigned long>{shown[0].id});

    // The title is there for window lists too, in UTF-8.
    EXPECT_EQ(display.netWMName(shown[0].id), GetParam().title);

    // Closing the program's one window ends the program, with no later event to wake it: a close
    // that the program's own requests drew in with a reply is taken all the same.
    display.sendDeleteWindow(shown[0].id);
    EXPECT_EQ(program.waitForExit(test::untilTheWorkEnds), 0);
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramWindow,
                         ::testing::Values(ProgramCase{"Application", OSTREL_APP_PATH, "Ostrel 91"},
                                           ProgramCase{"Installer", OSTREL_INSTALLER_PATH, "Ostrel 91"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(InstallerCommandLine, HelpPrintsEveryOptionWithoutTouchingTheDisplay)
{
    ChildProcess installer(OSTREL_INSTALLER_PATH,
                           {.arguments = {"--help"}, .unset = {"DISPLAY", "WAYLAND_DISPLAY"}, .captureOutput = true});
    ASSERT_TRUE(installer.started());
    const auto text = installer.output();
    EXPECT_EQ(installer.waitForExit(20.0), 0);
    for (const char* option : {"--install", "--payload", "--only", "--app", "--au", "--vst3", "--aax", "--snapshot"})
        EXPECT_NE(text.find(option), std::string::npos) << option;
}

} // namespace
} // namespace ostrel
