/*
 * Runs the editor's window against an emulated device and checks that edits made through cards,
 * knobs, curves and text boxes arrive in the device's edit buffer, and that the cards show the
 * result. The fixture fills that buffer before the shell starts, waits for the shell to read it,
 * then publishes its own description of two parameters. A test acts through synthetic mouse and
 * key input, then pumps the message loop until the device, the session or a card reaches the
 * expected state. Three objects share the truth: the device's buffer, the session's copy of the
 * effect and the text on screen, so an edit is often checked in more than one of them. Upload
 * tests also count the messages in the device's received list.
 */
#include "EmulatorWindow.h"
#include "LayoutChecks.h"

#include "devicemap/DeviceMap.h"
#include "devicemap/ScratchFolder.h"
#include "devicemap/SyntheticDeviceMap.h"
#include "editor/catalog/ParameterCatalog.h"
#include "editor/presentation/CantorelCommand.h"
#include "editor/presentation/PCM91DisplayFieldNavigator.h"
#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionViewAdapter.h"
#include "emulator/VOR91Emulator.h"
#include "platform/UserDefaults.h"
#include "protocol/PCM91SysEx.h"
#include "toolkit/JuceMainQueue.h"
#include "ui/controls/PCM91Knob.h"
#include "ui/controls/PCM91Slider.h"
#include "ui/edit/EffectEditorView.h"
#include "ui/edit/PCM91HeaderView.h"
#include "ui/edit/SimpleSoftRowView.h"
#include "ui/edit/controls/ControlCard.h"
#include "ui/edit/controls/ControlsView.h"
#include "ui/edit/matrix/PatchCard.h"
#include "ui/edit/matrix/PatchMatrixView.h"
#include "ui/main/ContentView.h"
#include "ui/window/MainWindow.h"
#include "ui/parameters/NamedParameterCard.h"
#include "ui/shell/Ostrel91Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace ostrel {
namespace {

using test::runMessageLoopUntil;

constexpr uint8_t concertHall = 3;
// A key is the destination list followed by the offset in it. The offset doubles as the index into
// type1Parameters, so Mix is read as type1Parameters[0] and Delay as type1Parameters[1].
const PCMParameterKey mix{1, 0}, delay{1, 1};

// The application's window on the emulated VOR 91 holding a Hall sound whose Mix and Delay the
// device has described (Patch destinations 1·0 and 1·1); Mix reads "0 ms" … "100 ms" on the device.
struct EditCardsFixture : test::EmulatorWindow {
    void SetUp() override
    {
        // Measured display texts for the Hall's parameters: "0 ms" … "100 ms".
        ASSERT_TRUE(useMillisecondsDeviceMap(concertHall));

        // The buffer is filled before the shell exists, because the shell's first read is what
        // carries these values into the session.
        device->currentEditBuffer = VOR91Emulator::makeEffect("Hall", concertHall);
        auto& effect = device->currentEditBuffer;
        // The loaded value of Mix. The first test expects Alt-click and the menu item to come back
        // to this 20.
        effect.type1Parameters[0] = PCMParameterValue::fromAbsoluteValue(20);
        // These texts are keyed to offset 0, so they belong to Mix alone; value 20 reads "20 ms".
        for (uint16_t v = 0; v <= 100; ++v)
            device->displayTexts[{PCMParameterType::patchable, 0, v}] = std::to_string(v) + " ms";
        // The slots above each low index take the high end and then the middle: 13 fills slot 14
        // with 127 and slot 15 with 64, and 19 does the same with slots 20 and 21.
        for (const int low : {13, 19}) { // ADJUST and Custom 2 travel 0 → 127, Mid 64
            effect.type2Parameters[size_t(low + 1)] = 127;
            effect.type2Parameters[size_t(low + 2)] = 64;
        }
        effect.patches[0].destinationListID = 1; // Patch 1, switched off, would drive Mix
        // A name makes a control count as assigned. ADJUST and the second custom control are the
        // two named here, and the Controls page test expects just those two cards before it shows
        // the unassigned ones.
        effect.adjust.name = "Depth";
        effect.adjust.lastValue = 64;
        effect.customControls[1].name = "Size";
        effect.customControls[1].lastValue = 10;
        // The device describes every parameter, Mix and Delay as Patch destinations 1·0 and 1·1.
        describeEveryParameter(effect);
        // This runs after describeEveryParameter so that these names, the maximum of 100 and the
        // destination numbers are the ones that stand for Mix and Delay.
        for (const auto& [key, name] : {std::pair{mix, "Mix"}, std::pair{delay, "Delay"}}) {
            auto& described = device->parameterSpecifications[{PCMParameterType::patchable, key.offset}];
            described.rowName = "Reverb";
            described.parameterName = name;
            described.maximumValue = 100;
            described.destinationListID = 1;
            described.destinationListIndex = uint8_t(key.offset);
        }

        shell = std::make_unique<Ostrel91Shell>(services());
        // The session has no effect until the first read completes, so the pointer is tested
        // before the name.
        ASSERT_TRUE(
            runMessageLoopUntil([&] { return session().effect() && session().effect()->name == "Hall"; }, 15.0));
        // The metadata discovery that follows the read has ended before the description below is
        // published; the device describes every parameter, so it ends quickly.
        ASSERT_TRUE(awaitMetadataDiscovery());

        // Starts from the built-in description of the loaded effect and takes out Mix and Delay,
        // so that inserting them again below leaves one entry per key.
        auto metadata = EditorParameterMetadata::builtInCatalog(*session().effect());
        std::erase_if(metadata, [](const EditorParameterMetadata& m) { return m.key == mix || m.key == delay; });
        const auto described = [](PCMParameterKey key, const char* name, uint16_t index) {
            EditorParameterMetadata m;
            m.key = key;
            m.rowName = "Reverb";
            m.parameterName = name;
            m.maximumValue = 100;
            m.destinationListID = 1;
            m.destinationListIndex = index;
            // The first test expects the card's provenance text to say that the metadata was read
            // from the device.
            m.cameFromDevice = true;
            return m;
        };
        // Mix must stay at the head of the list: the first test builds its card from
        // editorMetadata().front().
        metadata.insert(metadata.begin(), {described(mix, "Mix", 0), described(delay, "Delay", 1)});
        session().setEditorMetadata(metadata);
    }

    void TearDown() override
    {
        // The shared device map stays in place while the base class tears down, and is then
        // cleared so that the next test does not inherit it.
        EmulatorWindow::TearDown();
        DeviceMap::replaceShared(nullptr);
    }

    // Returns a reference to the live buffer, so a polling lambda that calls it sees each change
    // the device has taken in.
    const PCMEffect& onDevice() { return device->currentEditBuffer; }
    // The patch uploads the device heard.
    std::vector<std::vector<uint8_t>> patchUploads() const
    {
        std::vector<std::vector<uint8_t>> uploads;
        // The size test comes first because it makes reading byte 4, the message ID, valid; 0xF0
        // is the byte that opens a SysEx message.
        for (const auto& m : device->received)
            if (m.size() > 5 && m[0] == 0xF0 && m[4] == PCM91SysEx::patchAssignmentMessageID)
                uploads.push_back(m);
        return uploads;
    }
    // A pivot of an upload: its position byte, then its value in four nibbles.
    static PCMStoredPatchPoint sentPivot(const std::vector<uint8_t>& upload, int pivot)
    {
        // Pivots lie 7 bytes apart from byte 10 on. For pivot 1 that gives 5 + 5 + 7 = 17, so its
        // position is byte 17 and its value the nibbles in bytes 18 to 21.
        const size_t at = 5 + 5 + 7 * size_t(pivot);
        return {upload.at(at), PCM91SysEx::valueFromNibbles(std::span(upload).subspan(at + 1, 4))};
    }
    // Counts since the start of the test, not since the last call. A caller notes the count before
    // an action and compares it with the count afterwards.
    size_t heard(uint8_t messageID) const
    {
        size_t count = 0;
        for (const auto& m : device->received)
            count += m.size() > 5 && m[0] == 0xF0 && m[4] == messageID;
        return count;
    }
    // Gives null while a page of another type is on display, which is what show() polls to learn
    // that the switch has happened.
    template <class Page> Page* page() { return dynamic_cast<Page*>(shell->content().page()); }
    template <class Page> Page& show(AppSection section)
    {
        // The section change is posted as a command and takes effect later, so the message loop
        // has to run before the new page can be fetched.
        CantorelCommand::showSection(section).post(session().commandKey());
        EXPECT_TRUE(runMessageLoopUntil([&] { return page<Page>() != nullptr; }, 5.0));
        return *page<Page>();
    }

    // The keyboard focus in a box, as the user's click gives it: a card keeps the session's text in a
    // box only while the box has no focus.
    void focus(juce::TextEditor& box)
    {
        // Focus is asked for again on each poll until the box has it. A failed ASSERT here leaves
        // only this function, so a caller that must stop wraps the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(runMessageLoopUntil(
            [&] {
                if (!box.hasKeyboardFocus(false))
                    box.grabKeyboardFocus();
                return box.hasKeyboardFocus(false);
            },
            5.0));
    }
    // Types into a box as the user does: focus, the whole text replaced, then Return.
    void type(juce::TextEditor& box, const std::string& text)
    {
        focus(box);
        // Setting the text commits nothing by itself; the Return that follows does. The key goes
        // to whatever has the focus, hence the focus() call first.
        box.setText(juce::String::fromUTF8(text.c_str()));
        press(juce::KeyPress(juce::KeyPress::returnKey));
    }
};

// Works on a card built by the test and laid over the shell's content, not on one that a page
// made. The steps build on each other: Mix goes 20, 40, 100, a dragged value, 20, 70 and back to
// 20.
TEST_F(EditCardsFixture, TheNamedCardEditsLiveLocksControlsMixAndAltClickRestores)
{
    auto tempo = std::make_shared<TempoPlainScalarMemory>();
    NamedParameterCard::Inputs inputs;
    inputs.metadata = session().editorMetadata().front();
    inputs.showsControlsMixRandomizationLock = true;
    inputs.showsPresentationDetails = true;
    NamedParameterCard card(view(), queue, inputs, tempo);
    // The card is a local, and a JUCE component leaves its parent when destroyed, so the shell's
    // content keeps no pointer to it after the test.
    shell->content().addAndMakeVisible(card);
    // Mouse input is aimed at window coordinates, so the card has to lie above the page that
    // shares the area.
    card.setAlwaysOnTop(true);
    card.setBounds(20, 140, 520, card.getHeightForWidth(520));

    // Waits for the text and for the end of the pending state, so that the edits below start from
    // the device's 20.
    ASSERT_TRUE(runMessageLoopUntil([&] { return card.valueText() == "20 ms" && !card.isPending(); }, 10.0))
        << card.valueText();
    EXPECT_TRUE(card.isActive());
    EXPECT_EQ(card.provenanceMarks().back().second, "Exact parameter metadata read from VOR 91");
    ASSERT_NE(card.getAccessibilityHandler(), nullptr);
    EXPECT_EQ(card.getAccessibilityHandler()->getTitle(), "Mix");

    // The lock: its label and look follow the session's flag, a click flips it.
    EXPECT_EQ(card.lockButton().getTitle(), NamedParameterCard::unlockedLabel);
    click(card.lockButton());
    ASSERT_TRUE(runMessageLoopUntil([&] { return card.lockButton().getTitle() == NamedParameterCard::lockedLabel; }, 5.0));
    EXPECT_TRUE(view().controlsMixRandomizationLocked());
    EXPECT_EQ(card.lockMark().symbol(), PCM91SymbolMark::Symbol::lockFill);
    EXPECT_EQ(card.lockButton().getTooltip(), NamedParameterCard::lockedHelp);

    // The test's input skips the window's event queue, so before the next input the card must have
    // taken in the last value as the user would have seen it: else a drag starts from a stale value.
    const auto cardShows = [&](const std::string& text) {
        return runMessageLoopUntil([&] { return card.valueText() == text && !card.isPending(); }, 5.0);
    };

    // A display value typed with its unit reaches the device.
    type(card.displayField().box(), "40 ms");
    ASSERT_TRUE(runMessageLoopUntil([&] { return onDevice().type1Parameters[0].absoluteValue() == 40; }, 5.0));
    EXPECT_EQ(session().readStatus(), "Display value set to 40 ms.");
    ASSERT_TRUE(cardShows("40 ms")) << card.valueText();
    // 300 lies above the maximum of 100 set in the metadata, so 100 is what the device gets and
    // what the box shows afterwards.
    type(card.exactField().box(), "300");
    ASSERT_TRUE(runMessageLoopUntil([&] { return onDevice().type1Parameters[0].absoluteValue() == 100; }, 5.0))
        << "pulled into the parameter's range";
    EXPECT_EQ(card.exactField().box().getText(), "100");
    ASSERT_TRUE(cardShows("100 ms")) << card.valueText();

    // A slider drag follows on the device and is one undo step.
    const int undoSteps = view().historyPosition();
    auto& slider = *card.slider();
    const int y = slider.getHeight() / 2;
    // Turns a fraction of the slider's width into a window position at half its height.
    const auto at = [&](double f) { return inWindow(slider, {int(slider.getWidth() * f), y}); };
    const juce::ModifierKeys held(juce::ModifierKeys::leftButtonModifier);
    // An event with the button held presses or drags, and one without it releases. The value
    // stands at 100 here, so seeing it under 60 before the release shows that the drag is sent
    // while it is still going on.
    mouse(at(0.3), held);
    mouse(at(0.5), held);
    ASSERT_TRUE(runMessageLoopUntil([&] { return onDevice().type1Parameters[0].absoluteValue() < 60; }, 5.0));
    mouse(at(0.6), held);
    mouse(at(0.6), juce::ModifierKeys());
    // Several positions were visited, yet the history may grow by one step only.
    ASSERT_TRUE(
        runMessageLoopUntil([&] { return view().historyPosition() == undoSteps + 1; }, 5.0));
    // The number depends on the slider's width, so it is taken from the device and compared with
    // the session instead of being written out.
    const auto dragged = onDevice().type1Parameters[0].absoluteValue();
    EXPECT_EQ(session().effect()->type1Parameters[0].absoluteValue(), dragged);
    ASSERT_TRUE(cardShows(std::to_string(dragged) + " ms")) << card.valueText();

    // Alt-click on the slider restores the loaded value and the slider does not move.
    click(slider, juce::ModifierKeys::altModifier);
    ASSERT_TRUE(runMessageLoopUntil([&] { return onDevice().type1Parameters[0].absoluteValue() == 20; }, 5.0))
        << onDevice().type1Parameters[0].absoluteValue();
    // The context menu's item does the same.
    view().setType1Value(0, PCMParameterValue::fromAbsoluteValue(70));
    ASSERT_TRUE(runMessageLoopUntil([&] { return onDevice().type1Parameters[0].absoluteValue() == 70; }, 5.0));
    bool found = false;
    const auto menu = card.resetArea().contextMenu();
    // The item's action is called directly, without opening the menu. The found flag tells a
    // missing or disabled item apart from an action that fails to restore the value.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().text == OptionClickResetArea::restoreItem && it.getItem().isEnabled && it.getItem().action) {
            found = true;
            it.getItem().action();
        }
    ASSERT_TRUE(found);
    ASSERT_TRUE(runMessageLoopUntil([&] { return onDevice().type1Parameters[0].absoluteValue() == 20; }, 5.0));

    // A disarmed subtree lets Alt-click through to the control beneath.
    OptionClickResetArea::setSubtreeArmed(card, false);
    // hitTest gets a position but no modifiers, so the held Alt key is set in JUCE's global
    // modifier state.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::altModifier |
                                                              juce::ModifierKeys::leftButtonModifier);
    EXPECT_FALSE(card.resetArea().hitTest(5, 5));
    OptionClickResetArea::setSubtreeArmed(card, true);
    EXPECT_TRUE(card.resetArea().hitTest(5, 5));
    // The modifier state is shared by the whole process; left set, it would make later input look
    // like Alt-clicks.
    juce::ModifierKeys::currentModifiers = {};
}

// Covers the switch that gives an empty patch its first two pivots, then a drag made of three
// moves, each of which must cause exactly one upload.
TEST_F(EditCardsFixture, SwitchingOnAnEmptyPatchAndDraggingItsPivotUploadsEachChangeOnce)
{
    auto& matrix = show<PatchMatrixView>(AppSection::patch);
    // The only patch prepared by the fixture is switched off, so the page has nothing connected to
    // list until unused patches are shown.
    ASSERT_TRUE(runMessageLoopUntil([&] { return matrix.showsEmptyState(); }, 5.0));
    EXPECT_EQ(matrix.subtitleText(), "Dynamic MIDI routes inside Hall");
    click(matrix.showUnusedToggle());
    ASSERT_TRUE(runMessageLoopUntil([&] { return matrix.cards().size() == 10; }, 5.0));
    EXPECT_FALSE(matrix.showsEmptyState());

    click(matrix.card(0)->patchSwitch());
    // Looks the patch up anew on each call, so that a poll reads the session's present effect and
    // not one it held earlier.
    const auto& patch = [&]() -> const PCMPatch& { return session().effect()->patches[0]; };
    ASSERT_TRUE(runMessageLoopUntil([&] { return patch().isConnected; }, 5.0));
    EXPECT_EQ(patch().pointCount, 2);
    EXPECT_EQ(patch().points[0], (PCMStoredPatchPoint{0, 0}));
    // Switching on gives a straight ramp from 0 at position 0 to 1024 at position 127, the
    // starting point of the drag below.
    EXPECT_EQ(patch().points[1], (PCMStoredPatchPoint{127, 1024}));
    // Now connected, the patch's card is the connected group's, at the head of the list.
    ASSERT_TRUE(runMessageLoopUntil([&] { return matrix.listsAsConnected(0); }, 5.0));
    // cards() goes by place in the list and card(0) by patch number; this checks that the two now
    // agree.
    EXPECT_EQ(matrix.cards().front()->index(), 0);
    EXPECT_EQ(matrix.cards().size(), 10u);
    auto& card = *matrix.card(0);
    ASSERT_TRUE(runMessageLoopUntil([&] { return card.curve().isShowing(); }, 5.0));
    EXPECT_EQ(card.routeSummary(), std::string(ParameterCatalog::sourceName(0)) + " \xe2\x86\x92 Reverb \xc2\xb7 Mix");
    EXPECT_EQ(card.shownPivotEditors(), 2);

    // Wait for every upload of what came before, so each move below stands alone: the last upload
    // the device heard carries the patch as the editor holds it, and none followed for longer than
    // an upload is held back.
    const auto settled = [&] {
        // Stays empty until a first patch upload is heard, in which case the state does not count
        // as settled.
        std::optional<size_t> last;
        // received and receivedAt run in parallel, so the index found here also gives the time of
        // that upload.
        for (size_t i = 0; i < device->received.size(); ++i)
            if (device->received[i].size() > 5 && device->received[i][4] == PCM91SysEx::patchAssignmentMessageID)
                last = i;
        return last && sentPivot(device->received[*last], 0) == patch().points[0] &&
               sentPivot(device->received[*last], 1) == patch().points[1] &&
               queue.now() - device->receivedAt[*last] > 2 * session().timings().patchUploadMaximumWait;
    };
    ASSERT_TRUE(runMessageLoopUntil(settled, 5.0));
    // The baseline for the counts below, taken once settled so that the uploads from switching the
    // patch on are already in it.
    const size_t before = patchUploads().size();

    auto& curve = card.curve();
    const auto geometry = curve.geometry();
    const auto pivotAt = [&](PCMStoredPatchPoint p) {
        // The geometry works in coordinates of the drawing area, so the area's own origin is added
        // before converting to the window.
        const auto point = geometry.point(p);
        const auto area = curve.drawingArea();
        return inWindow(curve, {area.getX() + int(point.x), area.getY() + int(point.y)});
    };
    const juce::ModifierKeys held(juce::ModifierKeys::leftButtonModifier);
    auto where = pivotAt(patch().points[1]);
    // Moves over the pivot with no button down, which shows the open hand; the same position with
    // the button held then closes it.
    mouse(where, juce::ModifierKeys());
    EXPECT_EQ(curve.shownHand(), PatchCurve::Hand::open);
    mouse(where, held);
    EXPECT_EQ(curve.shownHand(), PatchCurve::Hand::closed);
    int changes = 0;
    // Three moves of 15 pixels left and 20 down, 45 and 60 in all. Left lowers the position and
    // down lowers the value, as the last two checks confirm.
    for (const float dy : {20.0f, 20.0f, 20.0f}) {
        // A copy, not a reference, since it has to keep the old pivot for comparison after the
        // move.
        const auto stored = patch().points[1];
        where = where.translated(-15.0f, dy);
        mouse(where, held);
        ASSERT_TRUE(runMessageLoopUntil([&] { return !(patch().points[1] == stored); }, 5.0));
        ++changes;
        // Letting each upload go out before the next move keeps two changes from being merged into
        // one message, which would upset the count.
        ASSERT_TRUE(runMessageLoopUntil(settled, 5.0));
        ASSERT_TRUE(runMessageLoopUntil([&] { return patchUploads().size() == before + size_t(changes); }, 5.0))
            << patchUploads().size() - before << " uploads after " << changes << " changes";
        EXPECT_EQ(sentPivot(patchUploads().back(), 1), patch().points[1]);
    }
    // Releases where the last move ended, so the pivot does not change again and the final count
    // must still be before + 3.
    mouse(where, juce::ModifierKeys());
    juce::ModifierKeys::currentModifiers = {};
    EXPECT_EQ(curve.shownHand(), PatchCurve::Hand::open);
    // A point outside the curve's bounds, where no hand is shown.
    mouse(inWindow(curve, {-5, -5}), juce::ModifierKeys());
    EXPECT_EQ(curve.shownHand(), PatchCurve::Hand::none);
    ASSERT_TRUE(runMessageLoopUntil(settled, 5.0));
    EXPECT_EQ(patchUploads().size(), before + size_t(changes));
    EXPECT_LT(patch().points[1].value, 1024);
    EXPECT_LT(patch().points[1].position, 127);
}

// Takes ADJUST through an edit and an Alt-click, then renames a custom control without pressing
// Return.
TEST_F(EditCardsFixture, ControlCardsSendValuesAndNamesAndAltClickRestoresTheLoadedValue)
{
    // Every card in view under the preset header.
    shell->window().setSize(1440, 900);
    auto& page = show<ControlsView>(AppSection::controls);
    ASSERT_TRUE(runMessageLoopUntil([&] { return page.cards().size() == 2; }, 5.0));
    auto& adjust = *page.cards()[0];
    auto& size = *page.cards()[1];
    // Custom controls are numbered from 0 and ADJUST comes after them as 4, although its card is
    // listed first. Index 1 is therefore customControls[1], named "Size" in SetUp.
    EXPECT_EQ(adjust.state().index, 4);
    EXPECT_EQ(size.state().index, 1);
    EXPECT_EQ(size.state().nameText(), "Size");
    click(page.showUnassignedToggle());
    // The two named controls and three unassigned ones, which follow them in the list from place 2
    // on.
    ASSERT_TRUE(runMessageLoopUntil([&] { return page.cards().size() == 5; }, 5.0));
    EXPECT_EQ(page.cards()[2]->state().nameText(), "Not assigned");
    EXPECT_EQ(page.cards()[2]->lcdText(), "\xe2\x80\x94");

    type(adjust.exactField().box(), "30");
    ASSERT_TRUE(runMessageLoopUntil([&] { return onDevice().adjust.lastValue == 30; }, 5.0));
    EXPECT_EQ(session().effect()->adjust.lastValue, 30);

    ASSERT_TRUE(adjust.knob() != nullptr && adjust.knob()->isShowing());
    click(*adjust.knob(), juce::ModifierKeys::altModifier);
    // 64 is the value ADJUST was loaded with, so the 30 typed above is undone on the device too.
    ASSERT_TRUE(runMessageLoopUntil([&] { return onDevice().adjust.lastValue == 64; }, 5.0))
        << int(onDevice().adjust.lastValue);

    // The stored name goes to the device once typing stops.
    click(size.labelsDisclosure());
    // The name box lies behind the disclosure and must be showing before it can take the focus.
    ASSERT_TRUE(runMessageLoopUntil([&] { return size.textField(0).isShowing(); }, 5.0));
    const size_t names = heard(PCM91SysEx::customControlNameMessageID);
    // Without the focus the card would put the session's name back into the box.
    ASSERT_NO_FATAL_FAILURE(focus(size.textField(0)));
    size.textField(0).setText("Room Size");
    ASSERT_TRUE(runMessageLoopUntil([&] { return session().effect()->customControls[1].name == "Room Size"; }, 5.0));
    // The new name must reach the device as a single message on top of those counted before
    // typing.
    ASSERT_TRUE(
        runMessageLoopUntil([&] { return heard(PCM91SysEx::customControlNameMessageID) == names + 1; }, 5.0));
    ASSERT_TRUE(runMessageLoopUntil([&] { return size.state().nameText() == "Room Size"; }, 5.0));
}

// ADJUST without a name of its own is titled by what the preset patches to it, and its LCD shows
// its value beside the knob, 0 included.
TEST_F(EditCardsFixture, AnUnnamedAdjustIsTitledByWhatItsPatchesReachAndShowsItsValue)
{
    // Changes the device's buffer behind the editor's back; the session learns of it through the
    // readPCM call below.
    auto& effect = device->currentEditBuffer;
    effect.adjust.name.clear();
    effect.adjust.lastValue = 0;
    PCMPatch patch;
    patch.isConnected = true;
    patch.sourceIndex = 157; // ADJUST
    patch.destinationListID = 1;
    patch.destinationListIndex = 0; // Mix
    patch.pointCount = 2;
    // Room is made for the full set of stored points although pointCount uses two of them. Point 0
    // keeps its default, and point 1 sets the upper end.
    patch.points.resize(PCMPatch::storedPointCount);
    patch.points[1] = {127, 1024};
    effect.patches.at(0) = patch;
    view().readPCM();
    // SetUp loaded the name "Depth", so an empty name is the sign that the second read has
    // arrived.
    ASSERT_TRUE(
        runMessageLoopUntil([&] { return session().effect() && session().effect()->adjust.name.empty(); }, 10.0));
    shell->window().setSize(1440, 900);
    auto& page = show<ControlsView>(AppSection::controls);
    // Worked out anew on each poll because the session's metadata may be replaced after a read.
    // Without an entry for Mix it gives an empty string.
    const auto expected = [&] {
        const auto& list = session().editorMetadata();
        const auto m = std::find_if(list.begin(), list.end(), [](const auto& e) { return e.key == mix; });
        return m == list.end() ? std::string() : m->sectionTitle() + " " + m->parameterName;
    };
    ASSERT_TRUE(runMessageLoopUntil(
        [&] { return !page.cards().empty() && page.cards()[0]->state().nameText() == expected(); }, 10.0))
        << (page.cards().empty() ? "no card" : page.cards()[0]->state().nameText()) << " / " << expected();
    // The caption still says which control this is, while the title tells what it reaches.
    EXPECT_EQ(page.cards()[0]->state().caption(), "ADJUST");
    EXPECT_EQ(page.cards()[0]->lcdText(), "0");
    screenshot("controls-adjust-patched-to-mix.png");

    // The patch's card on the Patch page keeps its parts apart and its texts whole.
    auto& matrix = show<PatchMatrixView>(AppSection::patch);
    // One card, since the unused patches stay hidden and only patch 0 is connected.
    ASSERT_TRUE(runMessageLoopUntil([&] { return matrix.cards().size() == 1 && matrix.cards()[0]->isShowing(); }, 5.0));
    // The faults come back as text, so comparing with an empty string prints them when the check
    // fails.
    EXPECT_EQ(test::layoutFaults(shell->content()), "");
    screenshot("patch-adjust-to-mix.png");
}

// A patch with all eight pivots: on the Patch page and beside the ADJUST it drives on the
// Controls page, at both sizes, every field stays inside its card and every text whole.
TEST_F(EditCardsFixture, APatchOfEightPivotsKeepsEveryFieldInsideItsCardAtBothSizes)
{
    auto& effect = device->currentEditBuffer;
    PCMPatch patch;
    patch.isConnected = true;
    patch.sourceIndex = 157; // ADJUST
    patch.destinationListID = 1;
    patch.destinationListIndex = 0; // Mix
    patch.pointCount = PCMPatch::storedPointCount;
    patch.points.resize(PCMPatch::storedPointCount);
    // Spreads the pivots evenly with integer division, which rounds down. With eight points, pivot
    // 1 is 127 / 7 = 18 and 1024 / 7 = 146, pivot 6 is 108 and 877, and pivot 7 lands exactly on
    // 127 and 1024.
    for (size_t p = 0; p < patch.points.size(); ++p)
        patch.points[p] = {uint8_t(p * 127 / (patch.points.size() - 1)), uint16_t(p * 1024 / (patch.points.size() - 1))};
    effect.patches.at(0) = patch;
    view().readPCM();
    // The changed point count marks the arrival of the new read; the name "Hall" is the same as
    // before and would not.
    ASSERT_TRUE(runMessageLoopUntil(
        [&] { return session().effect() && session().effect()->patches.at(0).pointCount == patch.pointCount; }, 10.0));
    for (const auto& [width, height, tier] : {std::tuple{980, 680, "compact"}, std::tuple{1440, 900, "full"}}) {
        SCOPED_TRACE(tier);
        shell->window().setSize(width, height);
        // The content follows the window's size with a delay, so the layout is not measured until
        // the width has arrived. The init-capture gives the lambda its own copy of the structured
        // binding.
        ASSERT_TRUE(runMessageLoopUntil([&, w = width] { return shell->content().getWidth() == w; }, 5.0));
        // Fetched inside the loop because the pass before it ends on the Controls page.
        auto& matrix = show<PatchMatrixView>(AppSection::patch);
        ASSERT_TRUE(runMessageLoopUntil(
            [&] { return matrix.cards().size() == 1 && matrix.cards()[0]->isShowing(); }, 5.0));
        // Looks for parts cut off inside this card; the check after it covers the shell's whole
        // content.
        EXPECT_EQ(test::lines(test::cutByTheirParent(*matrix.cards()[0])), "");
        EXPECT_EQ(test::layoutFaults(shell->content()), "");
        screenshot(("patch-eight-pivots-" + std::string(tier) + ".png").c_str());
        auto& controls = show<ControlsView>(AppSection::controls);
        ASSERT_TRUE(runMessageLoopUntil([&] { return !controls.cards().empty() && controls.cards()[0]->isShowing(); }, 5.0));
        for (auto* card : controls.cards())
            EXPECT_EQ(test::lines(test::cutByTheirParent(*card)), "");
        EXPECT_EQ(test::layoutFaults(shell->content()), "");
        screenshot(("controls-eight-pivots-" + std::string(tier) + ".png").c_str());
    }
}

// Collapsing the header on this page must be stored under this page's own setting and leave the
// Edit page's setting alone.
TEST_F(EditCardsFixture, TheControlsPageShowsThePresetHeaderUnderItsOwnSettings)
{
    auto& page = show<ControlsView>(AppSection::controls);
    ASSERT_NE(page.presetHeader(), nullptr);
    auto& header = *page.presetHeader();
    ASSERT_TRUE(runMessageLoopUntil(
        [&] { return header.isShowing() && header.nameText() == session().effect()->name; }, 5.0))
        << header.nameText();
    header.toggleDescriptionPanel();
    ASSERT_TRUE(runMessageLoopUntil([&] { return header.inputs().isCollapsed; }, 5.0));
    // The fallback is false, so true can only come from a value that was stored.
    EXPECT_TRUE(shell->defaults().boolValue("pcm91ControlsHeaderCollapsed", false));
    EXPECT_FALSE(shell->defaults().boolValue("cantorelHeaderCollapsed", false)) << "the Edit page's header stays open";
}

TEST_F(EditCardsFixture, TabAndShiftTabWalkTheGoPagesDisplayFieldsInSoftRowOrder)
{
    // Mix and Delay in the Hall's Controls row, on the Soft Row's first two entries, Delay first.
    auto metadata = session().editorMetadata();
    for (auto& m : metadata)
        if (m.key == mix || m.key == delay)
            m.rowName = "Controls";
    // The loop above changed a copy; the new row name counts only once the list is handed back to
    // the session.
    session().setEditorMetadata(metadata);
    auto& softRow = session().softRowPresentation();
    // The metadata lists Mix before Delay, so finding Delay on the first card shows that the Soft
    // Row sets the order.
    softRow.catalog = std::vector<PCMSoftRowDescriptor>{{0, 0, "Delay"}, {0, 1, "Mix"}};
    softRow.presetAssignments = std::vector<std::optional<uint8_t>>{0x00, 0x01};

    auto& edit = show<EffectEditorView>(AppSection::edit);
    auto& go = edit.goPage();
    ASSERT_TRUE(runMessageLoopUntil(
        [&] {
            // The card pointers are null until the page has built its cards, so they are tested
            // before their fields.
            return go.parameterCard(0) && go.parameterCard(1) && go.parameterCard(0)->displayField().isShowing() &&
                   go.parameterCard(1)->displayField().isShowing();
        },
        5.0));
    auto& delayBox = go.parameterCard(0)->displayField().box();
    auto& mixBox = go.parameterCard(1)->displayField().box();
    ASSERT_EQ(go.parameterCard(0)->titleText(), "Delay");
    ASSERT_EQ(go.parameterCard(1)->titleText(), "Mix");

    // Tab walks the cards in Soft Row order and wraps; Shift-Tab walks back.
    const juce::KeyPress tab(juce::KeyPress::tabKey), shiftTab(juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0);
    struct Step {
        const juce::KeyPress* key;
        juce::TextEditor* focused;
    };
    // The first Tab enters at Delay with no field focused by the test, the second goes to Mix and
    // the third wraps to Delay. Shift-Tab then wraps back from Delay to Mix and steps to Delay,
    // where the focus stays for the next check.
    for (const auto& [key, focused] : {Step{&tab, &delayBox}, Step{&tab, &mixBox}, Step{&tab, &delayBox},
                                       Step{&shiftTab, &mixBox}, Step{&shiftTab, &delayBox}}) {
        // A true result means that the key was handled.
        EXPECT_TRUE(press(*key));
        ASSERT_TRUE(runMessageLoopUntil([&, focused = focused] { return focused->hasKeyboardFocus(false); }, 5.0))
            << (focused == &mixBox ? "Mix" : "Delay");
    }

    // A value typed before Tab is taken, as with Return.
    delayBox.setText("30 ms");
    EXPECT_TRUE(press(tab));
    ASSERT_TRUE(runMessageLoopUntil([&] { return mixBox.hasKeyboardFocus(false); }, 5.0));
    // Delay is offset 1, so the text typed in its box must arrive in type1Parameters[1].
    EXPECT_TRUE(runMessageLoopUntil([&] { return onDevice().type1Parameters[1].absoluteValue() == 30; }, 5.0))
        << onDevice().type1Parameters[1].absoluteValue();
}

// Tests two fields built by hand with a provider of its own, so that commits and rejections can be
// counted directly.
TEST_F(EditCardsFixture, TabCommitsADisplayFieldAndMovesOnAndEscPutsTheValueBack)
{
    show<ControlsView>(AppSection::controls);
    // The index of a text is its raw value, so choosing "40 ms" commits 40.
    std::vector<std::string> texts;
    for (int v = 0; v <= 100; ++v)
        texts.push_back(std::to_string(v) + " ms");
    std::vector<uint16_t> committed;
    int rejected = 0;
    // The fields keep callbacks that refer to committed and rejected, which are therefore declared
    // first and outlive them.
    const auto record = [&](const ParameterUnitValueMatch& m) { committed.push_back(m.rawValue); };
    UnitValueField first("Display", false, [&] { ++rejected; }, record);
    UnitValueField second("Display", false, [&] { ++rejected; }, record);
    const PCM91DisplayFieldID firstID{PCM91DisplayFieldScope::go, mix}, secondID{PCM91DisplayFieldScope::go, delay};
    int y = 140;
    for (const auto& [field, id] : {std::pair{&first, firstID}, std::pair{&second, secondID}}) {
        field->setMeasuredTexts(texts);
        // The space and the line break are there to be trimmed; the box must read "20 ms".
        field->setValue(" 20 ms\n");
        field->setTabStop(id);
        shell->content().addAndMakeVisible(*field);
        field->setAlwaysOnTop(true);
        field->setBounds(40, y, 160, UnitValueField::height);
        y += 40;
    }
    EXPECT_EQ(first.box().getText(), "20 ms");
    // The navigator is shared by the process, so what is set on it here is undone at the end of
    // the test.
    auto& navigator = PCM91DisplayFieldNavigator::shared();
    navigator.activeScope = PCM91DisplayFieldScope::go;
    const auto owner = UUID::random();
    // The provider lists the fields in Tab order, first and then second. Its lambdas refer to this
    // test's locals, so it must be unregistered before they go out of scope.
    navigator.registerProvider(PCM91DisplayFieldScope::go,
                               {owner, [&] { return std::vector<PCM91DisplayField>{{firstID, "a"}, {secondID, "b"}}; },
                                [&](const PCM91DisplayFieldID& id) { navigator.requestFocus(id); }});

    ASSERT_NO_FATAL_FAILURE(focus(first.box()));
    // A decimal comma and a value between two measured texts: 40.2 resolves to "40 ms", and raw
    // value 40 is committed.
    first.box().setText("40,2 ms");
    press(juce::KeyPress(juce::KeyPress::tabKey));
    ASSERT_TRUE(runMessageLoopUntil([&] { return second.box().hasKeyboardFocus(false); }, 5.0));
    EXPECT_EQ(committed, std::vector<uint16_t>{40});
    EXPECT_EQ(first.box().getText(), "40 ms") << "the box shows the measured text chosen";

    second.box().setText("90 ms");
    // Esc gives up the focus and puts back the 20 ms set earlier. It must neither commit the 90
    // nor count as a rejected entry, so the list of commits still holds just 40.
    press(juce::KeyPress(juce::KeyPress::escapeKey));
    ASSERT_TRUE(runMessageLoopUntil([&] { return !second.box().hasKeyboardFocus(false); }, 5.0));
    EXPECT_EQ(second.box().getText(), "20 ms");
    EXPECT_EQ(committed, std::vector<uint16_t>{40});
    EXPECT_EQ(rejected, 0);
    EXPECT_FALSE(navigator.activeField.has_value());
    // The owner ID names the registration to remove, the one made above.
    navigator.unregisterProvider(PCM91DisplayFieldScope::go, owner);
    navigator.activeScope.reset();
}

} // namespace
} // namespace ostrel
