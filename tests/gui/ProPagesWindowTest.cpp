/*
 * Drives the Pro pages of the real application window with synthetic mouse and key input and
 * checks the result in two places: the controls on screen and the edit buffer of the emulated
 * device. The fixture fills that buffer, opens the shell on it, waits for the sound to be read and
 * then publishes its own metadata list, so the tests start from the same three described
 * parameters. An edit reaches the device on later turns of the message loop, so the checks after
 * an action mostly poll with runMessageLoopUntil before they compare values.
 */
#include "EmulatorWindow.h"

#include "devicemap/DeviceMap.h"
#include "devicemap/ScratchFolder.h"
#include "devicemap/SyntheticDeviceMap.h"
#include "editor/presentation/PCM91DisplayFieldNavigator.h"
#include "editor/session/EditorSession.h"
#include "emulator/VOR91Emulator.h"
#include "toolkit/JuceMainQueue.h"
#include "ui/controls/PCM91Slider.h"
#include "ui/edit/EffectEditorView.h"
#include "ui/main/ContentView.h"
#include "ui/window/MainWindow.h"
#include "ui/parameters/ParameterSectionsView.h"
#include "ui/parameters/ProPagesView.h"
#include "ui/parameters/RawParameterInspectorView.h"
#include "ui/shell/Ostrel91Shell.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>
#include <string>

namespace ostrel {
namespace {

using test::runMessageLoopUntil;

// One number picks the device map's tables, builds the emulated effect and is compared with the
// tempo memory's algorithmID, so the three stay in step.
constexpr uint8_t concertHall = 3;
// The second number is the offset into type1Parameters, the same one onDevice() takes: mix is
// entry 0, delay entry 1, size entry 10.
const PCMParameterKey mix{1, 0}, delay{1, 1}, size{1, 10};

// The application's window on the emulated VOR 91 holding a Hall sound, with a device map whose
// measured tables give Mix and Delay their display texts ("0 ms" … "100 ms"). The device has
// described Mix, Delay and Size in its Parameter Specification; Size's text comes from the device.
struct ProPagesFixture : test::EmulatorWindow {
    // The order matters: the map, the edit buffer and the specifications are in place before the
    // shell exists, because the shell reads the device once it runs. A failed ASSERT ends SetUp
    // and gtest then skips the test body, but TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(useMillisecondsDeviceMap(concertHall));

        // The wait after the shell is created looks for this name to tell that the sound has been
        // read.
        device->currentEditBuffer = VOR91Emulator::makeEffect("Hall", concertHall);
        // The loaded value of Mix, which the restore test expects to get back after its edits.
        device->currentEditBuffer.type1Parameters[0] = PCMParameterValue::fromAbsoluteValue(20);
        device->currentEditBuffer.type1Parameters[10] = PCMParameterValue::fromAbsoluteValue(7);
        // Keyed by type, offset and value, so the text answers for Size at exactly 7, the value
        // set above. Its wording differs from the map's "… ms" texts, which shows where a card's
        // text came from.
        device->displayTexts[{PCMParameterType::patchable, 10, 7}] = "Emulated 7";
        describeEveryParameter(device->currentEditBuffer);
        for (const auto& [key, name] : {std::pair{mix, "Mix"}, std::pair{delay, "Delay"}, std::pair{size, "Size"}}) {
            // A reference into the device's own table, so the assignments below change the stored
            // specification and not a copy.
            auto& described = device->parameterSpecifications[{PCMParameterType::patchable, key.offset}];
            described.rowName = "Reverb";
            described.parameterName = name;
            described.maximumValue = 100;
            described.flags = key == delay ? 0x01 : 0; // a tempo-capable delay
        }

        // Created last, when everything it will read from the device is ready.
        shell = std::make_unique<Ostrel91Shell>(services());
        ASSERT_TRUE(
            runMessageLoopUntil([&] { return session().effect() && session().effect()->name == "Hall"; }, 15.0));
        // The metadata discovery that follows the read has ended before the description below is
        // published; the device describes every parameter, so it ends quickly.
        ASSERT_TRUE(awaitMetadataDiscovery());
        // The Edit page in Pro, which the Expert view mode shows.
        shell->content().state().execute(CantorelCommand::editMode(CantorelDetailMode::expert));

        // Starts from the built-in entries for this effect, so parameters without a device
        // description are present too; the first test needs a group of them.
        auto metadata = EditorParameterMetadata::builtInCatalog(*session().effect());
        // The built-in entries for the three keys go first, so that the insertion below leaves one
        // entry per key instead of two.
        std::erase_if(metadata,
                      [](const EditorParameterMetadata& m) { return m.key == mix || m.key == delay || m.key == size; });
        // Builds an entry with the same names and the same maximum of 100 that the device's
        // specification holds, marked as coming from the device. Flags keep their default, so
        // tempo has to be added separately.
        const auto described = [](PCMParameterKey key, const char* name) {
            EditorParameterMetadata m;
            m.key = key;
            m.rowName = "Reverb";
            m.parameterName = name;
            m.maximumValue = 100;
            m.cameFromDevice = true;
            return m;
        };
        // Only Delay gets the tempo flag; the tempo test relies on its toggle showing while the
        // one on Mix stays hidden.
        auto tapDelay = described(delay, "Delay");
        tapDelay.flags = EditorParameterMetadata::tempoLinkableFlag;
        // Put in front of the built-in entries in the order Mix, Delay, Size. The Tab test expects
        // Delay to open after Mix.
        metadata.insert(metadata.begin(), {described(mix, "Mix"), tapDelay, described(size, "Size")});
        session().setEditorMetadata(metadata);
        // Waits for Mix's card to exist, since the next line and card() dereference it without a
        // check.
        ASSERT_TRUE(runMessageLoopUntil([&] { return sections() && sections()->card(mix); }, 10.0));
        // The group's title is taken from the card's own metadata, so no group name has to be kept
        // in step here.
        sections()->chooseGroup(sections()->card(mix)->inputs().state.metadata.sectionTitle());
    }

    // The device map is shared by the whole process. It is cleared after the base class has taken
    // the window down, so no later test finds this fixture's tables.
    void TearDown() override
    {
        EmulatorWindow::TearDown();
        DeviceMap::replaceShared(nullptr);
    }

    // Looked up afresh on each call, because the shell may show another page by then. Null when
    // the current page is not an effect editor or that editor has no Pro pages.
    ProPagesView* pages()
    {
        auto* edit = dynamic_cast<EffectEditorView*>(shell->content().page());
        return edit ? edit->proPages() : nullptr;
    }
    ParameterSectionsView* sections() { return pages() ? pages()->sections() : nullptr; }
    // Precondition: sections() and the card exist. SetUp has waited for this in the group it
    // chose; after a change of page or group the caller has to make sure of it again.
    ExpertParameterCardView& card(const PCMParameterKey& key) { return *sections()->card(key); }
    // Reads the emulator's buffer and not the session's copy, so a match shows that the write
    // reached the device.
    uint16_t onDevice(int offset) { return device->currentEditBuffer.type1Parameters[size_t(offset)].absoluteValue(); }

    // Opens a field's editor with a click and waits for its keyboard focus.
    juce::TextEditor* open(ExpertValueField& field)
    {
        // Scrolled to the top of the page's view first: the Edit page's chrome leaves the pages
        // less room, and the window's corner control lies over their bottom.
        auto& viewport = pages()->viewport();
        // The field's top is converted to the scrolled component's coordinates and 20 pixels are
        // left above it. A field at y 300 scrolls the view to 280; one at y 12 would give -8,
        // which max() turns into 0.
        viewport.setViewPosition(
            0, std::max(0, viewport.getViewedComponent()->getLocalPoint(&field, juce::Point<int>()).y - 20));
        // The box sits at the field's right end.
        const auto centre = inWindow(field, {field.getWidth() - 20, field.getHeight() / 2});
        // A click is two events at one point: the button held, then no button.
        mouse(centre, juce::ModifierKeys::leftButtonModifier);
        mouse(centre, juce::ModifierKeys());
        if (!runMessageLoopUntil([&] { return field.editor() != nullptr; }, 5.0)) {
            // ADD_FAILURE records the failure and lets the function go on to return null; a gtest
            // ASSERT cannot be used in a function that returns a value. Callers check the result
            // with ASSERT_NE.
            ADD_FAILURE() << "the click did not open " << field.title();
            return nullptr;
        }
        // The window may first have to take the keyboard from the display.
        const bool focused = runMessageLoopUntil(
            [&] {
                // Asked again on each poll for as long as the editor lacks the focus, because one
                // early request may come before the window can take it. The false argument asks
                // about the editor itself and not its children.
                if (field.editor() && !field.editor()->hasKeyboardFocus(false))
                    field.editor()->grabKeyboardFocus();
                return field.editor() && field.editor()->hasKeyboardFocus(false);
            },
            5.0);
        if (!focused)
            ADD_FAILURE() << field.title() << " did not take the keyboard";
        // The window's keys follow the focus on a later turn of the message loop: let that turn come.
        bool turned = false;
        // The posted call is queued behind the messages already waiting, so those have been
        // handled by the time the flag turns true.
        juce::MessageManager::callAsync([&turned] { turned = true; });
        runMessageLoopUntil([&] { return turned; }, 5.0);
        return focused ? field.editor() : nullptr;
    }
};

TEST_F(ProPagesFixture, TheHallsParametersShowGroupedWithTheDevicesTextsAtBothWindowSizes)
{
    auto& page = *sections();
    // At least two groups are needed, because the end of this test chooses the last one to find
    // parameters the device has not described.
    ASSERT_GE(page.model().rows().size(), 2u) << "built-in parameters fall into their own groups";
    EXPECT_EQ(page.countText(), "3 parameters");
    EXPECT_EQ(page.cards().size(), 3u);
    // Size's text is the device's own answer; Mix reads the measured table.
    ASSERT_TRUE(runMessageLoopUntil([&] { return card(size).valueText() == "Emulated 7"; }, 10.0))
        << card(size).valueText();
    EXPECT_FALSE(card(size).isValueDimmed());
    EXPECT_EQ(card(mix).valueText(), "20 ms");
    EXPECT_TRUE(card(mix).displayField().isEditable());
    EXPECT_FALSE(card(size).displayField().isEditable()) << "no measured texts: the slider or Exact sets it";
    // A screen reader has to get the same name and value that the card shows. The handler and its
    // value interface can each be null, hence the ASSERTs before they are used.
    auto* accessibility = card(size).getAccessibilityHandler();
    ASSERT_NE(accessibility, nullptr);
    EXPECT_EQ(accessibility->getRole(), juce::AccessibilityRole::group);
    EXPECT_EQ(accessibility->getTitle(), "Size");
    ASSERT_NE(accessibility->getValueInterface(), nullptr);
    EXPECT_EQ(accessibility->getValueInterface()->getCurrentValueAsString(), "Emulated 7");

    for (const auto& [width, height, name] :
         {std::tuple{980, 680, "pro-page-980x680.png"}, std::tuple{1440, 900, "pro-page-1440x900.png"}}) {
        shell->window().setSize(width, height);
        // The init-capture turns the structured binding into an ordinary variable of the lambda,
        // which also works where bindings cannot be captured directly. The wait lets the content
        // follow the window before any card is measured.
        ASSERT_TRUE(runMessageLoopUntil([&, width = width] { return shell->content().getWidth() == width; }, 5.0));
        ASSERT_EQ(sections()->cards().size(), 3u);
        for (auto* shown : sections()->cards()) {
            // Each card lies inside the window and inside the scrolled page, not cut off.
            const auto inContent = shell->content().getLocalArea(shown, shown->getLocalBounds());
            EXPECT_TRUE(shell->content().getLocalBounds().contains(inContent)) << name;
            const auto inViewport = pages()->viewport().getLocalArea(shown, shown->getLocalBounds());
            EXPECT_TRUE(pages()->viewport().getLocalBounds().contains(inViewport)) << name << " " << shown->nameText();
            EXPECT_TRUE(shown->isShowing()) << name;
        }
        screenshot(name);
    }

    // A parameter the device has not described stays read-only and says why.
    page.chooseGroup(page.model().rows().back().name);
    // front() on an empty list is undefined, so an empty group has to stop the test here.
    ASSERT_FALSE(page.cards().empty());
    EXPECT_EQ(page.cards().front()->statusText(), "Parameter range unavailable until PCM answers 0x16; read-only");
    EXPECT_EQ(page.cards().front()->slider()->isVisible(), false);
}

TEST_F(ProPagesFixture, DraggingASliderWritesLiveAndLeavesOneUndoStep)
{
    auto& slider = *card(mix).slider();
    ASSERT_TRUE(slider.isShowing() && slider.isEnabled());
    const int undoSteps = view().historyPosition();
    const int y = slider.getHeight() / 2;
    // Turns a fraction of the slider's width into a window position: 0.2 of a slider 300 wide is x
    // 60 at half its height.
    const auto at = [&](double fraction) { return inWindow(slider, {int(slider.getWidth() * fraction), y}); };
    const juce::ModifierKeys held(juce::ModifierKeys::leftButtonModifier);
    // The button stays held through the moves that follow, so they form one drag.
    mouse(at(0.2), held);
    mouse(at(0.4), held);
    // At 0.6 of the width the value is near 60 of 100. Waiting for more than 40 leaves room for
    // the ends of the track, and the loaded value of 20 cannot meet it by itself.
    mouse(at(0.6), held);
    // The device follows the drag while it runs, and nothing is an undo step yet.
    ASSERT_TRUE(runMessageLoopUntil([&] { return onDevice(0) > 40; }, 5.0)) << onDevice(0);
    EXPECT_EQ(view().historyPosition(), undoSteps);
    mouse(at(0.8), held);
    // Released where the last move ended, so the release adds no change of its own.
    mouse(at(0.8), juce::ModifierKeys());
    ASSERT_TRUE(runMessageLoopUntil([&] { return onDevice(0) > 60; }, 5.0)) << onDevice(0);
    EXPECT_EQ(session().effect()->type1Parameters[0].absoluteValue(), onDevice(0));
    // Four positions were visited, yet the history grows by one, and only after the release.
    EXPECT_EQ(view().historyPosition(), undoSteps + 1);
}

TEST_F(ProPagesFixture, ADisplayValueTypedWithItsUnitIsSentEscRestoresAndTabMovesOn)
{
    auto* editor = open(card(mix).displayField());
    ASSERT_NE(editor, nullptr);
    editor->setText("40 ms");
    press(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(runMessageLoopUntil([&] { return onDevice(0) == 40; }, 5.0)) << onDevice(0);
    EXPECT_EQ(session().readStatus(), "Display value set to 40 ms.");
    // The editor must be gone before the field is opened again: open() waits for any editor and
    // would take the old one for the new.
    ASSERT_TRUE(runMessageLoopUntil([&] { return !card(mix).displayField().isEditorOpen(); }, 5.0));

    // Esc puts the shown value back and writes nothing.
    auto* again = open(card(mix).displayField());
    ASSERT_NE(again, nullptr);
    again->setText("90 ms");
    press(juce::KeyPress(juce::KeyPress::escapeKey));
    ASSERT_TRUE(runMessageLoopUntil([&] { return !card(mix).displayField().isEditorOpen(); }, 5.0));
    EXPECT_TRUE(runMessageLoopUntil([&] { return card(mix).displayField().displayValue() == "40 ms"; }, 5.0))
        << card(mix).displayField().displayValue();
    EXPECT_EQ(onDevice(0), 40);

    // Tab commits this field and opens the next one of the page's Tab order.
    auto* third = open(card(mix).displayField());
    ASSERT_NE(third, nullptr);
    // A decimal comma is accepted as well. The measured texts are whole milliseconds, so 55.4 goes
    // to the nearest, 55, and the status says "snapped" where an exact hit such as 40 says "set".
    third->setText("55,4 ms");
    press(juce::KeyPress(juce::KeyPress::tabKey));
    ASSERT_TRUE(runMessageLoopUntil([&] { return card(delay).displayField().isEditorOpen(); }, 5.0));
    EXPECT_FALSE(card(mix).displayField().isEditorOpen());
    ASSERT_TRUE(runMessageLoopUntil([&] { return onDevice(0) == 55; }, 5.0)) << onDevice(0);
    EXPECT_EQ(session().readStatus(), "Display value snapped to 55 ms.");
}

TEST_F(ProPagesFixture, AltClickAndTheContextMenuRestoreTheLoadedValueOnTheDevice)
{
    // Moves Mix away from its loaded 20, so that the wait for 20 further down can only be met by a
    // restore.
    view().setType1Value(0, PCMParameterValue::fromAbsoluteValue(70));
    ASSERT_TRUE(runMessageLoopUntil([&] { return onDevice(0) == 70; }, 5.0));
    auto& slider = *card(mix).slider();
    const auto onSlider = inWindow(slider, slider.getLocalBounds().getCentre());
    mouse(onSlider, juce::ModifierKeys(juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier));
    mouse(onSlider, juce::ModifierKeys(juce::ModifierKeys::altModifier));
    // JUCE keeps the current modifiers in a static; with Alt left in it, later input could be
    // taken for an Alt-click.
    juce::ModifierKeys::currentModifiers = {};
    ASSERT_TRUE(runMessageLoopUntil([&] { return onDevice(0) == 20; }, 5.0)) << onDevice(0);

    // A second edit, since the Alt-click has already brought the value back to 20.
    view().setType1Value(0, PCMParameterValue::fromAbsoluteValue(65));
    ASSERT_TRUE(runMessageLoopUntil([&] { return onDevice(0) == 65; }, 5.0));
    bool found = false;
    const auto menu = card(mix).contextMenu();
    // next() has to be called before the first getItem(), which the loop condition takes care of.
    // The item's action is run directly, so no popup has to open.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().text == ExpertParameterCardView::restoreItem && it.getItem().action) {
            found = true;
            it.getItem().action();
        }
    ASSERT_TRUE(found);
    ASSERT_TRUE(runMessageLoopUntil([&] { return onDevice(0) == 20; }, 5.0)) << onDevice(0);
}

TEST_F(ProPagesFixture, TempoOnWritesOneToOneAndTempoOffReturnsThePlainValue)
{
    // The value goes into the device's buffer as well as through the view, so both sides hold a
    // plain 30 before tempo is switched on.
    device->currentEditBuffer.type1Parameters[1] = PCMParameterValue::fromAbsoluteValue(30);
    view().setType1Value(1, PCMParameterValue::fromAbsoluteValue(30));
    ASSERT_TRUE(runMessageLoopUntil([&] { return card(delay).exactField().displayValue() == "30"; }, 5.0));
    // The toggle is clicked only when the tempo memory's active context belongs to the loaded
    // algorithm. There may be no context yet, so that is tested first.
    ASSERT_TRUE(runMessageLoopUntil(
        [&] {
            return pages()->tempoMemory().activeContext() &&
                   pages()->tempoMemory().activeContext()->algorithmID == concertHall;
        },
        5.0));
    ASSERT_TRUE(card(delay).tempoToggle().isShowing());
    EXPECT_FALSE(card(mix).tempoToggle().isVisible()) << "Mix is not tempo-linkable";

    click(card(delay).tempoToggle());
    // Fetches the entry again on each call, so the polls below see the device's present state and
    // not an old copy.
    const auto onDeviceValue = [&] { return device->currentEditBuffer.type1Parameters[1]; };
    ASSERT_TRUE(runMessageLoopUntil([&] { return onDeviceValue().tempoMode; }, 5.0));
    EXPECT_EQ(onDeviceValue().numerator(), 1);
    EXPECT_EQ(onDeviceValue().denominator(), 1);
    ASSERT_TRUE(runMessageLoopUntil([&] { return card(delay).numeratorField().isShowing(); }, 5.0));
    EXPECT_FALSE(card(delay).slider()->isVisible());
    EXPECT_FALSE(card(delay).displayField().isVisible());

    click(card(delay).tempoToggle());
    ASSERT_TRUE(runMessageLoopUntil([&] { return !onDeviceValue().tempoMode; }, 5.0));
    EXPECT_EQ(onDeviceValue().absoluteValue(), 30);
}

// The grid of "Tempo & modulation" keeps the same margin on its right as on its left, beside the
// scroll bar when the chosen group is taller than the view and without it when it is not, at the
// full size and at the smallest window that shows Pro.
TEST_F(ProPagesFixture, TheTempoPagesGridKeepsItsRightMarginBesideTheScrollBar)
{
    auto* edit = dynamic_cast<EffectEditorView*>(shell->content().page());
    ASSERT_NE(edit, nullptr);
    click(edit->pageButton(1));
    ASSERT_TRUE(runMessageLoopUntil([&] { return pages()->page() == 1 && sections() && !sections()->cards().empty(); },
                                    5.0));
    const int groups = sections()->groupMenu().getNumItems();
    ASSERT_GE(groups, 3) << "groups short and tall enough to show and hide the scroll bar";

    for (const auto& [width, height] : {std::pair{1440, 900}, std::pair{1072, 724}}) {
        shell->window().setSize(width, height);
        ASSERT_TRUE(runMessageLoopUntil(
            [&, width = width] { return shell->content().getWidth() == width && pages() && pages()->isShowing(); },
            5.0))
            << width << " shows no Pro page";
        // Every group in turn and back to the first: the scroll bar comes and goes with the height.
        bool barShown = false, barHidden = false;
        // One step more than there are groups, and the remainder wraps it: three groups give 0, 1,
        // 2, 0.
        for (int step = 0; step <= groups; ++step) {
            const int index = step % groups;
            auto& menu = sections()->groupMenu();
            menu.setSelectedItemIndex(index, juce::sendNotificationSync);
            const auto name = menu.getItemText(index).toStdString();
            SCOPED_TRACE(fmt::format("{}x{}, {}", width, height, name));
            auto& viewport = pages()->viewport();
            // Measures the cards in the viewport's coordinates and leaves hidden ones out.
            // Comparing its count with cards() therefore tells whether the whole group is on
            // screen.
            const auto cardFrames = [&] {
                std::vector<juce::Rectangle<int>> frames;
                for (auto* card : sections()->cards())
                    if (card->isShowing())
                        frames.push_back(viewport.getLocalArea(card, card->getLocalBounds()));
                return frames;
            };
            ASSERT_TRUE(runMessageLoopUntil(
                [&] {
                    return sections()->selectedGroup() == name && !cardFrames().empty() &&
                           cardFrames().size() == sections()->cards().size();
                },
                5.0));
            // Start values from the opposite sides, so the first frame replaces both. The wait
            // above has made sure there is at least one frame.
            int left = viewport.getWidth(), right = 0;
            for (const auto& frame : cardFrames()) {
                left = std::min(left, frame.getX());
                right = std::max(right, frame.getRight());
            }
            auto& bar = viewport.getVerticalScrollBar();
            // The right margin ends at the scroll bar if there is one. In a view 1000 wide with
            // the bar at 990, cards spanning 24…966 leave 24 on both sides; without the bar they
            // have to reach 976.
            const int edge = bar.isVisible() ? bar.getX() : viewport.getWidth();
            (bar.isVisible() ? barShown : barHidden) = true;
            EXPECT_EQ(edge - right, left) << "the cards span " << left << "…" << right << ", the "
                                          << (bar.isVisible() ? "scroll bar starts at " : "view ends at ") << edge;
        }
        // Asked only of the large window; in the lower one the groups may all be taller than the
        // view.
        if (width == 1440) {
            EXPECT_TRUE(barShown && barHidden) << "the groups did not both show and hide the scroll bar";
        }
        screenshot(fmt::format("pro-tempo-grid-{}x{}.png", width, height).c_str());
    }
}

TEST_F(ProPagesFixture, TheRawInspectorPagesBothTypesInTwelvesReadOnlyUntilTheDeviceDescribesThem)
{
    click(dynamic_cast<EffectEditorView*>(shell->content().page())->pageButton(2));
    ASSERT_TRUE(runMessageLoopUntil([&] { return pages()->inspector() != nullptr; }, 5.0));
    auto& raw = *pages()->inspector();
    // 86 parameters in twelves make seven full pages and one of two, so menu index 7 reads 85–86.
    // The 32 of Type 2 make two full pages and one of eight, so index 2 reads 25–32.
    EXPECT_EQ(raw.rangeText(), "1–12 of 86");
    ASSERT_EQ(raw.cards().size(), 12u);
    EXPECT_EQ(raw.cards()[0]->title(), "Type 1 · 0");
    EXPECT_TRUE(raw.cards()[0]->rawField().isEditable()) << "described by the device";
    // Card 2 is offset 2, which is not among the three described offsets 0, 1 and 10.
    EXPECT_EQ(raw.cards()[2]->statusText(), "Waiting for parameter specification (0x16); read-only");
    EXPECT_FALSE(raw.cards()[2]->rawField().isEditable());
    EXPECT_EQ(PCM91DisplayFieldNavigator::shared().activeScope, std::nullopt);

    const auto reads = [&](const char* text) {
        return runMessageLoopUntil([&] { return raw.rangeText() == text; }, 5.0);
    };
    click(raw.previousButton());
    EXPECT_TRUE(reads("1–12 of 86")) << raw.rangeText();
    raw.pageMenu().setSelectedItemIndex(7, juce::sendNotificationSync);
    EXPECT_TRUE(reads("85–86 of 86")) << raw.rangeText();
    EXPECT_EQ(raw.cards().size(), 2u);
    // On the last page Next stays where it is and does not wrap, as Previous does on the first.
    click(raw.nextButton());
    EXPECT_TRUE(reads("85–86 of 86")) << raw.rangeText();
    // Changing the type goes back to the first page, although the last page of Type 1 was showing.
    click(raw.type2Button());
    EXPECT_TRUE(reads("1–12 of 32")) << raw.rangeText();
    raw.pageMenu().setSelectedItemIndex(2, juce::sendNotificationSync);
    EXPECT_TRUE(reads("25–32 of 32")) << raw.rangeText();
    EXPECT_EQ(raw.cards().size(), 8u);

    // An edit of a described value goes to the device.
    click(raw.type1Button());
    // An ASSERT, because card 1 below has to be the one for Type 1, offset 1, the entry that
    // onDevice(1) reads.
    ASSERT_TRUE(reads("1–12 of 86")) << raw.rangeText();
    auto* editor = open(raw.cards()[1]->rawField());
    ASSERT_NE(editor, nullptr);
    editor->setText("33");
    press(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(runMessageLoopUntil([&] { return onDevice(1) == 33; }, 5.0)) << onDevice(1);
}

} // namespace
} // namespace ostrel
