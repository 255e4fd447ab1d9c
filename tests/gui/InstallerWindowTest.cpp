#include "ChildProcess.h"
#include "MessageLoop.h"

#include "devicemap/ScratchFolder.h"
#include "installer/engine/InstallerModel.h"
#include "installer/engine/LocalInstallerSystem.h"
#include "installer/view/InstallerView.h"
#include "installer/view/WindowSnapshot.h"
#include "platform/ManualMainQueue.h"
#include "platform/SerialQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using test::ChildProcess;

// Makes the missing folders above the file first, because an ofstream creates none. A file already
// there is replaced.
void writeFile(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string, so a later search in the text fails in
// the test's own check.
std::string readFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Whether two files hold the same bytes, read a block at a time: the programs are hundreds of
// megabytes in a sanitized build, too big to hold twice in memory or to print when they differ.
bool sameContents(const fs::path& a, const fs::path& b)
{
    std::error_code error;
    // A size that cannot be read comes back as the largest uintmax_t. If one call fails, the sizes
    // differ, even if the other call has cleared the shared error; if both fail, the sizes match
    // but error is still set.
    if (fs::file_size(a, error) != fs::file_size(b, error) || error)
        return false;
    std::ifstream left(a, std::ios::binary);
    std::ifstream right(b, std::ios::binary);
    std::vector<char> l(1 << 20);
    std::vector<char> r(l.size());
    // The last read comes up short and sets eof and fail together, which ends the loop after that
    // block has been compared. A file of 2.5 MiB takes reads of 1, 1 and 0.5 MiB; one of exactly 2
    // MiB takes a third read of 0 bytes.
    while (left && right) {
        left.read(l.data(), std::streamsize(l.size()));
        right.read(r.data(), std::streamsize(r.size()));
        // Only gcount bytes count: past them the buffers still hold the block before.
        if (left.gcount() != right.gcount() || !std::equal(l.begin(), l.begin() + left.gcount(), r.begin()))
            return false;
    }
    // Tells the end of both files from a file that did not open or a read that failed, which leave
    // eof unset.
    return left.eof() && right.eof();
}

// This machine, except for the running programs and the application's lock, which the test sets.
class TestSystem final : public InstallerSystem {
public:
    std::vector<std::string> runningApplicationNames() const override { return programs; }
    bool isApplicationRunning() const override { return applicationRunning; }
    bool isWritableFolder(const fs::path& folder) const override { return local.isWritableFolder(folder); }
    // Starts no process and reports success, so an install in these tests goes on as if its
    // commands had worked.
    bool run(const std::vector<std::string>&) const override { return true; }
    // Records the command line instead of starting it; launched is mutable because the interface
    // makes this method const.
    bool launch(const std::vector<std::string>& arguments) const override
    {
        launched.push_back(arguments);
        return true;
    }

    LocalInstallerSystem local{"/nonexistent"};
    std::vector<std::string> programs;
    bool applicationRunning = false;
    mutable std::vector<std::vector<std::string>> launched;
};

class InstallerWindow : public ::testing::Test {
protected:
    // Builds the objects from the inside out: payload, locations, installer, model, view. Home and
    // the launcher folder are set explicitly to places under the scratch root, so the tests'
    // installs stay out of the real home.
    void SetUp() override
    {
        home = root / "home";
        const auto payload = root / "Payload";
        writeFile(payload / "ostrel91/Contents/Info.json", R"({"version": "1.4.2"})");
        writeFile(payload / "ostrel91/Contents/Linux/Ostrel 91", "program");
        writeFile(payload / "ostrel91/Contents/Resources/ostrel91.desktop", "[Desktop Entry]\nExec=x %F\n");
        writeFile(payload / "ostrel91/Contents/Resources/ostrel91.xml", "<mime-info/>\n");
        writeFile(payload / "Ostrel 91.vst3/Contents/x86_64-linux/Ostrel 91.so", std::string(2'400'000, 'p'));
        auto locations = InstallLocations::fromPaths(AppPaths::underRoot(root));
        locations.home = home;
        locations.launcherFolder = home / ".local/bin";
        installer = std::make_shared<OstrelInstaller>(payload, locations, system);
        defaults = std::make_shared<UserDefaults>(root / "defaults.json");
        // The last argument stands in for the folder panel: it opens nothing and keeps the answer
        // callback, which the test then calls with the folder it wants chosen.
        model = InstallerModel::create(installer, defaults, mainQueue,
                                       background, [this](const auto&, auto answer) { panelAnswer = answer; });
        view = std::make_unique<InstallerView>(model, [this] { ++quits; });
    }
    // Throws when the id is unknown, so the test fails with the id in its message instead of
    // dereferencing null.
    juce::Component& child(const juce::String& id)
    {
        auto* found = view->findChildWithID(id);
        if (found == nullptr)
            throw std::runtime_error("no control " + id.toStdString());
        return *found;
    }
    // Asks for the control's own visible flag, not whether it is on screen, because the view is
    // never put on the desktop here. A control that does not exist counts as not shown.
    bool shows(const juce::String& id) { return view->findChildWithID(id) && child(id).isVisible(); }
    std::string textOf(const juce::String& id) { return dynamic_cast<TextBlock&>(child(id)).getText().toStdString(); }
    void click(const juce::String& id)
    {
        auto& button = dynamic_cast<juce::Button&>(child(id));
        ASSERT_TRUE(button.isVisible() && button.isEnabled()) << id;
        // The click arrives as a message; its listeners hear it just before the button's action runs.
        struct Heard final : juce::Button::Listener {
            bool clicked = false;
            void buttonClicked(juce::Button*) override { clicked = true; }
        } heard;
        // The button's action may delete the button, so it is reached through a pointer that turns
        // null with it.
        juce::Component::SafePointer<juce::Button> watched(&button);
        button.addListener(&heard);
        button.triggerClick();
        const bool clicked = test::runMessageLoopUntil([&] { return heard.clicked; }, 10.0);
        // The listener lives on this stack frame and must come off before the assertion below can
        // return.
        if (watched)
            watched->removeListener(&heard);
        ASSERT_TRUE(clicked) << id;
        view->refresh();
    }
    // The order matters: the background work posts its results to the main queue, which must run
    // next, and the refresh then shows what they changed.
    void runInstall()
    {
        background.runAll();
        mainQueue.runUntilIdle();
        view->refresh();
    }
    void keepPicture(const juce::String& name)
    {
        fs::create_directories(OSTREL_ARTEFACTS_DIR);
        juce::File file(juce::String(OSTREL_ARTEFACTS_DIR) + "/installer-" + name + ".png");
        // A FileOutputStream starts at the end of an existing file, so an old picture would stay
        // in front of the new one.
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(view->createComponentSnapshot(view->getLocalBounds()), out);
    }

    // The order of these members matters: root is read from scratch, and destruction runs
    // backwards, so the view and the model go before the queues and the folder they use.
    testsupport::ScratchFolder scratch{"installer-gui"};
    fs::path root = scratch.path();
    fs::path home;
    std::shared_ptr<TestSystem> system = std::make_shared<TestSystem>();
    std::shared_ptr<OstrelInstaller> installer;
    ManualMainQueue mainQueue;
    ManualSerialQueue background{"installer"};
    std::shared_ptr<UserDefaults> defaults;
    std::shared_ptr<InstallerModel> model;
    // The answer callback of the latest folder panel; empty until a choose button has been
    // clicked.
    std::function<void(std::optional<fs::path>)> panelAnswer;
    std::unique_ptr<InstallerView> view;
    int quits = 0;
};

TEST_F(InstallerWindow, TheFirstStartOffersTheApplicationAndTheVST3PluginInTheirFolders)
{
    keepPicture("first-start");
    EXPECT_EQ(view->getWidth(), 640);
    for (const auto* raw : {"app", "vst3"}) {
        const juce::String id(raw);
        EXPECT_TRUE(dynamic_cast<juce::Button&>(child("toggle-" + id)).getToggleState()) << raw;
        EXPECT_TRUE(shows("folder-" + id)) << raw;
        EXPECT_TRUE(shows("choose-" + id)) << raw;
        EXPECT_FALSE(shows("default-" + id)) << raw;
        EXPECT_FALSE(shows("hint-" + id)) << raw;
        EXPECT_FALSE(shows("unavailable-" + id)) << raw;
    }
    EXPECT_EQ(textOf("folder-vst3"), (home / ".vst3").string());
    for (const auto* raw : {"au", "aax"}) {
        const juce::String id(raw);
        EXPECT_FALSE(dynamic_cast<juce::Button&>(child("toggle-" + id)).getToggleState()) << raw;
        EXPECT_FALSE(child("toggle-" + id).isEnabled()) << raw;
        EXPECT_EQ(textOf("unavailable-" + id), "Not available on Linux.");
        EXPECT_FALSE(shows("folder-" + id)) << raw;
    }
    // The plug-in module's 2,400,000 bytes and under a hundred more from the small files make 2.4
    // in decimal megabytes; in units of 1,048,576 bytes it would be 2.3.
    EXPECT_EQ(textOf("status"), "Needs 2.4 MB.");
    EXPECT_TRUE(child("install").isEnabled());
    EXPECT_FALSE(shows("older-copies"));
    EXPECT_FALSE(shows("daw-warning"));
}

TEST_F(InstallerWindow, InstallIsOfferedOnlyWhileSomethingIsSelected)
{
    click("toggle-app");
    click("toggle-vst3");
    EXPECT_FALSE(child("install").isEnabled());
    EXPECT_EQ(textOf("status"), "Needs Zero KB.");
    // The plug-in alone is enough for Install; the application stays off and its folder stays
    // hidden.
    click("toggle-vst3");
    EXPECT_TRUE(child("install").isEnabled());
    EXPECT_FALSE(shows("folder-app"));
}

TEST_F(InstallerWindow, AFolderOutsideTheStandardOnesShowsDefaultAndTheHint)
{
    click("choose-app");
    ASSERT_TRUE(panelAnswer);
    panelAnswer(home / "Desktop");
    // The answer did not come through click(), which refreshes by itself.
    view->refresh();
    EXPECT_EQ(textOf("folder-app"), (home / "Desktop").string());
    EXPECT_TRUE(shows("default-app"));
    EXPECT_TRUE(shows("hint-app"));
    EXPECT_EQ(textOf("hint-app"), "Any folder works; the plug-in finds the application wherever it is.");
    click("default-app");
    EXPECT_FALSE(shows("default-app"));
    EXPECT_FALSE(shows("hint-app"));

    // A copy left in the standard folder is offered for removal once another folder is chosen.
    writeFile(home / ".vst3/Ostrel 91.vst3/Contents/Info.json", "{}");
    click("choose-vst3");
    // The second panel has replaced the stored answer, so this one moves the plug-in and not the
    // application.
    panelAnswer(root / "plugins");
    view->refresh();
    EXPECT_TRUE(shows("older-copies"));
    EXPECT_EQ(textOf("older-copies-paths"), (home / ".vst3/Ostrel 91.vst3").string());
    keepPicture("folder-outside");
    click("older-copies");
    EXPECT_FALSE(*model->removeOtherCopies);
}

TEST_F(InstallerWindow, RunningWorkstationsAreNamedInAWarning)
{
    system->programs = {"reaper"};
    view->refresh();
    EXPECT_EQ(textOf("daw-warning"),
              "REAPER is running. It keeps the plug-in it has loaded; quit it before installing, "
              "or restart it afterwards.");
    // A program that is no workstation, such as bash, is left out, and two names switch the
    // sentence to the plural.
    system->programs = {"reaper", "bash", "Bitwig Studio"};
    view->refresh();
    EXPECT_EQ(textOf("daw-warning"), "REAPER, Bitwig Studio are running. They keep the plug-in they have loaded; quit "
                                     "them before installing, or restart them afterwards.");
    EXPECT_TRUE(child("install").isEnabled()); // a warning, not a stop
    keepPicture("workstations");
}

TEST_F(InstallerWindow, TheInstallRunsWithEveryControlDisabledAndEndsInTheSummary)
{
    writeFile(home / ".vst3/Ostrel 91.vst3/Contents/Info.json", R"({"version": "1.0"})");
    view->refresh();
    EXPECT_EQ(textOf("version-vst3"), "Replaces the installed version 1.0.");
    click("install");
    // The click has only queued the work, so the window holds still in its installing state until
    // runInstall().
    EXPECT_TRUE(shows("spinner"));
    EXPECT_EQ(textOf("status"), "Starting…");
    for (const auto* id : {"toggle-app", "toggle-vst3", "choose-app", "choose-vst3", "install"})
        EXPECT_FALSE(child(id).isEnabled()) << id;
    keepPicture("installing");

    runInstall();
    EXPECT_TRUE(shows("installed"));
    EXPECT_FALSE(shows("install"));
    EXPECT_EQ(dynamic_cast<juce::TextEditor&>(child("report-1")).getText().toStdString(),
              "VST3 plug-in: " + (home / ".vst3/Ostrel 91.vst3").string());
    EXPECT_TRUE(shows("restart-note"));
    keepPicture("installed");
    click("open");
    ASSERT_EQ(system->launched.size(), 1u);
    EXPECT_EQ(system->launched[0][0], (home / ".local/lib/ostrel91/Contents/Linux/Ostrel 91").string());
    EXPECT_EQ(quits, 1);
}

TEST_F(InstallerWindow, WithoutTheApplicationTheSummaryOffersOnlyQuit)
{
    click("toggle-app");
    click("install");
    runInstall();
    EXPECT_TRUE(shows("quit"));
    EXPECT_FALSE(shows("open"));
    click("quit");
    EXPECT_EQ(quits, 1);
}

TEST_F(InstallerWindow, AFailureStaysInTheBarAndInstallCanBePressedAgain)
{
    // Install stays enabled while the application runs; the refusal comes from the install itself
    // and so appears after runInstall().
    system->applicationRunning = true;
    click("install");
    runInstall();
    EXPECT_TRUE(shows("failure"));
    EXPECT_EQ(textOf("failure"), "Ostrel 91 is running. Quit it, then install again.");
    EXPECT_TRUE(child("install").isEnabled());
    keepPicture("failed");
}

TEST_F(InstallerWindow, TheSnapshotDrawsTheWindowAsItWouldShow)
{
    // The picture is made from the model alone, apart from the fixture's view, which serves as the
    // measure for its height.
    const auto picture = WindowSnapshot::image(model);
    ASSERT_TRUE(picture.isValid());
    EXPECT_EQ(picture.getWidth(), 640);
    EXPECT_EQ(picture.getHeight(), view->getHeight());
    // The emblem in the header is dark on the light window.
    EXPECT_LT(picture.getPixelAt(24 + 32, 24 + 40).getBrightness(), 0.4f);
    EXPECT_GT(picture.getPixelAt(8, 8).getBrightness(), 0.8f);
}

// Runs the built installer as a separate process, with its home and runtime folders in the scratch
// folder. The three XDG variables are unset because they would take precedence over the defaults
// under HOME.
class InstallerProgram : public ::testing::Test {
protected:
    ChildProcess::Options options(std::vector<std::string> arguments) const
    {
        return {.arguments = std::move(arguments),
                .unset = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"},
                .set = {{"HOME", (root / "home").string()}, {"XDG_RUNTIME_DIR", root.string()}},
                .captureOutput = true};
    }

    testsupport::ScratchFolder scratch{"installer-gui"};
    fs::path root = scratch.path();
};

TEST_F(InstallerProgram, SnapshotWritesAPictureOfTheWindow)
{
    const auto file = root / "installer.png";
    ChildProcess snapshot(OSTREL_INSTALLER_PATH, options({"--snapshot", file.string()}));
    ASSERT_TRUE(snapshot.started());
    EXPECT_EQ(snapshot.output(), "");
    EXPECT_EQ(snapshot.waitForExit(60.0), 0);
    const auto picture = juce::ImageFileFormat::loadFrom(juce::File(file.string()));
    ASSERT_TRUE(picture.isValid());
    EXPECT_EQ(picture.getWidth(), 640);
    EXPECT_GT(picture.getHeight(), 400);
    fs::create_directories(OSTREL_ARTEFACTS_DIR);
    // Without overwrite_existing the copy would throw when an earlier run has left its picture
    // there.
    fs::copy_file(file, fs::path(OSTREL_ARTEFACTS_DIR) / "installer-snapshot.png",
                  fs::copy_options::overwrite_existing);

    // A file that cannot be written: status 1.
    ChildProcess failing(OSTREL_INSTALLER_PATH, options({"--snapshot", (file / "inside-a-file.png").string()}));
    EXPECT_EQ(failing.waitForExit(60.0), 1);
}

TEST_F(InstallerProgram, TheCommandLineInstallsTheBuiltPayloadIntoTheHomeFolder)
{
    ChildProcess install(OSTREL_INSTALLER_PATH, options({"--install"}));
    ASSERT_TRUE(install.started());
    const auto printed = install.output();
    ASSERT_EQ(install.waitForExit(120.0), 0);
    const auto home = root / "home";
    EXPECT_EQ(printed, "Ostrel 91 application: " + (home / ".local/lib/ostrel91").string() +
                           "\nVST3 plug-in: " + (home / ".vst3/Ostrel 91.vst3").string() + "\n");
    const auto program = home / ".local/lib/ostrel91/Contents/Linux/Ostrel 91";
    EXPECT_TRUE(sameContents(program, OSTREL_APP_PATH));
    // Equal bytes say nothing of the file's mode, so the owner's execute bit is checked
    // separately.
    EXPECT_NE(fs::status(program).permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_TRUE(sameContents(home / ".vst3/Ostrel 91.vst3/Contents/x86_64-linux/Ostrel 91.so",
                             OSTREL_PLUGIN_MODULE_PATH));
    EXPECT_EQ(fs::read_symlink(home / ".local/bin/ostrel91"), program);
    const auto entry = readFile(home / ".local/share/applications/ostrel91.desktop");
    // The payload's Exec line must now name the installed program, in quotes because its path
    // contains a space.
    EXPECT_NE(entry.find("Exec=\"" + program.string() + "\" %F\n"), std::string::npos) << entry;
    EXPECT_TRUE(fs::exists(home / ".local/share/mime/packages/ostrel91.xml"));
}

} // namespace
} // namespace ostrel
