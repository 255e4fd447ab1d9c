#include "ChildProcess.h"
#include "X11Display.h"

#include "devicemap/ScratchFolder.h"
#include "platform/AppPaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace ostrel {
namespace {

using test::ChildProcess;
using test::X11Display;

bool waitFor(const std::function<bool()>& done, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::string contentsOf(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A user of their own for the application: every XDG folder in a scratch home, so the runs of a
// test share their settings, lock and socket with each other and with nothing else.
struct ApplicationHome : ::testing::Test {
    testsupport::ScratchFolder root;
    AppPaths paths = AppPaths::underRoot(root.path());
    X11Display display;

    void SetUp() override
    {
        ASSERT_TRUE(display.isOpen()) << "no X display: run the window tests under xvfb-run";
        display.createWindowManagerAtoms();
        std::filesystem::create_directories(paths.runtimeDir);
        std::filesystem::permissions(paths.runtimeDir, std::filesystem::perms::owner_all);
    }

    std::unique_ptr<ChildProcess> launch(std::vector<std::pair<std::string, std::string>> extra = {},
                                         bool captureOutput = false, std::string errorFile = {})
    {
        ChildProcess::Options options;
        options.captureOutput = captureOutput;
        options.errorFile = std::move(errorFile);
        options.set = {{"HOME", paths.home.string()},
                       {"XDG_CONFIG_HOME", paths.configHome.string()},
                       {"XDG_DATA_HOME", paths.dataHome.string()},
                       {"XDG_STATE_HOME", paths.stateHome.string()},
                       {"XDG_RUNTIME_DIR", paths.runtimeDir.string()},
                       {"XDG_DOCUMENTS_DIR", paths.documents.string()}};
        options.set.insert(options.set.end(), extra.begin(), extra.end());
        return std::make_unique<ChildProcess>(OSTREL_APP_PATH, options);
    }

    // The main window once it is mapped with its content: before that the toolkit may show a
    // window of its provisional size.
    std::optional<X11Display::WindowInfo> windowOf(ChildProcess& program)
    {
        std::optional<X11Display::WindowInfo> found;
        waitFor(
            [&] {
                for (const auto& shown : display.viewableWindowsOf(program.pid()))
                    if (shown.title == "Ostrel 91" && shown.width >= 980 && shown.height >= 680)
                        found = shown;
                return found.has_value() || program.hasExited();
            },
            30.0);
        return found;
    }

    // The window's geometry once it has taken the expected place, or as it last stood.
    X11Display::WindowInfo settledAt(ChildProcess& program, const X11Display::WindowInfo& window, int x, int y)
    {
        auto latest = window;
        waitFor(
            [&] {
                for (const auto& shown : display.viewableWindowsOf(program.pid()))
                    if (shown.id == window.id)
                        latest = shown;
                return latest.x == x && latest.y == y;
            },
            10.0);
        return latest;
    }

    nlohmann::json settings() const
    {
        // Not written yet, or caught while the file is replaced: nothing.
        auto json = nlohmann::json::parse(contentsOf(paths.defaultsFile()), nullptr, false);
        return json.is_object() ? json : nlohmann::json::object();
    }

    std::string logText() const
    {
        std::string text;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(paths.applicationLogs(), error))
            text += contentsOf(entry.path());
        return text;
    }
};

TEST_F(ApplicationHome, FirstStartWithEmptySettingsAndASecondLaunchThatBringsTheFirstForward)
{
    auto first = launch();
    ASSERT_TRUE(first->started());
    const auto window = windowOf(*first);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->title, "Ostrel 91");
    EXPECT_EQ(window->width, 980);
    EXPECT_EQ(window->height, 680);
    EXPECT_EQ(display.viewableWindowsOf(first->pid()).size(), 1u);

    // The start-up layout's view defaults are written.
    ASSERT_TRUE(waitFor([&] { return settings().value("cantorelDetailMode", "") == "simple"; }, 5.0));
    EXPECT_FALSE(settings().contains("cantorelViewMode"));

    // The second copy hands over and exits without a window of its own. The deadline is for a hung
    // copy only: how fast it goes is no business of a test on a loaded machine.
    auto second = launch();
    ASSERT_TRUE(second->started());
    EXPECT_EQ(second->waitForExit(30.0), 0);
    EXPECT_TRUE(display.viewableWindowsOf(second->pid()).empty());
    EXPECT_TRUE(waitFor([&] { return logText().find("asked this copy to come forward") != std::string::npos; },
                        5.0))
        << logText();
    EXPECT_FALSE(first->hasExited());

    ::kill(first->pid(), SIGINT);
    EXPECT_EQ(first->waitForExit(20.0), 0);
}

TEST_F(ApplicationHome, TermEndsTheApplicationAsQuitDoesAndTheNextStartComesBackWhereItWas)
{
    auto first = launch();
    const auto window = windowOf(*first);
    ASSERT_TRUE(window);
    // Moved as the user would drag it; once the program has taken its own place on the screen
    // the move stays.
    ASSERT_TRUE(waitFor(
        [&] {
            for (const auto& shown : display.viewableWindowsOf(first->pid()))
                if (shown.id == window->id && (shown.x != 140 || shown.y != 90))
                    display.moveWindow(window->id, 140, 90);
            const auto frame = settings().value("NSWindow Frame CantorelMainWindow", "");
            return frame.rfind("140 90 980 680 ", 0) == 0;
        },
        10.0))
        << settings().dump();

    ::kill(first->pid(), SIGTERM);
    EXPECT_EQ(first->waitForExit(20.0), 0);
    EXPECT_TRUE(std::filesystem::exists(paths.lastSessionFile()));

    auto again = launch();
    const auto shown = windowOf(*again);
    ASSERT_TRUE(shown);
    const auto reopened = settledAt(*again, *shown, 140, 90);
    EXPECT_EQ(reopened.x, 140);
    EXPECT_EQ(reopened.y, 90);
    EXPECT_EQ(reopened.width, 980);
    EXPECT_EQ(reopened.height, 680);
    ::kill(again->pid(), SIGTERM);
    EXPECT_EQ(again->waitForExit(20.0), 0);
}

// A FIFO in the settings file's place would hold a blocking open for ever: the program starts at
// once, keeps the FIFO aside, says so in its log, and a TERM still ends it.
TEST_F(ApplicationHome, ASettingsFileThatIsAFIFOIsKeptAsideAndTheProgramStartsAndQuits)
{
    std::filesystem::create_directories(paths.defaultsFile().parent_path());
    ASSERT_EQ(::mkfifo(paths.defaultsFile().c_str(), 0600), 0);
    auto program = launch();
    ASSERT_TRUE(windowOf(*program)) << "the application did not open its window";
    EXPECT_TRUE(waitFor([&] { return logText().find("could not be read (Not a regular file)") != std::string::npos; },
                        10.0))
        << logText();
    struct stat st {};
    ASSERT_EQ(::lstat((paths.defaultsFile().string() + ".damaged").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ::kill(program->pid(), SIGTERM);
    EXPECT_EQ(program->waitForExit(20.0), 0);
}

// A lock file that cannot be used (here a folder in its place; equally another user's file in the
// shared temporary folder) is not another running copy: the program starts and logs why.
TEST_F(ApplicationHome, ALockFileThatCannotBeUsedStillStartsTheProgramAndSaysWhy)
{
    const auto lockFile = paths.runtimeDir / ("ostrel91-" + std::to_string(::geteuid()) + ".lock");
    std::filesystem::create_directories(lockFile);
    auto program = launch();
    ASSERT_TRUE(windowOf(*program)) << "the application did not start";
    EXPECT_TRUE(waitFor(
        [&] {
            const auto text = logText();
            return text.find("Could not use the lock file " + lockFile.string()) != std::string::npos
                && text.find("starts without the check for another running copy") != std::string::npos;
        },
        10.0))
        << logText();
    ::kill(program->pid(), SIGTERM);
    EXPECT_EQ(program->waitForExit(20.0), 0);
}

// Where the machine has no MIDI sequencer, the program's log says so in words, and libasound's own
// line stays off the terminal the program was started from.
TEST_F(ApplicationHome, WithoutTheSystemsMIDIOnlyItsLogSaysWhyAndLibasoundWritesNothingToStandardError)
{
    if (std::filesystem::exists("/dev/snd/seq"))
        GTEST_SKIP() << "this machine has a MIDI sequencer";
    const auto errors = root / "stderr.txt";
    auto program = launch({}, false, errors.string());
    ASSERT_TRUE(windowOf(*program)) << "the application did not open its window";
    EXPECT_TRUE(waitFor(
        [&] {
            return logText().find("The system's MIDI (the ALSA sequencer) could not be opened") != std::string::npos;
        },
        10.0))
        << logText();
    ::kill(program->pid(), SIGTERM);
    EXPECT_EQ(program->waitForExit(20.0), 0);
    const auto written = contentsOf(errors);
    EXPECT_EQ(written.find("ALSA lib"), std::string::npos) << written;
}

// Every start reaches its window and every TERM ends it, however busy the machine: a start that
// hangs (a child process the toolkit forks, stuck before it runs its program) keeps the
// single-instance lock, and every later start of that user's copy only brings the stuck one
// forward. OSTREL_APPLICATION_STARTS says how many starts (3 unless set; the sanitizer build runs
// 50). A hang has no deadline here: the test's time-out is the bound, and the output says which
// start it was.
TEST_F(ApplicationHome, ReachesItsWindowAndQuitsAtEveryStartUnderLoad)
{
    const char* asked = std::getenv("OSTREL_APPLICATION_STARTS");
    const int starts = asked ? std::max(1, std::atoi(asked)) : 3;
    // Busy threads on half the processors: a start's threads are then preempted at any point.
    std::atomic<bool> loaded{true};
    std::vector<std::thread> load;
    for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency() / 2); ++i)
        load.emplace_back([&] {
            volatile uint64_t spin = 0;
            while (loaded)
                spin = spin + 1;
        });
    struct StopLoad {
        std::atomic<bool>& loaded;
        std::vector<std::thread>& load;
        ~StopLoad()
        {
            loaded = false;
            for (auto& thread : load)
                thread.join();
        }
    } stopLoad{loaded, load};

    for (int start = 1; start <= starts; ++start) {
        SCOPED_TRACE(start);
        auto program = launch();
        ASSERT_TRUE(program->started());
        bool shown = false;
        waitFor(
            [&] {
                for (const auto& window : display.viewableWindowsOf(program->pid()))
                    shown = shown || (window.title == "Ostrel 91" && window.width >= 980 && window.height >= 680);
                return shown || program->hasExited();
            },
            std::numeric_limits<double>::infinity());
        ASSERT_TRUE(shown) << "start " << start << " ended without its window";
        ::kill(program->pid(), SIGTERM);
        ASSERT_EQ(program->waitForExit(std::numeric_limits<double>::infinity()), 0) << "start " << start;
        std::printf("start %d of %d reached its window and quit\n", start, starts);
        std::fflush(stdout);
    }
}

// The developer switches belong to developer builds: this build ignores them and starts as always.
TEST_F(ApplicationHome, TheDevelopersSwitchesChangeNothingInThisBuild)
{
    const auto guide = root / "guide";
    auto program = launch({{"PCM91_RESIZE_BENCHMARK", "1"},
                           {"PCM91_RESIZE_BENCHMARK_TRAFFIC", "1"},
                           {"PCM91_GUIDE_CAPTURE_DIR", guide.string()}},
                          true);
    const auto window = windowOf(*program);
    ASSERT_TRUE(window) << "the application did not open its window";
    EXPECT_FALSE(program->hasExited());
    ::kill(program->pid(), SIGTERM);
    EXPECT_EQ(program->waitForExit(20.0), 0);
    const auto output = program->output();
    EXPECT_EQ(output.find("PCM91 Resize Benchmark"), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists(guide));
}

} // namespace
} // namespace ostrel
