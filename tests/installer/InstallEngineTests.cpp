/*
 * Runs the installer on a small payload in temporary folders and compares the resulting trees,
 * report lines, progress texts and errors. Most tests go through the fixture's system object,
 * which plays read-only folders and running programs and records the programs it was asked to run
 * or launch; the tests set its fields before they install. The common theme is order: checks come
 * first, then the copies in target order, then the removal of older copies, so that a refused
 * install changes nothing. The last two tests put the shipped resources into the payload and ask
 * the desktop's own tools about the result.
 */
#include "InstallerFixture.h"

#include "installer/engine/InstallError.h"
#include "installer/engine/LocalInstallerSystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ostrel::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each helper makes a new installer, so nothing is carried over between calls except what lies on
// disk and in the fixture's system.
class InstallEngine : public InstallerFixture {
protected:
    InstallReport installAll(bool removeOtherCopies = false, bool interactive = false)
    {
        return makeInstaller()->install(targets(), removeOtherCopies, interactive,
                                        [this](const std::string& text) { progress.push_back(text); });
    }
    // The application comes first. The failure tests rely on this: a fault in the plug-in then
    // shows whether the application was already copied.
    std::vector<InstallTarget> targets() const
    {
        return {{Component::app, home / ".local/lib"}, {Component::vst3, home / ".vst3"}};
    }
    // Runs the install and returns the error's kind and text; fails the test when none is thrown.
    std::pair<InstallError::Kind, std::string> installError(const std::vector<InstallTarget>& chosen,
                                                            bool removeOtherCopies = false, bool interactive = false)
    {
        try {
            makeInstaller()->install(chosen, removeOtherCopies, interactive, [](const std::string&) {});
        } catch (const InstallError& error) {
            return {error.kind(), error.what()};
        }
        // This records the failure without leaving the test, so the caller goes on to compare an
        // empty pair and fails there as well.
        ADD_FAILURE() << "the install did not fail";
        return {};
    }

    // The project's own resources folder, whose shipped files the payload then holds.
    static fs::path shippedResources()
    {
        const char* tests = std::getenv("OSTREL_TEST_DATA");
        EXPECT_NE(tests, nullptr);
        // A path must not be built from a null pointer, so an unset variable gives an empty path
        // after the failure recorded above.
        return tests ? fs::path(tests).parent_path() / "resources" : fs::path();
    }
    // The shipped desktop entry and `extra` (a resource and its name in the payload) in the payload.
    void shipEntryWith(const fs::path& resource, const std::string& payloadName)
    {
        // Has to run before the install, which copies whatever the payload holds at that moment.
        const auto resources = shippedResources();
        writeFile(payload / "ostrel91/Contents/Resources/ostrel91.desktop", readFile(resources / "ostrel91.desktop"));
        writeFile(payload / "ostrel91/Contents/Resources" / payloadName, readFile(resources / resource));
    }

    // Progress texts in the order they arrive. They pile up over several installs in one test, as
    // nothing here empties the list.
    std::vector<std::string> progress;
};

TEST_F(InstallEngine, AFreshInstallCopiesEachBundleWholeAndMakesTheApplicationKnownToTheDesktop)
{
    const auto report = installAll();

    const auto app = home / ".local/lib/ostrel91";
    const auto vst3 = home / ".vst3/Ostrel 91.vst3";
    EXPECT_EQ(describeTree(app), describeTree(payload / "ostrel91"));
    EXPECT_EQ(describeTree(vst3), describeTree(payload / "Ostrel 91.vst3"));
    EXPECT_TRUE(fs::is_symlink(vst3 / "Contents/current")); // copied as a link, not followed
    // One line per target, in target order, each naming the bundle itself and not the folder
    // chosen for it.
    EXPECT_THAT(report.lines, ElementsAre("Ostrel 91 application: " + app.string(), "VST3 plug-in: " + vst3.string()));
    EXPECT_EQ(report.application, app);
    EXPECT_THAT(progress, ElementsAre("Copying ostrel91…", "Copying Ostrel 91.vst3…", "Done"));

    const auto program = app / "Contents/Linux/Ostrel 91";
    // The link leads to the program inside the bundle, so the application can be started by name
    // from a shell.
    EXPECT_EQ(fs::read_symlink(home / ".local/bin/ostrel91"), program);
    EXPECT_EQ(readFile(root / "data/applications/ostrel91.desktop"),
              "[Desktop Entry]\nType=Application\nName=Ostrel 91\nExec=\"" + program.string() + "\" %F\n");
    EXPECT_EQ(readFile(root / "data/mime/packages/ostrel91.xml"), "<mime-info/>\n");
    // The order is checked too: types first, then applications. Each call is a list of separate
    // arguments, so a folder with blanks in its name needs no quoting.
    EXPECT_THAT(system->ranPrograms(),
                ElementsAre(std::vector<std::string>{"update-mime-database", (root / "data/mime").string()},
                            std::vector<std::string>{"update-desktop-database",
                                                     (root / "data/applications").string()}));
    // Anything the install kept under a hidden name while it worked must be gone from these
    // folders.
    for (const auto& folder : {home / ".local/lib", home / ".vst3", home / ".local/bin", root / "data/applications"})
        EXPECT_THAT(hiddenEntries(folder), IsEmpty()) << folder;
}

TEST_F(InstallEngine, AnInstalledCopyIsReplacedWholeWithNothingOfTheOldOneLeft)
{
    const auto vst3 = home / ".vst3/Ostrel 91.vst3";
    writeFile(vst3 / "Contents/Info.json", R"({"version": "1.0"})");
    // The payload has no such file. Copying over the old bundle without removing it first would
    // leave this one behind, and the comparison of the trees would fail.
    writeFile(vst3 / "Contents/x86_64-linux/Old Helper.so", "old");
    EXPECT_EQ(OstrelInstaller::installedVersion(vst3), "1.0");

    makeInstaller()->install({{Component::vst3, home / ".vst3"}}, false, false, [](const std::string&) {});

    EXPECT_EQ(describeTree(vst3), describeTree(payload / "Ostrel 91.vst3"));
    EXPECT_EQ(OstrelInstaller::installedVersion(vst3), "1.4.2");
    EXPECT_THAT(hiddenEntries(home / ".vst3"), IsEmpty());
}

TEST_F(InstallEngine, AFailureHalfWayLeavesTheOldCopyAsItWasAndKeepsWhatWasInstalledBefore)
{
    const auto vst3 = home / ".vst3/Ostrel 91.vst3";
    writeFile(vst3 / "Contents/Info.json", R"({"version": "1.0"})");
    writeFile(vst3 / "Contents/x86_64-linux/Ostrel 91.so", "the old plug-in");
    // Taken before the install, as the failed run must leave exactly this tree, contents included.
    const auto before = describeTree(vst3);
    // Something the copy cannot take, deep inside the payload: it stops the copy half-way.
    writeFile(payload / "Ostrel 91.vst3/Contents/Resources/a.txt", "a");
    // A named pipe is neither a file, a folder nor a link, so the copy has no way to take it.
    ASSERT_EQ(::mkfifo((payload / "Ostrel 91.vst3/Contents/Resources/pipe").c_str(), 0600), 0);

    const auto [kind, text] = installError(targets());

    EXPECT_EQ(kind, InstallError::Kind::failed);
    // Only the beginning is compared, because the rest of the text gives the cause.
    EXPECT_TRUE(text.starts_with("Copying Ostrel 91.vst3 failed: ")) << text;
    EXPECT_EQ(describeTree(vst3), before);
    EXPECT_THAT(hiddenEntries(home / ".vst3"), IsEmpty());
    // No rollback: the application, installed first, stays.
    EXPECT_EQ(describeTree(home / ".local/lib/ostrel91"), describeTree(payload / "ostrel91"));
}

TEST_F(InstallEngine, AMissingOrUnavailableBundleFailsTheInstallBeforeAnythingIsCopied)
{
    fs::remove_all(payload / "Ostrel 91.vst3");
    // Puts the Mac bundle into the payload, so that the refusal below is about the platform and
    // not about a missing folder.
    fs::create_directories(payload / "Ostrel 91.component");
    struct Case {
        std::vector<InstallTarget> targets;
        InstallError::Kind kind;
        std::string text;
    };
    const Case cases[] = {
        {targets(), InstallError::Kind::missingPayload, "The installer is incomplete: Ostrel 91.vst3 is missing."},
        {{{Component::app, home / ".local/lib"}, {Component::au, home / "au"}},
         InstallError::Kind::unavailable,
         "Ostrel 91.component is not available on Linux."},
        {{{Component::aax, home / "aax"}},
         InstallError::Kind::unavailable,
         "Ostrel 91.aaxplugin is not available on Linux."},
    };
    // The rows share one home folder, so a copy made by any of them would also show up in the rows
    // after it. In the first two the application is complete and listed first, and still must not
    // appear.
    for (const auto& c : cases) {
        EXPECT_EQ(installError(c.targets), std::pair(c.kind, c.text));
        EXPECT_FALSE(fs::exists(home / ".local")) << c.text;
    }

    // A bundle that is there but lacks its desktop entry also counts as incomplete. The text names
    // the file by its path within the payload.
    fs::remove(payload / "ostrel91/Contents/Resources/ostrel91.desktop");
    EXPECT_EQ(installError({{Component::app, home / ".local/lib"}}).second,
              "The installer is incomplete: ostrel91/Contents/Resources/ostrel91.desktop is missing.");
    EXPECT_FALSE(fs::exists(home / ".local"));
}

TEST_F(InstallEngine, WhatTheUserMayNotChangeIsRefusedWithItsOwnTextBeforeAnythingChanges)
{
    writeFile(home / ".vst3/Ostrel 91.vst3/Contents/x86_64-linux/Ostrel 91.so", "old");
    fs::create_directories(root / "usr/lib/vst3");
    // The folder has to exist for the last row, where it is the one that refuses the launcher
    // link.
    fs::create_directories(home / ".local/bin");
    struct Case {
        fs::path readOnly;
        std::vector<InstallTarget> targets;
        bool removeOtherCopies;
        std::string text;
    };
    const auto systemFolder = root / "usr/lib/vst3";
    // Each row blocks a different step. In the first, the target `new` does not exist yet, so its
    // parent decides, but the text names the folder the user chose. In the second, a folder deep
    // inside the old bundle cannot be emptied, so the bundle cannot be replaced. In the third,
    // both bundles could be written and just the folder of the launcher link refuses.
    const Case cases[] = {
        {systemFolder,
         {{Component::vst3, systemFolder / "new"}},
         false,
         "You have no permission to install Ostrel 91.vst3 in " + (systemFolder / "new").string() +
             ". Choose a folder of your own, or install as a user who may write there."},
        {home / ".vst3/Ostrel 91.vst3/Contents/x86_64-linux",
         {{Component::vst3, home / ".vst3"}},
         false,
         "You have no permission to replace " + (home / ".vst3/Ostrel 91.vst3").string() +
             ". Choose another folder, or install as the user who owns it."},
        {home / ".local/bin", targets(), false,
         "You have no permission to install ostrel91 in " + (home / ".local/bin").string() +
             ". Choose a folder of your own, or install as a user who may write there."},
    };
    for (const auto& c : cases) {
        // Replaces the folder of the previous row, so that one obstacle is tested at a time.
        system->readOnly = {c.readOnly};
        EXPECT_EQ(installError(c.targets, c.removeOtherCopies), std::pair(InstallError::Kind::failed, c.text));
        EXPECT_EQ(readFile(home / ".vst3/Ostrel 91.vst3/Contents/x86_64-linux/Ostrel 91.so"), "old");
        EXPECT_FALSE(fs::exists(home / ".local/lib")) << c.text;
    }
}

TEST_F(InstallEngine, AnOlderCopyTheUserMayNotRemoveStopsTheInstallUntilTheRemovalIsSwitchedOff)
{
    const auto installer = makeInstaller();
    // Say, a copy that another user installed into the home folder's standard folder.
    writeFile(home / ".vst3/Ostrel 91.vst3/Contents/Info.json", "{}");
    // Locks the folder of the older copy, while the new one goes to a folder that may be written.
    // Any refusal is thus about the removal.
    system->readOnly = {home / ".vst3"};
    const auto custom = root / "plugins";
    EXPECT_EQ(installError({{Component::vst3, custom}}, true).second,
              "You have no permission to remove the older copy " + (home / ".vst3/Ostrel 91.vst3").string() +
                  ". Keep the older copies, or remove it as the user who owns it.");
    // The right to remove is checked before the copy. Otherwise the user would end up with two
    // copies and an error.
    EXPECT_FALSE(fs::exists(custom));
    // With the removal switched off, the locked folder no longer matters, and both copies exist
    // afterwards.
    installer->install({{Component::vst3, custom}}, false, true, [](const std::string&) {});
    EXPECT_TRUE(fs::exists(custom / "Ostrel 91.vst3/Contents/Info.json"));
    EXPECT_TRUE(fs::exists(home / ".vst3/Ostrel 91.vst3/Contents/Info.json"));
}

TEST_F(InstallEngine, RealFolderPermissionsAreReadTheSameWay)
{
    // The permission bits do not stop root, so the refusals expected below would not happen.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write anywhere";
    const auto locked = root / "locked";
    fs::create_directories(locked);
    // Readable and searchable but not writable, set with real permission bits instead of the
    // fixture's list.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    const auto installer = makeInstaller();
    EXPECT_FALSE(installer->canWrite(locked));
    // None of these subfolders exists, so the answer comes from `locked`, the nearest folder that
    // does.
    EXPECT_FALSE(installer->canWrite(locked / "not/yet/made"));
    EXPECT_TRUE(installer->canWrite(root / "not/yet/made"));
    EXPECT_EQ(installError({{Component::vst3, locked}}).second,
              "You have no permission to install Ostrel 91.vst3 in " + locked.string() +
                  ". Choose a folder of your own, or install as a user who may write there.");
}

TEST_F(InstallEngine, AFolderNotYetMadeCountsAsWritableWhenItsNearestParentIs)
{
    const auto installer = makeInstaller();
    system->readOnly = {root / "system"};
    fs::create_directories(root / "system");
    EXPECT_TRUE(installer->canWrite(home / "a/b/c"));
    EXPECT_FALSE(installer->canWrite(root / "system/a/b"));
    // Where nothing is installed there is nothing to remove, so the answer is yes.
    EXPECT_TRUE(installer->canReplace(home / "nothing here"));

    const auto bundle = home / "bundle";
    writeFile(bundle / "inner/deeper/file", "x");
    EXPECT_TRUE(installer->canReplace(bundle));
    // Two levels below the bundle's top: deleting a file needs write permission on the folder that
    // holds it, so every folder inside counts, not just the outermost.
    system->readOnly = {bundle / "inner/deeper"};
    EXPECT_FALSE(installer->canReplace(bundle));
    // A link inside the bundle is removed as itself; where it points does not matter.
    system->readOnly = {root / "system"};
    // The link's target is the folder now marked read-only. Following the link would turn the
    // answer below into no.
    fs::create_directory_symlink(root / "system", bundle / "inner/link");
    EXPECT_TRUE(installer->canReplace(bundle));
}

TEST_F(InstallEngine, LinksAtOrInsideTheDestinationAreNeverFollowed)
{
    // Somebody else's folder, reachable through links at and inside the destination.
    const auto elsewhere = root / "elsewhere";
    writeFile(elsewhere / "precious", "keep me");
    fs::create_directories(home / ".vst3");
    // Here the link stands in the place of the bundle itself. Copying through it would write into
    // the other folder, and emptying it would delete `precious`.
    fs::create_directory_symlink(elsewhere, home / ".vst3/Ostrel 91.vst3");
    writeFile(home / ".local/lib/ostrel91/Contents/Info.json", "{}");
    // This one lies inside an old copy, at a place where the payload has a real folder, so a
    // removal that walks into links would reach `precious` as well.
    fs::create_directory_symlink(elsewhere, home / ".local/lib/ostrel91/Contents/Resources");

    installAll();

    EXPECT_FALSE(fs::is_symlink(home / ".vst3/Ostrel 91.vst3"));
    EXPECT_EQ(describeTree(home / ".vst3/Ostrel 91.vst3"), describeTree(payload / "Ostrel 91.vst3"));
    EXPECT_EQ(describeTree(home / ".local/lib/ostrel91"), describeTree(payload / "ostrel91"));
    // Covers both directions: the file is still there, and nothing new has been added next to it.
    EXPECT_THAT(describeTree(elsewhere), ElementsAre("precious = keep me"));
}

TEST_F(InstallEngine, FolderNamesWithQuotesBlanksAndDollarsAreCopiedAsTheyAre)
{
    // Combines characters that a shell would treat as its own with the percent sign, which is
    // special in an Exec line. The folder name must reach the disk unchanged.
    const auto folder = root / "Bob's Plug-Ins $HOME `date` \"x\" 100%";
    const auto report = makeInstaller()->install({{Component::app, folder}, {Component::vst3, folder}}, false, false,
                                                 [](const std::string&) {});
    EXPECT_EQ(describeTree(folder / "Ostrel 91.vst3"), describeTree(payload / "Ostrel 91.vst3"));
    EXPECT_EQ(report.lines.back(), "VST3 plug-in: " + (folder / "Ostrel 91.vst3").string());
    // A link target is a plain path, so the name appears here without any escaping.
    EXPECT_EQ(fs::read_symlink(home / ".local/bin/ostrel91"), folder / "ostrel91/Contents/Linux/Ostrel 91");
    EXPECT_FALSE(fs::exists(root / "x"));
}

TEST_F(InstallEngine, OlderCopiesInTheOtherStandardFoldersAreRemovedOnRequest)
{
    const auto standardCopy = home / ".vst3/Ostrel 91.vst3";
    writeFile(standardCopy / "Contents/Info.json", R"({"version": "0.9"})");
    const auto custom = root / "plugins";
    const auto installer = makeInstaller();
    EXPECT_THAT(installer->olderCopies(Component::vst3, custom), ElementsAre(standardCopy));
    // The same folder spelled another way, or reached through a link, is not another folder.
    fs::create_directory_symlink(home / ".vst3", root / "linked");
    // Covers a trailing slash, a detour over `x`, which this test never creates, and a link.
    // Comparing the paths as text would take each for a different folder and offer the user's own
    // target for removal.
    for (const auto& same : {home / ".vst3/", home / "x/../.vst3", root / "linked"})
        EXPECT_THAT(installer->olderCopies(Component::vst3, same), IsEmpty()) << same;

    const auto report = installer->install({{Component::vst3, custom}}, true, false,
                                           [this](const std::string& text) { progress.push_back(text); });
    EXPECT_FALSE(fs::exists(standardCopy));
    // The removal is reported after the copy it belongs to.
    EXPECT_THAT(report.lines, ElementsAre("VST3 plug-in: " + (custom / "Ostrel 91.vst3").string(),
                                          "Removed the older copy " + standardCopy.string()));
    // The older copy goes only once the new one is in place, so a copy that fails does not leave
    // the user without a plug-in.
    EXPECT_THAT(progress,
                ElementsAre("Copying Ostrel 91.vst3…", "Removing the older " + standardCopy.string() + "…", "Done"));

    // Installing through a link to the standard folder must not remove what it just installed.
    installer->install({{Component::vst3, root / "linked"}}, true, false, [](const std::string&) {});
    // `linked` leads to the standard folder, so the new bundle and the supposed older copy are the
    // same folder. Had it been removed after copying, this tree would be missing.
    EXPECT_EQ(describeTree(standardCopy), describeTree(payload / "Ostrel 91.vst3"));
}

TEST_F(InstallEngine, OnlyTheInstallFromTheWindowIsRefusedWhileTheApplicationRuns)
{
    system->applicationRunning = true;
    // Three things together cause the refusal: the application is running, it is among the
    // targets, and the install is interactive. The two installs below each drop one of the last
    // two and go through.
    EXPECT_EQ(
        installError(targets(), false, true),
        std::pair(InstallError::Kind::appRunning, std::string("Ostrel 91 is running. Quit it, then install again.")));
    // The refusal covers the whole install, so the plug-in, which could have been copied on its
    // own, is not there either.
    EXPECT_FALSE(fs::exists(home / ".vst3"));
    makeInstaller()->install({{Component::vst3, home / ".vst3"}}, false, true, [](const std::string&) {});
    EXPECT_TRUE(fs::exists(home / ".vst3/Ostrel 91.vst3"));
    installAll(false, false);
    EXPECT_TRUE(fs::exists(home / ".local/lib/ostrel91"));
}

TEST_F(InstallEngine, PayloadFacts)
{
    const auto installer = makeInstaller();
    EXPECT_EQ(installer->payloadVersion(), "1.4.2");
    // Files only: 20 + 3000 + 7 bytes; the link and folders add nothing.
    EXPECT_EQ(installer->payloadSize(Component::vst3), 3027u);
    EXPECT_EQ(installer->payloadSize(Component::au), 0u);

    struct Case {
        std::string info;
        std::optional<std::string> version;
    };
    // The version has to be a string in a JSON object. A number, an array or text that is not JSON
    // gives no version, and no exception reaches the caller.
    const Case cases[] = {{R"({"version": "2.0b1"})", "2.0b1"},
                          {R"({"version": 2})", std::nullopt},
                          {"[1]", std::nullopt},
                          {"not json", std::nullopt}};
    for (const auto& c : cases) {
        writeFile(payload / "ostrel91/Contents/Info.json", c.info);
        EXPECT_EQ(OstrelInstaller::installedVersion(payload / "ostrel91"), c.version) << c.info;
    }
    // The payload's version is read from the application bundle. Without that file it becomes a
    // text that can still be shown.
    fs::remove(payload / "ostrel91/Contents/Info.json");
    EXPECT_EQ(installer->payloadVersion(), "?");
}

TEST_F(InstallEngine, RunningWorkstationsAreNamedOnceEach)
{
    struct Case {
        std::vector<std::string> programs;
        std::vector<std::string> daws;
    };
    // A name counts when it stands alone or is followed by a blank and more text: "Cubase 13"
    // matches, "Cubasement" and "Luna2" do not, and "Livecast" is not "Live". Lower-case program
    // names are reported under their product names, as "reaper" becomes "REAPER". The result keeps
    // the order of the running programs.
    const Case cases[] = {
        {{"Cubase 13", "Ableton Live 12 Suite", "Livecast", "Finder"}, {"Cubase 13", "Ableton Live 12 Suite"}},
        {{"Logic Pro", "Logic Pro"}, {"Logic Pro"}},
        {{"reaper", "bitwig-studio", "Studio One"}, {"REAPER", "Bitwig Studio", "Studio One"}},
        {{"Pro Tools Developer", "Live"}, {"Pro Tools Developer", "Live"}},
        {{"Cubasement", "bash", "Luna2"}, {}},
    };
    for (const auto& c : cases) {
        system->programs = c.programs;
        EXPECT_EQ(makeInstaller()->runningDAWNames(), c.daws);
    }
}

TEST_F(InstallEngine, OpeningTheInstalledApplicationStartsItsProgram)
{
    const auto report = installAll();
    ASSERT_TRUE(report.application);
    // A new installer opens the bundle from the reported path alone, so nothing has to be
    // remembered from the install.
    EXPECT_TRUE(makeInstaller()->openApplication(*report.application));
    // One launch with one argument: the blank in the program's name must not split it.
    EXPECT_THAT(system->launched,
                ElementsAre(std::vector<std::string>{(*report.application / "Contents/Linux/Ostrel 91").string()}));
}

} // namespace
} // namespace ostrel::test

namespace ostrel::test {
namespace {

// The shipped desktop entry and icon, installed: the desktop's own checker accepts the entry and
// its Icon= names the icon put into the user's hicolor theme.
TEST_F(InstallEngine, TheShippedEntryValidatesAndItsIconResolvesInTheHicolorTheme)
{
    const auto resources = shippedResources();
    shipEntryWith("icons/ostrel91.svg", "ostrel91.svg");
    installAll();

    const auto entry = root / "data/applications/ostrel91.desktop";
    const auto text = readFile(entry);
    // The line break in the search text ties the key to the start of a line, so "Icon=" within
    // another value is not found.
    const auto at = text.find("\nIcon=");
    ASSERT_NE(at, std::string::npos) << text;
    // The 6 is the length of "\nIcon=". If the match is at 0 and the value is "ostrel91", the
    // value starts at 6, the next line break is at 14, and the length is 14 - 6 = 8.
    const auto name = text.substr(at + 6, text.find('\n', at + 6) - (at + 6));
    // An entry names its icon without folder or extension; the desktop looks it up in the theme,
    // where scalable icons lie in this folder.
    const auto icon = root / "data/icons/hicolor/scalable/apps" / (name + ".svg");
    EXPECT_EQ(readFile(icon), readFile(resources / "icons/ostrel91.svg"));
    EXPECT_TRUE(readFile(icon).find("<svg") != std::string::npos);
    // desktop-file-validate comes with the build's own packages.
    const std::string program = "desktop-file-validate";
    const std::string file = entry.string();
    // posix_spawnp takes pointers to non-const characters but does not change them. The two
    // strings must live until the call returns.
    char* arguments[] = {const_cast<char*>(program.c_str()), const_cast<char*>(file.c_str()), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawnp(&child, program.c_str(), nullptr, nullptr, arguments, environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit code has a meaning only if the program ended by itself, so that is asked first. The
    // entry's text is printed when the check fails.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
}

} // namespace
} // namespace ostrel::test

namespace ostrel::test {
namespace {

// What a program prints on its standard output, run without a shell under `environment`.
std::string programOutput(std::vector<std::string> arguments, const std::vector<std::string>& environment,
                          const fs::path& outputFile)
{
    // The pointers lead into the strings of `arguments`, which is a copy of its own and must not
    // be changed before the program has started. The list ends with a null pointer, as exec
    // requires.
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // The given variables come first and the inherited ones after them, so XDG_DATA_HOME from the
    // caller beats the session's, while the rest of the environment stays available.
    std::vector<std::string> variables = environment;
    for (char** variable = environ; *variable != nullptr; ++variable)
        variables.emplace_back(*variable); // the first of a name wins in getenv
    // Filled only when `variables` is complete: growing that vector moves its strings and would
    // leave earlier pointers dangling.
    std::vector<char*> envp;
    for (auto& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 is the program's standard output. It is emptied on opening, so one file can
    // serve several calls without old text showing up in a later result.
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error instead of setting errno. The text takes the place of the
    // output, so the caller's comparison fails and shows the reason.
    if (spawned != 0)
        return "(" + arguments[0] + " could not be started)";
    int status = 0;
    // The file is read after the program has ended; before that it could still be incomplete.
    waitpid(child, &status, 0);
    std::ifstream file(outputFile);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The shipped entry and document types, installed with this machine's own tools: the desktop
// then opens every one of the seven document types with Ostrel 91.
TEST_F(InstallEngine, TheDesktopOpensEachDocumentTypeWithTheInstalledApplication)
{
    shipEntryWith("mime/ostrel91.xml", "ostrel91.xml");
    // Takes the place of the fixture's recording system, so that the database tools really run.
    // The lookup at the end depends on what they write.
    auto local = std::make_shared<LocalInstallerSystem>(root / "no-application.lock");
    std::make_shared<OstrelInstaller>(payload, locations, local)
        ->install(targets(), false, false, [](const std::string&) {});

    const auto entry = readFile(root / "data/applications/ostrel91.desktop");
    const std::vector<std::string> types{
        "application/vnd.cantorel.preset+json",         "application/vnd.cantorel.pcm-backup+json",
        "application/vnd.cantorel.snapshot+json",       "application/vnd.cantorel.native-preset+json",
        "application/vnd.cantorel.snapshot-set+json",   "application/vnd.cantorel.offline-project+json",
        "application/vnd.cantorel.syx"};
    std::string declared = "\nMimeType=";
    for (const auto& type : types)
        declared += type + ";";
    // The search text starts and ends with a line break, so the line must hold exactly these types
    // in this order, with none before, between or after them.
    EXPECT_NE(entry.find(declared + "\n"), std::string::npos) << entry;
    // Each type the entry names is one the installed types declare.
    const auto installedTypes = readFile(root / "data/mime/packages/ostrel91.xml");
    for (const auto& type : types)
        EXPECT_NE(installedTypes.find("type=\"" + type + "\""), std::string::npos) << type;

    // The desktop's own lookup, in this user's data folder only (a generic desktop session).
    const std::vector<std::string> environment{"XDG_DATA_HOME=" + (root / "data").string(),
                                               "XDG_DATA_DIRS=" + (root / "no-system-data").string(),
                                               "XDG_CONFIG_HOME=" + (root / "config").string(),
                                               "XDG_CURRENT_DESKTOP=", "DE=generic"};
    // XDG_DATA_DIRS names a folder inside the test's own root, so an application installed on this
    // machine cannot answer in place of the entry under test. The tool prints the entry's file
    // name and a line break.
    for (const auto& type : types)
        EXPECT_EQ(programOutput({"xdg-mime", "query", "default", type}, environment, root / "xdg-mime.out"),
                  "ostrel91.desktop\n")
            << type;
    // The .pcm91preset extension is the first type's.
    EXPECT_NE(installedTypes.find("<glob pattern=\"*.pcm91preset\"/>"), std::string::npos);
}

} // namespace
} // namespace ostrel::test
