/*
 * Sends commands to the main window's state, as keys and menus would, and checks what follows in
 * the section, the sidebar, the stored defaults and the frame size. Session work is recorded by a
 * fake as a list of short texts, so a test compares whole call lists and thereby also sees that a
 * refused command left nothing behind. Frame sizes go in through the presentation model, which the
 * window shares with the test. The last test leaves the window aside and follows session changes
 * through the manual queue into a bridge that publishes one combined value.
 */
#include "FakeEditorSessionView.h"

#include "devicemap/ScratchFolder.h"
#include "editor/presentation/ContentViewSessionPresentation.h"
#include "editor/presentation/ContentViewState.h"
#include "platform/ManualMainQueue.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using presentationtest::FakeEditorSessionView;

// The order of the members matters: C++ builds them from top to bottom and destroys them in
// reverse. The defaults need the folder's path, the presentation needs the defaults and the queue,
// and the window needs the session, the presentation and the defaults, so each one exists before
// its user and outlives it.
struct WindowFixture : ::testing::Test {
    testsupport::ScratchFolder folder;
    ManualMainQueue queue;
    UserDefaults defaults{folder.path() / "defaults.json"};
    CantorelPresentationModel presentation{defaults, queue};
    std::shared_ptr<FakeEditorSessionView> session = std::make_shared<FakeEditorSessionView>();
    ContentViewState window{session, presentation, defaults};

    // Hands the model a frame size directly, so a test can put the window in the compact, reduced
    // or full tier without a real window.
    void size(CantorelSize size) { presentation.updateForFrameSize(size); }
};

TEST_F(WindowFixture, CycleSectionWrapsBothWaysAndStartsFromEditWithoutASelection)
{
    struct Case {
        std::optional<AppSection> from;
        bool forward;
        AppSection to;
    };
    // Together the cases fix the ring edit, library, controls, patch, with device as the last stop
    // before edit again. A missing selection counts as edit: forward gives library, and backward
    // wraps to device.
    const Case cases[] = {
        {AppSection::device, true, AppSection::edit},   {AppSection::edit, false, AppSection::device},
        {std::nullopt, true, AppSection::library},      {std::nullopt, false, AppSection::device},
        {AppSection::library, true, AppSection::controls}, {AppSection::patch, false, AppSection::controls},
    };
    for (const auto& c : cases) {
        window.selection = c.from;
        window.execute(CantorelCommand::cycleSection(c.forward));
        // The message prints edit's number for a missing selection too, so the backward steps from
        // edit and from no selection read the same when they fail.
        EXPECT_EQ(window.selection.get(), c.to) << int(c.from.value_or(AppSection::edit)) << " " << c.forward;
    }
}

TEST_F(WindowFixture, EscapeOnTheDevicePageRestoresTheViewModeItWasEnteredFrom)
{
    size(CantorelPresentationModel::fullSize);
    presentation.setPreferredViewMode(CantorelViewMode::expert);
    window.execute(CantorelCommand::showSection(AppSection::device));
    // Changing the mode between the two entries tells them apart: if the second entry overwrote
    // the memory, the checks below would find simple instead of expert.
    presentation.setPreferredViewMode(CantorelViewMode::simple);
    // Entering the Device page again keeps the mode it was first entered from.
    window.execute(CantorelCommand::showSection(AppSection::device));
    EXPECT_EQ(window.viewModeBeforeDevice(), CantorelViewMode::expert);

    EXPECT_TRUE(window.handleEscape());
    EXPECT_EQ(presentation.preferredViewMode.get(), CantorelViewMode::expert);
    EXPECT_EQ(window.selection.get(), AppSection::edit);
    // The memory is emptied by the Escape that used it. A value left behind could pass for the
    // entry mode of a later visit, because entering again does not replace one that is set.
    EXPECT_FALSE(window.viewModeBeforeDevice());
    // On the Edit page Esc is the keyboard router's.
    EXPECT_FALSE(window.handleEscape());
}

TEST_F(WindowFixture, EditModeShowsEditStoresTheModeAndOpensExpertViewOnlyFromSimple)
{
    size(CantorelPresentationModel::fullSize);
    presentation.setPreferredViewMode(CantorelViewMode::simple);
    window.selection = AppSection::library;
    window.execute(CantorelCommand::editMode(CantorelDetailMode::expert));
    EXPECT_EQ(window.selection.get(), AppSection::edit);
    EXPECT_EQ(defaults.stringValue("cantorelDetailMode"), "expert");
    EXPECT_EQ(presentation.preferredViewMode.get(), CantorelViewMode::expert);

    // The stored detail mode and the view mode are separate values. Choosing simple here rewrites
    // the stored text but leaves the view in expert, so the command can open expert view and does
    // not close it.
    window.execute(CantorelCommand::editMode(CantorelDetailMode::simple));
    EXPECT_EQ(defaults.stringValue("cantorelDetailMode"), "simple");
    EXPECT_EQ(presentation.preferredViewMode.get(), CantorelViewMode::expert);
}

TEST_F(WindowFixture, CompactAndFullGoGrowsACompactWindowIntoGoAndShrinksAnyOther)
{
    size(CantorelPresentationModel::compactSize);
    // Starting on patch makes the jump to edit visible; from edit the check could not tell a jump
    // from no change.
    window.selection = AppSection::patch;
    window.execute(*CantorelCommand::plain(CantorelCommand::Kind::toggleCompactAndFullGo));
    EXPECT_EQ(presentation.frameSize.get(), CantorelPresentationModel::fullSize);
    EXPECT_EQ(window.selection.get(), AppSection::edit);
    EXPECT_EQ(defaults.stringValue("cantorelDetailMode"), "simple");

    // The window now has the full size, so the same command takes its other branch: it shrinks to
    // compact and keeps the section, which is why patch is selected again first.
    window.selection = AppSection::patch;
    window.execute(*CantorelCommand::plain(CantorelCommand::Kind::toggleCompactAndFullGo));
    EXPECT_EQ(presentation.frameSize.get(), CantorelPresentationModel::compactSize);
    EXPECT_EQ(window.selection.get(), AppSection::patch);
}

TEST_F(WindowFixture, TheSidebarToggleHidesItAndShowingItInASmallWindowGrowsTheWindow)
{
    size(CantorelPresentationModel::fullSize);
    // The model gets its new size before the window hears of the tier change, so the sidebar is
    // worked out from the new size and not from the earlier one.
    window.zoomTierChanged();
    ASSERT_EQ(window.sidebar.get().visibility, PCM91SidebarVisibility::all);
    window.execute(*CantorelCommand::plain(CantorelCommand::Kind::toggleSidebar));
    EXPECT_EQ(window.sidebar.get().visibility, PCM91SidebarVisibility::detailOnly);

    size(CantorelPresentationModel::compactSize);
    window.zoomTierChanged();
    // In the compact window the toggle does not show the sidebar straight away. It asks for a
    // larger frame and marks the expansion as pending, a state that has to be read before
    // frameApplied ends it.
    window.toggleSidebar();
    EXPECT_TRUE(window.sidebar.get().expansionIsPending);
    // Without a window the model takes the full size at once; the sidebar shows once it applied.
    EXPECT_EQ(presentation.frameSize.get(), CantorelPresentationModel::fullSize);
    window.frameApplied();
    // Comparing the whole state also proves that the pending mark is gone, which a look at the
    // visibility alone would miss.
    EXPECT_EQ(window.sidebar.get(), (PCM91SidebarPresentationState{PCM91SidebarVisibility::all, false, false}));
}

TEST_F(WindowFixture, SessionCommandsReachTheSessionAndStoreWithoutOutputIsRefusedInTheStatus)
{
    window.execute(*CantorelCommand::plain(CantorelCommand::Kind::toggleOfflineMode));
    window.execute(*CantorelCommand::plain(CantorelCommand::Kind::reloadFromPCM));
    window.execute(*CantorelCommand::plain(CantorelCommand::Kind::revertToLoadedPreset));
    // Device is selected so that the move to edit made by randomFX shows up.
    window.selection = AppSection::device;
    window.execute(*CantorelCommand::plain(CantorelCommand::Kind::randomFX));
    EXPECT_EQ(window.selection.get(), AppSection::edit);
    // With the creative row busy, wildFX is dropped without a trace: the call list below ends with
    // the entry of randomFX.
    session->creativeBusy = true;
    window.execute(*CantorelCommand::plain(CantorelCommand::Kind::wildFX));
    EXPECT_EQ(session->calls, (std::vector<std::string>{"offline on", "readPCM", "revertToLoadedPreset",
                                                        "randomFX 0.500000"}));

    // No effect: nothing at all; an effect but no output and online: the refusal.
    window.execute(*CantorelCommand::plain(CantorelCommand::Kind::storeInRegister));
    EXPECT_FALSE(session->readStatus());
    session->effectValue = PCMEffect{};
    session->offline = false;
    window.execute(*CantorelCommand::plain(CantorelCommand::Kind::storeInRegister));
    EXPECT_EQ(session->readStatus(), ContentViewState::storeNeedsOutputText);
    // The refusal is wiped first, or the last check would still find the old one. Offline, the
    // same sound without an output brings no refusal.
    session->readStatusValue = std::nullopt;
    session->offline = true;
    window.execute(*CantorelCommand::plain(CantorelCommand::Kind::storeInRegister));
    EXPECT_FALSE(session->readStatus());
}

TEST_F(WindowFixture, UndoAndRedoFromTheKeysQueueStepsAndThePluginSaysWhereTheyCameFrom)
{
    for (const auto flavor : {EditorFlavor::application, EditorFlavor::plugin}) {
        // Both lists are emptied for each flavor, otherwise the second round would still hold the
        // undo and redo of the first and the comparison would fail.
        session->calls.clear();
        session->logLines.clear();
        window.flavor = flavor;
        window.execute(*CantorelCommand::plain(CantorelCommand::Kind::undo));
        window.execute(*CantorelCommand::plain(CantorelCommand::Kind::redo));
        EXPECT_EQ(session->calls, (std::vector<std::string>{"undo", "redo"}));
        if (flavor == EditorFlavor::plugin)
            EXPECT_EQ(session->logLines, (std::vector<std::string>{"Undo from the keyboard (Ctrl+Z)",
                                                                   "Redo from the keyboard (Shift+Ctrl+Z)"}));
        else
            EXPECT_TRUE(session->logLines.empty());
    }
}

TEST_F(WindowFixture, SnapshotKeysRecallAFilledSlotAndCaptureIntoAnEmptyOneButNeverDuringCreativeRandom)
{
    // The snapshot list is copied out, changed and assigned back whole, so the change goes through
    // the session's own property. Slot 4 is now filled and slot 5 stays empty.
    auto snapshots = session->snapshots.get();
    snapshots[4] = PCM91ComparisonSnapshot{};
    session->snapshots = snapshots;
    struct Case {
        CantorelCommand command;
        bool busy;
        bool canCapture;
        std::vector<std::string> calls;
    };
    // A recall of a filled slot recalls, while one of an empty slot turns into a capture and then
    // depends on canCapture like the capture command itself. A busy creative row blocks both. The
    // numbers 24 and -1 lie just outside the slots, as 23 is still accepted by the snapshot set
    // test, and they produce no call.
    const Case cases[] = {
        {CantorelCommand::recallSnapshot(4), false, true, {"recall 4 0.250000"}},
        {CantorelCommand::recallSnapshot(5), false, true, {"capture 5"}}, // empty: the key fills it
        {CantorelCommand::recallSnapshot(5), false, false, {}},
        {CantorelCommand::captureSnapshot(4), false, true, {"capture 4"}},
        {CantorelCommand::captureSnapshot(4), false, false, {}},
        {CantorelCommand::recallSnapshot(4), true, true, {}},
        {CantorelCommand::captureSnapshot(5), true, true, {}},
        {CantorelCommand::recallSnapshot(24), false, true, {}},
        {CantorelCommand::captureSnapshot(-1), false, true, {}},
    };
    // The stored fade is not passed on as it stands: 0.3 reaches the session as the 0.250000 of
    // the first case.
    defaults.set("pcm91SnapshotFadeDuration", 0.3);
    for (const auto& c : cases) {
        session->calls.clear();
        session->creativeBusy = c.busy;
        session->canCapture = c.canCapture;
        window.execute(c.command);
        // The message dereferences the command's int payload, so a case added to this table needs
        // a command that carries one.
        EXPECT_EQ(session->calls, c.calls) << int(c.command.kind()) << " " << *c.command.payload<int>() << " busy "
                                           << c.busy << " capture " << c.canCapture;
    }
    // Without a stored fade the default half second.
    session->calls.clear();
    session->creativeBusy = false;
    defaults.remove("pcm91SnapshotFadeDuration");
    window.execute(CantorelCommand::recallSnapshot(4));
    EXPECT_EQ(session->calls, (std::vector<std::string>{"recall 4 0.500000"}));
}

TEST_F(WindowFixture, RandomParametersNeedsAnIdleCreativeRowAndAnEffectThenShowsEdit)
{
    const auto wild = CantorelCommand::randomParameters(ParameterRandomizationIntensity::wild);
    window.selection = AppSection::library;
    window.execute(wild);
    EXPECT_TRUE(session->calls.empty()) << "no effect loaded";
    // The two conditions are tested one at a time. Now an effect is loaded but the creative row is
    // busy, so this refusal can only come from the busy row.
    session->effectValue = PCMEffect{};
    session->creativeBusy = true;
    window.execute(wild);
    EXPECT_TRUE(session->calls.empty()) << "Creative Random still runs";
    // A refused command also leaves the section alone; the jump to edit belongs to the accepted
    // one further down.
    EXPECT_EQ(window.selection.get(), AppSection::library);

    session->creativeBusy = false;
    window.execute(wild);
    EXPECT_EQ(window.selection.get(), AppSection::edit);
    EXPECT_EQ(session->calls, (std::vector<std::string>{
                                  "randomParameters " + std::to_string(int(ParameterRandomizationIntensity::wild)) +
                                  " 0.500000"}));
}

TEST_F(WindowFixture, SaveSetGoesToThePanelOnlyWithACapturedSnapshotAndOpenSetAlways)
{
    std::vector<CantorelCommand::Kind> panels;
    window.viewCommands = [&](const CantorelCommand& command) {
        panels.push_back(command.kind());
        return true;
    };
    using K = CantorelCommand::Kind;
    // No snapshot is captured yet, so this first save never reaches the hook, and the recorded
    // list starts with the open command. One filled slot, here the one at index 23, is enough for
    // the second save to get through.
    window.execute(*CantorelCommand::plain(K::saveSnapshotSet));
    window.execute(*CantorelCommand::plain(K::openSnapshotSet));
    auto snapshots = session->snapshots.get();
    snapshots[23] = PCM91ComparisonSnapshot{};
    session->snapshots = snapshots;
    window.execute(*CantorelCommand::plain(K::saveSnapshotSet));
    EXPECT_EQ(panels, (std::vector<K>{K::openSnapshotSet, K::saveSnapshotSet}));
}

TEST_F(WindowFixture, ThePluginsZoomKeysAskTheHostAndDoNothingWithoutIt)
{
    window.flavor = EditorFlavor::plugin;
    size(CantorelPresentationModel::compactSize);
    // A plug-in without a resize hook does not fall back to resizing itself, so the compact size
    // stays.
    window.execute(CantorelCommand::zoom(CantorelZoomPoint::full));
    EXPECT_EQ(presentation.frameSize.get(), CantorelPresentationModel::compactSize) << "no host to ask";

    std::vector<CantorelSize> asked;
    presentation.hostResizeRequest = [&](CantorelSize size) { asked.push_back(size); };
    window.execute(CantorelCommand::zoom(CantorelZoomPoint::full));
    // The frame is still compact because the hook merely records the request. The toggle therefore
    // asks for the full size a second time and moves from patch to edit.
    window.selection = AppSection::patch;
    window.execute(*CantorelCommand::plain(CantorelCommand::Kind::toggleCompactAndFullGo));
    EXPECT_EQ(asked, (std::vector<CantorelSize>{CantorelPresentationModel::fullSize,
                                                CantorelPresentationModel::fullSize}));
    EXPECT_EQ(presentation.frameSize.get(), CantorelPresentationModel::compactSize) << "the host resizes, not we";
    EXPECT_EQ(window.selection.get(), AppSection::edit) << "still Go from the compact tier";
}

TEST_F(WindowFixture, ThePluginsSectionMenuTogglesTheSidebarWithoutGrowingTheWindow)
{
    std::vector<CantorelSize> asked;
    // The hook is set before the first size change, so a request made at any later point of the
    // test would be recorded.
    presentation.hostResizeRequest = [&](CantorelSize size) { asked.push_back(size); };
    size({1200, 800}); // reduced
    window.zoomTierChanged();
    EXPECT_EQ(window.sectionMenuSidebarTitle(), "Show Sidebar") << "the application's entry only shows it";

    window.flavor = EditorFlavor::plugin;
    // The hidden state is set by hand, so the two menu choices below start from a known point: the
    // first shows the sidebar, the second hides it.
    window.setSidebarVisibility(PCM91SidebarVisibility::detailOnly);
    ASSERT_EQ(window.sectionMenuSidebarTitle(), "Show Sidebar");
    window.sectionMenuSidebarChosen();
    EXPECT_EQ(window.sidebar.get().visibility, PCM91SidebarVisibility::all);
    EXPECT_EQ(window.sectionMenuSidebarTitle(), "Hide Sidebar");
    EXPECT_TRUE(asked.empty()) << "the plug-in's menu never asks for a larger window";
    window.sectionMenuSidebarChosen();
    EXPECT_EQ(window.sidebar.get(), (PCM91SidebarPresentationState{PCM91SidebarVisibility::detailOnly, false, false}));
}

TEST_F(WindowFixture, TheSnapshotIsRebuiltOncePerTurnAndPublishedOnlyWhenItChanges)
{
    ContentViewSessionPresentation bridge(session, queue);
    int publications = 0;
    auto subscription = bridge.objectWillChange().connect([&] { ++publications; });

    // Fifty changes fall into one turn of the queue. They share a single rebuild, which runs when
    // the queue advances and therefore reads the last text, Error 49.
    for (int i = 0; i < 50; ++i)
        session->errorTextValue = "Error " + std::to_string(i);
    queue.advance(0);
    EXPECT_EQ(bridge.rebuildCount(), 1u);
    EXPECT_EQ(publications, 1);
    EXPECT_EQ(bridge.value.get().errorText, "Error 49");

    // This change makes the bridge rebuild, but the result equals the published value, so the
    // rebuild count goes to 2 while the publications stay at 1.
    session->unrelated = "changed";
    queue.advance(0);
    EXPECT_EQ(bridge.rebuildCount(), 2u);
    EXPECT_EQ(publications, 1);

    // Two changes in one turn bring a single publication, the second in all. Received banks are
    // enough to allow saving a snapshot even though no effect is loaded.
    session->receivedBanks = true;
    session->downloading = 2;
    queue.advance(0);
    EXPECT_TRUE(bridge.value.get().canSaveSnapshot);
    EXPECT_FALSE(bridge.value.get().hasEffect);
    EXPECT_EQ(bridge.value.get().nativePresetsDownloading, 2);
    EXPECT_EQ(publications, 2);
}

} // namespace
} // namespace ostrel
