/*
 * Drives the application's window through its menus, toolbar, sheets and alerts against an
 * emulated VOR 91, then checks the files written, the texts shown and the messages the device
 * received. A test sets up the device, opens the shell, waits for the start-up read, triggers a
 * command and answers the file panel through the scripted panels that test and shell share.
 * Results may arrive on later turns of the message loop, so most checks run that loop until a
 * condition holds or a time limit passes. Where a test claims that nothing was sent, it counts the
 * device's messages before and after. The plug-in tests build their own shells, because the
 * folders with the plug-in builds have to be in the services before the shell takes them.
 */
#include "DesktopWindow.h"
#include "EmulatorWindow.h"
#include "LayoutChecks.h"
#include "ScriptedPanels.h"

#include "devicemap/ScopedEnvironmentVariable.h"
#include "devicemap/ScratchFolder.h"
#include "editor/documents/NativePresetFileDocument.h"
#include "editor/documents/PresetLibraryFolders.h"
#include "editor/session/EditorSession.h"
#include "emulator/VOR91Emulator.h"
#include "installer/engine/OstrelInstaller.h"
#include "platform/FileIO.h"
#include "protocol/PCM91SysEx.h"
#include "toolkit/JuceMainQueue.h"
#include "ui/main/ContentView.h"
#include "ui/window/MainWindow.h"
#include "ui/main/PCM91ToolbarFileMenus.h"
#include "ui/sheets/DeviceMapInfoSheet.h"
#include "ui/sheets/DumpImportSelectionSheet.h"
#include "ui/sheets/JuceFilePanels.h"
#include "ui/sheets/PCM91UndoHistorySheet.h"
#include "ui/shell/Ostrel91Shell.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace ostrel {
namespace {

using test::runMessageLoopUntil;
using test::ScriptedPanels;

using Bytes = std::vector<uint8_t>;

// Takes the low `bytes` bytes of the value, highest first: bigEndian(480, 2) shifts 0x1E0 by 8 and
// then by 0 and gives 01 E0. Higher bits are dropped without notice, and `bytes` may be at most 4,
// since a 32-bit value cannot be shifted by 32 or more.
Bytes bigEndian(uint32_t value, int bytes)
{
    Bytes out;
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(uint8_t(value >> (8 * i)));
    return out;
}

// A type 0 Standard MIDI File with each message as one SysEx event.
Bytes midiFile(const std::vector<Bytes>& messages)
{
    // A message must start with its F0 byte: the loop writes F0 itself and copies the message from
    // its second byte on. An empty message would break the length computed below.
    Bytes track;
    for (const auto& m : messages) {
        // Delta time 0 comes before the status byte, so all the events lie at the start of the
        // track.
        track.insert(track.end(), {0x00, 0xF0});
        Bytes length;
        // The length stored in the file counts what follows F0, including the byte that ends the
        // message.
        uint32_t n = uint32_t(m.size() - 1);
        length.push_back(uint8_t(n & 0x7F));
        // A variable-length quantity holds seven bits a byte, highest group first, with the top
        // bit set on all but the last byte. The lowest group is stored first and higher ones are
        // put in front: 200 leaves 0x48, then 1 becomes 0x81, which gives 81 48. A length below
        // 128 stays one byte.
        while (n >>= 7)
            length.insert(length.begin(), uint8_t(0x80 | (n & 0x7F)));
        track.insert(track.end(), length.begin(), length.end());
        track.insert(track.end(), m.begin() + 1, m.end());
    }
    // A Standard MIDI File track has to close with the End of Track event, here again at delta
    // time 0.
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    Bytes file{'M', 'T', 'h', 'd'};
    // The header's length, format 0, one track and 480 ticks per quarter note. As all delta times
    // are 0, the tick rate has no effect on the events.
    for (const auto& part : {bigEndian(6, 4), bigEndian(0, 2), bigEndian(1, 2), bigEndian(480, 2)})
        file.insert(file.end(), part.begin(), part.end());
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    // The track's size is taken after the End of Track event went in, because it must cover those
    // bytes too.
    const auto size = bigEndian(uint32_t(track.size()), 4);
    file.insert(file.end(), size.begin(), size.end());
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

// The order of the members matters: the device is built on the queue, and the shell, declared
// last, is destroyed first, while the panels, the device, the queue and the folder it was given
// still exist.
struct DocumentWindowFixture : ::testing::Test {
    testsupport::ScratchFolder home;
    JuceMainQueue queue;
    VOR91Emulator device{queue};
    // Shared with the shell's services, so the test sees the panel requests the window makes and
    // answers the same object.
    std::shared_ptr<ScriptedPanels> panels = std::make_shared<ScriptedPanels>();
    std::unique_ptr<Ostrel91Shell> shell;

    // Whatever the device holds in its edit buffer at this moment becomes the first sound in the
    // editor, so a test that needs a certain sound sets it before the call. A failed ASSERT here
    // returns from this method alone, which is why the callers look at HasFatalFailure() before
    // they go on.
    void open()
    {
        auto services = test::emulatorShellServices(queue, home.path(), device);
        services.filePanels = panels;
        shell = std::make_unique<Ostrel91Shell>(std::move(services));
        ASSERT_TRUE(runMessageLoopUntil([&] { return shell->session()->effect().has_value(); }, 15.0));
    }
    // Valid after open() has made the shell; before that the pointer is null.
    ContentView& content() { return shell->content(); }
    // The action of a File menu item, as a click on it runs it.
    std::function<void()> fileItem(const char* utf8)
    {
        const auto file = content().menuBarComponent()->getModel()->getMenuForIndex(0, "File");
        // The second argument makes the iterator go into submenus as well, so an item is found at
        // any depth.
        for (juce::PopupMenu::MenuItemIterator it(file, true); it.next();)
            if (it.getItem().text == juce::String::fromUTF8(utf8)) {
                // The editor's items are commands of the toolkit's command manager.
                return [manager = it.getItem().commandManager, id = it.getItem().itemID] {
                    // False means the command runs before this call returns, so a test can look
                    // for its panel at once. The lambda keeps the manager and the ID rather than
                    // the item, because the menu is gone when it runs.
                    manager->invokeDirectly(id, false);
                };
            }
        ADD_FAILURE() << utf8;
        // An empty std::function would throw when called; this one lets the test go on after the
        // failure is recorded.
        return [] {};
    }
    // Compares whole messages, so a request for another Device ID or product does not count.
    // Start-up reads are in the number too, so tests compare it with an earlier count.
    size_t readRequests() const
    {
        return size_t(std::count_if(device.received.begin(), device.received.end(),
                                    [this](const auto& m) {
                                        return m == PCM91SysEx::requestCurrentEditBuffer(device.deviceID, device.product);
                                    }));
    }
    // Waits until the reading after the start is over: the device has its verbose mode back (the
    // start-up read and the metadata discovery after it turn it off while they ask) and has heard
    // nothing for a second.
    bool awaitSettledDevice()
    {
        const auto verboseOn = PCM91SysEx::verboseMode(device.deviceID, device.product, 1);
        const auto verboseOff = PCM91SysEx::verboseMode(device.deviceID, device.product, 0);
        return runMessageLoopUntil(
            [&] {
                // Searching from the back finds the latest switch of the verbose mode, whichever
                // way it went. An earlier "on" proves nothing if an "off" came after it.
                const auto last = std::find_if(device.received.rbegin(), device.received.rend(),
                                               [&](const auto& m) { return m == verboseOn || m == verboseOff; });
                // The order of the conditions matters: the iterator is read after it is known to
                // point at a message, and the time of the last message is asked for once something
                // has been received.
                return last != device.received.rend() && *last == verboseOn &&
                       queue.now() - device.receivedAt.back() >= 1.0;
            },
            60.0);
    }
    // What the device heard from message `first` on, one message a line in hexadecimal.
    std::string heardSince(size_t first) const
    {
        // Gives an empty text when nothing came after `first`. The bytes F0 06 become the line "F0
        // 06 ", with a space after each byte.
        std::string text;
        for (size_t i = first; i < device.received.size(); ++i) {
            for (const auto byte : device.received[i])
                text += fmt::format("{:02X} ", byte);
            text += '\n';
        }
        return text;
    }
    // Null while no sheet is up and also when the sheet is of another type, so tests can poll it
    // until the expected one appears.
    template <class Sheet> Sheet* sheet() { return dynamic_cast<Sheet*>(content().sheet()); }
    PCM91ToolbarFileMenus& toolbarMenus()
    {
        // Looks at the direct children of the top strip and does not go deeper.
        PCM91ToolbarFileMenus* menus = nullptr;
        for (auto* child : content().topStrip()->getChildren())
            if (auto* found = dynamic_cast<PCM91ToolbarFileMenus*>(child))
                menus = found;
        EXPECT_NE(menus, nullptr);
        return *menus;
    }
};

// The sound's name holds characters that do not go into the file name, and the name typed in the
// panel lacks its extension. Both are repaired by the export, and the repaired name gets its own
// question before a file is replaced.
TEST_F(DocumentWindowFixture, ExportWritesTheDevicesOwnDumpAndASecondPanelWaits)
{
    device.currentEditBuffer = VOR91Emulator::makeEffect("A/B:C");
    open();
    ASSERT_FALSE(HasFatalFailure());
    content().exportCurrentEffectAsSysEx();
    ASSERT_TRUE(panels->open);
    EXPECT_EQ(panels->open->title, "Export Current Effect as Standard SysEx");
    EXPECT_TRUE(panels->open->save);
    // Slash and colon each turn into a hyphen: "A/B:C" is proposed as "A-B-C.syx".
    EXPECT_EQ(panels->open->start.filename(), "A-B-C.syx");
    // While the panel is up another request opens nothing.
    content().importDump();
    // The refused request is counted too, while `open` still describes the first one.
    EXPECT_EQ(panels->requests, 2);
    EXPECT_EQ(panels->open->title, "Export Current Effect as Standard SysEx");

    const auto chosen = home.path() / "patch";
    // The answer "patch" has no extension, so the export writes "patch.syx".
    panels->answer(chosen);
    const auto written = home.path() / "patch.syx";
    ASSERT_TRUE(runMessageLoopUntil([&] { return std::filesystem::exists(written); }, 5.0));
    std::error_code error;
    const auto bytes = readFileBytes(written, error);
    ASSERT_TRUE(bytes);
    // The whole file is compared with a dump built from the emulator's own edit buffer, so one
    // different byte fails the test.
    EXPECT_EQ(*bytes, PCM91SysEx::singleEffectDump(device.currentEditBuffer, device.deviceID, device.product, 127, 127));
    EXPECT_EQ(shell->session()->readStatus(), "Exported byte-exact Current Edit Buffer to patch.syx.");

    // The repaired name is another file that exists: the window asks before it replaces it.
    ASSERT_TRUE(writeFileAtomically(written, std::string_view("old")).value() == 0);
    // The answer is again "patch", which does not exist; "patch.syx" does. The panel's answer
    // therefore names no existing file, and the question has to come from the window.
    content().exportCurrentEffectAsSysEx();
    panels->answer(chosen);
    ASSERT_TRUE(runMessageLoopUntil([&] { return content().alertButton("Replace") != nullptr; }, 5.0));
    content().alertButton("Cancel")->triggerClick();
    ASSERT_TRUE(runMessageLoopUntil([&] { return !content().alertTitle().has_value(); }, 5.0));
    // The old content is still there, so nothing was written before the question was answered.
    EXPECT_EQ(readFileText(written, error), "old");
}

// One of the three dumps carries another product ID, and the list counts it as compatible all the
// same. That is also the one chosen, so loading it shows that it can be opened.
TEST_F(DocumentWindowFixture, ImportingThreeDumpsOpensTheChoiceAndLoadsTheChosenOne)
{
    ostrel::describeEveryParameter(device, device.currentEditBuffer);
    open();
    ASSERT_FALSE(HasFatalFailure());
    const auto file = home.path() / "three.mid";
    const auto second = VOR91Emulator::makeEffect("Second Room", 2);
    // The write gives back an error value, so false means that the file was written.
    ASSERT_FALSE(writeFileAtomically(
        file, midiFile({PCM91SysEx::singleEffectDump(VOR91Emulator::makeEffect("First Hall"), 0, PCMProductID::pcm91, 127, 127),
                        PCM91SysEx::singleEffectDump(second, 0, PCMProductID::pcm90, 0, 5),
                        PCM91SysEx::singleEffectDump(VOR91Emulator::makeEffect("Third Plate"), 0, PCMProductID::pcm91, 1, 2)})));
    ASSERT_TRUE(awaitSettledDevice()) << heardSince(0);
    // Counted after the device has settled. Messages of the start-up discovery that arrived later
    // would otherwise look as if the import had sent them.
    const auto heard = device.received.size();
    content().importDump();
    ASSERT_TRUE(panels->open);
    // The panel starts in the user's documents folder, not the program's working folder.
    EXPECT_EQ(panels->open->start, AppPaths::underRoot(home.path()).documents);
    panels->answer(file);
    ASSERT_TRUE(runMessageLoopUntil([&] { return sheet<DumpImportSelectionSheet>() != nullptr; }, 5.0));
    auto& choice = *sheet<DumpImportSelectionSheet>();
    EXPECT_EQ(choice.countText(), juce::String::fromUTF8("3 compatible dumps \xc2\xb7 select one"));
    // The first dump is selected at the start, so a choice that was ignored would load "First
    // Hall" and fail the name check below.
    EXPECT_EQ(choice.selectedIndex(), 0);
    choice.select(1);
    EXPECT_EQ(choice.openButton().getButtonText(), "Open Offline in Edit");
    // Opening closes the sheet, so `choice` is not used after this click.
    choice.openButton().triggerClick();
    ASSERT_TRUE(runMessageLoopUntil([&] { return !content().isSheetShown(); }, 5.0));
    ASSERT_TRUE(shell->session()->effect());
    EXPECT_EQ(shell->session()->effect()->name, second.name);
    EXPECT_EQ(content().pageTitle(), "Edit");
    // Opening a dump sends nothing to the device.
    EXPECT_EQ(device.received.size(), heard) << heardSince(heard);
}

// The import must end in an error alert, without a selection sheet and with the editor's sound
// equal to the one before.
TEST_F(DocumentWindowFixture, ATruncatedDumpGivesItsErrorAndChangesNothing)
{
    open();
    ASSERT_FALSE(HasFatalFailure());
    const auto before = shell->session()->effect();
    auto dump = PCM91SysEx::singleEffectDump(VOR91Emulator::makeEffect("Cut"), 0, PCMProductID::pcm91, 127, 127);
    // Half the bytes leave a valid beginning but no end of the message.
    dump.resize(dump.size() / 2);
    const auto file = home.path() / "cut.syx";
    ASSERT_FALSE(writeFileAtomically(file, dump));
    content().importDump();
    panels->answer(file);
    ASSERT_TRUE(runMessageLoopUntil([&] { return content().isErrorAlertShown(); }, 5.0));
    // rfind with position 0 matches at the very start or not at all, so this tests the prefix. The
    // next check wants at least one character of a reason after it.
    EXPECT_EQ(content().errorAlertMessage().rfind("Dump import failed: ", 0), 0u) << content().errorAlertMessage();
    EXPECT_GT(content().errorAlertMessage().size(), std::string("Dump import failed: ").size());
    EXPECT_FALSE(content().isSheetShown());
    EXPECT_EQ(shell->session()->effect(), before);
}

TEST_F(DocumentWindowFixture, AnOfflinePresetSavedFromTheFileMenuOpensAgainAndReloadAsksBeforeDroppingChanges)
{
    device.currentEditBuffer = VOR91Emulator::makeEffect("Saved Room");
    device.currentEditBuffer.type2Parameters[17] = 127; // custom control 1 ranges over 0-127, so its edit below counts
    open();
    ASSERT_FALSE(HasFatalFailure());
    auto& session = *shell->session();
    auto& view = *shell->sessionView();
    // A copy, not a reference: the edits below must not change what the saved file is compared
    // with.
    const auto saved = *session.effect();

    fileItem("Save Offline Preset\xe2\x80\xa6")();
    // The menu command ran inside the call above, so its panel is already there and needs no wait.
    ASSERT_TRUE(panels->open);
    EXPECT_EQ(panels->open->title, "Save Offline Preset");
    EXPECT_EQ(panels->open->start.filename(), "Saved Room.pcm91preset");
    panels->answer(home.path() / "room");
    EXPECT_TRUE(std::filesystem::exists(home.path() / "room.pcm91preset"));
    EXPECT_EQ(session.readStatus(), "Saved offline preset to room.pcm91preset.");

    // An edit the device has not received (Live Edit off) makes Reload from PCM ask first.
    view.setOnlineEditing(false);
    // Flipping bit 6 gives a value that differs from the saved one and stays within 0 to 127: 10
    // becomes 74 and 100 becomes 36. A fixed number could equal the saved value and leave the
    // session clean.
    view.setControlValue(0, uint8_t(saved.customControls[0].lastValue ^ 0x40));
    ASSERT_TRUE(runMessageLoopUntil([&] { return session.isDirty(); }, 5.0));
    const auto reads = readRequests();
    fileItem("Reload from PCM")();
    ASSERT_TRUE(runMessageLoopUntil([&] { return content().alertButton("Reload from PCM") != nullptr; }, 5.0));
    EXPECT_EQ(content().alertTitle(), "Discard the changes the PCM has not received?");
    content().alertButton("Cancel")->triggerClick();
    ASSERT_TRUE(runMessageLoopUntil([&] { return !content().alertTitle().has_value(); }, 5.0));
    // Cancel neither asked the device for its sound nor, as the next line checks, dropped the
    // edit.
    EXPECT_EQ(readRequests(), reads);
    EXPECT_NE(session.effect(), saved);

    // The saved file brings the sound back into the editor without a word to the device (once the
    // reading after the start is over: a discovery the open ends gives the device its verbose mode back).
    ASSERT_TRUE(awaitSettledDevice()) << heardSince(0);
    const auto heard = device.received.size();
    fileItem("Open Offline Preset\xe2\x80\xa6")();
    ASSERT_TRUE(runMessageLoopUntil([&] { return panels->open.has_value(); }, 5.0));
    EXPECT_EQ(panels->open->title, "Open Offline Preset");
    panels->answer(home.path() / "room.pcm91preset");
    // The edit was made in the custom controls, so their return to the saved values shows that the
    // file replaced the edited sound.
    ASSERT_TRUE(runMessageLoopUntil([&] { return session.effect() && session.effect()->customControls == saved.customControls; }, 5.0));
    EXPECT_EQ(content().pageTitle(), "Edit");
    EXPECT_EQ(device.received.size(), heard) << heardSince(heard);

    fileItem("Reload from PCM")();
    // The question comes up again after the file was opened, since the device has not received
    // that sound either.
    ASSERT_TRUE(runMessageLoopUntil([&] { return content().alertButton("Reload from PCM") != nullptr; }, 5.0));
    content().alertButton("Reload from PCM")->triggerClick();
    // `reads` still dates from before the cancelled attempt, so the count has to go past it now
    // that the reload is confirmed.
    ASSERT_TRUE(runMessageLoopUntil([&] { return readRequests() > reads; }, 5.0));
}

// Saves a backup through the toolbar's menu and opens it again through the toolbar's button. The
// open panel has to start in the folder where the save panel started.
TEST_F(DocumentWindowFixture, APCMBackupSavedFromTheToolbarOpensInTheLibrary)
{
    open();
    ASSERT_FALSE(HasFatalFailure());
    auto* menus = &toolbarMenus();
    std::function<void()> save;
    // The menu is kept in a variable because the iterator refers to it and must not outlive it.
    const auto backupMenu = menus->backupMenu();
    for (juce::PopupMenu::MenuItemIterator it(backupMenu); it.next();)
        if (it.getItem().text == juce::String::fromUTF8("Save PCM Backup\xe2\x80\xa6")) {
            EXPECT_TRUE(it.getItem().isEnabled);
            save = it.getItem().action;
        }
    // `save` stays empty if no item has this text, so this stops the test before the call.
    ASSERT_TRUE(save);
    save();
    ASSERT_TRUE(panels->open);
    EXPECT_EQ(panels->open->title, "Save PCM Backup");
    // The proposed name goes on after this beginning; just the fixed part is compared.
    EXPECT_EQ(panels->open->start.filename().string().rfind("VOR 91 Backup ", 0), 0u);
    const auto folder = panels->open->start.parent_path();
    panels->answer(folder / "Whole PCM");
    const auto written = folder / "Whole PCM.pcm91backup";
    EXPECT_TRUE(std::filesystem::exists(written));
    EXPECT_EQ(shell->session()->readStatus(), "Saved PCM Backup to Whole PCM.pcm91backup.");

    // A click on the button opens a backup once the menu would have closed.
    menus->backupButton().triggerClick();
    // Unlike the save panel above, this one comes up on a later turn of the message loop, so it is
    // awaited.
    ASSERT_TRUE(runMessageLoopUntil([&] { return panels->open.has_value(); }, 5.0));
    EXPECT_EQ(panels->open->title, "Open PCM Backup");
    EXPECT_EQ(panels->open->start, folder);
    panels->answer(written);
    ASSERT_TRUE(runMessageLoopUntil([&] { return content().pageTitle() == "Library"; }, 5.0));
    EXPECT_FALSE(content().isErrorAlertShown()) << content().errorAlertMessage();
}

// Takes one preset file through the menu: listed by its sub-folder, loaded into the editor with
// the device switched to its base program, then saved under a new name and listed again.
TEST_F(DocumentWindowFixture, TheNativePresetsMenuOpensSavesAndLoadsTheListedFiles)
{
    open();
    ASSERT_FALSE(HasFatalFailure());
    auto& session = *shell->session();
    auto& view = *shell->sessionView();
    // A Native Preset kept in a sub-folder, based on P0 0.2.
    PCM91NativePreset kept;
    kept.name = "Big Room";
    kept.baseFactoryBank = 0;
    kept.baseFactoryProgram = 2;
    kept.baseFactoryName = "Base Hall";
    kept.effect = VOR91Emulator::makeEffect("Big Room", 2);
    const auto folder = session.libraryFolders().nativePresets();
    std::filesystem::create_directories(folder / "Halls" / "Large");
    ASSERT_FALSE(writeFileAtomically(folder / "Halls" / "Large" / "Big Room.pcm91native",
                                     NativePresetFileDocument::encodePreset(kept)));
    // The file was written after the shell had started, so the folder is scanned again. The list
    // fills on a later turn.
    view.scanNativePresetFolder();
    ASSERT_TRUE(runMessageLoopUntil([&] { return !view.nativePresetFiles().empty(); }, 5.0));

    auto& menus = toolbarMenus();
    ASSERT_EQ(menus.nativePresetButton().getTooltip(),
              juce::String::fromUTF8("NATIVE PRESETS \xc2\xb7 Open a file, load a saved preset directly, save the "
                                     "current sound, or show the presets folder."));
    // The entries as the menu shows them: a submenu's entries follow it, indented.
    const auto entries = [&] {
        // Rebuilt from a fresh menu at every call: the texts in the order shown, with "--" for a
        // separator and " (off)" after a disabled item, and the actions by their text without the
        // indent. Items with the same text would share one action, the last.
        std::vector<std::string> texts;
        std::map<std::string, std::function<void()>> actions;
        // A named std::function, because the lambda calls itself for submenus. Two spaces are
        // added at each level, so "Big Room", two submenus down, gets four.
        const std::function<void(const juce::PopupMenu&, std::string)> walk = [&](const juce::PopupMenu& menu,
                                                                                   std::string indent) {
            for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
                const auto& item = it.getItem();
                texts.push_back(indent + (item.isSeparator ? "--" : item.text.toStdString()) +
                                (item.isEnabled || item.isSeparator ? "" : " (off)"));
                actions[item.text.toStdString()] = item.action;
                if (item.subMenu)
                    walk(*item.subMenu, indent + "  ");
            }
        };
        walk(menus.nativePresetMenu(), "");
        return std::make_pair(texts, actions);
    };
    auto [texts, actions] = entries();
    EXPECT_EQ(texts, (std::vector<std::string>{"Open Native Preset\u2026", "Saved Native Presets",
                                               "  Halls \u203a Large", "    Big Room", "Save as Native Preset\u2026",
                                               "--", "Show Presets Folder"}));

    // A listed file goes into the editor, Edit shows it and the device is switched to its base.
    const auto switches = device.transport()->sentProgramSelections().size();
    actions.at("Big Room")();
    ASSERT_TRUE(runMessageLoopUntil([&] { return session.effect() && session.effect()->name == kept.effect.name; }, 5.0));
    ASSERT_TRUE(runMessageLoopUntil([&] { return content().pageTitle() == "Edit"; }, 5.0));
    ASSERT_TRUE(runMessageLoopUntil([&] { return device.transport()->sentProgramSelections().size() > switches; }, 10.0));
    // Program 2 is the baseFactoryProgram given to the preset above.
    EXPECT_EQ(device.transport()->sentProgramSelections().back().program, 2);

    // Saving it again proposes its name; the new file is listed beside the first.
    std::tie(texts, actions) = entries();
    actions.at("Save as Native Preset\u2026")();
    ASSERT_TRUE(panels->open);
    EXPECT_EQ(panels->open->title, "Save as Native Preset");
    // The proposal lies in the presets folder itself, not in "Halls/Large" where the loaded file
    // is.
    EXPECT_EQ(panels->open->start, folder / "Big Room.pcm91native");
    panels->answer(folder / "Copy");
    EXPECT_TRUE(std::filesystem::exists(folder / "Copy.pcm91native"));
    EXPECT_EQ(session.readStatus(), "Saved Native Preset to Copy.pcm91native.");
    // No scan is asked for here: saving brings the list up to date.
    ASSERT_TRUE(runMessageLoopUntil([&] { return view.nativePresetFiles().size() == 2; }, 5.0));
    std::tie(texts, actions) = entries();
    // Two spaces put "Copy" directly under "Saved Native Presets", as its file lies in no
    // sub-folder.
    EXPECT_TRUE(std::ranges::find(texts, "  Copy") != texts.end()) << ::testing::PrintToString(texts);

    // Open Native Preset… brings its panel up once the menu has closed.
    actions.at("Open Native Preset\u2026")();
    // The panel must not be up when the action returns; it follows on a later turn.
    EXPECT_FALSE(panels->open);
    ASSERT_TRUE(runMessageLoopUntil([&] { return panels->open.has_value(); }, 5.0));
    EXPECT_EQ(panels->open->title, "Open Native Preset");
    EXPECT_EQ(panels->open->start, folder);
    // An answer without a path ends the request with no file chosen.
    panels->answer(std::nullopt);
}

// Jumps back two steps at once from the history sheet and checks that the editor, the sheet and
// the device all arrive at the same state.
TEST_F(DocumentWindowFixture, TheUndoHistoryJumpsToAStepAndTheDeviceFollows)
{
    open();
    ASSERT_FALSE(HasFatalFailure());
    auto& session = *shell->session();
    auto& view = *shell->sessionView();
    // Three live edits: each changes the sound and goes to the device as it is made.
    for (int index = 0; index < 3; ++index) {
        // The first call changes the value in the editor, the second sends it to the device. Both
        // get the same number, 40, 41 and 42 for the three controls, so editor and device stay
        // equal.
        view.setControlValue(index, uint8_t(40 + index));
        view.sendControlValueLive(index, uint8_t(40 + index));
    }
    ASSERT_TRUE(runMessageLoopUntil([&] { return view.historyPosition() == 3; }, 5.0));
    // The edits went to the device as they were made: undo then moves it by what changed.
    ASSERT_TRUE(runMessageLoopUntil([&] { return session.effect() == device.currentEditBuffer; }, 10.0));

    // Edit ▸ Undo names the last step.
    auto* menus = content().menuBarComponent()->getModel();
    const auto editMenu = menus->getMenuForIndex(1, "Edit");
    juce::PopupMenu::MenuItemIterator items(editMenu);
    ASSERT_TRUE(items.next());
    // The last edit had index 2; the text counts controls from 1.
    EXPECT_EQ(items.getItem().text, "Undo Custom Control 3");
    EXPECT_TRUE(items.getItem().isEnabled);
    // The tooltip hangs on the item's custom component. The cast gives null if there is none or if
    // it has no tooltip, and the next check stops the test then.
    auto* undoTip = dynamic_cast<juce::SettableTooltipClient*>(items.getItem().customComponent.get());
    ASSERT_NE(undoTip, nullptr);
    EXPECT_EQ(undoTip->getTooltip(), "Undo the last editor action");

    content().showUndoHistory();
    auto* history = sheet<PCM91UndoHistorySheet>();
    ASSERT_NE(history, nullptr);
    // Three edits make four rows, since row 0 is the state before the first one. Row 3 is
    // therefore the current one, and row 1 is the state after the first edit.
    ASSERT_EQ(history->rows().rows.size(), 4u);
    EXPECT_TRUE(history->rows().rows[3].isCurrent);
    history->rowButton(1)->triggerClick();
    ASSERT_TRUE(runMessageLoopUntil([&] { return view.historyPosition() == 1; }, 5.0));
    // The sheet's rows are refreshed separately from the session's position, so they get their own
    // wait.
    ASSERT_TRUE(runMessageLoopUntil([&] { return history->rows().currentPosition == 1; }, 5.0));
    // The device holds the sound the editor stands at.
    ASSERT_TRUE(runMessageLoopUntil([&] { return session.effect() == device.currentEditBuffer; }, 10.0));
    history->doneButton().triggerClick();
    ASSERT_TRUE(runMessageLoopUntil([&] { return !content().isSheetShown(); }, 5.0));
}

TEST_F(DocumentWindowFixture, HelpShowsAboutWithTheVersionAndTheDeviceMapStatus)
{
    open();
    ASSERT_FALSE(HasFatalFailure());
    auto* menus = content().menuBarComponent()->getModel();
    const auto help = menus->getMenuForIndex(4, "Help");
    std::function<void()> about, deviceMap;
    for (juce::PopupMenu::MenuItemIterator it(help); it.next();) {
        if (it.getItem().text == "About Ostrel 91")
            about = it.getItem().action;
        if (it.getItem().text == juce::String::fromUTF8("About the Device Map\xe2\x80\xa6"))
            deviceMap = it.getItem().action;
    }
    // Both actions must have been found; calling an empty one would throw.
    ASSERT_TRUE(about && deviceMap);

    deviceMap();
    ASSERT_TRUE(runMessageLoopUntil([&] { return sheet<DeviceMapInfoSheet>() != nullptr; }, 5.0));
    const auto& info = sheet<DeviceMapInfoSheet>()->content();
    EXPECT_EQ(info.header, "Device map unavailable");
    ASSERT_TRUE(info.reason);
    EXPECT_EQ(info.reason->rfind("The device map is unavailable", 0), 0u) << *info.reason;
    // The reason is read whole, in orange: its box as tall as its lines, no white ink in it.
    auto& reason = const_cast<juce::TextEditor&>(sheet<DeviceMapInfoSheet>()->reasonField());
    // A box lower than its text would hide the last lines.
    EXPECT_GE(reason.getHeight(), reason.getTextHeight());
    const auto picture = reason.createComponentSnapshot(reason.getLocalBounds());
    int orange = 0, white = 0;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x) {
            const auto p = picture.getPixelAt(x, y);
            // Each test adds 0 or 1 for the pixel. A colour such as 255, 150, 0 counts as orange,
            // and white needs all three channels above 200. Blended pixels at the edges of letters
            // may fall into neither count, so the check below asks for more than 50 orange ones,
            // not an exact number.
            orange += p.getRed() > 200 && p.getGreen() > 100 && p.getGreen() < 200 && p.getBlue() < 80;
            white += p.getRed() > 200 && p.getGreen() > 200 && p.getBlue() > 200;
        }
    EXPECT_GT(orange, 50);
    EXPECT_EQ(white, 0);
    sheet<DeviceMapInfoSheet>()->doneButton().triggerClick();
    ASSERT_TRUE(runMessageLoopUntil([&] { return !content().isSheetShown(); }, 5.0));

    // About is an alert over the window, with no window of its own on the desktop.
    about();
    ASSERT_TRUE(runMessageLoopUntil([&] { return content().alertTitle() == "Ostrel 91"; }, 5.0));
    EXPECT_EQ(test::desktopWindow<juce::AlertWindow>(), nullptr);
    const auto message = content().alertMessage();
    EXPECT_NE(message.find(std::string("Version ") + AppInfo::shortVersion), std::string::npos) << message;
    EXPECT_NE(message.find("Independent editor/librarian for Lexicon VOR 91"), std::string::npos) << message;
    ASSERT_NE(content().alertButton("OK"), nullptr);
    content().alertButton("OK")->triggerClick();
    ASSERT_TRUE(runMessageLoopUntil([&] { return !content().alertTitle(); }, 5.0));
}

} // namespace
} // namespace ostrel

#include "ui/shell/PluginInstallerView.h"

namespace ostrel {
namespace {

// Each row says whether this application carries its format's build: a row without one reads
// "Not included in this application build" and cannot be chosen, and with no build at all the
// install button cannot be pressed and says why, on the button and in the report.
TEST(PluginInstallWindow, TheRowsAndTheInstallButtonSayWhatThisApplicationCarries)
{
    using F = PCM91PluginFormat;
    // Each round has its own home, device and shell, so nothing from the round without a build
    // reaches the one with it.
    for (const bool withBundle : {false, true}) {
        SCOPED_TRACE(withBundle ? "with the VST3 build" : "without a plug-in build");
        testsupport::ScratchFolder home;
        JuceMainQueue queue;
        VOR91Emulator device(queue);
        const auto resources = home.path() / "Resources";
        // The folder exists in both rounds, so in the first one an empty folder must count as no
        // build.
        std::filesystem::create_directories(resources / "PlugIns" / "VST3");
        // The payload's bundle where the application keeps its builds (nothing is installed here).
        if (withBundle)
            std::filesystem::create_directory_symlink(std::filesystem::path(OSTREL_INSTALLER_PATH).parent_path() /
                                                          "Payload" / "Ostrel 91.vst3",
                                                      resources / "PlugIns" / "VST3" / "Ostrel 91.vst3");
        auto services = test::emulatorShellServices(queue, home.path(), device);
        services.pluginBundleRoots = {resources};
        auto shell = std::make_unique<Ostrel91Shell>(std::move(services));
        const auto help = shell->content().menuBarComponent()->getModel()->getMenuForIndex(4, "Help");
        // The action runs right inside the loop. If the item were missing no sheet would open, and
        // the null check below would catch it.
        for (juce::PopupMenu::MenuItemIterator it(help); it.next();)
            if (it.getItem().text == juce::String::fromUTF8("Install Plug-in\xe2\x80\xa6"))
                it.getItem().action();
        auto* sheet = dynamic_cast<PluginInstallerView*>(shell->content().sheet());
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(runMessageLoopUntil([&] { return sheet->isShowing(); }, 5.0));

        // Neither round provides a build for these two formats, so their rows stay off even when
        // the VST3 row is on.
        for (const auto format : {F::audioUnit, F::aax}) {
            EXPECT_EQ(sheet->caption(format), "Not included in this application build") << displayName(format);
            EXPECT_FALSE(sheet->toggle(format).isEnabled()) << displayName(format);
        }
        EXPECT_EQ(sheet->caption(F::vst3),
                  withBundle ? "Cubase and other VST3 hosts" : "Not included in this application build");
        EXPECT_EQ(sheet->toggle(F::vst3).isEnabled(), withBundle);
        // With a build the row is ticked from the start, which is why the install button can be
        // pressed without a choice.
        EXPECT_EQ(sheet->toggle(F::vst3).getToggleState(), withBundle);
        EXPECT_EQ(sheet->installButton().isEnabled(), withBundle);
        const juce::String reason = PCM91PluginInstaller::nothingToInstallText;
        EXPECT_EQ(sheet->installButton().getTooltip(), withBundle ? juce::String() : reason);
        EXPECT_EQ(sheet->statusText(), withBundle ? juce::String("Select the formats to install.") : reason);
        EXPECT_EQ(test::lines(test::cutLabels(*sheet)), "");
        test::saveScreenshot(*sheet, withBundle ? "plugin-installer-with-build.png" : "plugin-installer-without.png");
    }
}

// Installs twice from the sheet. The first run shows where the bundle goes and what is reported,
// the second what happens to a copy that is already there.
TEST(PluginInstallWindow, InstallPluginPutsTheVST3IntoTheUsersFolderAndReportsItsVersion)
{
    testsupport::ScratchFolder home;
    // The user's Trash lies in this test's own home: GIO reads the folder once, at its first use.
    testsupport::ScopedEnvironmentVariable dataHome("XDG_DATA_HOME", (home.path() / ".local" / "share").string());
    JuceMainQueue queue;
    VOR91Emulator device(queue);
    // The application's plug-in builds: the VST3 bundle the installer's payload carries.
    const auto payload = std::filesystem::path(OSTREL_INSTALLER_PATH).parent_path() / "Payload" / "Ostrel 91.vst3";
    ASSERT_TRUE(std::filesystem::is_directory(payload)) << payload;
    const auto resources = home.path() / "Resources";
    std::filesystem::create_directories(resources / "PlugIns" / "VST3");
    // A real copy of the bundle in the scratch home, not a link to the payload as in the test
    // above.
    std::filesystem::copy(payload, resources / "PlugIns" / "VST3" / "Ostrel 91.vst3",
                          std::filesystem::copy_options::recursive);

    auto services = test::emulatorShellServices(queue, home.path(), device);
    // Set before the services are moved into the shell, as `services` is not used after that.
    services.pluginBundleRoots = {resources};
    auto shell = std::make_unique<Ostrel91Shell>(std::move(services));

    std::function<void()> install;
    const auto help = shell->content().menuBarComponent()->getModel()->getMenuForIndex(4, "Help");
    for (juce::PopupMenu::MenuItemIterator it(help); it.next();)
        if (it.getItem().text == juce::String::fromUTF8("Install Plug-in\xe2\x80\xa6"))
            install = it.getItem().action;
    ASSERT_TRUE(install);
    install();
    auto* sheet = dynamic_cast<PluginInstallerView*>(shell->content().sheet());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->statusText(), "Select the formats to install.");
    sheet->installButton().triggerClick();
    const auto installed = AppPaths::underRoot(home.path()).home / ".vst3" / "Ostrel 91.vst3";
    ASSERT_TRUE(runMessageLoopUntil([&] { return sheet->statusText().startsWith("Installed"); }, 10.0))
        << sheet->statusText().toStdString();
    // The version is read from the bundle on disk, so the report is compared with what was really
    // installed.
    const auto version = OstrelInstaller::installedVersion(installed);
    ASSERT_TRUE(version);
    EXPECT_EQ(sheet->statusText().toStdString(), "Installed VST3 " + *version + ". Restart or rescan your DAW.");
    EXPECT_TRUE(std::filesystem::exists(installed / "Contents"));

    // Installing again puts the copy there before into the Trash instead of deleting it.
    std::ofstream(installed / "Contents" / "earlier") << "mine";
    sheet->installButton().triggerClick();
    // Two waits, because the marker also vanishes at the moment the old copy is moved away, when
    // the new one may not be in place yet.
    ASSERT_TRUE(runMessageLoopUntil([&] { return !std::filesystem::exists(installed / "Contents" / "earlier"); }, 10.0));
    ASSERT_TRUE(runMessageLoopUntil([&] { return std::filesystem::exists(installed / "Contents"); }, 10.0));
    EXPECT_TRUE(sheet->statusText().startsWith("Installed")) << sheet->statusText().toStdString();
    // The Trash keeps what it holds under "Trash/files" in the data folder, which XDG_DATA_HOME
    // sets to this test's home.
    const auto trashed = home.path() / ".local" / "share" / "Trash" / "files" / "Ostrel 91.vst3";
    EXPECT_TRUE(std::filesystem::exists(trashed / "Contents" / "earlier")) << trashed;
    sheet->closeButton().triggerClick();
    ASSERT_TRUE(runMessageLoopUntil([&] { return !shell->content().isSheetShown(); }, 5.0));
}

} // namespace
} // namespace ostrel
