/*
 * Drives the editor's real window against an emulated device and checks the Edit page from both
 * ends: what the page shows, and what arrives in the device's edit buffer. A fixture fills the
 * emulated device first, then builds the application shell and waits until the session holds the
 * Hall and the Edit page is up. The tests then press keys, click or drag in window coordinates, or
 * call the view adapter, and pump the message loop until a condition holds, because session,
 * device and layout change over later turns of the loop. Soft Row contents are written straight
 * into the session, which works only once metadata discovery has ended. A second fixture has a
 * device that does not reply, and one test needs no window at all.
 */
#include "EmulatorWindow.h"
#include "LayoutChecks.h"
#include "SymbolInk.h"

#include "devicemap/ScratchFolder.h"
#include "editor/documents/NativePresetFileDocument.h"
#include "editor/documents/PresetLibraryFolders.h"
#include "editor/presentation/CantorelPresentationModel.h"
#include "editor/presentation/ComparisonSnapshotCardModel.h"
#include "editor/presentation/EffectEditorState.h"
#include "editor/session/EditorSession.h"
#include "emulator/VOR91Emulator.h"
#include "platform/FileIO.h"
#include "platform/UserDefaults.h"
#include "toolkit/JuceMainQueue.h"
#include "ui/controls/PCM91Slider.h"
#include "ui/edit/ComparisonSnapshotsView.h"
#include "ui/edit/CreativeRandomControls.h"
#include "ui/edit/EffectEditorView.h"
#include "ui/edit/PCM91EffectInfoPopover.h"
#include "ui/edit/PCM91HeaderView.h"
#include "ui/edit/PCM91MetadataStatusStrip.h"
#include "ui/edit/SimpleSoftRowView.h"
#include "ui/edit/SoftRowControlCard.h"
#include "ui/library/LibraryView.h"
#include "ui/library/QuickLibraryPopover.h"
#include "ui/library/StoreSheet.h"
#include "ui/controls/OptionClickResetArea.h"
#include "ui/controls/PCM91SymbolMark.h"
#include "ui/device/ConnectionBar.h"
#include "ui/device/PCM91CompactConnectionState.h"
#include "ui/edit/controls/ControlsView.h"
#include "ui/edit/matrix/PatchMatrixView.h"
#include "ui/window/PCM91ZoomCornerControl.h"
#include "editor/session/EditorSessionViewAdapter.h"
#include "ui/parameters/NamedParameterCard.h"
#include "ui/parameters/ProPagesView.h"
#include "ui/main/ContentView.h"
#include "ui/window/MainWindow.h"
#include "ui/commands/PCM91NativePresetMenu.h"
#include "ui/shell/Ostrel91Shell.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace ostrel {
namespace {

using test::runMessageLoopUntil;

// The algorithm number given to the emulator for both the edit buffer and the factory banks. The
// header and Effect Info tests expect it back in their texts as "Algorithm 3".
constexpr uint8_t concertHall = 3;

// The application's window on the emulated VOR 91, which holds a Hall with ADJUST and two named
// Custom Controls over stored ranges, and a factory effect in every factory slot.
struct EditPageWindow : test::EmulatorWindow {
    // Builds the sound anew on each call, so a test may change its copy, rename it or put it in a
    // program slot without touching what the device holds.
    static PCMEffect hall()
    {
        // Each tuple is a start index followed by the three values stored from there. {19, 20,
        // 120, 70} puts 20 at index 19, 120 at 20 and 70 at 21, which is why the card of Custom
        // Control 2 later reads "20 → 120".
        auto effect = VOR91Emulator::makeEffect("Hall", concertHall);
        // Low, High, Mid of ADJUST and Custom Controls 1 and 2.
        for (const auto& [at, low, high, mid] : {std::tuple{13, 0, 127, 64}, std::tuple{16, 0, 100, 50},
                                                  std::tuple{19, 20, 120, 70}}) {
            effect.type2Parameters[size_t(at)] = uint16_t(low);
            effect.type2Parameters[size_t(at + 1)] = uint16_t(high);
            effect.type2Parameters[size_t(at + 2)] = uint16_t(mid);
        }
        effect.customControls[0].name = "Sweep";
        effect.customControls[1].name = "Depth";
        // 20 is the low end of this control's range, so the loaded value is a valid one, and a
        // drag to four fifths of the slider is sure to change it.
        effect.customControls[1].lastValue = 20;
        return effect;
    }

    // The device gets its sound and its factory banks before the shell exists, because the shell
    // begins to talk to the device by itself. Filled later, the first read could bring another
    // sound and the wait for "Hall" would run out.
    void SetUp() override
    {
        device->currentEditBuffer = hall();
        fillFactoryBanksAndDescribe(concertHall);
        shell = std::make_unique<Ostrel91Shell>(services());
        // Waits for the sound and for the page together. The helpers below dereference both edit()
        // and session().effect(), so no test may start before the two exist.
        ASSERT_TRUE(runMessageLoopUntil(
            [&] { return session().effect() && session().effect()->name == "Hall" && edit(); }, 15.0));
    }
    // The shared device map is static and outlives the fixture. Left in place, a map set by one
    // test would decide how the next test's presets are loaded.
    void TearDown() override
    {
        EmulatorWindow::TearDown();
        DeviceMap::replaceShared(nullptr); // a test may have given the session a device map
    }

    // The Soft Row of the device's preset as its discovery would publish it. Call it only once the
    // discovery that follows the read has ended: until then what the device tells replaces it.
    void publishSoftRow(std::vector<std::optional<uint8_t>> assignments, std::map<uint8_t, std::string> names,
                        std::vector<PCMSoftRowDescriptor> catalog = {})
    {
        // The position in the assignments is the slot on the page, and an empty optional is an
        // unassigned slot. 0xE0 and up name Custom Controls, so 0xE1 is control 1. Any other value
        // splits into a row in the high four bits and a position in the low four: 0x45 matches the
        // catalog entry {4, 5}.
        auto& softRow = session().softRowPresentation();
        softRow.catalog = std::move(catalog);
        softRow.customControlNames = std::move(names);
        softRow.presetAssignments = std::move(assignments);
    }

    // Looked up on every call because the content can change its page. It is null while another
    // section, such as the library, is shown, so go() and whatever else dereferences it need the
    // Edit page to be current.
    EffectEditorView* edit() { return dynamic_cast<EffectEditorView*>(shell->content().page()); }
    SimpleSoftRowView& go() { return edit()->goPage(); }

    // A drag along the slider from a fifth of its width to four fifths.
    void drag(juce::Component& slider)
    {
        // The points are taken in the slider's own coordinates and turned into window coordinates
        // one by one. On a slider 200 wide the pointer visits x = 40, 80, 120 and 160, all at half
        // height.
        const int y = slider.getHeight() / 2;
        const auto at = [&](double fraction) {
            return inWindow(slider, juce::Point<int>(int(slider.getWidth() * fraction), y));
        };
        const juce::ModifierKeys held(juce::ModifierKeys::leftButtonModifier);
        for (double f : {0.2, 0.4, 0.6, 0.8})
            mouse(at(f), held);
        // The release happens where the last held move ended, so letting go adds no further change
        // of value.
        mouse(at(0.8), juce::ModifierKeys());
    }
    // Shows the component: the Go page scrolls it into its viewport.
    void reveal(juce::Component& c)
    {
        // The position is measured in the Go page, the component that scrolls, so it does not
        // depend on how far the page is scrolled now. A component at y = 300 puts the view at 280,
        // leaving 20 pixels above it. One at y = 10 would give -10, which the max turns into 0.
        auto& viewport = edit()->goViewport();
        const auto at = go().getLocalPoint(&c, juce::Point<int>());
        viewport.setViewPosition(0, std::max(0, at.y - 20));
        // Only the component's top left corner has to be in view, and the result of the wait is
        // not checked. A component that stays out of view shows up as a failure of the click or
        // drag that follows.
        runMessageLoopUntil([&] { return viewport.getViewArea().contains(at); }, 2.0);
    }
    // Runs the item of the compact row's Native Presets menu with this title; false when it has none.
    bool chooseNativePreset(const std::string& title)
    {
        // A std::function rather than a plain lambda, because the search calls itself for
        // submenus.
        const std::function<bool(const juce::PopupMenu&)> find = [&](const juce::PopupMenu& menu) {
            for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
                const auto& item = it.getItem();
                // Both the title and an action are needed. A heading or a parent entry with the
                // same text but no action is passed over and the search goes on.
                if (item.text.toStdString() == title && item.action) {
                    item.action();
                    return true;
                }
                // Submenus are searched depth first and the first match ends the whole search, so
                // exactly one action runs even if a title occurs twice.
                if (item.subMenu && find(*item.subMenu))
                    return true;
            }
            return false;
        };
        // The menu is built from the page's present items on each call and is never shown: the
        // item's action runs directly, before this method returns. What the action starts may
        // still need the message loop.
        return find(pcm91NativePresetMenu(edit()->nativePresetMenuItems()));
    }
    // Control 4 stands for ADJUST and the numbers below it index the Custom Controls. The same
    // numbering goes to setControlValue and to the lambdas that look up cards.
    uint8_t onDevice(int control)
    {
        return control == 4 ? device->currentEditBuffer.adjust.lastValue
                            : device->currentEditBuffer.customControls[size_t(control)].lastValue;
    }
    // The editor's side of the same value. It dereferences the loaded effect, so a sound must be
    // present. The tests compare it with onDevice to see that a change has arrived at both ends.
    uint8_t inEditor(int control)
    {
        return control == 4 ? session().effect()->adjust.lastValue
                            : session().effect()->customControls[size_t(control)].lastValue;
    }
};

TEST_F(EditPageWindow, TheGoPageCountsItsSoftRowAndEachControlCardMovesTheDevice)
{
    // What the Soft Row discovery learns: two Custom Controls, a group and a slot the device has not named.
    ASSERT_TRUE(awaitMetadataDiscovery());
    // The ten slots give the counts checked next. 0xE0 and 0xE1 are the two direct controls, 0x45
    // is the group because the catalog names {4, 5}, and 0x50 has no catalog entry and counts as
    // unverified. That makes four assigned and six empty.
    publishSoftRow({0xE0, 0xE1, 0x45, 0x50, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                    std::nullopt},
                   {{0, "Sweep"}, {1, "Depth"}}, {{4, 5, "Group"}});
    ASSERT_TRUE(runMessageLoopUntil(
        [&] { return go().countsText() == "4 assigned · 2 direct · 1 groups · 1 unverified"; }, 5.0))
        << go().countsText();
    // Checked with ASSERT because the lines after it dereference the cards. The index is the slot,
    // which here happens to equal the number of the Custom Control.
    ASSERT_NE(go().controlCard(0), nullptr);
    ASSERT_NE(go().controlCard(1), nullptr);
    EXPECT_EQ(go().controlCard(0)->titleText(), "Sweep");
    // Low and high come from the effect's stored range, which hall() wrote at indices 19 and 20.
    EXPECT_EQ(go().controlCard(1)->rangeText(), "20 → 120");
    ASSERT_NE(go().openProButton(2), nullptr) << "a group shortcut leads to Pro";
    ASSERT_NE(go().openProButton(3), nullptr) << "an unverified entry leads to Pro";
    ASSERT_NE(go().adjustCard(), nullptr);

    // Each card is looked up whenever it is used: a card built anew fails the check below instead of
    // being read after it was freed.
    const auto cardFor = [&](int control) { return control == 4 ? go().adjustCard() : go().controlCard(control); };
    for (const int control : {4, 0, 1}) {
        // Read before the drag. Device and editor agree at this point too, so agreement alone
        // would not show that the drag had done anything.
        const auto before = onDevice(control);
        auto* const card = cardFor(control);
        ASSERT_NE(card, nullptr) << "control " << control;
        reveal(*cardFor(control)->slider());
        drag(*cardFor(control)->slider());
        // Two things have to hold: the editor's value has left its old one, and the device has
        // caught up with it. Without the first, the wait would end at once on the two old, equal
        // values.
        ASSERT_TRUE(runMessageLoopUntil(
            [&] { return inEditor(control) != before && onDevice(control) == inEditor(control); }, 5.0))
            << "control " << control << ": device " << int(onDevice(control)) << ", editor "
            << int(inEditor(control));
        ASSERT_NE(cardFor(control), nullptr) << "control " << control;
        EXPECT_EQ(cardFor(control)->lcdText(), std::to_string(int(inEditor(control)))) << "no LCD labels: the number";
        // Compares addresses only. If the page rebuilt its cards on every new value, the slider
        // under a held pointer would vanish in the middle of a drag.
        EXPECT_EQ(cardFor(control), card) << "control " << control << ": a new value keeps the card under the pointer";
    }

    // Open Pro from a group shortcut: the Edit page changes mode.
    click(*go().openProButton(2));
    ASSERT_TRUE(runMessageLoopUntil([&] { return edit()->proPages() && edit()->proPages()->isShowing(); }, 5.0));
    EXPECT_EQ(shell->defaults().stringValue("cantorelDetailMode"), "expert");
}

TEST_F(EditPageWindow, TheGoPagesControlsMixCardCarriesTheLockThatKeepsMixOutOfTheRandomModes)
{
    // The search below reads what the device has described, and the Soft Row published after it
    // would be overwritten by a discovery still running.
    ASSERT_TRUE(awaitMetadataDiscovery());
    // The Soft Row position of the Hall's Controls row that stands for Mix.
    std::optional<uint8_t> mix;
    // Looks through row 0, positions 0 to 15, for the one whose parameter key is {1, 0}. The
    // position is searched for rather than written down, and the loop stops at the first match
    // because mix then holds a value.
    for (int position = 0; position < 16 && !mix; ++position)
        if (const auto m = session().softRowMetadata(uint8_t(position), std::nullopt);
            m && m->key == PCMParameterKey{1, 0})
            mix = uint8_t(position);
    ASSERT_TRUE(mix.has_value());
    // The catalog entry is made from the same byte as the assignment, so the two match whatever
    // position was found. A position of 3, for example, gives the descriptor {0, 3}.
    publishSoftRow({0xE0, *mix}, {}, {{uint8_t(*mix >> 4), uint8_t(*mix & 15), "Mix"}});
    ASSERT_TRUE(runMessageLoopUntil([&] { return go().parameterCard(1) != nullptr; }, 5.0));

    // Mix sits in slot 1, behind the Custom Control in slot 0. The wait above has already shown
    // that this card exists, so taking a reference is allowed here.
    auto& lock = go().parameterCard(1)->lockButton();
    ASSERT_TRUE(lock.isVisible());
    // The click goes to a point in the window, so the button must first be scrolled to where the
    // pointer can reach it.
    reveal(lock);
    click(lock);
    EXPECT_TRUE(runMessageLoopUntil([&] { return view().controlsMixRandomizationLocked(); }, 5.0));
}

// How bright the brightest ink a component draws is over a black ground (0-255).
int brightestInk(juce::Component& c)
{
    // Takes a picture of the component alone, without its parent's ground. Pixels the component
    // leaves clear therefore have a low alpha, and the sum below accounts for that.
    const auto picture = c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f);
    int brightest = 0;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x) {
            const auto p = picture.getPixelAt(x, y);
            // The strongest of the three channels, weighted by alpha, is what the pixel would show
            // over black. A channel of 200 at alpha 128 counts as 200 * 128 / 255 = 100, so a
            // dimmed card scores lower than a bright one even when both use the same colour.
            brightest =
                std::max(brightest, int(std::max({p.getRed(), p.getGreen(), p.getBlue()})) * p.getAlpha() / 255);
        }
    return brightest;
}

TEST_F(EditPageWindow, QuickSnapshotsCaptureAndRecallFromTheKeysWithTheStoredFade)
{
    using Symbol = PCM91Theme::LeadingSymbol;
    // The sound read from the device has no starting preset: the empty cards take no click, look
    // it (dimmed) and say what they wait for instead of promising a capture.
    auto& strip = go().snapshots();
    // States the starting point: a sound read from the edit buffer does not by itself say which
    // preset it came from. The first and the last card stand for the strip of 24.
    ASSERT_FALSE(view().canCaptureComparisonSnapshot());
    ASSERT_TRUE(runMessageLoopUntil([&] { return !strip.card(0).isEnabled() && !strip.card(23).isEnabled(); }, 5.0));
    EXPECT_TRUE(strip.card(0).getTooltip().startsWith(
        "Snapshot 1 captures once the edited sound has a known starting preset: open a factory or Native Preset"))
        << strip.card(0).getTooltip();
    // Has to be measured while the card is still disabled. It is the reference for the brightness
    // check after the preset has loaded.
    const int dimmed = brightestInk(strip.card(0));

    // A factory preset loaded for editing gives the snapshots their starting preset.
    device->programs[{0, 5}] = hall();
    // Program 0.5 gets the Hall, so the sound that is loaded next has known contents and the
    // ranges from hall().
    const auto& presets = view().libraryPresets();
    const auto entry = std::find_if(presets.begin(), presets.end(),
                                    [](const PCMLibraryPreset& p) { return p.bank == 0 && p.program == 5; });
    ASSERT_NE(entry, presets.end());
    // The entry points into the view's own list, so it is used right away, before the message loop
    // runs again and could change that list.
    view().loadLibraryPresetForEditing(*entry, {});
    // forwardProgramChanges() stands first in the condition so that it is called on every turn of
    // the wait, whatever the second part says.
    ASSERT_TRUE(runMessageLoopUntil(
        [&] { return forwardProgramChanges() && view().canCaptureComparisonSnapshot(); }, 15.0))
        << session().readStatus().value_or("");

    // Now the empty cards capture: drawn bright, with the camera that waits for a capture.
    ASSERT_TRUE(runMessageLoopUntil([&] { return strip.card(0).isEnabled(); }, 5.0));
    EXPECT_EQ(strip.card(0).getTooltip(), "Capture the current edited sound in Snapshot 1");
    // The margin of 40 keeps small differences in how text is smoothed from passing for a card
    // that has become bright.
    EXPECT_GT(brightestInk(strip.card(0)), dimmed + 40) << dimmed;
    EXPECT_TRUE(test::drawsSymbol(strip.card(0), strip.cardSymbolBounds(0), Symbol::cameraWithEllipsis, 100));

    // The stored 0.3 is shown as 0.25 s, so the stored number is not used as it stands. The recall
    // tooltip at the end expects the same 0.25 s.
    shell->defaults().set("pcm91SnapshotFadeDuration", 0.3);
    ASSERT_TRUE(runMessageLoopUntil([&] { return strip.fadeButton().getButtonText() == "Fade: 0.25 s"; }, 5.0))
        << strip.fadeButton().getButtonText();
    // Cards count from 0 and their labels from 1 with two digits: card 0 reads "01" and card 23
    // reads "24".
    for (int p = 0; p < 24; ++p)
        EXPECT_EQ(strip.cardModel(p).number(), fmt::format("{:02d}", p + 1));
    // With no snapshot captured there is no set to save. The button is checked again after the
    // first capture, when it has to be enabled.
    EXPECT_FALSE(strip.saveSetButton().isEnabled());

    const juce::ModifierKeys ctrlAlt(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier);
    // Shift makes the difference between the two keys: Ctrl+Alt+Shift+5 captures and Ctrl+Alt+5,
    // further down, recalls. Key 5 belongs to card index 4.
    EXPECT_TRUE(press(juce::KeyPress('5', ctrlAlt.withFlags(juce::ModifierKeys::shiftModifier), 0)));
    ASSERT_TRUE(runMessageLoopUntil([&] { return !strip.cardModel(4).isEmpty(); }, 5.0))
        << session().readStatus().value_or("") << session().errorText().value_or("");
    // A copy, not a reference. It stays the expected sound even if the strip changes its card
    // while the sound is edited and recalled.
    const auto captured = *strip.cardModel(4).snapshot;
    EXPECT_TRUE(strip.cardModel(4).active);
    EXPECT_TRUE(runMessageLoopUntil(
        [&] { return test::drawsSymbol(strip.card(4), strip.cardSymbolBounds(4), Symbol::playFill); }, 5.0));
    EXPECT_TRUE(runMessageLoopUntil([&] { return strip.saveSetButton().isEnabled(); }, 5.0));

    // Move the sound on the device, then recall the snapshot: the device comes back over the fade.
    // Mix can be edited live once the device has described it.
    ASSERT_TRUE(runMessageLoopUntil(
        [&] {
            const auto& list = session().editorMetadata();
            return std::any_of(list.begin(), list.end(), [](const EditorParameterMetadata& m) {
                return m.key == PCMParameterKey{1, 0} && m.cameFromDevice;
            });
        },
        15.0));
    view().setType1Value(0, PCMParameterValue::fromAbsoluteValue(90));
    // Reads the device afresh on each call, so one lambda serves both the wait and the failure
    // messages.
    const auto mixOnDevice = [&] { return device->currentEditBuffer.type1Parameters[0].absoluteValue(); };
    ASSERT_TRUE(runMessageLoopUntil([&] { return mixOnDevice() == 90; }, 5.0))
        << mixOnDevice() << " " << session().readStatus().value_or("");
    // Guards the meaning of the recall. If the snapshot itself had Mix at 90, the device would
    // look restored without having received anything.
    ASSERT_NE(captured.effect.type1Parameters[0].absoluteValue(), 90);
    EXPECT_TRUE(press(juce::KeyPress('5', ctrlAlt, 0)));
    // Compares every Type 1 parameter, not Mix alone, and on both sides. A fade that stopped half
    // way or left another parameter behind would not pass.
    ASSERT_TRUE(runMessageLoopUntil(
        [&] {
            return device->currentEditBuffer.type1Parameters == captured.effect.type1Parameters &&
                   session().effect()->type1Parameters == captured.effect.type1Parameters;
        },
        10.0))
        << mixOnDevice() << " " << session().readStatus().value_or("") << session().errorText().value_or("");
    // The expected text is put together from the captured name, the card's location label and the
    // fade read from the stored defaults, so it follows those sources instead of repeating their
    // values.
    EXPECT_EQ(strip.cardModel(4).tooltip(SnapshotFadeDuration::current(shell->defaults())),
              captured.name + ": morph its parameter values over 0.25 s without reloading or reading the current " +
                  strip.cardModel(4).locationLabel() + " preset");
}

TEST_F(EditPageWindow, TheQuickLibraryButtonOpensTheWindowsQuickLibraryAgainAfterItClosedItself)
{
    auto& button = edit()->quickLibraryButton();
    ASSERT_TRUE(runMessageLoopUntil([&] { return button.isShowing(); }, 5.0));
    // Each round opens the popover and closes it in another way. A page that only flipped its own
    // flag would be out of step after the second way, and its next click would close what is
    // already gone.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        click(button);
        ASSERT_TRUE(runMessageLoopUntil([&] { return shell->content().quickLibrary() != nullptr; }, 5.0));
        if (round == 0) {
            // The button closes what it opened.
            click(button);
        } else {
            // The popover goes by itself; the page's next click opens it again at once.
            shell->content().closeQuickLibrary();
        }
        ASSERT_TRUE(runMessageLoopUntil([&] { return shell->content().quickLibrary() == nullptr; }, 5.0));
    }
    // One click has to be enough. This is the case where the popover was closed from the content
    // and not through the button.
    click(button);
    EXPECT_TRUE(runMessageLoopUntil([&] { return shell->content().quickLibrary() != nullptr; }, 5.0));
}

TEST_F(EditPageWindow, TheSymbolsTheFontLacksDrawAsShapes)
{
    using Symbol = PCM91Theme::LeadingSymbol;
    // While discovery runs, the full expert page's status strip leads with a circled i; then a check mark.
    shell->window().setSize(1440, 900);
    // Expert mode is set, and the strip looked at, before anything waits for discovery. The info
    // symbol belongs to the time when the strip is not yet complete, so waiting first would miss
    // it.
    shell->presentation().setPreferredViewMode(CantorelViewMode::expert);
    auto& strip = edit()->statusStrip();
    ASSERT_TRUE(runMessageLoopUntil([&] { return strip.isShowing() && !strip.isComplete(); }, 5.0));
    // The strip's mark is dimmed white on the page's dark ground.
    EXPECT_TRUE(test::drawsSymbol(strip, strip.infoSymbolBounds(), Symbol::info, 100));
    ASSERT_TRUE(awaitMetadataDiscovery());
    EXPECT_TRUE(runMessageLoopUntil([&] { return strip.isComplete(); }, 5.0));

    // Compact, Quick Library is a magnifying glass alone, still named by its title; full, it is words.
    auto& quick = edit()->quickLibraryButton();
    // Narrow comes first and wide second, so the button is seen both without its words and after
    // it gets them back.
    for (const auto& [width, height, compact] : {std::tuple{980, 680, true}, std::tuple{1440, 900, false}}) {
        SCOPED_TRACE(width);
        shell->window().setSize(width, height);
        // The init-capture copies the structured binding into an ordinary variable of the lambda.
        // The wait asks for the chrome and the symbol together, since the button may change a turn
        // later than the page.
        ASSERT_TRUE(runMessageLoopUntil(
            [&, compact = compact] {
                return edit()->isCompactChromeShown() == compact && quick.isShowing() &&
                       PCM91Theme::leadingSymbol(quick) == (compact ? Symbol::magnifyingGlass : Symbol::none);
            },
            5.0));
        // The title stays the same at both sizes while the button's text goes empty in the compact
        // one. Without the title the symbol alone would leave the button nameless.
        EXPECT_EQ(quick.getTitle(), "Quick Library");
        EXPECT_EQ(quick.getButtonText(), compact ? "" : "Quick Library");
        if (compact) {
            EXPECT_TRUE(test::drawsSymbol(quick, quick.symbolBounds(), Symbol::magnifyingGlass));
        }
    }

    // Search history is a clock whose rim runs back as an arrow, in the Quick Library and on the
    // library page, named by its title.
    shell->content().showQuickLibrary();
    ASSERT_TRUE(runMessageLoopUntil(
        [&] { return shell->content().quickLibrary() && shell->content().quickLibrary()->isShowing(); }, 5.0));
    // Shared by the two places that have this button. A failed ASSERT leaves only this lambda,
    // which has to return nothing for that to compile.
    const auto drawsHistory = [&](LeadingSymbolButton& button) {
        ASSERT_TRUE(runMessageLoopUntil([&] { return button.isShowing(); }, 5.0));
        EXPECT_TRUE(test::drawsSymbol(button, button.symbolBounds(), Symbol::clockWithArrow));
        EXPECT_EQ(button.getTitle(), "Search history");
        EXPECT_EQ(button.getButtonText(), "");
    };
    drawsHistory(shell->content().quickLibrary()->searchHistoryButton());
    // The popover is closed before the section changes, so the second check looks at the library
    // page's own button with nothing lying over it.
    shell->content().closeQuickLibrary();
    shell->content().state().select(AppSection::library);
    ASSERT_TRUE(runMessageLoopUntil([&] { return shell->content().libraryView() != nullptr; }, 10.0));
    drawsHistory(shell->content().libraryView()->searchHistoryButton());
}

TEST_F(EditPageWindow, TheCompactRowsNativePresetsOpenTheChosenPresetAndResetTheTempoMemoryOnEdit)
{
    // Two Native Presets on the same factory base: Mix plain at 50, and Mix in tempo mode.
    const auto folder = session().libraryFolders().nativePresets();
    // The folder need not exist in a fresh session, and the write below needs it.
    std::filesystem::create_directories(folder);
    for (const bool tempo : {false, true}) {
        PCM91NativePreset preset;
        preset.name = tempo ? "Warm Tempo" : "Warm";
        preset.baseFactoryBank = 0;
        preset.baseFactoryProgram = 2;
        preset.baseFactoryName = "Factory 0.02";
        preset.effect = hall();
        preset.effect.name = preset.name;
        // The two files differ in their name and in this one parameter, so a change in the tempo
        // memory can only come from how Mix is stored.
        preset.effect.type1Parameters[0] =
            tempo ? PCMParameterValue::fromTempo(1, 4) : PCMParameterValue::fromAbsoluteValue(50);
        // The write returns something that tests false on success, hence ASSERT_FALSE.
        ASSERT_FALSE(writeFileAtomically(folder / (preset.name + ".pcm91native"),
                                         NativePresetFileDocument::encodePreset(preset)));
    }
    view().scanNativePresetFolder();
    // Waits for exactly two files. The menu is built from this list, so choosing earlier could
    // find no item with the title.
    ASSERT_TRUE(runMessageLoopUntil([&] { return view().nativePresetFiles().size() == 2; }, 5.0));
    ASSERT_TRUE(runMessageLoopUntil([&] { return edit()->nativePresetsButton().isShowing(); }, 5.0))
        << "the compact window shows the row";

    const auto choose = [&](const std::string& title) { return chooseNativePreset(title); };
    // A reference to the live memory. Each condition below reads its present contents, not those
    // of this moment.
    const auto& memory = shell->content().tempoMemory();
    const PCMParameterKey mix{1, 0};

    // Offline the two opens share one tempo context, so only the reset forgets Mix's plain value.
    EditorSessionViewAdapter(shell->session()).setOfflineMode(true);
    ASSERT_TRUE(choose("Warm"));
    // First shows that the memory has learned Mix's plain 50. Without this step an empty memory at
    // the end would prove nothing.
    ASSERT_TRUE(runMessageLoopUntil(
        [&] { return session().effect()->name == "Warm" && memory.values().count(mix) && memory.values().at(mix) == 50; },
        5.0));
    const auto context = memory.activeContext();
    ASSERT_TRUE(choose("Warm Tempo"));
    ASSERT_TRUE(runMessageLoopUntil([&] { return session().effect()->name == "Warm Tempo"; }, 5.0));
    // The context has to be the one from before. If it had changed, the plain value could have
    // vanished with the old context and the reset would not have been tested.
    EXPECT_EQ(memory.activeContext(), context);
    EXPECT_TRUE(runMessageLoopUntil([&] { return memory.values().count(mix) == 0; }, 5.0))
        << "the tempo memory kept the plain value of the sound before";
    EXPECT_EQ(shell->content().pageTitle(), "Edit");
}

TEST_F(EditPageWindow, ANativePresetChosenOnlineRightAfterStartUpBringsTheDeviceToItsSavedValues)
{
    // Saved over the factory program 0.02 and chosen before the discovery after start-up has ended.
    // The device ends at its saved values: without a device map they go as one whole sound.
    PCM91NativePreset preset;
    preset.name = "Bright";
    preset.baseFactoryBank = 0;
    preset.baseFactoryProgram = 2;
    preset.baseFactoryName = "Factory 0.02";
    // Starts from the device's own copy of program 0.2, so apart from the name the preset differs
    // from its base only in the two parameters set below.
    preset.effect = device->programs.at({0, 2});
    preset.effect.name = preset.name;
    // Two distinct values in neighbouring parameters, 55 and 44, also show that neither is swapped
    // nor left out on the way to the device.
    preset.effect.type1Parameters[0] = PCMParameterValue::fromAbsoluteValue(55);
    preset.effect.type1Parameters[1] = PCMParameterValue::fromAbsoluteValue(44);
    const auto folder = session().libraryFolders().nativePresets();
    std::filesystem::create_directories(folder);
    ASSERT_FALSE(writeFileAtomically(folder / "Bright.pcm91native", NativePresetFileDocument::encodePreset(preset)));
    view().scanNativePresetFolder();
    ASSERT_TRUE(runMessageLoopUntil([&] { return view().nativePresetFiles().size() == 1; }, 5.0));
    // The test is about the online path. Offline, choosing a preset would say nothing about what
    // reaches the device.
    ASSERT_FALSE(view().offlineMode());

    ASSERT_TRUE(chooseNativePreset("Bright"));
    // Inside this test the name hides the fixture's onDevice method. It is a reference to the
    // device's live parameters, so the wait below sees them change.
    const auto& onDevice = device->currentEditBuffer.type1Parameters;
    ASSERT_TRUE(runMessageLoopUntil(
        [&] {
            // The status, with its closing space after the name, says that the load has ended, and
            // the two values say that it arrived. Either could come first, so both are awaited.
            return forwardProgramChanges() &&
                   view().readStatus().value_or("").starts_with("Loaded Native Preset Bright ") &&
                   onDevice[0].absoluteValue() == 55 && onDevice[1].absoluteValue() == 44;
        },
        60.0))
        << session().readStatus().value_or("") << " | " << session().errorText().value_or("");
    // The wait looked at two parameters only. This compares all of them, since the preset is
    // expected to have gone to the device as a whole.
    EXPECT_EQ(device->currentEditBuffer.type1Parameters, preset.effect.type1Parameters);
    const std::string status = session().readStatus().value_or("");
    // Without a device map the editor cannot know the factory program's algorithm: the preset went whole.
    EXPECT_EQ(status, "Loaded Native Preset Bright from P0 0.2 · the editor does not know which algorithm P0 0.2 "
                      "holds, so its whole sound went to the PCM.");
    EXPECT_EQ(session().effect()->name, "Bright");
    EXPECT_EQ(shell->content().pageTitle(), "Edit");
}

TEST_F(EditPageWindow, OfflineEditsShowInTheHeaderAndCtrlIOpensEffectInfoUntilEsc)
{
    shell->window().setSize(1440, 900);
    // The header belongs to the full window, so the compact chrome has to be gone before its
    // status text means anything.
    ASSERT_TRUE(runMessageLoopUntil([&] { return !edit()->isCompactChromeShown(); }, 5.0));
    auto& header = edit()->header();
    // Going offline comes before the edit, so the new ADJUST value of 99 stays in the editor and
    // the header has both OFFLINE and MODIFIED to report.
    view().setOfflineMode(true);
    view().setControlValue(4, 99);
    // The algorithm's name is taken from the view's facts, while the number 3 is written out and
    // comes from concertHall.
    const auto expected =
        "OFFLINE · " + view().presetFacts().algorithmName + " · Algorithm 3 · MODIFIED";
    ASSERT_TRUE(runMessageLoopUntil([&] { return header.statusText() == expected; }, 5.0))
        << header.statusText() << " | " << session().effect()->type1Parameters[0].absoluteValue() << " | "
        << session().readStatus().value_or("") << " | " << view().eventLogBuffer().front();
    EXPECT_TRUE(header.isShowing());

    // The read-only name says why it cannot be renamed where the pointer finds it.
    EXPECT_EQ(header.tooltipAt(header.nameLayout().name.getCentre()), PCM91PresetHeaderModel::readOnlyNameTooltip);
    EXPECT_TRUE(header.nameLayout().badge.isEmpty()) << "no USER badge on a sound from the device";

    // Shows that the popover is closed at first, so the key below is what opens it.
    ASSERT_EQ(edit()->effectInfo(), nullptr);
    EXPECT_TRUE(press(juce::KeyPress('i', juce::ModifierKeys::ctrlModifier, 0)));
    ASSERT_TRUE(runMessageLoopUntil([&] { return edit()->effectInfo() && edit()->effectInfo()->isShowing(); }, 5.0));
    EXPECT_EQ(edit()->effectInfo()->inputs().name, "Hall");
    EXPECT_EQ(edit()->effectInfo()->adjustText(), "not documented");
    EXPECT_EQ(edit()->effectInfo()->content().algorithm,
              view().presetFacts().algorithmName + " · Algorithm 3");
    EXPECT_EQ(edit()->effectInfo()->content().footer, "Ctrl+I or Esc closes");
    EXPECT_EQ(edit()->effectInfo()->getWidth(), PresetGuidePanel::width);
    EXPECT_EQ(edit()->effectInfo()->getParentComponent(), &shell->content()) << "over the window's content";
    EXPECT_TRUE(press(juce::KeyPress(juce::KeyPress::escapeKey)));
    ASSERT_TRUE(runMessageLoopUntil([&] { return edit()->effectInfo() == nullptr; }, 5.0));
    EXPECT_FALSE(edit()->state().showingEffectInfo.get());

    // A press inside the popover keeps it; one outside closes it, and Ctrl+I opens it again.
    EXPECT_TRUE(press(juce::KeyPress('i', juce::ModifierKeys::ctrlModifier, 0)));
    ASSERT_TRUE(runMessageLoopUntil([&] { return edit()->effectInfo() && edit()->effectInfo()->isShowing(); }, 5.0));
    auto* popover = edit()->effectInfo();
    // Clicked near its edge instead of its middle. There is no wait for the result, since a press
    // that closes the popover clears the flag at once.
    click(*popover, 0.1f);
    ASSERT_TRUE(edit()->state().showingEffectInfo.get()) << "a press closes at once or not at all";
    ASSERT_EQ(edit()->effectInfo(), popover);
    // The page's own margin, left of the action row.
    const auto margin = shell->window().getLocalPoint(edit(), juce::Point<int>(4, edit()->header().getBottom() + 20));
    mouse(margin.toFloat(), juce::ModifierKeys::leftButtonModifier);
    mouse(margin.toFloat(), juce::ModifierKeys());
    ASSERT_TRUE(runMessageLoopUntil([&] { return edit()->effectInfo() == nullptr; }, 5.0));
    EXPECT_FALSE(edit()->state().showingEffectInfo.get());
    // Opens it a third time, after a dismissal by the pointer. Together with the Esc case this
    // covers both ways in which the flag has to be cleared.
    EXPECT_TRUE(press(juce::KeyPress('i', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_TRUE(runMessageLoopUntil([&] { return edit()->effectInfo() && edit()->effectInfo()->isShowing(); }, 5.0));
}

TEST_F(EditPageWindow, TheCreativeRowRunsRandomFXWithOneUndoStepAndWildFXOnTheDevice)
{
    auto& creative = edit()->creativeControls();
    auto& randomFX = creative.randomFXButton();
    // The undo history is compared with this starting position, not with zero, so steps made while
    // starting up do not matter.
    const int steps = view().historyPosition();
    // A copy of the whole sound. The action replaces the session's effect, and a reference would
    // compare the new sound with itself.
    const auto before = *session().effect();
    ASSERT_TRUE(runMessageLoopUntil([&] { return randomFX.isEnabled() && randomFX.isShowing(); }, 10.0));
    click(randomFX);
    // The busy state has to be seen first. Otherwise the wait for "not busy" below could end
    // before the action had begun.
    ASSERT_TRUE(runMessageLoopUntil([&] { return view().isCreativeRandomBusy(); }, 5.0));
    EXPECT_TRUE(runMessageLoopUntil([&] { return !randomFX.isEnabled(); }, 2.0))
        << "the row waits while a Creative action runs";
    ASSERT_TRUE(runMessageLoopUntil(
        [&] {
            // The sound has to differ as well as the work be over, because an action that failed
            // would also leave the row idle.
            return forwardProgramChanges() && !view().isCreativeRandomBusy() &&
                   *session().effect() != before;
        },
        20.0))
        << session().readStatus().value_or("") << session().errorText().value_or("");
    EXPECT_EQ(session().effect()->name, device->currentEditBuffer.name) << "the device's new preset is edited";
    // rfind with position 0 looks at the start of the text only and gives 0 for a match, so this
    // tests a prefix. The name of the loaded preset that follows is random.
    EXPECT_EQ(session().readStatus().value_or("").rfind("Random FX loaded", 0), 0u) << *session().readStatus();
    // Exactly one more step: a load that also recorded its individual parameters would go past
    // this number and fail.
    ASSERT_TRUE(
        runMessageLoopUntil([&] { return view().historyPosition() == steps + 1; }, 10.0))
        << view().historyPosition() << " steps, had " << steps;

    // Wild FX loads another factory preset on the device, reads its ranges and sends wild values
    // over it: one more undo step.
    auto& wildFX = creative.wildFXButton();
    // The row is disabled during an action, and a click on a disabled button does nothing, so the
    // test waits for the first action to let go of it.
    ASSERT_TRUE(runMessageLoopUntil([&] { return wildFX.isEnabled(); }, 10.0));
    const auto beforeWild = *session().effect();
    // The count before the click. Wild FX has to select at least one more program on the device,
    // which tells it apart from merely changing values in place.
    const auto selections = device->transport()->sentProgramSelections().size();
    click(wildFX);
    ASSERT_TRUE(runMessageLoopUntil([&] { return view().isCreativeRandomBusy(); }, 5.0));
    // The device first describes the new preset's parameters: a sanitized build takes its time.
    ASSERT_TRUE(runMessageLoopUntil(
        [&] { return forwardProgramChanges() && !view().isCreativeRandomBusy(); }, 60.0))
        << session().readStatus().value_or("") << session().errorText().value_or("");
    EXPECT_GT(device->transport()->sentProgramSelections().size(), selections);
    EXPECT_EQ(session().readStatus().value_or("").rfind("Wild FX created from", 0), 0u) << *session().readStatus();
    EXPECT_NE(*session().effect(), beforeWild);
    // Loading the preset and sending the wild values are separate steps on the device, yet
    // together they may add one undo step only: steps + 2 counts the Random FX before it.
    EXPECT_TRUE(
        runMessageLoopUntil([&] { return view().historyPosition() == steps + 2; }, 10.0))
        << view().historyPosition() << " steps, had " << steps;
    // The values may still be on their way when the action reports its end, so the comparison with
    // the device is awaited rather than made once.
    EXPECT_TRUE(runMessageLoopUntil(
        [&] { return device->currentEditBuffer.type1Parameters == session().effect()->type1Parameters; }, 10.0))
        << "the wild values reach the device";
}

TEST_F(EditPageWindow, TheGoPageDrawsInTheCompactAndTheFullWindow)
{
    ASSERT_TRUE(awaitMetadataDiscovery());
    publishSoftRow({0xE0, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                    std::nullopt, std::nullopt, std::nullopt},
                   {{0, "Sweep"}});
    ASSERT_TRUE(runMessageLoopUntil([&] { return go().controlCard(0) != nullptr; }, 5.0));
    for (const auto& [width, height, compact, name] : {std::tuple{980, 680, true, "go-page-compact.png"},
                                                        std::tuple{1440, 900, false, "go-page-full.png"}}) {
        shell->window().setSize(width, height);
        // Waits for the content's width as well as the chrome. A picture taken between the two
        // would show the page in the old layout.
        ASSERT_TRUE(runMessageLoopUntil(
            [&, width = width, compact = compact] {
                return shell->content().getWidth() == width && edit()->isCompactChromeShown() == compact;
            },
            5.0))
            << width;
        // The header and the compact title take each other's place: compact has no header, and its
        // title shows the name alone.
        ASSERT_TRUE(runMessageLoopUntil([&, compact = compact] { return edit()->header().isShowing() == !compact; }, 5.0));
        if (compact) {
            EXPECT_EQ(edit()->compactTitle(), "Hall");
        }
        EXPECT_TRUE(go().isShowing());
        screenshot(name);
    }
}

TEST_F(EditPageWindow, TheEffectPagesAdjustCardNamesWhatThePresetPatchesToAdjust)
{
    shell->window().setSize(1440, 900);
    shell->presentation().setPreferredViewMode(CantorelViewMode::expert);
    // The presentation's view mode and the page's own detail mode are separate settings. The
    // second, with page 0, is what brings up the Pro page that holds this ADJUST card.
    edit()->state().selectMode(CantorelDetailMode::expert);
    edit()->state().selectPage(0);
    ASSERT_TRUE(runMessageLoopUntil([&] { return edit()->proAdjustCard() && edit()->proAdjustCard()->isShowing(); }, 5.0));
    EXPECT_TRUE(runMessageLoopUntil(
        [&] { return edit()->proAdjustSummary() == "ADJUST is not patched to any parameter in this preset."; }, 5.0))
        << edit()->proAdjustSummary();

    // The device's preset patches ADJUST to Mix; read again, the line names it.
    const auto& list = session().editorMetadata();
    // The entry supplies the section, the name and the destination numbers. It is used up before
    // readPCM() below, since a new read may replace the list it points into.
    const auto mix = std::find_if(list.begin(), list.end(),
                                  [](const EditorParameterMetadata& m) { return m.key == PCMParameterKey{1, 0}; });
    ASSERT_NE(mix, list.end());
    const auto expected = "Patched to: " + mix->sectionTitle() + " " + mix->parameterName;
    PCMPatch patch;
    patch.isConnected = true;
    // Source 157 is ADJUST. The destination is copied from the metadata, so the patch points at
    // Mix by the same two numbers the page uses to look up its name.
    patch.sourceIndex = 157; // ADJUST
    patch.destinationListID = mix->destinationListID;
    patch.destinationListIndex = mix->destinationListIndex;
    // Two points are in use, although the vector is sized to the full number stored for a patch.
    // Point 0 keeps its defaults and point 1 is set to {127, 1024}.
    patch.pointCount = 2;
    patch.points.resize(PCMPatch::storedPointCount);
    patch.points[1] = {127, 1024};
    // Changes the device behind the editor's back, so the summary cannot know of it until
    // readPCM() has fetched the buffer again.
    device->currentEditBuffer.patches.at(0) = patch;
    view().readPCM();
    EXPECT_TRUE(runMessageLoopUntil([&] { return edit()->proAdjustSummary() == expected; }, 10.0))
        << edit()->proAdjustSummary() << " | " << session().readStatus().value_or("");
}

// Layout measurements find the parts of the Edit page by component ID, each where the page shows it.
TEST_F(EditPageWindow, LayoutMeasurementsFindEachPartOfTheGoPageByItsID)
{
    ASSERT_TRUE(awaitMetadataDiscovery());
    // All ten slots are assigned, so ten cards are laid out. The entries from 0x10 on have no
    // catalog names, but each still has to have a place in the grid.
    publishSoftRow({0xE0, 0xE1, 0xE2, 0xE3, 0x10, 0x11, 0x12, 0x20, 0x21, 0x22}, {{0, "Sweep"}, {1, "Depth"}});
    ASSERT_TRUE(runMessageLoopUntil([&] { return go().slots().size() == 10; }, 5.0));

    auto& content = shell->content();
    // Walks the component tree from the window's content and returns the first component with this
    // ID, or null.
    const auto find = [&](const juce::String& id) {
        std::function<juce::Component*(juce::Component&)> search = [&](juce::Component& c) -> juce::Component* {
            if (c.getComponentID() == id)
                return &c;
            for (auto* child : c.getChildren())
                if (auto* found = search(*child))
                    return found;
            return nullptr;
        };
        return search(content);
    };
    // Gives the place of a part in the content's coordinates, so parts with different parents can
    // be compared. A part that is missing or hidden gives an empty rectangle, and the tests below
    // read that as "not shown".
    const auto frame = [&](const juce::String& id) {
        auto* c = find(id);
        return c && c->isShowing() ? content.getLocalArea(c, c->getLocalBounds()) : juce::Rectangle<int>();
    };
    // Edges that touch count as above. Two empty frames would also pass, since both lie at 0, so
    // the parts are first checked to be non-empty.
    const auto above = [&](const juce::String& upper, const juce::String& lower) {
        return frame(upper).getBottom() <= frame(lower).getY();
    };

    for (const bool compact : {true, false}) {
        SCOPED_TRACE(compact ? "compact" : "full");
        shell->window().setSize(compact ? 980 : 1440, compact ? 680 : 900);
        if (!compact)
            shell->presentation().setPreferredViewMode(CantorelViewMode::expert);
        // The row that names the source exists in the full window only, so the compact round must
        // not wait for it.
        ASSERT_TRUE(runMessageLoopUntil(
            [&] {
                return edit()->isCompactChromeShown() == compact && !frame("simple.soft-row-grid").isEmpty() &&
                       (compact || !frame("simple.soft-row-source").isEmpty());
            },
            5.0));
        std::vector<juce::String> ids{"content", "viewport", "detail.root", "simple.adjust", "simple.soft-row-title",
                                      "simple.soft-row-grid", "simple.quick-snapshots"};
        if (!compact)
            ids.insert(ids.end(), {"chrome.connection", "chrome.divider", "chrome.preset", "chrome.actions",
                                   "chrome.creative-random", "simple.soft-row-source"});
        for (const auto& id : ids)
            EXPECT_FALSE(frame(id).isEmpty()) << id;

        const auto grid = frame("simple.soft-row-grid");
        // Every card has to lie wholly inside the grid, not merely overlap it: contains() fails if
        // a single edge sticks out.
        for (int i = 0; i < 10; ++i) {
            const auto card = frame("simple.soft-row-card." + juce::String(i));
            EXPECT_FALSE(card.isEmpty()) << i;
            EXPECT_TRUE(grid.contains(card)) << i;
        }
        EXPECT_TRUE(frame("detail.root").contains(frame("viewport")));
        EXPECT_TRUE(above("simple.adjust", "simple.soft-row-title"));
        EXPECT_TRUE(above("simple.soft-row-title", "simple.soft-row-grid"));
        EXPECT_TRUE(above("simple.soft-row-grid", "simple.quick-snapshots"));
        EXPECT_TRUE(frame("simple.adjust").contains(content.getLocalArea(go().adjustCard(), go().adjustCard()->getLocalBounds())));
        if (!compact) {
            EXPECT_TRUE(above("chrome.connection", "detail.root"));
            EXPECT_TRUE(above("chrome.preset", "chrome.actions"));
            EXPECT_TRUE(above("chrome.actions", "viewport"));
            EXPECT_TRUE(frame("chrome.actions").contains(frame("chrome.creative-random")));
        }
    }
}

// The brightest ink of a component's picture inside `area` (the component's coordinates): what a
// mark drawn there looks like on the page's dark ground.
juce::Colour brightestInk(juce::Component& component, juce::Rectangle<int> area)
{
    // Pictures the whole component and then looks at the given area only. Children and the ground
    // are included, so a small mark is judged as it appears on the page.
    const auto image = component.createComponentSnapshot(component.getLocalBounds(), true, 1.0f);
    // Starts from black and replaces it only with something strictly brighter. An area with
    // nothing drawn in it therefore gives black, which fails each of the colour checks below.
    juce::Colour best = juce::Colours::black;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x) {
            const auto pixel = image.getPixelAt(x, y);
            if (pixel.getPerceivedBrightness() > best.getPerceivedBrightness())
                best = pixel;
        }
    return best;
}

TEST_F(EditPageWindow, AltClickAnywhereOnAControlCardRestoresTheLoadedValueOnTheDevice)
{
    // The full window's Expert view: every control card has its exact field.
    shell->window().setSize(1440, 900);
    shell->presentation().setPreferredViewMode(CantorelViewMode::expert);
    ASSERT_TRUE(awaitMetadataDiscovery());
    publishSoftRow({0xE0, 0xE1}, {{0, "Sweep"}, {1, "Depth"}});
    ASSERT_TRUE(runMessageLoopUntil([&] { return go().controlCard(1) && go().controlCard(1)->exactField(); }, 5.0));
    // A copy of the sound as it was loaded. The edits below change the session's effect, and this
    // stays the value to which an Alt-click must return.
    const auto baseline = view().loadedEffectBaseline();
    ASSERT_TRUE(baseline.has_value());

    // Control 4 is ADJUST, and any other number means the card in slot 1. The loop below uses 4
    // and 1 only.
    const auto cardFor = [&](int control) { return control == 4 ? go().adjustCard() : go().controlCard(1); };
    for (const int control : {4, 1}) {
        const uint8_t loaded = control == 4 ? baseline->adjust.lastValue : baseline->customControls[1].lastValue;
        // The slider, the exact field and the card's own ground, just inside its rounded edge.
        for (const char* part : {"slider", "exact field", "background"}) {
            SCOPED_TRACE(std::string(part) + " of control " + std::to_string(control));
            // Always differs from the loaded value: Depth, loaded at 20, goes to 90, and a control
            // loaded at 90 would go to 100. Otherwise the restore could not be told from no
            // change.
            const uint8_t moved = uint8_t(loaded == 90 ? 100 : 90);
            view().setControlValue(control, moved);
            view().sendControlValueLive(control, moved);
            ASSERT_TRUE(runMessageLoopUntil([&] { return onDevice(control) == moved; }, 5.0));
            // Looked up anew in each round, after the value has changed, so it is the card now on
            // the page.
            auto* card = cardFor(control);
            ASSERT_NE(card, nullptr);
            reveal(*card);
            juce::Component* target = card;
            // The default target is the card itself, half way across and 3 pixels below its top
            // edge, where neither the slider nor the field lies.
            juce::Point<int> at(card->getWidth() / 2, 3);
            if (std::string(part) == "slider")
                target = card->slider(), at = target->getLocalBounds().getCentre();
            else if (std::string(part) == "exact field")
                target = card->exactField(), at = target->getLocalBounds().getCentre();
            ASSERT_TRUE(target != nullptr && target->isShowing());
            const auto where = inWindow(*target, at);
            const juce::ModifierKeys alt(juce::ModifierKeys::altModifier);
            // Pressed with Alt and the left button, released with Alt alone, as a real Alt-click
            // ends with the key still held.
            mouse(where, alt.withFlags(juce::ModifierKeys::leftButtonModifier));
            mouse(where, alt);
            // The modifiers are a static of JUCE, shared by all components. Left at Alt, they
            // would turn the next plain click into another restore.
            juce::ModifierKeys::currentModifiers = {};
            ASSERT_TRUE(runMessageLoopUntil([&] { return onDevice(control) == loaded && inEditor(control) == loaded; },
                                            5.0))
                << "device " << int(onDevice(control)) << ", editor " << int(inEditor(control));
            EXPECT_FALSE(card->exactField()->editor()) << "the field did not open for the Alt-click";
        }
        // The card's context menu offers the same.
        view().setControlValue(control, 77);
        view().sendControlValueLive(control, 77);
        ASSERT_TRUE(runMessageLoopUntil([&] { return onDevice(control) == 77; }, 5.0));
        bool found = false;
        // Kept in a variable because the iterator below refers to the menu while it runs.
        const auto menu = cardFor(control)->resetArea().contextMenu();
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            if (it.getItem().text == OptionClickResetArea::restoreItem && it.getItem().isEnabled && it.getItem().action) {
                found = true;
                it.getItem().action();
            }
        ASSERT_TRUE(found) << "control " << control;
        ASSERT_TRUE(runMessageLoopUntil([&] { return onDevice(control) == loaded; }, 5.0)) << "control " << control;
    }

    // In Pro its ADJUST card restores; the Go page's cards, alive behind it, no longer take Alt-click.
    edit()->state().selectMode(CantorelDetailMode::expert);
    edit()->state().selectPage(0);
    ASSERT_TRUE(runMessageLoopUntil([&] { return edit()->proAdjustCard() && edit()->proAdjustCard()->isShowing(); }, 5.0));
    view().setControlValue(4, 33);
    view().sendControlValueLive(4, 33);
    ASSERT_TRUE(runMessageLoopUntil([&] { return onDevice(4) == 33; }, 5.0));
    // hitTest() is asked directly here and depends on the modifiers held at that moment, so they
    // are set by hand and cleared again after the two checks.
    juce::ModifierKeys::currentModifiers =
        juce::ModifierKeys(juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier);
    EXPECT_FALSE(go().adjustCard()->resetArea().hitTest(5, 5)) << "the hidden Go page is disarmed";
    EXPECT_TRUE(edit()->proAdjustCard()->resetArea().hitTest(5, 5));
    juce::ModifierKeys::currentModifiers = {};
    click(*edit()->proAdjustCard()->slider(), juce::ModifierKeys::altModifier);
    EXPECT_TRUE(runMessageLoopUntil([&] { return onDevice(4) == baseline->adjust.lastValue; }, 5.0))
        << int(onDevice(4));
}

TEST_F(EditPageWindow, EachSoftRowEntryCardDrawsItsMarkWithItsHelpText)
{
    shell->window().setSize(1440, 900);
    shell->presentation().setPreferredViewMode(CantorelViewMode::expert);
    ASSERT_TRUE(awaitMetadataDiscovery());
    // A confirmed Custom Control, a confirmed group and a slot the device has not named.
    publishSoftRow({0xE0, 0x45, 0x50}, {{0, "Sweep"}}, {{4, 5, "Group"}});
    // The marks come with the details of the Expert view, so the button and the mark of the last
    // slot are awaited together before any card is examined.
    ASSERT_TRUE(runMessageLoopUntil([&] { return go().openProButton(2) && go().entryMark(2); }, 5.0));

    using Symbol = PCM91SymbolMark::Symbol;
    // A named type for the rows of the table below, so the braces can be checked against it and
    // each row taken apart by name.
    struct Expected {
        size_t slot;
        Symbol symbol;
        const char* help;
    };
    // Slot 1 is 0x45, named by the catalog entry {4, 5}, and gets the seal. Slot 2 is 0x50,
    // without an entry, and gets the warning.
    for (const auto& [slot, symbol, help] :
         {Expected{1, Symbol::checkmarkSeal, "Exact Soft Row label read from VOR 91"},
          Expected{2, Symbol::exclamationTriangle,
                   "PCM confirmed that this preset slot is occupied, but its 0x24 name is unavailable"}}) {
        SCOPED_TRACE(slot);
        auto* mark = go().entryMark(slot);
        ASSERT_NE(mark, nullptr);
        reveal(*mark);
        ASSERT_TRUE(runMessageLoopUntil([&] { return mark->isShowing(); }, 5.0));
        EXPECT_EQ(mark->symbol(), symbol);
        EXPECT_EQ(mark->getTooltip().toStdString(), help);
        // Drawn in its own colour: green for the seal, orange for the warning.
        const auto ink = brightestInk(*mark, mark->getLocalBounds());
        if (symbol == Symbol::checkmarkSeal)
            EXPECT_TRUE(ink.getGreen() > 180 && ink.getRed() < 140) << ink.toDisplayString(false);
        else
            EXPECT_TRUE(ink.getRed() > 200 && ink.getGreen() > 100 && ink.getBlue() < 80) << ink.toDisplayString(false);
        // The pointer finds the help text.
        EXPECT_EQ(mark->getComponentAt(mark->getLocalBounds().getCentre()), mark);
    }
    // A row that mixes a control's card, captioned above it, with entries that frame their own
    // caption starts the three level.
    const auto top = go().entryCardFrame(0).getY();
    EXPECT_EQ(go().entryCardFrame(1).getY(), top);
    EXPECT_EQ(go().entryCardFrame(2).getY(), top);
    // Beyond a common top, the control's card and the group's card also end on one line, although
    // their captions are placed differently.
    EXPECT_EQ(go().entryCardFrame(1).getBottom(), go().entryCardFrame(0).getBottom());

    // The Custom Control's card carries the seal of its exact label.
    auto* control = go().controlCard(0);
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->showsSeal());
    EXPECT_EQ(control->seal().getTooltip(), "Exact Soft Row label read from VOR 91");
    screenshot("go-page-entry-marks.png");

    // Without the details the cards explain nothing and carry no marks.
    shell->presentation().setPreferredViewMode(CantorelViewMode::simple);
    // The Pro button stays and the mark goes, so the simple view drops the explanation but not the
    // way to Pro.
    ASSERT_TRUE(runMessageLoopUntil([&] { return go().openProButton(2) && !go().entryMark(2); }, 5.0));
    EXPECT_EQ(go().entryMark(1), nullptr);
    EXPECT_FALSE(go().controlCard(0)->showsSeal());
}

TEST_F(EditPageWindow, TheCompactTitlesModificationMarkTakesTheColourOfEachState)
{
    ASSERT_TRUE(runMessageLoopUntil([&] { return edit()->isCompactChromeShown(); }, 5.0));
    // The compact title has to be judged once discovery is over, when it can no longer change the
    // sound's state while the test is looking.
    ASSERT_TRUE(awaitMetadataDiscovery());
    auto& mark = edit()->compactMark();
    ASSERT_TRUE(runMessageLoopUntil([&] { return !mark.isVisible(); }, 5.0)) << "unmodified: no mark";
    EXPECT_EQ(edit()->compactTooltip(), edit()->compactTitle());

    // Pictures the content around the mark, with the mark's bounds converted into the content's
    // coordinates. It is called anew for each state, since the mark's colour changes without its
    // moving.
    const auto inkOfMark = [&] {
        auto& content = shell->content();
        return brightestInk(content, content.getLocalArea(&mark, mark.getLocalBounds()));
    };
    // Unsaved: red.
    view().setControlValue(4, 99);
    ASSERT_TRUE(runMessageLoopUntil([&] { return mark.isShowing(); }, 5.0));
    EXPECT_EQ(edit()->compactTooltip(), edit()->compactTitle() + " · MODIFIED, not saved");
    auto ink = inkOfMark();
    // The limits describe a hue, not an exact colour: strong red with little green and blue. Each
    // state below differs from this one in at least two channels.
    EXPECT_TRUE(ink.getRed() > 200 && ink.getGreen() < 90 && ink.getBlue() < 90) << ink.toDisplayString(false);
    EXPECT_EQ(edit()->compactTitle(), "Hall") << "the mark stands apart from the title";

    // Saved: white.
    session().setSavedModifiedEffect(*session().effect());
    ASSERT_TRUE(runMessageLoopUntil(
        [&] { return edit()->compactTooltip() == edit()->compactTitle() + " · MODIFIED, saved"; }, 5.0));
    ink = inkOfMark();
    EXPECT_TRUE(ink.getRed() > 200 && ink.getGreen() > 200 && ink.getBlue() > 200) << ink.toDisplayString(false);

    // Found, the loaded sound a changed factory preset the device holds: cyan. A device map that
    // knows the factory sounds, and Read PCM of the device holding one of them changed.
    ASSERT_TRUE(useMillisecondsDeviceMap(concertHall, [](testsupport::SyntheticDeviceMap& map) {
        map.addFactoryEditBuffers();
    }));
    const auto factory = DeviceMap::shared()->factoryEffect(0, 1);
    ASSERT_TRUE(factory);
    // A copy, so the change does not reach the map, which has to keep the untouched factory sound
    // for the comparison.
    auto changed = *factory;
    // Flipping the lowest bit changes the value by exactly one, up or down: 50 becomes 51 and 51
    // becomes 50. The result is never equal to the original, which the state being tested
    // requires.
    changed.type1Parameters[0] =
        PCMParameterValue::fromAbsoluteValue(uint16_t(changed.type1Parameters[0].absoluteValue() ^ 1));
    describeEveryParameter(changed);
    // The changed sound is put on the device first and then read. It comes into the editor as
    // something found there, not as an edit made here.
    device->currentEditBuffer = changed;
    view().readPCM();
    ASSERT_TRUE(runMessageLoopUntil(
        [&] {
            return edit()->compactTooltip() ==
                   edit()->compactTitle() + " · MODIFIED already in the PCM (a changed factory preset)";
        },
        15.0))
        << edit()->compactTooltip();
    ink = inkOfMark();
    EXPECT_TRUE(ink.getRed() < 140 && ink.getGreen() > 200 && ink.getBlue() > 200) << ink.toDisplayString(false);
    screenshot("compact-title-found.png");
}

TEST_F(EditPageWindow, StoringFromTheQuickLibraryClosesItBeforeTheStoreSheetOpens)
{
    auto& button = edit()->quickLibraryButton();
    // Dereferences the Quick Library, so it may be called only while the popover is open. A status
    // component that is missing and one that is hidden both count as not shown.
    const auto showsReadStatus = [&] {
        auto* status = shell->content().quickLibrary()->findChildWithID("quick-library.read-status");
        return status != nullptr && status->isVisible();
    };
    // Its read status belongs to the full window's Expert view alone.
    for (const bool full : {false, true}) {
        if (full) {
            shell->window().setSize(1440, 900);
            shell->presentation().setPreferredViewMode(CantorelViewMode::expert);
        }
        ASSERT_TRUE(runMessageLoopUntil([&] { return button.isShowing() && edit()->isCompactChromeShown() == !full; },
                                        5.0));
        click(button);
        ASSERT_TRUE(runMessageLoopUntil([&] { return shell->content().quickLibrary() != nullptr; }, 5.0));
        EXPECT_EQ(showsReadStatus(), full);
        // Only the first round closes the popover again. The second leaves it open, because the
        // store below is started from it.
        if (!full) {
            click(button);
            ASSERT_TRUE(runMessageLoopUntil([&] { return shell->content().quickLibrary() == nullptr; }, 5.0));
        }
    }
    auto* quick = shell->content().quickLibrary();
    // Program 12 of bank 9 is the target, and the sheet is expected to offer exactly program 12 as
    // its destination.
    const PCMLibraryPreset slot{9, 12, "Empty", "R0"};
    quick->choosePresetRowMenuItem(slot, 7); // Store Current Edit Here

    // The popover goes first, and only then the sheet comes.
    bool sheetWithPopover = false;
    ASSERT_TRUE(runMessageLoopUntil(
        [&] {
            sheetWithPopover = sheetWithPopover || (shell->content().sheet() && shell->content().quickLibrary());
            return shell->content().quickLibrary() == nullptr;
        },
        5.0));
    EXPECT_FALSE(edit()->state().showingQuickLibrary.get());
    // Checked directly after the turn on which the popover vanished, with no loop in between. The
    // sheet must come on a later turn.
    EXPECT_EQ(shell->content().sheet(), nullptr) << "the sheet waits for the popover to go";
    ASSERT_TRUE(runMessageLoopUntil([&] { return dynamic_cast<StoreSheet*>(shell->content().sheet()) != nullptr; }, 5.0));
    EXPECT_FALSE(sheetWithPopover);
    EXPECT_EQ(dynamic_cast<StoreSheet*>(shell->content().sheet())->model().destinationPrograms(), std::vector<uint8_t>{12});
}

// The application's window on a VOR 91 that never answers: no sound is loaded.
struct SilentDeviceWindow : test::EmulatorWindow {
    void SetUp() override
    {
        // Set before the shell exists, so that even its first request goes unanswered. The count
        // is far above what the test's few seconds can use up.
        device->dropNextReplies(1'000'000);
        // Unlike the other fixture, this one does not wait for a sound, since none will come. The
        // tests themselves wait for the page.
        shell = std::make_unique<Ostrel91Shell>(services());
    }
    EffectEditorView* edit() { return dynamic_cast<EffectEditorView*>(shell->content().page()); }
};

TEST_F(SilentDeviceWindow, WithoutAnEffectTheEditPageShowsTheNoEffectViewAndEffectInfoStaysClosed)
{
    // The page is asked for along with its placeholder, because edit() is null until the shell has
    // put the page up.
    ASSERT_TRUE(runMessageLoopUntil([&] { return edit() && edit()->noEffectView().isShowing(); }, 10.0));
    EXPECT_TRUE(edit()->isPlaceholderShown());
    EXPECT_EQ(edit()->noEffectView().titleText(), "No preset loaded");
    EXPECT_EQ(edit()->noEffectView().descriptionText(),
              "Read the Current Edit Buffer from VOR 91 or open an offline .pcm91preset file.");
    // Over them the waveform on its screen, dimmed like the words.
    auto& placeholder = edit()->noEffectView();
    EXPECT_EQ(placeholder.symbol(), PCM91Theme::LeadingSymbol::waveformInRectangle);
    EXPECT_TRUE(test::drawsSymbol(placeholder, placeholder.symbolBounds(), placeholder.symbol(), 80));
    EXPECT_FALSE(edit()->quickLibraryButton().isShowing());
    // Ctrl+I is taken and served, and nothing opens without a sound.
    press(juce::KeyPress('i', juce::ModifierKeys::ctrlModifier, 0));
    // Waits until the request made by the key has been taken up. Without this, the two checks
    // below would pass simply because the key had not been handled yet.
    ASSERT_TRUE(runMessageLoopUntil([&] { return !shell->content().state().editorViewRequest.get(); }, 5.0));
    EXPECT_EQ(edit()->effectInfo(), nullptr);
    EXPECT_FALSE(edit()->state().showingEffectInfo.get());
    screenshot("edit-page-no-effect.png");
}

TEST(PresetHeader, TheUserBadgeAndTheReadOnlyNameCarryTheirHelpTexts)
{
    // Both flags are plain booleans, and the names keep the rows of the table below readable: an
    // ordinary header, one with an editable name, and a collapsed one.
    struct Case {
        bool editable;
        bool collapsed;
    };
    for (const auto& [editable, collapsed] : {Case{false, false}, Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(std::to_string(editable) + std::to_string(collapsed));
        // Made without a window or a session. The header works from its inputs alone, so setting
        // size and inputs is enough to lay it out and draw it.
        PCM91HeaderView header({});
        PCM91HeaderView::Inputs inputs;
        inputs.presetName = "Mine";
        inputs.presetLocation = "R0 1.2";
        inputs.isPresetNameEditable = editable;
        inputs.isUserPreset = true;
        inputs.algorithmName = "Hall · Algorithm 3";
        inputs.isCollapsed = collapsed;
        // A collapsed header is 40 high and a full one 104. The badge has to find a place in both.
        header.setSize(900, collapsed ? 40 : 104);
        header.setInputs(inputs);
        const auto layout = header.nameLayout();
        ASSERT_FALSE(layout.badge.isEmpty());
        EXPECT_GE(layout.badge.getX(), layout.name.getRight()) << "the badge follows the name";
        EXPECT_EQ(header.tooltipAt(layout.badge.getCentre()), "A user preset from R0/R1");
        // An editable name has no tooltip, as there is nothing to explain. The collapsed case is
        // also read-only and so gives the explanation.
        EXPECT_EQ(header.tooltipAt(layout.name.getCentre()),
                  editable ? "" : PCM91PresetHeaderModel::readOnlyNameTooltip);
        // The badge is drawn in the user preset's violet.
        const auto image = header.createComponentSnapshot(header.getLocalBounds(), true, 1.0f);
        // One pixel of the right hue is enough, and both loops stop as soon as it is found. Only
        // the badge's own rectangle is searched, so violet elsewhere in the header does not count.
        bool violet = false;
        for (int y = layout.badge.getY(); y < layout.badge.getBottom() && !violet; ++y)
            for (int x = layout.badge.getX(); x < layout.badge.getRight() && !violet; ++x) {
                const auto p = image.getPixelAt(x, y);
                violet = p.getBlue() > 200 && p.getRed() > 150 && p.getGreen() < 170;
            }
        EXPECT_TRUE(violet);
    }
}

} // namespace
} // namespace ostrel

namespace ostrel {
namespace {

TEST_F(EditPageWindow, TheCompactTitleRowSaysOnlineOrOfflineInTheConnectionBarsColours)
{
    auto& content = shell->content();
    auto& state = content.compactConnectionState();
    shell->window().setSize(980, 680);
    // Both the compact navigation and the state beside the title are awaited, since the window's
    // new size takes effect over the following turns of the loop.
    ASSERT_TRUE(runMessageLoopUntil([&] { return content.isCompactNavigationShown() && state.isShowing(); }, 5.0));
    EXPECT_FALSE(content.connectionBar().isShowing());
    EXPECT_EQ(state.word().getText(), "Online");
    EXPECT_EQ(state.word().findColour(juce::Label::textColourId), ConnectionBar::onlineGreen);
    // Word, colour and dot are three separate parts of the same state, and each is checked so that
    // none lags behind the others.
    EXPECT_TRUE(state.dot().outputIsSelected());
    EXPECT_FALSE(state.dot().showsProblem());

    view().setOfflineMode(true);
    ASSERT_TRUE(runMessageLoopUntil([&] { return state.word().getText() == "Offline"; }, 5.0));
    EXPECT_EQ(state.word().findColour(juce::Label::textColourId), ConnectionBar::offlineAmber);
    EXPECT_TRUE(state.word().getTooltip().contains("Nothing is sent to the PCM"));
    // The word and the sound's name beside it are read whole.
    EXPECT_EQ(test::lines(test::cutLabels(content)), "");
    screenshot("compact-title-offline.png");

    // Full size, the connection bar says it.
    shell->window().setSize(1440, 900);
    ASSERT_TRUE(runMessageLoopUntil([&] { return content.connectionBar().isShowing() && !state.isShowing(); }, 5.0));
}

TEST_F(EditPageWindow, TheMetadataStripShowsALongStatusInTheLinesItHasAndKeepsItWholeInItsTooltip)
{
    shell->window().setSize(1200, 800);
    shell->presentation().setPreferredViewMode(CantorelViewMode::expert);
    // The status is written by hand below, and a discovery still running would replace it with its
    // own.
    ASSERT_TRUE(awaitMetadataDiscovery());
    auto& strip = edit()->statusStrip();
    // The longest status discovery gives: a request the MIDI output never confirmed.
    const std::string status =
        "MIDI output did not confirm Parameter Specification 0x16 for Type 1 · 12 within 2.00 s; no PCM response "
        "timeout was claimed. 85 parameters remain read-only; no later metadata request was sent. Retry after MIDI "
        "output recovers.";
    view().metadataDiscoveryPresentation().status = status;
    // The text holds a middle dot, which is not ASCII, so it goes through fromUTF8 to match. The
    // tooltip has to carry all of it even though the strip cannot.
    ASSERT_TRUE(runMessageLoopUntil(
        [&] { return strip.isShowing() && strip.statusTooltip() == juce::String::fromUTF8(status.c_str()); }, 5.0));
    const auto shown = juce::String::fromUTF8(strip.statusText().c_str());
    // Counts the lines after the strip has broken the text. The number allowed comes from the
    // strip itself, so the check holds for whatever room the window leaves.
    EXPECT_LE(juce::StringArray::fromLines(shown).size(), strip.statusLineRoom()) << shown;
    // The ellipsis proves that the text really was shortened. Had it fitted, the line count above
    // would say nothing about long statuses.
    EXPECT_TRUE(shown.endsWith(juce::String::fromUTF8("\u2026"))) << shown;
    EXPECT_EQ(test::lines(test::cutLabels(shell->content())), "");
}

TEST_F(EditPageWindow, TheControlsAndPatchPagesScrollAboveTheZoomCorner)
{
    auto& content = shell->content();
    shell->window().setSize(980, 680);
    // Taken in the content's coordinates, like the viewport's area below, so the two rectangles
    // can be compared directly.
    const auto corner = content.getLocalArea(&content.zoomCorner(), content.zoomCorner().getLocalBounds());
    for (const auto section : {AppSection::controls, AppSection::patch}) {
        SCOPED_TRACE(rawValue(section));
        content.state().select(section);
        juce::Viewport* viewport = nullptr;
        ASSERT_TRUE(runMessageLoopUntil(
            [&] {
                // The page is asked for on every turn, because the one shown right after select()
                // may still be the previous section's, or may not have a size yet.
                auto* page = content.page();
                if (!page || !page->isShowing() || page->getWidth() == 0)
                    return false;
                // Only the page's direct children are looked at, so viewports nested inside cards
                // do not come into it.
                for (auto* child : page->getChildren())
                    if (auto* v = dynamic_cast<juce::Viewport*>(child); v && v->isShowing())
                        viewport = v;
                return viewport != nullptr;
            },
            10.0));
        const auto area = content.getLocalArea(viewport, viewport->getLocalBounds());
        EXPECT_FALSE(area.intersects(corner)) << area.toString() << " over " << corner.toString();
    }
}

// The cards keep their right margin beside the scroll bar, which comes and goes with the window's
// height and with the cards the page's toggle shows: the width is chosen before the bar shows or
// hides.
TEST_F(EditPageWindow, TheControlsAndPatchCardsKeepTheirRightMarginAsTheScrollBarComesAndGoes)
{
    auto& content = shell->content();
    for (const auto section : {AppSection::controls, AppSection::patch}) {
        SCOPED_TRACE(rawValue(section));
        content.state().select(section);
        // Gathered over all heights and toggle states of one section. The margin check is worth
        // something only if both cases occurred, which the last line of the loop demands.
        bool barShown = false, barHidden = false;
        for (const int height : {1000, 680}) {
            shell->window().setSize(980, height);
            // Each state of the toggle, and back: the cards it adds or takes away move the bar.
            for (int flips = 0; flips <= 2; ++flips) {
                SCOPED_TRACE(fmt::format("height {}, toggle flipped {} times", height, flips));
                juce::Viewport* viewport = nullptr;
                juce::ToggleButton* toggle = nullptr;
                // Reads the viewport through a reference, so it gives an empty list until the wait
                // below has found one. Hidden cards and cards without a width are left out, as
                // they would spoil the edges.
                const auto cardFrames = [&] {
                    std::vector<juce::Rectangle<int>> frames;
                    if (auto* column = viewport ? viewport->getViewedComponent() : nullptr)
                        for (auto* card : column->getChildren())
                            if (card->isVisible() && card->getWidth() > 0)
                                frames.push_back(card->getBounds());
                    return frames;
                };
                ASSERT_TRUE(runMessageLoopUntil(
                    [&] {
                        // The content's height has to equal the window's new one. Measuring before
                        // that would look at the layout of the previous height.
                        auto* page = content.page();
                        if (!page || !page->isShowing() || content.getHeight() != height)
                            return false;
                        // One of the two casts fits, depending on the section, and gives the
                        // toggle whose cards come and go. If neither fits, the pointer stays null
                        // and the wait goes on.
                        if (auto* controls = dynamic_cast<ControlsView*>(page))
                            toggle = &controls->showUnassignedToggle();
                        if (auto* patch = dynamic_cast<PatchMatrixView*>(page))
                            toggle = &patch->showUnusedToggle();
                        // Cleared on each turn, so that a viewport which has stopped showing is
                        // not kept from an earlier one.
                        viewport = nullptr;
                        for (auto* child : page->getChildren())
                            if (auto* v = dynamic_cast<juce::Viewport*>(child); v && v->isShowing())
                                viewport = v;
                        return toggle && viewport && !cardFrames().empty();
                    },
                    10.0));
                // Started at the opposite extremes, so the first card sets both: left can only
                // shrink and right can only grow.
                int left = viewport->getWidth(), right = 0;
                for (const auto& frame : cardFrames()) {
                    left = std::min(left, frame.getX());
                    right = std::max(right, frame.getRight());
                }
                auto& bar = viewport->getVerticalScrollBar();
                // The right margin is measured up to the scroll bar when there is one, and up to
                // the view's end otherwise.
                const int edge = bar.isVisible() ? bar.getX() : viewport->getWidth();
                (bar.isVisible() ? barShown : barHidden) = true;
                // The margins on both sides must be equal. With cards from 20 to 948 and a bar
                // starting at 968, the right margin is 968 - 948 = 20, the same as the left. Cards
                // laid out for the full width would reach too far and fail.
                EXPECT_EQ(edge - right, left) << "the cards span " << left << "…" << right << ", the "
                                              << (bar.isVisible() ? "scroll bar starts at " : "view ends at ") << edge;
                // No click after the third measurement, so the toggle goes into the next height in
                // the state in which it began.
                if (flips < 2)
                    click(*toggle);
            }
        }
        EXPECT_TRUE(barShown && barHidden) << "the page did not both show and hide the scroll bar";
    }
}

} // namespace
} // namespace ostrel
