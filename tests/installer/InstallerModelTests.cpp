/*
 * Drives the installer model through its choices, its folder panel and whole installs, with both
 * queues under the test's control. An install becomes a job on the background queue, and its
 * progress reaches the model only when the main queue is run, so tests run background first and
 * main second. Saved choices and older copies on disk are put in place before makeModel where a
 * test needs them. The fixture records panel requests and phase changes for later checks.
 */
#include "InstallerFixture.h"

#include "installer/engine/InstallerModel.h"
#include "platform/ManualMainQueue.h"
#include "platform/SerialQueue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Phase = InstallerModel::Phase;

class InstallerModelTest : public InstallerFixture {
protected:
    void SetUp() override
    {
        InstallerFixture::SetUp();
        defaults = std::make_shared<UserDefaults>(root / "config/installer.json");
    }

    // Wires a model to the fixture's queues and stored defaults. The panel handler opens nothing:
    // it keeps the request and the answer callback, so a test decides when to answer, and may
    // answer more than once.
    std::shared_ptr<InstallerModel> makeModel()
    {
        auto model = InstallerModel::create(makeInstaller(), defaults, mainQueue, background,
                                            [this](const InstallerModel::FolderPanelRequest& request, auto answer) {
                                                panelRequests.push_back(request);
                                                panelAnswer = std::move(answer);
                                            });
        // Only changes made after this point are recorded: the install test expects "Starting…" as
        // the first entry, not the ready phase the model begins with. The subscription is kept in
        // a member so that it lasts beyond this call.
        phases = model->phase.sink([this](const Phase& next) { seen.push_back(next); });
        return model;
    }

    std::shared_ptr<UserDefaults> defaults;
    // Neither queue runs anything by itself, which lets a test look at the state between two
    // steps.
    ManualMainQueue mainQueue;
    ManualSerialQueue background{"installer"};
    std::vector<InstallerModel::FolderPanelRequest> panelRequests;
    std::function<void(std::optional<fs::path>)> panelAnswer;
    Subscription phases;
    std::vector<Phase> seen;
};

// With empty defaults and an empty home, the model falls back to its built-in choices. The loop
// covers the components that are not selected as well: they too have a default folder and no
// installed version.
TEST_F(InstallerModelTest, TheFirstRunSelectsEverythingThisSystemCanInstallInItsDefaultFolder)
{
    const auto model = makeModel();
    EXPECT_EQ(*model->selected, (std::set{Component::app, Component::vst3}));
    for (const auto component : allComponents) {
        EXPECT_EQ(model->folder(component), defaultFolder(component, home));
        EXPECT_EQ(model->installedVersion(component), std::nullopt);
    }
    EXPECT_TRUE(model->isStandardFolder(Component::app));
    EXPECT_TRUE(*model->removeOtherCopies);
    EXPECT_EQ(*model->phase, Phase::ready());
    EXPECT_FALSE(model->isInstalling());
}

// The defaults are filled before the model is made. The stored false removes the VST3 plug-in,
// while the application stays selected because a value of the wrong type falls back to the
// default, which is on.
TEST_F(InstallerModelTest, TheLastInstallsChoicesComeBack)
{
    defaults->set("install-vst3", false);
    defaults->set("install-app", "no"); // not a Bool: as if absent
    defaults->set("install-au", true);  // never selectable here
    defaults->set("folder-app", (root / "gone/apps").string());
    const auto model = makeModel();
    EXPECT_EQ(*model->selected, std::set{Component::app});
    // A saved folder that no longer exists is still used, but the panel does not start in it.
    EXPECT_EQ(model->folder(Component::app), root / "gone/apps");
    EXPECT_FALSE(model->isStandardFolder(Component::app));
    model->chooseFolder(Component::app);
    ASSERT_EQ(panelRequests.size(), 1u);
    EXPECT_EQ(panelRequests[0].startFolder, std::nullopt);
}

TEST_F(InstallerModelTest, TheFolderPanelAsksForOneComponentsFolder)
{
    const auto model = makeModel();
    // The panel starts in the component's folder only if that folder exists, so it is created
    // first.
    fs::create_directories(home / ".vst3");
    model->chooseFolder(Component::vst3);
    ASSERT_EQ(panelRequests.size(), 1u);
    EXPECT_EQ(panelRequests[0].title, "Folder for Ostrel 91.vst3");
    EXPECT_EQ(panelRequests[0].message, folderHint(Component::vst3));
    EXPECT_EQ(panelRequests[0].prompt, "Choose");
    EXPECT_EQ(panelRequests[0].startFolder, home / ".vst3");
    // An answer without a folder means the panel was cancelled, and the choice stays as it was.
    panelAnswer(std::nullopt);
    EXPECT_EQ(model->folder(Component::vst3), home / ".vst3");
    panelAnswer(home / "Desktop");
    EXPECT_EQ(model->folder(Component::vst3), home / "Desktop");
    EXPECT_FALSE(model->isStandardFolder(Component::vst3));
    // The trailing slash makes this a different fs::path value, yet it must still count as the
    // standard folder. Resetting to the default below then has to store the form without the
    // slash, or the last comparison would fail.
    model->folders.modify([&](auto& map) { map[Component::vst3] = home / ".vst3/"; });
    EXPECT_TRUE(model->isStandardFolder(Component::vst3));
    model->useDefaultFolder(Component::vst3);
    EXPECT_EQ(model->folder(Component::vst3), home / ".vst3");
}

// An empty selection stops install() before any effect: the phase stays ready, no choice is saved
// and no job is queued.
TEST_F(InstallerModelTest, WithNothingSelectedInstallDoesNothingAndStoresNothing)
{
    const auto model = makeModel();
    model->setSelected(Component::app, false);
    model->setSelected(Component::vst3, false);
    model->setSelected(Component::au, true); // cannot be switched on here
    EXPECT_THAT(*model->selected, IsEmpty());
    model->install();
    EXPECT_EQ(*model->phase, Phase::ready());
    EXPECT_THAT(defaults->keys(), IsEmpty());
    EXPECT_EQ(background.pendingCount(), 0u);
}

TEST_F(InstallerModelTest, AnInstallSavesTheChoicesAndReportsItsProgressOnTheMainQueue)
{
    // An older copy in the default folder. Once the chosen folder moves elsewhere,
    // installedVersion looks there and finds nothing, and this bundle is listed as an older copy
    // instead.
    writeFile(home / ".vst3/Ostrel 91.vst3/Contents/Info.json", R"({"version": "0.9"})");
    const auto model = makeModel();
    const auto custom = root / "vst";
    model->folders.modify([&](auto& map) { map[Component::vst3] = custom; });
    EXPECT_EQ(model->installedVersion(Component::vst3), std::nullopt);
    EXPECT_THAT(model->olderCopies(), ElementsAre(home / ".vst3/Ostrel 91.vst3"));

    model->install();
    // install() sets this phase and saves the choices itself, before either queue has run.
    EXPECT_EQ(*model->phase, Phase::installing("Starting…"));
    EXPECT_EQ(defaults->boolValue("install-app"), true);
    EXPECT_EQ(defaults->boolValue("install-au"), false);
    EXPECT_EQ(defaults->boolValue("install-vst3"), true);
    EXPECT_EQ(defaults->stringValue("folder-vst3"), custom.string());
    // Folders are saved for unselected components too; for this one the default is the home folder
    // itself.
    EXPECT_EQ(defaults->stringValue("folder-aax"), home.string());

    // The engine runs on the background queue; nothing reaches the model until the main queue runs.
    ASSERT_EQ(background.runAll(), 1u);
    EXPECT_EQ(*model->phase, Phase::installing("Starting…"));
    mainQueue.runUntilIdle();
    // The report lists the installed bundles in component order, then the removals, and carries
    // the application's folder separately.
    InstallReport report{{"Ostrel 91 application: " + (home / ".local/lib/ostrel91").string(),
                          "VST3 plug-in: " + (custom / "Ostrel 91.vst3").string(),
                          "Removed the older copy " + (home / ".vst3/Ostrel 91.vst3").string()},
                         home / ".local/lib/ostrel91"};
    // The older copy goes only after both new bundles are copied. Every step arrives in order,
    // although all of them were queued before the main queue ran.
    EXPECT_THAT(seen,
                ElementsAre(Phase::installing("Starting…"), Phase::installing("Copying ostrel91…"),
                            Phase::installing("Copying Ostrel 91.vst3…"),
                            Phase::installing("Removing the older " + (home / ".vst3/Ostrel 91.vst3").string() + "…"),
                            Phase::installing("Done"), Phase::done(report)));
    // Read from the bundle now in the chosen folder, whose Info.json came from the payload.
    EXPECT_EQ(model->installedVersion(Component::vst3), "1.4.2");
    EXPECT_THAT(model->olderCopies(), IsEmpty());
}

// A failed phase must not block the next attempt. The same model is used twice, and the engine
// sees the cleared flag because it shares the fake system with the fixture.
TEST_F(InstallerModelTest, AFailureKeepsTheChoicesAndLetsTheUserTryAgain)
{
    system->applicationRunning = true;
    const auto model = makeModel();
    model->install();
    background.runAll();
    mainQueue.runUntilIdle();
    EXPECT_EQ(*model->phase, Phase::failed("Ostrel 91 is running. Quit it, then install again."));
    EXPECT_EQ(*model->selected, (std::set{Component::app, Component::vst3}));

    system->applicationRunning = false;
    model->install();
    EXPECT_EQ(*model->phase, Phase::installing("Starting…"));
    background.runAll();
    mainQueue.runUntilIdle();
    EXPECT_EQ(model->phase->kind, Phase::Kind::done);
}

TEST_F(InstallerModelTest, AModelGoneBeforeTheInstallEndsIsLeftAlone)
{
    auto model = makeModel();
    model->install();
    // The job is still waiting on the background queue when the test drops its reference. The
    // install must run to its end all the same, which the bundle on disk shows, and the queued
    // progress must cope with having no model to update.
    model.reset();
    background.runAll();
    mainQueue.runUntilIdle();
    EXPECT_TRUE(fs::exists(home / ".vst3/Ostrel 91.vst3"));
}

TEST_F(InstallerModelTest, TheSizeTextCountsOnlyTheSelectedBundles)
{
    // The VST3 bundle adds 20 + 3000 + 7 bytes to the application's 127, so both need 3154 bytes,
    // shown as 3 KB.
    const auto model = makeModel();
    // The application's payload files: 20 + 26 + 68 + 13 bytes.
    EXPECT_EQ(model->neededSizeText(), "Needs 3 KB.");
    model->setSelected(Component::vst3, false);
    EXPECT_EQ(model->neededSizeText(), "Needs 127 bytes.");
    model->setSelected(Component::app, false);
    EXPECT_EQ(model->neededSizeText(), "Needs Zero KB.");

    struct Case {
        uint64_t bytes;
        std::string text;
    };
    // Units are powers of 1000, and the rows sit on the rounding edges. 999'499 bytes round to 999
    // KB, but 999'500 would round to 1000 KB and so moves up to 1.0 MB. Likewise 999'950'000 would
    // read 1000.0 MB and becomes 1.00 GB. Megabytes show one decimal, gigabytes two.
    const Case cases[] = {{0, "Zero KB"},
                          {1, "1 byte"},
                          {999, "999 bytes"},
                          {1000, "1 KB"},
                          {999'499, "999 KB"},
                          {999'500, "1.0 MB"},
                          {103'214'000, "103.2 MB"},
                          {999'949'999, "999.9 MB"},
                          {999'950'000, "1.00 GB"},
                          {2'345'678'901, "2.35 GB"}};
    for (const auto& c : cases)
        EXPECT_EQ(InstallerModel::byteCountText(c.bytes), c.text) << c.bytes;
}

TEST_F(InstallerModelTest, OlderCopiesAreListedByComponentName)
{
    // A bundle whose Info.json holds no version still counts as an older copy.
    writeFile(home / ".vst3/Ostrel 91.vst3/Contents/Info.json", "{}");
    writeFile(home / ".local/lib/ostrel91/Contents/Info.json", "{}");
    const auto model = makeModel();
    model->folders.modify([&](auto& map) {
        map[Component::vst3] = root / "a";
        map[Component::app] = root / "b";
    });
    EXPECT_THAT(model->olderCopies(), ElementsAre(home / ".local/lib/ostrel91", home / ".vst3/Ostrel 91.vst3"));
    // Copies of a component that is not selected drop out of the list, so an install leaves them
    // alone.
    model->setSelected(Component::app, false);
    EXPECT_THAT(model->olderCopies(), ElementsAre(home / ".vst3/Ostrel 91.vst3"));
}

} // namespace
} // namespace ostrel::test
