/*
 * Drives the editor's window on an emulated device with key presses, clicks and menu actions, and
 * checks commands by what they leave behind: messages the device received, the session's effect,
 * snapshot slots, file panels and widgets. The fixture first waits until the session holds the
 * device's effect and metadata discovery has ended, so a test starts from a settled state. Most
 * results arrive through the message loop, so tests wait for a condition with a time limit.
 * Program Changes reach the emulator only when forwardProgramChanges is called, which is why waits
 * for a loaded preset call it in their condition.
 */
#include "EmulatorWindow.h"
#include "ScriptedPanels.h"

#include "editor/catalog/TempoPlainScalarMemory.h"
#include "editor/documents/SnapshotFadeDuration.h"
#include "protocol/PCM91SysEx.h"
#include "ui/controls/PCM91Stepper.h"
#include "ui/device/ConnectionBar.h"
#include "ui/edit/EffectEditorView.h"
#include "ui/library/StoreSheet.h"
#include "ui/parameters/ValueEntryFieldViews.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace ostrel {
namespace {

using test::runMessageLoopUntil;

// The factory sounds use algorithms 1 to 5, and the fixture's helper describes 1, 2, 4, 5 and the
// one passed to it. Passing 3 therefore leaves no factory sound on an undescribed algorithm.
constexpr uint8_t concertHall = 3;
const juce::ModifierKeys ctrl(juce::ModifierKeys::ctrlModifier);
const juce::ModifierKeys ctrlShift(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier);
const juce::ModifierKeys ctrlAlt(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier);

// The application's window on the emulated VOR 91, whose parameters it describes, with file panels
// the test answers: the editor commands of the menus and keys, checked by what they did.
struct EditorCommandsWindow : test::EmulatorWindow {
    // Shared with the shell through its services, so a test can see which panel the shell opened
    // and answer it.
    std::shared_ptr<test::ScriptedPanels> panels = std::make_shared<test::ScriptedPanels>();

    void SetUp() override
    {
        // The edit buffer and banks are filled before the shell exists, so the session's first
        // read already finds them; the wait below recognises that read by the name "Hall".
        device->currentEditBuffer = VOR91Emulator::makeEffect("Hall", concertHall);
        fillFactoryBanksAndDescribe(concertHall);
        auto s = services();
        s.filePanels = panels;
        shell = std::make_unique<Ostrel91Shell>(std::move(s));
        ASSERT_TRUE(runMessageLoopUntil([&] { return session().effect() && session().effect()->name == "Hall"; }, 15.0));
        // A fatal failure here keeps the test body from running. The wait also needs a second
        // without received messages, so an index a test takes from `received` does not fall amid
        // discovery traffic.
        ASSERT_TRUE(awaitMetadataDiscovery());
    }

    ContentView& content() { return shell->content(); }

    // Parameter Value messages the device heard from message `first` on.
    size_t parameterWritesSince(size_t first) const
    {
        // The message ID is the fifth byte; the size check comes first so that a shorter message
        // counts as 0 instead of being read past its end.
        size_t count = 0;
        for (size_t i = first; i < device->received.size(); ++i)
            count += device->received[i].size() > 4 && device->received[i][4] == PCM91SysEx::parameterValueMessageID;
        return count;
    }

    // A factory preset loaded for editing: the snapshots' starting preset.
    void loadFactoryPreset(int bank, int program)
    {
        const auto& presets = view().libraryPresets();
        const auto entry = std::find_if(presets.begin(), presets.end(), [&](const PCMLibraryPreset& p) {
            return p.bank == bank && p.program == program;
        });
        ASSERT_NE(entry, presets.end());
        // Loading only starts here; the wait below ends it. For bank 0, program 7 the name to wait
        // for is "Factory 0.07", padded to two digits as the fixture's banks are.
        view().loadLibraryPresetForEditing(*entry, {});
        ASSERT_TRUE(runMessageLoopUntil(
            [&] {
                // Called first, so every poll delivers what the transport has sent even while the
                // later conditions are still false. It always returns true and never decides the
                // result.
                return forwardProgramChanges() && session().effect() &&
                       session().effect()->name == fmt::format("Factory {}.{:02}", bank, program) &&
                       view().canCaptureComparisonSnapshot();
            },
            15.0))
            << session().readStatus().value_or("");
    }
};

TEST_F(EditorCommandsWindow, CtrlThreeSendsWildRandomValuesToTheDeviceAndShowsTheEditPage)
{
    // Starting on the Library page makes the move to the Edit page observable.
    content().state().select(AppSection::library);
    // A copy, since the device's own buffer is about to change.
    const auto before = device->currentEditBuffer;
    const size_t first = device->received.size();
    EXPECT_TRUE(press(juce::KeyPress('3', ctrl, 0)));
    EXPECT_EQ(content().state().visibleSection(), AppSection::edit);
    // Three things must hold at once: the device's values differ from the copy, the session agrees
    // with the device, and the random run has ended. Stopping at the first could catch the run
    // halfway.
    ASSERT_TRUE(runMessageLoopUntil(
        [&] {
            return device->currentEditBuffer.type1Parameters != before.type1Parameters &&
                   session().effect()->type1Parameters == device->currentEditBuffer.type1Parameters &&
                   !view().isCreativeRandomBusy();
        },
        15.0))
        << session().readStatus().value_or("") << " / " << session().errorText().value_or("");
    // Shows that the values travelled as Parameter Value messages and did not come with some other
    // load.
    EXPECT_GT(parameterWritesSince(first), 0u);
    EXPECT_TRUE(runMessageLoopUntil([&] { return view().canUndo(); }, 5.0))
        << "one undo step brings the values back";
}

TEST_F(EditorCommandsWindow, RandomParametersDoesNothingWhileRandomFXRuns)
{
    EXPECT_TRUE(press(juce::KeyPress('r', ctrl, 0))); // Random FX
    // Without this the test could pass with nothing running, and the next key would prove nothing.
    ASSERT_TRUE(view().isCreativeRandomBusy());
    const size_t first = device->received.size();
    // The window still uses the key while the command is blocked, so the result of press cannot
    // show the block; the count of parameter writes does.
    EXPECT_TRUE(press(juce::KeyPress('2', ctrl, 0)));
    // Random FX ends with a factory preset in the editor, exactly as the device holds it.
    ASSERT_TRUE(runMessageLoopUntil(
        [&] {
            return forwardProgramChanges() && !view().isCreativeRandomBusy() &&
                   session().effect()->name.starts_with("Factory");
        },
        15.0))
        << session().readStatus().value_or("");
    // A late write would escape a count taken at once, so the wire must first have been quiet for
    // a full second.
    EXPECT_TRUE(runMessageLoopUntil([&] { return queue.now() - device->receivedAt.back() >= 1.0; }, 15.0));
    EXPECT_EQ(parameterWritesSince(first), 0u) << "no random values were sent";
    EXPECT_EQ(session().effect()->type1Parameters, device->currentEditBuffer.type1Parameters);
}

TEST_F(EditorCommandsWindow, ASnapshotKeyOnAnEmptySlotCapturesAndTheSetIsSavedAndOpenedFromTheKeys)
{
    loadFactoryPreset(0, 7);
    // A fatal assertion inside a helper returns only from the helper, so the test has to check for
    // it before going on.
    ASSERT_FALSE(HasFatalFailure());
    // Without a captured snapshot Save Set opens no panel.
    EXPECT_TRUE(press(juce::KeyPress('s', ctrlShift, 0)));
    // A panel that must not open cannot be waited for, so the loop runs for a fixed time before
    // the check.
    test::runMessageLoopFor(0.2);
    EXPECT_FALSE(panels->open.has_value());

    // Ctrl+Alt+5 on the empty fifth slot captures the sound into it.
    EXPECT_TRUE(press(juce::KeyPress('5', ctrlAlt, 0)));
    // Slots are counted from 0 and keys from 1, so key 5 fills index 4.
    ASSERT_TRUE(
        runMessageLoopUntil([&] { return view().comparisonSnapshots()[4].has_value(); }, 5.0))
        << session().readStatus().value_or("");
    // Copied out of the slot, because the slot is cleared before the comparison at the end.
    const auto captured = *view().comparisonSnapshots()[4];

    EXPECT_TRUE(press(juce::KeyPress('s', ctrlShift, 0)));
    ASSERT_TRUE(runMessageLoopUntil([&] { return panels->open.has_value(); }, 5.0));
    EXPECT_EQ(panels->open->title, "Save Snapshot Set");
    const auto folder = panels->open->start.parent_path();
    // The answer has no extension; the saved file is expected to have gained ".pcm91snapshots".
    // Its existence is checked without running the loop, so the save must be done when answer
    // returns.
    panels->answer(folder / "Evening");
    const auto written = folder / "Evening.pcm91snapshots";
    ASSERT_TRUE(std::filesystem::exists(written));
    EXPECT_EQ(session().readStatus(), "Saved 1 comparison Snapshots to Evening.pcm91snapshots.");

    // Emptied, then opened again from the file: the snapshot is back in its slot.
    view().clearComparisonSnapshot(4);
    ASSERT_FALSE(view().comparisonSnapshots()[4].has_value());
    EXPECT_TRUE(press(juce::KeyPress('o', ctrlShift, 0)));
    ASSERT_TRUE(runMessageLoopUntil([&] { return panels->open.has_value(); }, 5.0));
    EXPECT_EQ(panels->open->title, "Open Snapshot Set");
    // Open is expected to start in the folder the set was just saved to.
    EXPECT_EQ(panels->open->start, folder);
    panels->answer(written);
    ASSERT_TRUE(
        runMessageLoopUntil([&] { return view().comparisonSnapshots()[4].has_value(); }, 5.0))
        << session().errorText().value_or("");
    EXPECT_EQ(view().comparisonSnapshots()[4]->effect, captured.effect);
    EXPECT_FALSE(content().isErrorAlertShown()) << content().errorAlertMessage();
}

TEST_F(EditorCommandsWindow, NoSnapshotKeyActsWhileRandomFXRuns)
{
    // The helper waits until a snapshot can be captured, so slots that stay empty below are due to
    // the running Random FX and not to the lack of a sound.
    loadFactoryPreset(0, 7);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(press(juce::KeyPress('r', ctrl, 0)));
    ASSERT_TRUE(view().isCreativeRandomBusy());
    EXPECT_TRUE(press(juce::KeyPress('3', ctrlAlt, 0)));
    EXPECT_TRUE(press(juce::KeyPress('4', ctrlAlt.withFlags(juce::ModifierKeys::shiftModifier), 0)));
    ASSERT_TRUE(runMessageLoopUntil(
        [&] { return forwardProgramChanges() && !view().isCreativeRandomBusy(); }, 15.0));
    // Gives a capture that was merely postponed until Random FX ended the time to show up.
    test::runMessageLoopFor(0.3);
    const auto& slots = view().comparisonSnapshots();
    EXPECT_TRUE(std::none_of(slots.begin(), slots.end(), [](const auto& slot) { return slot.has_value(); }));
}

TEST_F(EditorCommandsWindow, TheCompactWindowShowsItsNavigationRowInPlaceOfTheConnectionBar)
{
    // Sets a known starting size, so that the bar's disappearance below follows from the key.
    content().state().execute(CantorelCommand::zoom(CantorelZoomPoint::full));
    ASSERT_TRUE(runMessageLoopUntil([&] { return content().connectionBar().isVisible(); }, 5.0));
    EXPECT_TRUE(content().connectionBar().isVisible());
    screenshot("editor-commands-full.png");

    EXPECT_TRUE(press(juce::KeyPress('c', juce::ModifierKeys::altModifier, 0)));
    ASSERT_TRUE(runMessageLoopUntil(
        [&] { return shell->presentation().zoomTier.get() == CantorelZoomTier::compact; }, 5.0));
    // The zoom tier and the bar's visibility are waited for separately, since the layout may
    // follow the tier later.
    ASSERT_TRUE(runMessageLoopUntil([&] { return !content().connectionBar().isVisible(); }, 5.0));
    EXPECT_TRUE(content().isCompactNavigationShown());
    // The page begins right under the navigation row.
    EXPECT_EQ(content().page()->getY(), content().topStrip()->getBottom());
    screenshot("editor-commands-compact.png");
}

TEST_F(EditorCommandsWindow, TheLibraryRowsContextMenuOpensAnOfflinePresetFromItsPanel)
{
    const auto menu = content().sidebarContextMenu(AppSection::library);
    std::function<void()> open;
    int items = 0;
    // The count goes up in the loop's step, so it covers every entry and not just the matching
    // one; 1 means the menu holds nothing else.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next(); ++items)
        if (it.getItem().text == juce::String::fromUTF8("Open Offline Preset\xe2\x80\xa6"))
            open = it.getItem().action;
    EXPECT_EQ(items, 1);
    // Calling an empty std::function would throw, so a missing item ends the test here.
    ASSERT_TRUE(open);
    EXPECT_EQ(content().sidebarContextMenu(AppSection::edit).getNumItems(), 0) << "the other rows have none";
    open();
    ASSERT_TRUE(runMessageLoopUntil([&] { return panels->open.has_value(); }, 5.0));
    EXPECT_EQ(panels->open->title, "Open Offline Preset");
    // Ends the panel with no file chosen.
    panels->answer(std::nullopt);
}

TEST_F(EditorCommandsWindow, TheStoreSheetsFromAndThroughAreSteppersWithTypedPrograms)
{
    // Programs 12 to 14 open the sheet in range mode. The steppers write a program as tens and
    // units, 12 as "1.2", while the fields hold the plain number.
    content().presentStoreSheet({UUID::random(), 9, 12, std::nullopt, std::vector<int>{12, 13, 14}});
    // The cast gives null when no sheet, or one of another type, is shown.
    auto* sheet = dynamic_cast<StoreSheet*>(content().sheet());
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->model().rangeMode());
    EXPECT_EQ(sheet->fromStepper().text(), "From 1.2");
    EXPECT_EQ(sheet->throughStepper().text(), "Through 1.4");
    EXPECT_EQ(sheet->fromField().title(), "Program");
    EXPECT_EQ(sheet->fromField().value(), 12);
    EXPECT_EQ(sheet->throughField().value(), 14);
    screenshot("store-sheet-range.png");

    // Through steps up; its field follows and the run grows.
    click(sheet->throughStepper().plusButton());
    EXPECT_EQ(sheet->throughStepper().text(), "Through 1.5");
    EXPECT_EQ(sheet->throughField().value(), 15);
    EXPECT_EQ(sheet->model().destinationPrograms(), (std::vector<uint8_t>{12, 13, 14, 15}));

    // A program typed into From and committed with Return moves the run's start.
    auto& box = sheet->fromField().box();
    box.grabKeyboardFocus();
    // The Return key goes to the window, which hands it to the focused component, so focus must
    // have arrived first. The argument true also accepts focus on a child of the box.
    ASSERT_TRUE(runMessageLoopUntil([&] { return box.hasKeyboardFocus(true); }, 5.0));
    box.setText("14", true);
    EXPECT_TRUE(press(juce::KeyPress(juce::KeyPress::returnKey)));
    ASSERT_TRUE(runMessageLoopUntil([&] { return sheet->fromStepper().text() == "From 1.4"; }, 5.0))
        << sheet->fromStepper().text();
    // Only the start moved: Through stays at 15, so the run shrinks from 12-15 to 14-15.
    EXPECT_EQ(sheet->model().destinationPrograms(), (std::vector<uint8_t>{14, 15}));
    click(sheet->throughStepper().minusButton());
    EXPECT_EQ(sheet->model().destinationPrograms(), (std::vector<uint8_t>{14}));
    // With both ends at 14 the run holds one program, the smallest it can be.
    EXPECT_FALSE(sheet->throughStepper().minusButton().isEnabled()) << "Through cannot go below From";

    // Outside a range: one slot, named in full, no Through.
    click(sheet->rangeToggle());
    ASSERT_TRUE(runMessageLoopUntil([&] { return !sheet->throughStepper().isVisible(); }, 5.0));
    EXPECT_EQ(sheet->fromStepper().text(), "Slot: 1.4  (program 14)");
    // In single mode the old end at 14 no longer limits the slot, so it steps from 14 to 13 and
    // the field follows.
    click(sheet->fromStepper().minusButton());
    EXPECT_EQ(sheet->model().destinationPrograms(), (std::vector<uint8_t>{13}));
    EXPECT_EQ(sheet->fromField().value(), 13);
    screenshot("store-sheet-single.png");
    click(sheet->cancelButton());
}

} // namespace
} // namespace ostrel
