/*
 * Checks the presentation logic behind storing presets, sending offline register slots and the
 * native preset menu, without drawing any view. A store request sets up the sheet model, which
 * clicks, steppers and names then change, and the titles and notes are read back from it. Banks 9
 * and 10 appear as R0 and R1, and a program number is shown as tens and units, so 13 reads 1.3.
 * The send and menu tests pass in state and compare the resulting texts, flags and entries.
 */
#include "devicemap/ScratchFolder.h"
#include "editor/presentation/OfflineRegisterSendPresentation.h"
#include "editor/presentation/PCM91NativePresetMenuItems.h"
#include "editor/presentation/StoreSheetModel.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel {
namespace {

// Copies the destination programs into a vector so that they can be compared with a plain list.
std::vector<int> programs(const StoreSheetModel& m)
{
    const auto d = m.destinationPrograms();
    return {d.begin(), d.end()};
}

TEST(StoreSheet, TheRequestDecidesModeAndSlots)
{
    struct Case {
        PCM91StoreRequest request;
        bool range;
        std::vector<int> slots;
        std::string button;
    };
    PCMLibraryPreset source{0, 12, "Vocal Hall", "Halls"};
    // Slot 60 lies outside the register and is dropped. In the second case that leaves nothing, so
    // the sheet falls back to the request's single program 7. A source preset makes the request a
    // copy, and its slot list is ignored.
    const Case cases[] = {
        {{UUID::random(), 9, 3, std::nullopt, std::vector<int>{3, 4, 5, 60}},
         true,
         {3, 4, 5},
         "Store to R0 0.3\u20130.5 (3 slots)"},
        {{UUID::random(), 9, 7, std::nullopt, std::vector<int>{60}}, false, {7}, "Store to R0 0.7"},
        {{UUID::random(), 10, 49, source, std::vector<int>{1, 2}}, false, {49}, "Store to R1 4.9"}, // a copy: one slot
    };
    for (const auto& c : cases) {
        const StoreSheetModel m(c.request);
        EXPECT_EQ(m.rangeMode(), c.range);
        EXPECT_EQ(programs(m), c.slots);
        EXPECT_EQ(m.storeButtonTitle(), c.button);
    }
    EXPECT_EQ(StoreSheetModel(cases[2].request).title(), "Copy Preset to Register Bank");
}

TEST(StoreSheet, RangeClicksAndStepperRuns)
{
    StoreSheetModel m(PCM91StoreRequest{UUID::random(), 9, 2, std::nullopt, std::vector<int>{2, 3}});
    // The plain click sets the anchor at 2. The first flag extends from the anchor and the second
    // toggles a single slot.
    m.selectSlot(2, false, false);
    m.selectSlot(6, true, false);
    EXPECT_EQ(programs(m), (std::vector<int>{2, 3, 4, 5, 6}));
    m.selectSlot(4, true, false); // rebuilt from the anchor over the base
    EXPECT_EQ(programs(m), (std::vector<int>{2, 3, 4}));
    m.selectSlot(12, false, true);
    m.selectSlot(15, false, true);
    // Slots 12 and 15 were toggled on, so the last one is 15. The stepper fills the gap and drops
    // everything before 13.
    m.setFromProgram(13); // a run again: 13 through the last
    EXPECT_EQ(programs(m), (std::vector<int>{13, 14, 15}));
    m.setThroughProgram(3); // never below the first
    EXPECT_EQ(programs(m), (std::vector<int>{13}));
    m.setThroughProgram(16);
    m.setBank(10); // the same slot numbers in the other register
    EXPECT_EQ(m.destinationText(), "R1 1.3\u20131.6");
    // Leaving range mode keeps the first slot of the run.
    m.setRangeOn(false);
    EXPECT_EQ(programs(m), (std::vector<int>{13}));
    EXPECT_EQ(m.fromLabel(), "Slot: 1.3  (program 13)");
}

TEST(StoreSheet, NamesStayInsideTwelveCharactersAndAreNumbered)
{
    // Five slots make the sheet number the names, which is why the note below runs from HALL 1 to
    // HALL 5.
    StoreSheetModel m(PCM91StoreRequest{UUID::random(), 9, 0, std::nullopt, std::vector<int>{0, 1, 2, 3, 4}});
    // Accented letters are reduced to their plain forms, not removed.
    m.setName("Café Élan");
    EXPECT_EQ(m.name(), "Cafe Elan");
    m.setName("HALL");
    EXPECT_EQ(m.nameNote(), "Names: HALL 1, HALL 2 \u2026 HALL 5");
    // Thirteen letters go in and the last is cut off.
    m.setName("ABCDEFGHIJKLM");
    EXPECT_EQ(m.name(), "ABCDEFGHIJKL");
    m.setRangeOn(false);
    EXPECT_EQ(m.nameNote(), "12/12 characters");
    EXPECT_EQ(m.warningText(true), "Offline: this fills the slot in the offline R0/R1. Nothing is sent to the PCM.");
}

TEST(StoreSheet, TheLastDestinationFallsBackKeyByKey)
{
    testsupport::ScratchFolder folder;
    UserDefaults defaults(folder.path() / "defaults.json");
    EXPECT_EQ(StoreSheetModel::lastStoreSlot(defaults), (std::pair{9, 0}));
    // 5 is not a register bank, so the bank falls back to 9 while the valid program 7 is kept.
    defaults.set(StoreSheetModel::lastBankKey, 5);
    defaults.set(StoreSheetModel::lastProgramKey, 7);
    EXPECT_EQ(StoreSheetModel::lastStoreSlot(defaults), (std::pair{9, 7}));
    // Programs end at 49, so 50 falls back to 0.
    defaults.set(StoreSheetModel::lastProgramKey, 50);
    EXPECT_EQ(StoreSheetModel::lastStoreSlot(defaults), (std::pair{9, 0}));
    StoreSheetModel::saveLastStoreSlot(10, 49, defaults);
    EXPECT_EQ(StoreSheetModel::lastStoreSlot(defaults), (std::pair{10, 49}));
    StoreSheetModel::saveLastStoreSlot(11, 3, defaults); // not a register: nothing written
    // The whole save is refused: program 3 would be valid alone but is not stored either.
    EXPECT_EQ(StoreSheetModel::lastStoreSlot(defaults), (std::pair{10, 49}));
}

TEST(OfflineRegisterSend, TheControlAndTheSheetFollowTheSend)
{
    using P = OfflineRegisterSendPresentation;
    // With nothing waiting, the first flag decides between hidden and button. A running send shows
    // progress even when that flag is off.
    EXPECT_EQ(P::face(false, {}, false), P::Face::hidden);
    EXPECT_EQ(P::face(true, {}, false), P::Face::button);
    EXPECT_EQ(P::face(false, {{9, {1}}}, true), P::Face::progress);
    EXPECT_EQ(P::buttonTooltip({}), "Nothing to send: the PCM holds every offline R0/R1 slot.");
    // The register that has slots waiting is preselected, and R0 comes first if both have some.
    EXPECT_EQ(P::initialBank({{10, {1}}}), 10);
    EXPECT_EQ(P::initialBank({{9, {1}}, {10, {1}}}), 9);
    EXPECT_EQ(P::sendButtonTitle({{9, {4}}}, 9), "Send 1 slot to R0");
    EXPECT_EQ(P::sendButtonTitle({{9, {4}}}, 10), "Send 0 slots to R1");
    // Each row takes 24, so three rows need 72. The list stops growing at ten rows, or 240, and an
    // eleventh does not make it taller.
    EXPECT_EQ((std::vector{P::slotListHeight(3), P::slotListHeight(10), P::slotListHeight(11)}),
              (std::vector{72, 240, 240}));

    // While backing up, progress is known only once a percentage arrives; until then there is no
    // value rather than zero.
    OfflineRegisterSend backup{10, {}, {}, 0, true};
    EXPECT_EQ(P::progressText(backup, std::nullopt), "Backing up R1\u2026");
    EXPECT_EQ(P::progressValue(backup, std::nullopt), std::nullopt);
    EXPECT_EQ(P::progressText(backup, 42), "Backing up R1 \u00B7 42 %");
    EXPECT_DOUBLE_EQ(*P::progressValue(backup, 42), 0.42);
    // When writing, progress is the finished slots over the total: 3 of 12 is 0.25.
    OfflineRegisterSend writing{9, {}, {1, 2, 3}, 12, false};
    EXPECT_EQ(P::progressText(writing, std::nullopt), "Sending R0 \u00B7 3/12");
    EXPECT_DOUBLE_EQ(*P::progressValue(writing, std::nullopt), 0.25);

    // The causes are tried apart: being offline offers to go online, a missing output asks for
    // one, and data left from a cancelled read asks to wait. With none of them there is no notice.
    EXPECT_TRUE(P::blocking(true, false, true, std::nullopt).offersGoOnline);
    EXPECT_EQ(P::blocking(false, false, true, std::nullopt).notice,
              "Choose the MIDI output to the PCM in Device first.");
    EXPECT_EQ(P::blocking(false, true, false, "register").notice,
              "The PCM is still sending register from a cancelled read (up to 2 minutes over Bluetooth MIDI). Send is "
              "available when it finishes.");
    EXPECT_FALSE(P::blocking(false, true, false, std::nullopt).notice);
}

TEST(NativePresetMenu, FilesByFolderAndTheDownloadNotice)
{
    const auto file = [](const std::string& name, const std::string& folder) {
        NativePresetLibraryItem item;
        item.url = "/n/" + folder + "/" + name;
        item.folder = folder;
        item.document.preset.name = name;
        return item;
    };
    // The load callback set further down writes to this list by reference, so it must outlive the
    // menu.
    std::vector<std::string> loaded;
    PCM91NativePresetMenuItems menu;
    // Flattens entries to text, with "-" for a separator and " (off)" for a disabled entry, so one
    // comparison covers order, title and state.
    const auto titles = [](const std::vector<PCM91NativePresetMenuItems::Entry>& entries) {
        std::vector<std::string> out;
        for (const auto& e : entries)
            out.push_back(e.separator ? "-" : e.title + (e.enabled ? "" : " (off)"));
        return out;
    };
    EXPECT_EQ(titles(menu.entries()),
              (std::vector<std::string>{"Open Native Preset\u2026", "Save as Native Preset\u2026 (off)", "-",
                                        "Show Presets Folder"}));
    // Files without a folder are listed directly, and a nested path becomes one submenu with its
    // parts joined, not a submenu inside another.
    menu.files = {file("Top", ""), file("A", "Halls/Large"), file("B", "Halls/Large")};
    menu.downloading = 1;
    menu.hasEffect = true;
    menu.load = [&](const NativePresetLibraryItem& item) { loaded.push_back(item.document.preset.name); };
    const auto entries = menu.entries();
    EXPECT_EQ(titles(entries), (std::vector<std::string>{"Open Native Preset\u2026", "Saved Native Presets",
                                                         "1 Native Preset downloading from iCloud\u2026 (off)",
                                                         "Save as Native Preset\u2026", "-", "Show Presets Folder"}));
    // Refers into the entries above, which therefore have to stay alive until the action has run.
    const auto& saved = entries[1].children;
    EXPECT_EQ(titles(saved), (std::vector<std::string>{"Top", "Halls \u203A Large"}));
    EXPECT_EQ(titles(saved[1].children), (std::vector<std::string>{"A", "B"}));
    saved[1].children[1].action();
    EXPECT_EQ(loaded, (std::vector<std::string>{"B"}));
}

// The Library page's notice while a large listing runs: the files' number once the walk found them.
TEST(NativePresetMenu, TheListingNoticeCountsTheFilesOnceTheyAreFound)
{
    // A total of zero means the files have not been counted yet, so no numbers are shown.
    EXPECT_EQ(nativePresetListingText({0, 0}), "Reading Native Presets\u2026");
    EXPECT_EQ(nativePresetListingText({0, 10000}), "Reading Native Presets\u2026 0 of 10000 files");
    EXPECT_EQ(nativePresetListingText({120, 10000}), "Reading Native Presets\u2026 120 of 10000 files");
}

} // namespace
} // namespace ostrel
