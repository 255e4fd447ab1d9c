/*
 * Drives the Library page of the application's window against an emulated device, using simulated
 * clicks and key presses, and checks the result in the page, the session and the emulator's stored
 * programs. The fixture prepares the device, starts the shell and waits until the page is visible,
 * so each test starts from the same connected state. Actions take effect through the message loop,
 * which is why a step is usually followed by a timed wait on a condition before its result is
 * read. Waits that later steps depend on are asserted, so a test stops there instead of reading a
 * missing page or sheet.
 */
#include "EmulatorWindow.h"
#include "LayoutChecks.h"
#include "ScriptedPanels.h"

#include "devicemap/ScratchFolder.h"
#include "editor/catalog/ParameterCatalog.h"
#include "editor/documents/NativePresetFileDocument.h"
#include "editor/documents/PresetLibraryFolders.h"
#include "editor/presentation/QuickLibraryModel.h"
#include "editor/preview/IRPreviewPlayer.h"
#include "editor/session/EditorSession.h"
#include "bluetooth/PrivateBus.h"
#include "devicemap/ScopedEnvironmentVariable.h"
#include "files/FakeFileManager.h"
#include "emulator/VOR91Emulator.h"
#include "platform/FileIO.h"
#include "platform/UnicodeText.h"
#include "platform/UserDefaults.h"
#include "toolkit/JuceMainQueue.h"
#include "ui/device/ConnectionBar.h"
#include "ui/library/EffectAboutPopover.h"
#include "ui/library/LibraryView.h"
#include "ui/library/LoadPresetFileSheet.h"
#include "ui/library/OfflineRegisterSendButton.h"
#include "ui/library/PCM91InlineNameField.h"
#include "ui/library/QuickLibraryPopover.h"
#include "ui/library/QuickLibrarySearchField.h"
#include "ui/library/StoreSheet.h"
#include "ui/main/ContentView.h"
#include "ui/window/MainWindow.h"
#include "ui/shell/Ostrel91Shell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace ostrel {
namespace {

using test::runMessageLoopUntil;

// The application's window on the emulated VOR 91, its Library section shown.
struct LibraryWindow : test::EmulatorWindow {
    // Shared with the shell's services, so a test can see which file panel was opened and answer
    // it while the application holds the same object.
    std::shared_ptr<test::ScriptedPanels> panels = std::make_shared<test::ScriptedPanels>();

    void SetUp() override
    {
        // The device is filled before the shell exists, because the shell starts reading as soon
        // as it runs. The name "Hall" doubles as the signal that the first read has arrived. Bank
        // 9 is R0 and programs count from 0, so {9, 1} is the slot labelled R0 0.1.
        device->currentEditBuffer = VOR91Emulator::makeEffect("Hall", 3);
        device->programs[{9, 1}] = VOR91Emulator::makeEffect("Old Name", 2);
        // The device answers the metadata discovery that follows each read, so it ends in seconds.
        describeEveryParameter(device->currentEditBuffer);
        // A local copy of the services, altered and then moved into the shell: the scripted panels
        // have to be in place before the shell is built.
        auto services = this->services();
        services.filePanels = panels;
        shell = std::make_unique<Ostrel91Shell>(std::move(services));
        // The section is changed only after the edit buffer has been read, so that no test starts
        // in the middle of the first read. A fatal failure here keeps the test body from running.
        ASSERT_TRUE(
            runMessageLoopUntil([&] { return session().effect() && session().effect()->name == "Hall"; }, 15.0));
        content().state().select(AppSection::library);
        // The page belongs to its section and does not exist until that section is shown, so both
        // its presence and its visibility are awaited.
        ASSERT_TRUE(runMessageLoopUntil([&] { return page() && page()->isShowing(); }, 10.0));
    }

    // Looked up through the shell on each call, so that a test holds no stale reference to it.
    ContentView& content() { return shell->content(); }
    // Null while another section is shown, and a different object after coming back. A pointer to
    // the page must therefore not be kept across a change of section.
    LibraryView* page() { return content().libraryView(); }
    // Sends one key press per char, so the text has to be plain ASCII: a multi-byte UTF-8
    // character would arrive as several wrong keys. The presses go to the window, so tests wait
    // for the intended field to have the keyboard before they type.
    void type(const std::string& text)
    {
        for (const char c : text)
            press(juce::KeyPress(c, juce::ModifierKeys(), juce::juce_wchar(c)));
    }
    // Takes the list's own row id, such as "preset:9:3" for a bank and program or "native:"
    // followed by a file path. The row has to be listed under the current scope and search, so set
    // those first.
    juce::Component& row(const std::string& rowID)
    {
        auto* found = page()->rowComponent(rowID);
        EXPECT_TRUE(found) << rowID;
        return *found;
    }
    // The Bank Select and Program Change pairs sent to the device.
    size_t programChanges() const { return device->transport()->sentProgramSelections().size(); }
    // Gives the program number alone, not the bank. It reads the last entry of the list, so
    // callers first wait for programChanges() to grow.
    int lastProgram() const { return device->transport()->sentProgramSelections().back().program; }
    // The Library read from the page's Read button, the register banks with it, until the page says
    // R1, the last, is loaded: R0 as the device holds it, listed on the page, its dump received.
    // Each request of the read has its own time-out, and a read that fails says so in the window:
    // the wait ends with one or the other.
    ::testing::AssertionResult readR0()
    {
        page()->setScope(LibraryScope::all);
        // The error text from before the click is kept so that an older message, still standing,
        // does not end the wait as if this read had failed.
        const auto toldBefore = session().errorText();
        click(page()->readButton());
        // The status line alone is not enough: the slot must also have come in a received dump and
        // the list must show the device's name for it. Tests that rename or overwrite the slot
        // build on all of these.
        const auto loaded = [&] {
            return view().libraryStatus().starts_with("Loaded R1 \u00B7 ") && view().registerSlotInReceivedDump(9, 1) &&
                   listed(9, 1) && listed(9, 1)->name == "Old Name";
        };
        // The result of the wait is not used, since it ends on success and on failure alike.
        // loaded() is asked again afterwards to tell the two apart.
        runMessageLoopUntil([&] { return loaded() || session().errorText() != toldBefore; }, test::untilTheWorkEnds);
        if (loaded())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the read ended with \"" << view().libraryStatus() << "\", told \""
                                             << session().errorText().value_or("") << "\"";
    }
    // Returns a copy, so a preset taken before a store or rename still describes the slot as it
    // was. The library has an entry for empty registers too, which is why callers can dereference
    // the result for a slot such as 9:2 that the device does not hold.
    std::optional<PCMLibraryPreset> listed(uint8_t bank, uint8_t program)
    {
        for (const auto& p : view().libraryPresets())
            if (p.bank == bank && p.program == program)
                return p;
        return std::nullopt;
    }
};

// The whole list is checked first, then the search. The expected rows are worked out here from the
// library's own data, so the test does not depend on how many presets happen to match.
TEST_F(LibraryWindow, ListsTheLibraryAndNarrowsItByEveryWordOfTheSearch)
{
    const auto rows = page()->listedRowIDs();
    // Eleven banks of 50 programs make 550 rows. Banks 0 to 8 are the factory ones, 9 × 50 = 450
    // rows, so index 449 is the last factory row, 8:49, and index 450 is the first register, 9:0.
    ASSERT_EQ(rows.size(), 550u);
    EXPECT_EQ(rows.front(), "preset:0:0");
    EXPECT_EQ(rows[449], "preset:8:49");
    EXPECT_EQ(rows[450], "preset:9:0");
    EXPECT_EQ(rows.back(), "preset:10:49");

    page()->searchField().grabKeyboardFocus();
    ASSERT_TRUE(runMessageLoopUntil([&] { return page()->searchField().hasKeyboardFocus(true); }, 5.0));
    type("vocal hall");
    // The list is narrowed through the message loop, so the rows are compared only after fewer
    // than 550 are listed.
    ASSERT_TRUE(runMessageLoopUntil([&] { return page()->listedRowIDs().size() < 550; }, 5.0));

    // Both words somewhere in the name, the algorithm or the slot label, in the library's order.
    std::vector<std::string> expected;
    for (const auto& p : view().libraryPresets()) {
        // The three texts are joined and lowercased once, so the two words may come from different
        // places: one from the name and the other from the algorithm, for example.
        const auto texts =
            lowercased(p.name + " " + p.algorithmName + " " + PCMLibraryPreset::locationLabel(p.bank, p.program));
        if (texts.find("vocal") != std::string::npos && texts.find("hall") != std::string::npos)
            expected.push_back("preset:" + p.id());
    }
    // Guards the comparison below, which two empty lists would also pass.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(page()->listedRowIDs(), expected);
    EXPECT_EQ(page()->countText(), std::to_string(expected.size()) + " shown");
    EXPECT_TRUE(std::ranges::find(expected, "preset:0:11") != expected.end()); // P0 1.1 Vocal Hall
}

// A click loads a row only after the time in which a second click could follow. Two clicks within
// that time load the row and also open the editor.
TEST_F(LibraryWindow, ASingleClickWaitsForTheDoubleClickTimeAndADoubleClickOpensTheEditor)
{
    const auto before = programChanges();
    // Taken before the click, so the measured time cannot come out shorter than the real delay.
    // Only the lower bound is checked, as a slow machine may take longer.
    const auto clicked = std::chrono::steady_clock::now();
    click(row("preset:0:7"));
    // No message loop has run since the click, so this catches a load sent directly from the click
    // itself.
    EXPECT_EQ(programChanges(), before); // not before the double-click time
    ASSERT_TRUE(runMessageLoopUntil([&] { return programChanges() > before; }, 10.0));
    EXPECT_EQ(lastProgram(), 7);
    const auto waited = std::chrono::steady_clock::now() - clicked;
    EXPECT_GE(waited, std::chrono::milliseconds(LibraryView::doubleClickMilliseconds()));
    EXPECT_EQ(page()->selectedRowID(), "preset:0:7");

    // Counted anew, because the single click above has already sent a selection and would satisfy
    // the next wait at once.
    const auto afterSingle = programChanges();
    auto& target = row("preset:0:9");
    // Both clicks follow each other without running the loop in between, which keeps them inside
    // the double-click time.
    click(target);
    click(target);
    ASSERT_TRUE(runMessageLoopUntil([&] { return programChanges() > afterSingle; }, 10.0));
    EXPECT_EQ(lastProgram(), 9);
    ASSERT_TRUE(runMessageLoopUntil([&] { return content().state().visibleSection() == AppSection::edit; }, 15.0));
    EXPECT_EQ(view().presetFacts().loadedLibraryPreset->id(), "0:9");
}

// Selects three registers as a range, stores the current edit into them under one base name and
// checks the numbering on the device and in the list.
TEST_F(LibraryWindow, StoresTheEditIntoARunOfRegistersWithNumberedNames)
{
    // The range toggle is waited for after the scope is set to R0, since it has to be visible
    // before it can be clicked.
    page()->setScope(LibraryScope::r0);
    ASSERT_TRUE(runMessageLoopUntil([&] { return page()->rangeToggle().isShowing(); }, 5.0));
    click(page()->rangeToggle());
    click(row("preset:9:3"));
    // Shift extends the selection from the row clicked before, so clicks on 3 and 5 select 3, 4
    // and 5.
    click(row("preset:9:5"), juce::ModifierKeys::shiftModifier);
    ASSERT_TRUE(page()->storeSelection());
    EXPECT_EQ(page()->storeSelection()->programs, (std::set<uint8_t>{3, 4, 5}));
    ASSERT_TRUE(runMessageLoopUntil([&] { return page()->rangeStoreButton().isShowing(); }, 5.0));
    // The literal is split after \x93 because a hex escape takes in every hex digit that follows:
    // joined, the "0" of "0.5" would become part of the escape. The bytes are UTF-8 and so go
    // through fromUTF8.
    EXPECT_EQ(page()->rangeStoreButton().getButtonText(),
              juce::String::fromUTF8("Store Current Edit to R0 0.3\xe2\x80\x93"
                                     "0.5\xe2\x80\xa6"));
    click(page()->rangeStoreButton());

    StoreSheet* sheet = nullptr;
    ASSERT_TRUE(runMessageLoopUntil(
        [&] {
            // The pointer is set inside the condition and stays null while no sheet, or a sheet of
            // another type, is shown. Waiting for the name field's focus as well makes sure the
            // typing below lands in it.
            sheet = dynamic_cast<StoreSheet*>(content().sheet());
            return sheet && sheet->nameField().hasKeyboardFocus(true);
        },
        5.0));
    EXPECT_EQ(sheet->storeButton().getButtonText(), juce::String::fromUTF8("Store to R0 0.3\xe2\x80\x93"
                                                                           "0.5 (3 slots)"));
    // The field already holds a name; selecting all of it lets the typed text replace it instead
    // of adding to it.
    sheet->nameField().selectAll();
    type("Verse");
    EXPECT_TRUE(runMessageLoopUntil([&] { return sheet->noteText() == "Names: Verse 1, Verse 2 \u2026 Verse 3"; }, 5.0))
        << sheet->noteText();
    click(sheet->storeButton());

    ASSERT_TRUE(runMessageLoopUntil(
        [&] {
            // contains() comes before at(), which throws for a slot not yet written. The wait is
            // on the last slot of the run, and the loop below then checks all three on both sides.
            return device->programs.contains({9, 5}) && device->programs.at({9, 5}).name == "Verse 3" && listed(9, 5) &&
                   listed(9, 5)->name == "Verse 3";
        },
        30.0));
    for (int p = 3; p <= 5; ++p) {
        // Numbering starts at 1 with the first slot of the range, not with the slot's own number:
        // program 3 gives 3 - 2 = 1, "Verse 1", and program 5 gives "Verse 3".
        const auto name = "Verse " + std::to_string(p - 2);
        EXPECT_EQ(device->programs.at({9, p}).name, name);
        EXPECT_EQ(listed(9, uint8_t(p))->name, name);
    }
    EXPECT_FALSE(content().isSheetShown());
}

// Searches, moves the highlight, loads and closes with keys alone, while the search field keeps
// the keyboard throughout.
TEST_F(LibraryWindow, TheQuickLibraryRunsFromTheKeyboardInsideTheWindow)
{
    content().showQuickLibrary();
    auto* quick = content().quickLibrary();
    ASSERT_TRUE(quick);
    // The Quick Library lives inside the main window rather than in a window of its own, so the
    // key presses sent to that window reach it.
    EXPECT_EQ(quick->getTopLevelComponent(), &shell->window());
    ASSERT_TRUE(runMessageLoopUntil([&] { return quick->searchField().hasKeyboardFocus(true); }, 5.0));
    auto* status = quick->findChildWithID("quick-library.read-status");
    ASSERT_TRUE(status);

    type("p0 0.");
    // The text matches slot labels: P0 0.0 to P0 0.9, ten rows.
    ASSERT_TRUE(runMessageLoopUntil([&] { return quick->countText() == "10 shown"; }, 5.0));
    const auto before = programChanges();
    // The first Down highlights the first row, so three of them reach 0:2 and the Up goes back to
    // 0:1.
    press(juce::KeyPress(juce::KeyPress::downKey));
    press(juce::KeyPress(juce::KeyPress::downKey));
    press(juce::KeyPress(juce::KeyPress::downKey));
    press(juce::KeyPress(juce::KeyPress::upKey));
    EXPECT_EQ(quick->highlightedID(), "0:1");
    EXPECT_EQ(quick->searchField().getText(), "p0 0."); // the arrows never reached the text
    press(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(runMessageLoopUntil([&] { return programChanges() > before; }, 10.0));
    EXPECT_EQ(lastProgram(), 1);
    // The selection is sent before the session knows the loaded preset, so this is a separate
    // wait. The optional is tested before it is read, as it may still be empty.
    ASSERT_TRUE(runMessageLoopUntil(
        [&] {
            return view().presetFacts().loadedLibraryPreset &&
                   view().presetFacts().loadedLibraryPreset->id() == "0:1";
        },
        15.0));
    // The search narrowed only what the Quick Library shows; the library behind it still has its
    // 550 presets.
    EXPECT_EQ(view().libraryPresets().size(), 550u);

    press(juce::KeyPress(juce::KeyPress::escapeKey));
    ASSERT_TRUE(runMessageLoopUntil([&] { return content().quickLibrary() == nullptr; }, 5.0));
}

// Follows one selection through the keyboard: moving it, showing its info, changing the scope
// under it and loading it. The program change count taken early on proves that nothing but Return
// loads a row.
TEST_F(LibraryWindow, TheListsKeysMoveTheSelectionTheInfoFollowsItAndReturnLoadsIt)
{
    const auto listHasFocus = [] {
        return dynamic_cast<juce::ListBox*>(juce::Component::getCurrentlyFocusedComponent()) != nullptr;
    };
    ASSERT_TRUE(runMessageLoopUntil(listHasFocus, 5.0)) << "the page gives the list the keyboard";
    // The preview is on, though no impulse responses ship: a factory row asked for one says so.
    const auto preview = IRPreviewPlayer::shared();
    ASSERT_TRUE(preview);
    preview->setEnabled(true);
    // The player is shared beyond this test, so it has to be switched off again on every way out.
    // A destructor does that even when a failed ASSERT returns early.
    struct Off {
        std::shared_ptr<IRPreviewPlayer> player;
        ~Off() { player->setEnabled(false); }
    } off{preview};
    // A recorded problem is the sign that a preview was requested, since a request cannot succeed
    // without impulse responses.
    const auto previewAsked = [&] { return preview->lastProblem().has_value(); };

    // Return with no row selected is the window's, not the list's.
    page()->setScope(LibraryScope::r0);
    const auto before = programChanges();
    // press() reports whether the key was taken. False here means the list let Return pass because
    // it had no row to load.
    EXPECT_FALSE(press(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_FALSE(page()->selectedRowID().has_value());

    // Down selects the first register; Ctrl+I shows its info, which no factory guide describes, and
    // asks for no preview.
    EXPECT_TRUE(press(juce::KeyPress(juce::KeyPress::downKey)));
    // Bank 9 is R0, so "preset:9:0" is the first row in this scope.
    ASSERT_TRUE(runMessageLoopUntil([&] { return page()->selectedRowID() == "preset:9:0"; }, 5.0))
        << page()->selectedRowID().value_or("none");
    EXPECT_TRUE(press(juce::KeyPress('i', juce::ModifierKeys::ctrlModifier, 0)));
    ASSERT_TRUE(runMessageLoopUntil([&] { return page()->infoPopover() && page()->infoPopover()->isShowing(); }, 5.0));
    auto* info = page()->infoPopover();
    EXPECT_EQ(info->preset().id(), "9:0");
    EXPECT_EQ(info->content().location, "R0 0.0");
    EXPECT_EQ(info->descriptionText(), EffectAboutPopover::noDescription);
    EXPECT_EQ(info->adjustText(), "not documented");
    EXPECT_EQ(info->content().footer, "Lexicon VOR 91 factory preset guide");
    const auto& log = view().eventLogBuffer();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
        return line.find("Effect Info (Ctrl+I): Library row") != std::string::npos;
    }));
    EXPECT_FALSE(previewAsked());
    screenshot("library-info-popover.png");

    // With the info open the factory rows follow it, each auditioned; the selection scrolls along.
    page()->setScope(LibraryScope::factory);
    ASSERT_TRUE(runMessageLoopUntil([&] { return page()->listedRowIDs().size() == 450; }, 5.0));
    EXPECT_EQ(page()->infoPopover()->preset().id(), "9:0") << "a selection no longer listed leaves it";
    // With the old selection no longer listed, the first Down starts at the top: 0:0, then 0:1,
    // then 0:2.
    for (int step = 0; step < 3; ++step)
        EXPECT_TRUE(press(juce::KeyPress(juce::KeyPress::downKey)));
    ASSERT_TRUE(runMessageLoopUntil([&] { return page()->selectedRowID() == "preset:0:2"; }, 5.0))
        << page()->selectedRowID().value_or("none");
    ASSERT_NE(page()->infoPopover(), nullptr);
    EXPECT_EQ(page()->infoPopover()->preset().id(), "0:2");
    EXPECT_EQ(page()->infoPopover()->preset().name, listed(0, 2)->name);
    EXPECT_TRUE(previewAsked());

    // Esc closes the info and leaves the selection; Return loads the selected row for editing.
    EXPECT_TRUE(press(juce::KeyPress(juce::KeyPress::escapeKey)));
    ASSERT_TRUE(runMessageLoopUntil([&] { return page()->infoPopover() == nullptr; }, 5.0));
    EXPECT_EQ(page()->selectedRowID(), "preset:0:2");
    // Still the count from before the first key: neither the arrows nor the info has sent a
    // program change.
    EXPECT_EQ(programChanges(), before);
    EXPECT_TRUE(press(juce::KeyPress(juce::KeyPress::returnKey)));
    ASSERT_TRUE(runMessageLoopUntil([&] { return programChanges() > before; }, 10.0));
    EXPECT_EQ(lastProgram(), 2);
    EXPECT_TRUE(runMessageLoopUntil(
        [&] {
            return view().presetFacts().loadedLibraryPreset &&
                   view().presetFacts().loadedLibraryPreset->id() == "0:2";
        },
        15.0));
}

// Ctrl+Shift+F steps the scope and Ctrl+F goes to the search. They differ only in Shift, so both
// are pressed here.
TEST_F(LibraryWindow, TheScopeKeyStepsThroughTheScopesAndTheSearchKeyClosesTheInfo)
{
    const juce::KeyPress nextScope('f', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0);
    ASSERT_EQ(page()->scope(), LibraryScope::all);
    // Starts from All, so five presses visit the other four scopes and come back to All.
    for (const auto expected : {LibraryScope::factory, LibraryScope::r0, LibraryScope::r1, LibraryScope::favorites,
                                LibraryScope::all}) {
        EXPECT_TRUE(press(nextScope));
        EXPECT_TRUE(runMessageLoopUntil([&] { return page()->scope() == expected; }, 5.0)) << rawValue(expected);
    }
    // A stored scope that names none of them counts as All.
    shell->defaults().set("pcm91LibraryScope", std::string("Everything"));
    EXPECT_TRUE(press(nextScope));
    EXPECT_TRUE(runMessageLoopUntil([&] { return page()->scope() == LibraryScope::factory; }, 5.0));

    // Ctrl+F closes the info and puts the keyboard into the search field.
    EXPECT_TRUE(press(juce::KeyPress(juce::KeyPress::downKey)));
    ASSERT_TRUE(runMessageLoopUntil([&] { return page()->selectedRowID().has_value(); }, 5.0));
    EXPECT_TRUE(press(juce::KeyPress('i', juce::ModifierKeys::ctrlModifier, 0)));
    ASSERT_TRUE(runMessageLoopUntil([&] { return page()->infoPopover() != nullptr; }, 5.0));
    EXPECT_TRUE(press(juce::KeyPress('f', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_TRUE(runMessageLoopUntil(
        [&] { return page()->infoPopover() == nullptr && page()->searchField().hasKeyboardFocus(true); }, 5.0));
}

// The info of a file's row mixes two sources: the slot and name come from the factory preset the
// file is based on, the algorithm from the effect stored in the file.
TEST_F(LibraryWindow, CtrlIOnANativePresetRowShowsItsFactoryBaseWithTheFilesAlgorithm)
{
    PCM91NativePreset preset;
    preset.name = "Warm";
    // The base, program 2 of bank 0, has a name and an algorithm of its own. The file is given the
    // name "Warm" and algorithm 4, so the checks at the end can tell which source was used.
    preset.baseFactoryBank = 0;
    preset.baseFactoryProgram = 2;
    preset.baseFactoryName = "Medium Hall";
    preset.effect = VOR91Emulator::makeEffect("Warm", 4);
    const auto folder = session().libraryFolders().nativePresets();
    std::filesystem::create_directories(folder);
    // ASSERT_FALSE because the write gives back an error when it fails and nothing when it
    // succeeds. The same form is used for the other files written here.
    ASSERT_FALSE(writeFileAtomically(folder / "Warm.pcm91native", NativePresetFileDocument::encodePreset(preset)));
    // The page does not see a new file by itself at once; the folder is scanned and the wait below
    // covers the time until the file is listed.
    view().scanNativePresetFolder();
    ASSERT_TRUE(runMessageLoopUntil([&] { return view().nativePresetFiles().size() == 1; }, 5.0));
    ASSERT_TRUE(runMessageLoopUntil(
        [&] { return dynamic_cast<juce::ListBox*>(juce::Component::getCurrentlyFocusedComponent()) != nullptr; }, 5.0));

    // Nothing selected: the command falls back to the loaded effect's information.
    EXPECT_FALSE(page()->showSelectedInfo());
    // The Native Presets come first in the list.
    EXPECT_TRUE(press(juce::KeyPress(juce::KeyPress::downKey)));
    // rfind with position 0 is a test for a prefix. The file's path varies from run to run, so
    // only the "native:" part is compared, and value_or covers the time before anything is
    // selected.
    ASSERT_TRUE(runMessageLoopUntil(
        [&] { return page()->selectedRowID().value_or("").rfind("native:", 0) == 0; }, 5.0))
        << page()->selectedRowID().value_or("none");
    EXPECT_TRUE(press(juce::KeyPress('i', juce::ModifierKeys::ctrlModifier, 0)));
    ASSERT_TRUE(runMessageLoopUntil([&] { return page()->infoPopover() != nullptr; }, 5.0));
    const auto& shown = page()->infoPopover()->preset();
    EXPECT_EQ(shown.id(), "0:2");
    EXPECT_EQ(shown.name, "Medium Hall") << "the factory base's name, not the file's";
    EXPECT_EQ(shown.algorithmName, ParameterCatalog::algorithmName(4));
}

// Native Presets on the factory base 0.02, written into the library's Native Presets folder (in
// `subfolder` where one is given): `tempo` puts Mix in tempo mode, else Mix is plain at 50.
struct NativeFile {
    const char* name;
    const char* subfolder;
    bool tempo;
};

// Takes two files, one at the root of the folder and one two folders down, through section
// headers, click, double click and the row's menu.
TEST_F(LibraryWindow, NativePresetRowsRecallOnAClickOpenTheEditorOnADoubleClickAndShowTheirFile)
{
    const auto root = session().libraryFolders().nativePresets();
    for (const auto& [name, subfolder, tempo] : {NativeFile{"Warm", "", false}, NativeFile{"Big", "Live/Halls", false}}) {
        PCM91NativePreset preset;
        preset.name = name;
        preset.baseFactoryBank = 0;
        preset.baseFactoryProgram = 2;
        preset.baseFactoryName = "Medium Hall";
        preset.effect = VOR91Emulator::makeEffect(name, 3);
        // An empty subfolder leaves the file at the root, so "Warm" and "Big" end up in two
        // different sections.
        const auto folder = root / subfolder;
        std::filesystem::create_directories(folder);
        ASSERT_FALSE(writeFileAtomically(folder / (std::string(name) + ".pcm91native"),
                                         NativePresetFileDocument::encodePreset(preset)));
    }
    view().scanNativePresetFolder();
    // The size is checked before index 1 is read. The second header must already be a Native one,
    // so that both folders are known to be listed.
    ASSERT_TRUE(runMessageLoopUntil(
        [&] { return page()->sectionHeaders().size() > 2 && page()->sectionHeaders()[1].starts_with("Native"); }, 10.0));
    // Returns a copy, which stays usable when the list is scanned again. A missing name is
    // recorded as a failure and an empty item is returned.
    const auto rowOf = [&](const std::string& name) {
        for (const auto& item : view().nativePresetFiles())
            if (item.document.preset.name == name)
                return item;
        ADD_FAILURE() << name << " is not listed";
        return NativePresetLibraryItem{};
    };
    const auto warm = rowOf("Warm");
    const auto big = rowOf("Big");

    // A section for each folder above the banks, each naming its folder and what its files are.
    const auto headers = page()->sectionHeaders();
    ASSERT_GE(headers.size(), 3u);
    EXPECT_EQ(headers[0], "Native Presets | Documents/Ostrel/Native Presets \u00B7 files, not PCM registers | 1 presets");
    EXPECT_EQ(headers[1], "Native Presets \u00B7 Live \u203A Halls | Documents/Ostrel/Native Presets/Live/Halls "
                          "\u00B7 files, not PCM registers | 1 presets");
    EXPECT_TRUE(headers[2].starts_with("P0 | Factory | 50 presets")) << headers[2];

    // A click recalls the preset, on the device too (its factory base first), and the page stays.
    const auto before = programChanges();
    click(row("native:" + warm.url.string()));
    // All three must hold: the program change sent for the factory base, its forwarding, and the
    // file's effect in the session. The last program is then 2, the base's, as a file has no
    // program number of its own.
    ASSERT_TRUE(runMessageLoopUntil(
        [&] { return forwardProgramChanges() && session().effect()->name == "Warm" && programChanges() > before; },
        15.0));
    EXPECT_EQ(lastProgram(), 2);
    EXPECT_EQ(content().state().visibleSection(), AppSection::library);
    EXPECT_EQ(page()->selectedRowID(), "native:" + warm.url.string());

    // A double click recalls it and shows the editor.
    auto& target = row("native:" + big.url.string());
    click(target);
    click(target);
    ASSERT_TRUE(runMessageLoopUntil(
        [&] {
            return forwardProgramChanges() && session().effect()->name == "Big" &&
                   content().state().visibleSection() == AppSection::edit;
        },
        15.0));

    // The row's menu shows the file in the file manager, the file itself selected.
    content().state().select(AppSection::library);
    ASSERT_TRUE(runMessageLoopUntil([&] { return page() && page()->isShowing(); }, 10.0));
    // Order matters: the bus must run before its address can be put into the environment, and the
    // file manager joins that bus. On leaving, they are destroyed in reverse, so the bus goes
    // last. The desktop's real session bus is not involved.
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning()) << bus.error();
    testsupport::ScopedEnvironmentVariable sessionBus("DBUS_SESSION_BUS_ADDRESS", bus.address());
    testsupport::FakeFileManager manager(bus.address());
    std::vector<std::string> titles;
    bool shown = false;
    // The menu is kept in a variable because the iterator refers to its items and does not own
    // them.
    const auto menu = page()->nativeMenu(warm);
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
        const auto& item = it.getItem();
        if (item.isSeparator)
            continue;
        titles.push_back(item.text.toStdString());
        // The action is called directly, without opening the menu. It counts as shown only if the
        // item was enabled and had an action, so a disabled entry fails the check below.
        if (item.text == "Show in File Manager" && item.isEnabled && item.action) {
            item.action();
            shown = true;
        }
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Add to Favorites", "Open Native Preset", "Show in File Manager",
                                                 "Show Info"}));
    ASSERT_TRUE(shown);
    const auto asked = manager.shown();
    ASSERT_EQ(asked.size(), 1u);
    // The file manager is given a URI, in which characters such as spaces are escaped. GIO turns
    // it back into a plain path, which can be compared with the file's own.
    GFile* file = g_file_new_for_uri(asked[0].c_str());
    char* path = g_file_get_path(file);
    // g_file_get_path gives null for a URI with no local path, and a std::string must not be built
    // from null. Both the path and the file object are the caller's to release.
    EXPECT_EQ(std::string(path ? path : ""), warm.url.string());
    g_free(path);
    g_object_unref(file);
    EXPECT_FALSE(content().alertTitle());
}

// Loads a sound with a plain Mix of 50 and then one with Mix in tempo mode, and checks that the
// remembered 50 is gone.
TEST_F(LibraryWindow, ASoundLoadedFromTheLibraryStartsTheTempoMemoryAfresh)
{
    // Two Native Presets on one factory base, so one tempo context: only the load's reset forgets
    // the plain Mix of the sound before.
    const auto folder = session().libraryFolders().nativePresets();
    std::filesystem::create_directories(folder);
    for (const bool tempo : {false, true}) {
        PCM91NativePreset preset;
        preset.name = tempo ? "Warm Tempo" : "Warm";
        preset.baseFactoryBank = 0;
        preset.baseFactoryProgram = 2;
        preset.baseFactoryName = "Medium Hall";
        // Both presets start from the same edit buffer and differ in name and Mix only, so nothing
        // else can explain a change in the memory.
        preset.effect = device->currentEditBuffer;
        preset.effect.name = preset.name;
        preset.effect.type1Parameters[0] =
            tempo ? PCMParameterValue::fromTempo(1, 4) : PCMParameterValue::fromAbsoluteValue(50);
        ASSERT_FALSE(writeFileAtomically(folder / (preset.name + ".pcm91native"),
                                         NativePresetFileDocument::encodePreset(preset)));
    }
    view().scanNativePresetFolder();
    ASSERT_TRUE(runMessageLoopUntil(
        [&] { return !page()->sectionHeaders().empty() && page()->sectionHeaders()[0].starts_with("Native"); }, 10.0));
    view().setOfflineMode(true);
    const auto& memory = content().tempoMemory();
    // The key of the parameter set above through type1Parameters[0]: type 1, index 0.
    const PCMParameterKey mix{1, 0};
    // Gives an empty string when no file has that name, which matches no row.
    const auto rowID = [&](const std::string& name) {
        for (const auto& item : view().nativePresetFiles())
            if (item.document.preset.name == name)
                return "native:" + item.url.string();
        return std::string();
    };

    click(row(rowID("Warm")));
    // The memory must really hold 50 before the second load, or its absence afterwards would prove
    // nothing. count() guards at(), which throws for a missing key.
    ASSERT_TRUE(runMessageLoopUntil(
        [&] { return session().effect()->name == "Warm" && memory.values().count(mix) && memory.values().at(mix) == 50; },
        10.0));
    const auto context = memory.activeContext();
    click(row(rowID("Warm Tempo")));
    ASSERT_TRUE(runMessageLoopUntil([&] { return session().effect()->name == "Warm Tempo"; }, 10.0));
    // The same context as before shows that the value was dropped by the load and not merely
    // hidden by a switch to another context.
    EXPECT_EQ(memory.activeContext(), context);
    EXPECT_TRUE(runMessageLoopUntil([&] { return memory.values().count(mix) == 0; }, 5.0))
        << "the tempo memory kept the plain value of the sound before";
    EXPECT_EQ(content().state().visibleSection(), AppSection::library);
}

// The search text survives a change of scope, so a list can end up empty. The page then names the
// scope and the words and offers a button that clears the search.
TEST_F(LibraryWindow, ASearchThatMatchesNothingHereSaysSoAndClearsWithOneClick)
{
    // A search typed in All, kept when the scope changes to R0, where it matches nothing.
    page()->searchField().grabKeyboardFocus();
    ASSERT_TRUE(runMessageLoopUntil([&] { return page()->searchField().hasKeyboardFocus(true); }, 5.0));
    type("vocal hall");
    // The list must be narrowed but not empty, which shows that the words do match in All before
    // the scope is changed.
    ASSERT_TRUE(runMessageLoopUntil([&] { return !page()->listedRowIDs().empty() && page()->listedRowIDs().size() < 550; }, 5.0));
    EXPECT_EQ(page()->noMatchText(), "");
    page()->setScope(LibraryScope::r0);
    ASSERT_TRUE(runMessageLoopUntil([&] { return page()->countText() == "0 shown"; }, 5.0));
    EXPECT_EQ(page()->noMatchText(), juce::String::fromUTF8("Nothing in R0 matches \u201Cvocal hall\u201D."));
    // The reference is read again after the click, so the button has to be hidden and not
    // destroyed when the search is cleared.
    auto& clear = page()->noMatchClearButton();
    ASSERT_TRUE(clear.isShowing());
    EXPECT_EQ(test::lines(test::cutLabels(content())), "");
    screenshot("library-no-match.png");

    click(clear);
    // R0 is a single bank, so clearing the search brings back its 50 slots. The scope itself stays
    // as it was.
    ASSERT_TRUE(runMessageLoopUntil([&] { return page()->countText() == "50 shown"; }, 5.0)) << page()->countText();
    EXPECT_EQ(page()->noMatchText(), "");
    EXPECT_FALSE(clear.isShowing());
    EXPECT_TRUE(page()->searchField().getText().isEmpty());
}

// The guide opens on top of the Quick Library, so Esc has two things to close and takes the guide
// first.
TEST_F(LibraryWindow, CtrlIInTheQuickLibraryShowsTheHighlightedRowsGuideAndEscClosesItFirst)
{
    content().showQuickLibrary();
    auto* quick = content().quickLibrary();
    ASSERT_TRUE(quick);
    ASSERT_TRUE(runMessageLoopUntil([&] { return quick->searchField().hasKeyboardFocus(true); }, 5.0));
    type("p0 0.");
    ASSERT_TRUE(runMessageLoopUntil([&] { return quick->countText() == "10 shown"; }, 5.0));
    press(juce::KeyPress(juce::KeyPress::downKey));
    ASSERT_TRUE(quick->highlightedID().has_value());
    EXPECT_TRUE(press(juce::KeyPress('i', juce::ModifierKeys::ctrlModifier, 0)));
    ASSERT_TRUE(runMessageLoopUntil([&] { return quick->aboutPopover() && quick->aboutPopover()->isShowing(); }, 5.0));
    auto* about = quick->aboutPopover();
    // Compared with the highlighted row and not with a fixed slot, so the check is that the guide
    // follows the highlight.
    EXPECT_EQ(about->preset().id(), *quick->highlightedID());
    EXPECT_EQ(about->descriptionText(), EffectAboutPopover::noDescription);
    EXPECT_EQ(about->adjustText(), "not documented");
    EXPECT_EQ(about->content().location, PCMLibraryPreset::locationLabel(about->preset().bank, about->preset().program));
    // Inside the Quick Library, whole.
    EXPECT_TRUE(quick->getLocalBounds().contains(about->getBounds()));
    screenshot("quick-library-about.png");

    press(juce::KeyPress(juce::KeyPress::escapeKey));
    ASSERT_TRUE(runMessageLoopUntil([&] { return quick->aboutPopover() == nullptr; }, 5.0));
    // The same pointer as at the start: the Quick Library has stayed open and was not closed and
    // built again.
    EXPECT_EQ(content().quickLibrary(), quick) << "the first Esc closes the guide only";
    press(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_TRUE(runMessageLoopUntil([&] { return content().quickLibrary() == nullptr; }, 5.0));
}

// The name field cuts input at twelve characters while it is typed. One rename is abandoned with
// Esc and a second one is committed with Return.
TEST_F(LibraryWindow, InlineRenameKeepsTwelveCharactersReturnCommitsEscCancels)
{
    ASSERT_TRUE(readR0());
    page()->setScope(LibraryScope::r0);
    // A copy of the slot as it was read, used for both renames. The first one is cancelled, so it
    // still fits the second.
    const auto slot = *listed(9, 1);

    page()->choosePresetMenuItem(slot, 12);
    ASSERT_TRUE(runMessageLoopUntil(
        [&] { return page()->renameField() && page()->renameField()->hasKeyboardFocus(true); }, 5.0));
    // Thirteen characters with the space, so the last one, "r", is refused.
    type("Thirteen Char");
    EXPECT_TRUE(runMessageLoopUntil([&] { return page()->renameField()->getText() == "Thirteen Cha"; }, 5.0))
        << page()->renameField()->getText();
    press(juce::KeyPress(juce::KeyPress::escapeKey));
    ASSERT_TRUE(runMessageLoopUntil([&] { return !page()->renamingSlotID(); }, 5.0));

    page()->choosePresetMenuItem(slot, 12);
    ASSERT_TRUE(runMessageLoopUntil(
        [&] { return page()->renameField() && page()->renameField()->hasKeyboardFocus(true); }, 5.0));
    // Fourteen characters, of which the first twelve, "New Name Lon", are kept and written.
    type("New Name Long!");
    press(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(runMessageLoopUntil([&] { return device->programs.at({9, 1}).name == "New Name Lon"; }, 30.0));
    EXPECT_FALSE(page()->renamingSlotID());
    // The device takes the name first and the list follows, so the list has a wait of its own.
    EXPECT_TRUE(runMessageLoopUntil([&] { return listed(9, 1)->name == "New Name Lon"; }, 10.0));
}

// Goes through the three cases of one command: asked and cancelled, asked and confirmed with the
// box ticked, and not asked at all.
TEST_F(LibraryWindow, OverwritingTheOpenedRegisterAsksUntilTheUserSaysNotTo)
{
    ASSERT_TRUE(readR0());
    // The register is about to be loaded, and the metadata discovery that follows needs answers
    // for its parameters as well, not only for those of the first edit buffer.
    describeEveryParameter(device->programs.at({9, 1}));
    page()->setScope(LibraryScope::r0);
    auto& slot = row("preset:9:1");
    click(slot);
    click(slot);
    // The overwrite needs a loaded register that has been confirmed, so the test waits for it
    // before the menu is used.
    ASSERT_TRUE(runMessageLoopUntil(
        [&] { return view().confirmedLoadedRegisterPreset().has_value(); }, 15.0));
    const auto overwrite = [&] {
        // The menu is built anew for each call, so its item reflects the state at that moment.
        // Calling the action is the same as choosing the item.
        const auto menu = content().connectionBar().storeMenu();
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            if (it.getItem().text == "Overwrite Current R0/R1 Register") {
                EXPECT_TRUE(it.getItem().isEnabled);
                it.getItem().action();
            }
    };
    // Changes the control in the view and sends it to the device as well, so both hold the same
    // edit. The value is returned to be compared with the register later.
    const auto edit = [&](uint8_t value) {
        view().setControlValue(0, value);
        view().sendControlValueLive(0, value);
        return value;
    };

    // Asked first; Cancel writes nothing.
    const auto stored = device->programs.at({9, 1});
    // Flipping bits guarantees a value other than the stored one. The later edit uses another
    // mask, so it differs from this one too: a stored 0 gives 0x21 = 33 here and 0x12 = 18 there.
    edit(uint8_t(stored.customControls[0].lastValue ^ 0x21));
    overwrite();
    auto* sheet = dynamic_cast<OverwriteLoadedRegisterSheet*>(content().sheet());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->content().confirmTitle, "Overwrite R0 0.1");
    click(sheet->cancelButton());
    ASSERT_TRUE(runMessageLoopUntil([&] { return !content().isSheetShown(); }, 5.0));
    // The whole program is compared, so a cancelled overwrite may not have touched any part of it.
    EXPECT_EQ(device->programs.at({9, 1}), stored);

    // Confirmed with "Don't warn me again": written, and the next overwrite no longer asks.
    overwrite();
    // The earlier sheet is gone, so the pointer has to be fetched again before it is used.
    sheet = dynamic_cast<OverwriteLoadedRegisterSheet*>(content().sheet());
    ASSERT_NE(sheet, nullptr);
    click(sheet->checkbox());
    click(sheet->confirmButton());
    // The device has taken it once the session reports it stored.
    ASSERT_TRUE(runMessageLoopUntil(
        [&] { return view().libraryStatus().starts_with("Stored R0 0.1"); }, 30.0))
        << view().libraryStatus();
    EXPECT_EQ(device->programs.at({9, 1}), *session().effect());
    // The fallback is true, so a false result means that the setting was really written and is not
    // just missing.
    EXPECT_FALSE(shell->defaults().boolValue(OverwriteLoadedRegisterSheet::warnKey, true));
    ASSERT_TRUE(runMessageLoopUntil([&] { return !content().isSheetShown(); }, 5.0));

    const auto value = edit(uint8_t(stored.customControls[0].lastValue ^ 0x12));
    // After the store and the new edit the register must be confirmed as loaded again, or the
    // command would have nothing to overwrite.
    ASSERT_TRUE(runMessageLoopUntil(
        [&] { return view().confirmedLoadedRegisterPreset().has_value(); }, 15.0));
    overwrite();
    EXPECT_FALSE(content().isSheetShown());
    // No sheet appears this time, so the write shows only in the register. The second edit's value
    // differs from the first one's, so the earlier store cannot satisfy this wait.
    ASSERT_TRUE(runMessageLoopUntil(
        [&] {
            return device->programs.at({9, 1}).customControls[0].lastValue == value;
        },
        30.0))
        << session().readStatus().value_or("") << " / " << session().errorText().value_or("");
}

// Saves one register to a file, loads the file into another register and then offers a file that
// cannot be read as a preset.
TEST_F(LibraryWindow, APresetFileCarriesARegisterSlotIntoAnother)
{
    ASSERT_TRUE(readR0());
    page()->setScope(LibraryScope::r0);
    const auto source = *listed(9, 1);
    // Finds the item's id by its title and checks that it is enabled, so the test does not depend
    // on the numbering of the menu. An unknown title is recorded as a failure.
    const auto item = [&](const PCMLibraryPreset& preset, const char* utf8) {
        const auto menu = page()->presetMenu(preset);
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            if (it.getItem().text == juce::String::fromUTF8(utf8)) {
                EXPECT_TRUE(it.getItem().isEnabled) << utf8;
                return it.getItem().itemID;
            }
        ADD_FAILURE() << utf8;
        return 0;
    };

    page()->choosePresetMenuItem(source, item(source, "Save Preset File\xe2\x80\xa6"));
    ASSERT_TRUE(panels->open);
    EXPECT_TRUE(panels->open->save);
    EXPECT_EQ(panels->open->start.filename(), "Old Name.pcm91preset");
    // Answered without an extension on purpose: the file must appear as "kept.pcm91preset", with
    // the extension added by the application.
    panels->answer(home.path() / "kept");
    const auto file = home.path() / "kept.pcm91preset";
    ASSERT_TRUE(std::filesystem::exists(file));

    // Loaded into R0 0.2 after the confirmation: the device holds the same sound there.
    const auto destination = *listed(9, 2);
    page()->choosePresetMenuItem(destination, item(destination, "Load Preset File Here\xe2\x80\xa6"));
    ASSERT_TRUE(panels->open);
    EXPECT_FALSE(panels->open->save);
    panels->answer(file);
    LoadPresetFileSheet* sheet = nullptr;
    ASSERT_TRUE(runMessageLoopUntil(
        [&] {
            sheet = dynamic_cast<LoadPresetFileSheet*>(content().sheet());
            return sheet != nullptr;
        },
        5.0));
    EXPECT_EQ(sheet->content().confirmTitle, "Load into R0 0.2");
    click(sheet->confirmButton());
    ASSERT_TRUE(runMessageLoopUntil([&] { return listed(9, 2)->name == "Old Name"; }, 30.0))
        << session().errorText().value_or("");
    auto held = device->programs.at({9, 2});
    auto expected = device->programs.at({9, 1});
    EXPECT_EQ(held.name, expected.name);
    held.name = expected.name = {};
    EXPECT_EQ(held, expected);

    // A file that is no preset changes nothing and says why.
    const auto junk = home.path() / "junk.pcm91preset";
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the panel is answered with the file.
    std::ofstream(junk) << "not a preset";
    page()->choosePresetMenuItem(destination, item(destination, "Load Preset File Here\xe2\x80\xa6"));
    panels->answer(junk);
    ASSERT_TRUE(runMessageLoopUntil([&] { return content().isErrorAlertShown(); }, 5.0));
    // The error takes the place of the confirmation sheet, so there is nothing left that could
    // start a write.
    EXPECT_FALSE(content().isSheetShown());
}

// Renames slots 9:1 and 9:3 in one go, leaving each field with Tab or Shift-Tab, and ends with Esc
// back on the first slot.
TEST_F(LibraryWindow, TabCarriesTheRenameFromSlotToSlot)
{
    // Tab passes over the slots that hold nothing.
    device->programs[{9, 3}] = VOR91Emulator::makeEffect("Third", 2);
    ASSERT_TRUE(readR0());
    page()->setScope(LibraryScope::r0);
    const auto tab = juce::KeyPress(juce::KeyPress::tabKey);
    const auto shiftTab = juce::KeyPress(juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0);

    page()->beginRename(*listed(9, 1));
    ASSERT_TRUE(runMessageLoopUntil(
        [&] { return page()->renameField() && page()->renameField()->hasKeyboardFocus(true); }, 5.0));
    page()->renameField()->selectAll();
    type("First");
    press(tab);
    // From 9:1 the rename moves to 9:3, past the empty 9:2.
    ASSERT_TRUE(
        runMessageLoopUntil([&] { return page()->renamingSlotID() == std::optional<std::string>("9:3"); }, 5.0));
    // The rename has moved to another slot, so its field is looked up and its focus awaited again
    // before typing.
    ASSERT_TRUE(runMessageLoopUntil([&] { return page()->renameField()->hasKeyboardFocus(true); }, 5.0));
    page()->renameField()->selectAll();
    type("Second");
    // Shift-Tab commits too, and goes back a slot.
    press(shiftTab);
    ASSERT_TRUE(
        runMessageLoopUntil([&] { return page()->renamingSlotID() == std::optional<std::string>("9:1"); }, 5.0));
    // Esc ends only the rename that Shift-Tab opened on 9:1. The names committed before it still
    // have to reach the device.
    press(juce::KeyPress(juce::KeyPress::escapeKey));
    ASSERT_TRUE(runMessageLoopUntil([&] { return !page()->renamingSlotID(); }, 5.0));

    ASSERT_TRUE(runMessageLoopUntil(
        [&] {
            return device->programs.at({9, 3}).name == "Second";
        },
        30.0))
        << session().errorText().value_or("");
    EXPECT_EQ(device->programs.at({9, 1}).name, "First");
    // The skipped slot must stay absent: a rename that touched it would have created a program
    // there.
    EXPECT_FALSE(device->programs.contains({9, 2}));
    EXPECT_TRUE(
        runMessageLoopUntil([&] { return listed(9, 1)->name == "First" && listed(9, 3)->name == "Second"; }, 10.0));
}

// Marks one factory preset and one register, lists them under Favorites and checks that the marks
// and the scope outlast the page.
TEST_F(LibraryWindow, FavouritesAreListedUnderTheirScopeAndKeptForTheNextPage)
{
    const auto favourite = *listed(0, 11);
    // The favourite entry is the first item of the menu, and its title tells the current state. An
    // ASSERT in a lambda leaves only the lambda, so the test itself goes on after a failure here.
    const auto toggle = [&](const PCMLibraryPreset& preset, const char* title) {
        const auto menu = page()->presetMenu(preset);
        juce::PopupMenu::MenuItemIterator it(menu);
        ASSERT_TRUE(it.next());
        EXPECT_EQ(it.getItem().text, title);
        page()->choosePresetMenuItem(preset, it.getItem().itemID);
    };
    toggle(favourite, "Add to Favorites");
    toggle(*listed(9, 3), "Add to Favorites");
    page()->setScope(LibraryScope::favorites);
    ASSERT_TRUE(runMessageLoopUntil([&] { return page()->listedRowIDs().size() == 2; }, 5.0));
    // Listed in the library's order, bank 0 before bank 9.
    EXPECT_EQ(page()->listedRowIDs(), (std::vector<std::string>{"preset:0:11", "preset:9:3"}));

    // Another section and back: a new page lists the same favourites.
    content().state().select(AppSection::device);
    // The old page has to be gone first, otherwise the checks below could still be reading it and
    // would prove nothing about what is kept.
    ASSERT_TRUE(runMessageLoopUntil([&] { return page() == nullptr; }, 5.0));
    content().state().select(AppSection::library);
    ASSERT_TRUE(runMessageLoopUntil([&] { return page() && page()->isShowing(); }, 5.0));
    EXPECT_EQ(page()->scope(), LibraryScope::favorites);
    EXPECT_EQ(page()->listedRowIDs(), (std::vector<std::string>{"preset:0:11", "preset:9:3"}));

    toggle(favourite, "Remove from Favorites");
    ASSERT_TRUE(runMessageLoopUntil([&] { return page()->listedRowIDs().size() == 1; }, 5.0));
    EXPECT_EQ(page()->listedRowIDs(), (std::vector<std::string>{"preset:9:3"}));
}

// Fills a register while offline, goes back online and sends it, with a backup of the bank made
// before the write.
TEST_F(LibraryWindow, OfflineSlotsReachTheDeviceAfterABackup)
{
    view().setOfflineMode(true);
    ASSERT_TRUE(runMessageLoopUntil([&] { return view().offlineMode(); }, 5.0));
    // Opens the sheet directly on bank 9, program 7, the slot that the device is checked for at
    // the end.
    content().presentStoreSheet({UUID::random(), 9, 7, std::nullopt, std::nullopt});
    auto* sheet = dynamic_cast<StoreSheet*>(content().sheet());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->warningText(), "Offline: this fills the slot in the offline R0/R1. Nothing is sent to the PCM.");
    sheet->nameField().setText("Offline A", true);
    click(sheet->storeButton());
    ASSERT_TRUE(runMessageLoopUntil([&] { return !content().isSheetShown(); }, 5.0));
    EditorSessionViewAdapter(shell->session()).setOfflineMode(false);

    // The send button is the connection bar's, which a compact window does not show.
    content().state().execute(CantorelCommand::zoom(CantorelZoomPoint::full));
    auto* send = content().connectionBar().offlineSendControl();
    ASSERT_TRUE(send);
    ASSERT_TRUE(runMessageLoopUntil([&] { return send->button().isShowing(); }, 10.0));
    click(send->button());
    OfflineRegisterSendSheet* sendSheet = nullptr;
    ASSERT_TRUE(runMessageLoopUntil(
        [&] {
            sendSheet = dynamic_cast<OfflineRegisterSendSheet*>(content().sheet());
            return sendSheet != nullptr;
        },
        5.0));
    EXPECT_EQ(sendSheet->sendButton().getButtonText(), "Send 1 slot to R0");
    // The backup is on without the test touching it, which the search for a backup file at the end
    // relies on.
    EXPECT_TRUE(sendSheet->backupToggle().getToggleState());
    const auto toldBefore = session().errorText();
    click(sendSheet->sendButton());

    // The backup's bank read, then the send: each request with its own time-out, a failure told.
    bool sawProgress = false;
    const auto backups = session().libraryFolders().pcmBackups();
    // contains() is asked first because the slot does not exist on the device until the send has
    // written it, and at() would throw.
    const auto sent = [&] { return device->programs.contains({9, 7}) && device->programs.at({9, 7}).name == "Offline A"; };
    runMessageLoopUntil(
        [&] {
            // The progress text is there only while the work runs, so it is sampled each time the
            // condition is evaluated and remembered. Looking for it after the wait would be too
            // late.
            sawProgress = sawProgress || !send->progressText().empty();
            return sent() || session().errorText() != toldBefore;
        },
        test::untilTheWorkEnds);
    // The wait also ends on a new error, so success is checked separately and the error is shown
    // if the slot never arrived.
    ASSERT_TRUE(sent()) << session().errorText().value_or("");
    EXPECT_TRUE(sawProgress);
    ASSERT_TRUE(std::filesystem::exists(backups));
    bool backedUp = false;
    // The rest of the file name is left open, so only its beginning is compared.
    for (const auto& entry : std::filesystem::directory_iterator(backups))
        backedUp = backedUp || entry.path().filename().string().starts_with("VOR 91 Backup before Send R0");
    EXPECT_TRUE(backedUp);
    // The slot can be on the device before the send has finished on the application's side, so the
    // final status is read only after the send is over.
    ASSERT_TRUE(runMessageLoopUntil([&] { return !view().offlineRegisterSend(); }, 30.0));
    EXPECT_EQ(session().readStatus(), "Sent 1 offline slot(s) to R0.");
}

} // namespace
} // namespace ostrel
