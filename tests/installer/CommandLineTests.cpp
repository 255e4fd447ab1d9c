/*
 * Follows the installer's command line from raw arguments to exit code. The first two tests are
 * tables over parsing: one maps arguments to a start mode, the other to the payload folder and
 * list of targets that a run would use. The tests on the fixture then carry out whole runs on its
 * payload, locations and system, and compare the exit code, both output streams and the folders on
 * disk. Within such a test the runs build on each other, since what one run installed is still
 * there for the next.
 */
#include "InstallerFixture.h"

#include "installer/engine/CommandLineInstall.h"
#include "installer/engine/InstallerCommandLine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <unistd.h>

namespace ostrel::test {
namespace {

namespace fs = std::filesystem;

// Puts a program path in front, where argv[0] would be, so that the cases list just what a user
// types after it.
InstallerCommandLine commandLine(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "/opt/ostrel91-installer");
    return {arguments};
}

TEST(InstallerCommandLineStart, TheModeIsChosenFromTheArguments)
{
    struct Case {
        std::vector<std::string> arguments;
        InstallerStart start;
    };
    // With both modes given, `--install` beats `--snapshot` although it comes later. In the last
    // row `--payload` takes the next argument as its value, so `--help` is no longer seen as an
    // option and the mode stays install.
    const Case cases[] = {
        {{}, InstallerStart::window},
        {{"--install"}, InstallerStart::install},
        {{"--snapshot", "/tmp/a.png", "--install"}, InstallerStart::install},
        {{"--snapshot", "/tmp/a.png"}, InstallerStart::snapshot},
        {{"--snapshot"}, InstallerStart::window}, // no file: the normal start
        {{"--Install"}, InstallerStart::window},
        {{"--install", "--help"}, InstallerStart::help},
        {{"--install", "--payload", "--help"}, InstallerStart::install}, // a folder named --help
    };
    for (const auto& c : cases)
        EXPECT_EQ(commandLine(c.arguments).start(), c.start) << ::testing::PrintToString(c.arguments);
}

TEST(CommandLineInstallPlan, ComponentsFoldersAndPayloadComeFromTheOptions)
{
    const fs::path own = "/opt/installer/Payload";
    const fs::path home = "/home/ada";
    // Relative folders are resolved against the current folder, so the expected paths are built
    // from wherever the test program was started.
    const auto cwd = fs::current_path();
    using Targets = std::vector<InstallTarget>;
    struct Case {
        std::vector<std::string> arguments;
        fs::path payload;
        Targets targets;
    };
    // `--only` is split at commas with no trimming: "vst3, au" yields "vst3" and " au", and the
    // second is no known name and is dropped. An empty list means no targets, not the default
    // pair. Of a repeated option the first value counts, and a value may itself begin with dashes,
    // as `--odd/` does.
    const Case cases[] = {
        {{"--install"}, own, {{Component::app, home / ".local/lib"}, {Component::vst3, home / ".vst3"}}},
        {{"--install", "--only", "vst3,au"}, own, {{Component::vst3, home / ".vst3"}, {Component::au, home}}},
        {{"--install", "--only", "vst3, au"}, own, {{Component::vst3, home / ".vst3"}}},
        {{"--install", "--only", ",VST3,,nonsense,app,"}, own, {{Component::app, home / ".local/lib"}}},
        {{"--install", "--only", ""}, own, {}},
        {{"--install", "--only", "vst3", "--payload"}, own, {{Component::vst3, home / ".vst3"}}},
        {{"--install", "--payload", "build/Payload", "--only", "app", "--app", "apps", "--app", "ignored"},
         cwd / "build/Payload",
         {{Component::app, cwd / "apps"}}},
        {{"--install", "--only", "vst3,app", "--vst3", "--odd/", "--app", "/srv/apps/"},
         own,
         {{Component::vst3, cwd / "--odd/"}, {Component::app, "/srv/apps/"}}},
    };
    for (const auto& c : cases) {
        const auto plan = CommandLineInstall::plan(commandLine(c.arguments), own, home);
        EXPECT_EQ(plan.payload, c.payload) << ::testing::PrintToString(c.arguments);
        EXPECT_EQ(plan.targets, c.targets) << ::testing::PrintToString(c.arguments);
    }
}

class CommandLineInstallRun : public InstallerFixture {
protected:
    int run(std::vector<std::string> arguments)
    {
        // Emptied before each run, so that the expectations see the text of the latest run alone.
        out.str({});
        err.str({});
        return CommandLineInstall::run(commandLine(std::move(arguments)), payload, locations, system, out, err);
    }
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(CommandLineInstallRun, PrintsOneLinePerInstalledBundleInTheOrderGiven)
{
    system->applicationRunning = true; // not asked on the command line
    const auto custom = root / "vst";
    EXPECT_EQ(run({"--install", "--only", "vst3,app", "--vst3", custom.string()}), 0);
    // The lines follow the order of `--only`, plug-in first here, not the order in which the
    // components are declared.
    EXPECT_EQ(out.str(), "VST3 plug-in: " + (custom / "Ostrel 91.vst3").string() + "\n" +
                             "Ostrel 91 application: " + (home / ".local/lib/ostrel91").string() + "\n");
    EXPECT_EQ(err.str(), "");
    EXPECT_TRUE(fs::exists(home / ".local/bin/ostrel91"));

    // Older copies stay: the one in ~/.vst3 from a second run is still there after a third.
    EXPECT_EQ(run({"--install", "--only", "vst3"}), 0);
    EXPECT_EQ(run({"--install", "--only", "vst3", "--vst3", custom.string()}), 0);
    EXPECT_TRUE(fs::exists(home / ".vst3/Ostrel 91.vst3"));

    // A list with no known name is an empty plan, which succeeds and prints nothing.
    EXPECT_EQ(run({"--install", "--only", "nothing"}), 0);
    EXPECT_EQ(out.str(), "");
}

TEST_F(CommandLineInstallRun, AnErrorIsPrintedAndNothingIsCopied)
{
    EXPECT_EQ(run({"--install", "--only", "app,aax"}), 1);
    EXPECT_EQ(err.str(), "Ostrel 91.aaxplugin is not available on Linux.\n");
    EXPECT_EQ(out.str(), "");

    // The application is still complete and comes first in the default targets, so finding no
    // `.local/lib` below shows that the whole payload is checked before the first copy.
    fs::remove_all(payload / "Ostrel 91.vst3");
    EXPECT_EQ(run({"--install"}), 1);
    EXPECT_EQ(err.str(), "The installer is incomplete: Ostrel 91.vst3 is missing.\n");
    EXPECT_FALSE(fs::exists(home / ".local/lib"));

    // The option replaces the fixture's payload folder; a folder that does not exist is reported
    // as a missing bundle, without a text of its own.
    EXPECT_EQ(run({"--install", "--payload", (root / "nowhere").string(), "--only", "vst3"}), 1);
    EXPECT_EQ(err.str(), "The installer is incomplete: Ostrel 91.vst3 is missing.\n");
}

} // namespace
} // namespace ostrel::test
