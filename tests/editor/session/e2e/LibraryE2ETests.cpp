#include "EmulatorSession.h"
#include "SnapshotStage.h"

#include "editor/documents/NativePresetFileDocument.h"
#include "editor/documents/PresetLibraryFolders.h"
#include "editor/session/library/NativePresetFiles.h"
#include "platform/FileIO.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <filesystem>
#include <set>
#include <thread>

namespace ostrel {
namespace {
using namespace e2e;

// Reads the Library with its register banks, as the Library's Read does for all banks, and waits
// for both banks' dumps to be taken.
void readLibraryWithRegisterBanks(EmulatorSession& h)
{
    h.library().readLibrary(true);
    ASSERT_TRUE(h.advanceUntil([&] { return h.library().libraryStatus().starts_with("Loaded R1 ·"); }, 180))
        << h.library().libraryStatus();
}

TEST(LibraryScan, NamesTheRegistersTheDeviceHolds)
{
    EmulatorSession h;
    h.device.programs[{9, 0}] = VOR91Emulator::makeEffect("First User", 2);
    h.device.programs[{10, 3}] = VOR91Emulator::makeEffect("Second User", 3);
    openAndRead(h);
    const size_t probes = h.requestsFor(PCM91SysEx::effectInformationMessageID).size();

    h.library().readLibrary(false);
    EXPECT_TRUE(h.library().isScanningLibrary());
    ASSERT_TRUE(h.advanceUntil([&] { return !h.library().isScanningLibrary(); }, 120));

    // Every slot is asked for its name once: the registers first, R0 then R1, then P0-P8.
    auto requests = h.requestsFor(PCM91SysEx::effectInformationMessageID);
    requests.erase(requests.begin(), requests.begin() + std::ptrdiff_t(probes));
    ASSERT_EQ(requests.size(), 550u);
    EXPECT_EQ((std::pair{requests[0][0], requests[0][1]}), (std::pair<uint8_t, uint8_t>{9, 0}));
    EXPECT_EQ((std::pair{requests[53][0], requests[53][1]}), (std::pair<uint8_t, uint8_t>{10, 3}));
    EXPECT_EQ((std::pair{requests[100][0], requests[100][1]}), (std::pair<uint8_t, uint8_t>{0, 0}));

    EXPECT_EQ(libraryEntry(h, 9, 0)->name, "First User");
    EXPECT_EQ(libraryEntry(h, 10, 3)->name, "Second User");
    EXPECT_EQ(libraryEntry(h, 9, 1)->name, "Register slot"); // the device holds nothing there
    EXPECT_EQ(h.library().libraryStatus(), "550 slots · 452 confirmed from VOR 91");
    EXPECT_EQ(h.library().libraryProgress(), 1.0);
    EXPECT_TRUE(h.logged("Library scan finished: 452 PCM replies, 98 empty slots"));
    EXPECT_FALSE(h.s().errorText());
}

// A PCM 90 numbers its registers R0 and R1 as banks 5 and 6 and reports them so; the Library
// lists them as R0 and R1, at most 50 programs each, and a load sends the device's own number.
// A VOR 91 numbers them 9 and 10 and keeps 5 and 6 for its factory banks P5 and P6.
TEST(LibraryBanks, EachModelsRegisterBanksAreListedAsR0AndR1AndSelectedByItsOwnNumbers)
{
    using Bank = PCMSystemConfiguration::Bank;
    struct Case {
        PCMProductID product;
        std::vector<PCMLibraryBank> listed; // banks 5, 6, 9 and 10 as the Library lists them
        int wireR0;
    };
    const std::vector<PCMLibraryBank> catalogue{{5, 50, true}, {6, 50, true}, {9, 50, false}, {10, 50, false}};
    for (const auto& c : {Case{PCMProductID::pcm90, {{5, 50, true}, {6, 50, true}, {9, 50, false}, {10, 49, false}}, 5},
                          Case{PCMProductID::pcm91, catalogue, 9}}) {
        SCOPED_TRACE(c.product == PCMProductID::pcm90 ? "PCM 90" : "VOR 91");
        EmulatorSession h;
        h.device.product = c.product;
        h.device.configurationBanks = std::vector<Bank>{{0, 50, true}, {1, 50, true}, {2, 50, true}, {3, 50, true},
                                                        {4, 50, true}, {5, 99, false}, {6, 49, false}};
        h.device.programs[{9, 3}] = VOR91Emulator::makeEffect("Kept In R0", 2);
        openAndRead(h);
        if (c.product == PCMProductID::pcm90) {
            // It does not answer the route's VOR 91 probe, so nothing reads it unasked: the user does.
            h.view().readPCM();
            ASSERT_TRUE(h.advanceUntil([&] { return h.s().effect() && !h.s().isReadingCurrentBuffer(); }, 15));
        }

        const size_t names = h.requestsFor(PCM91SysEx::effectInformationMessageID).size();
        h.library().readLibrary(false);
        // The banks are listed once the walk over the slots has begun.
        ASSERT_TRUE(h.advanceUntil(
            [&] { return h.requestsFor(PCM91SysEx::effectInformationMessageID).size() > names; }, 10));
        std::vector<PCMLibraryBank> listed;
        for (const auto& bank : h.library().libraryBanks())
            if (bank.id == 5 || bank.id == 6 || bank.id == 9 || bank.id == 10)
                listed.push_back(bank);
        EXPECT_EQ(listed, c.listed);
        ASSERT_TRUE(h.advanceUntil([&] { return !h.library().isScanningLibrary(); }, 120));

        const size_t heard = h.heard().size();
        h.library().loadPresetInPCM({9, 3, "Kept In R0", "Algorithm 2"});
        h.advance(5);
        EXPECT_EQ(h.device.currentEditBuffer.name, "Kept In R0");
        EXPECT_EQ(programSelections(h, heard), (std::vector<std::pair<int, int>>{{c.wireR0, 3}}));
        EXPECT_FALSE(h.s().errorText());
    }
}

// A VOR 91 does not answer the Library's System Configuration request in the PCM 90's form, and the
// walk of names starts without it. The device's refusal of the R0 bank that follows the names is
// then the bank's own: told at once, in its own words, and R1 is not asked for.
TEST(LibraryBanks, ABankTheDeviceRefusesAfterTheNamesIsToldAsRefusedAtOnce)
{
    EmulatorSession h;
    // R0 0.0 is empty: the walk's first answer is a Failure.
    h.device.programs[{9, 1}] = VOR91Emulator::makeEffect("First User", 2);
    h.device.programs[{10, 3}] = VOR91Emulator::makeEffect("Second User", 3);
    openReadAndDiscover(h);
    h.device.refusesBankDumps = true;

    h.library().readLibrary(true);
    ASSERT_TRUE(h.advanceUntil([&] { return h.logged("Sent Request R0 Effect Bank (12 bytes)"); }, 120));
    EXPECT_TRUE(h.logged("Library scan finished: 452 PCM replies, 98 empty slots"));
    ASSERT_TRUE(h.advanceUntil([&] { return h.s().errorText().has_value(); }, 1));
    EXPECT_EQ(h.s().errorText(), "VOR 91 returned Failure for the Effect Bank request.");
    EXPECT_EQ(h.library().libraryStatus(), "PCM rejected the complete R0/R1 bank request");
    h.advance(60);
    EXPECT_EQ(h.requestsFor(PCM91SysEx::effectBankMessageID).size(), 1u);
    EXPECT_FALSE(h.logged("PCM started sending the R0 bank"));
    EXPECT_FALSE(h.logged("Ignored a Failure that answers a Effect Information request which has ended"));
    EXPECT_EQ(h.s().errorText(), "VOR 91 returned Failure for the Effect Bank request.");
    EXPECT_FALSE(h.library().isScanningLibrary());
}

// A bank dump cut short on the wire leaves its first part in the input, never completed. The
// silence after it is the transfer's stall: the read gives up once no byte has come for the
// transfer's time-out, not after the whole transfer limit, and says why.
TEST(LibraryBanks, ABankDumpCutShortIsGivenUpAfterTheSilenceNotTheTransferLimit)
{
    EmulatorSession h;
    h.device.programs[{9, 1}] = VOR91Emulator::makeEffect("First User", 2);
    openReadAndDiscover(h);

    h.library().readLibrary(true);
    ASSERT_TRUE(h.advanceUntil([&] { return h.logged("Library scan finished: 451 PCM replies, 99 empty slots"); }, 120));
    h.device.truncateNextReplies(1);
    ASSERT_TRUE(h.advanceUntil([&] { return h.logged("Sent Request R0 Effect Bank (12 bytes)"); }, 5));
    const Seconds sent = h.queue.now();
    ASSERT_TRUE(h.advanceUntil([&] { return h.s().errorText().has_value(); }, 60)) << h.library().libraryStatus();
    EXPECT_LT(h.queue.now() - sent, 40);
    EXPECT_EQ(h.s().errorText(), "PCM started the R0 bank dump, but no complete compatible Effect Bank Dump arrived "
                                 "before the transfer deadline.");
    EXPECT_EQ(h.library().libraryStatus(), "The R0 bank transfer did not finish");
    EXPECT_TRUE(h.logged("PCM started sending the R0 bank"));
    EXPECT_GT(h.s().transport().bufferedSysExByteCount(), 0); // the dump's first half, still waiting
    // R1 is not asked for, and the device's registers are not taken as read.
    h.advance(30);
    EXPECT_EQ(h.requestsFor(PCM91SysEx::effectBankMessageID).size(), 1u);
    EXPECT_FALSE(h.library().registerSlotHasDumpedEffect(9, 1));

    // The next read of the device goes on from a fresh message.
    h.view().readPCM();
    ASSERT_TRUE(h.advanceUntil([&] { return !h.s().isReadingCurrentBuffer(); }, 15));
    EXPECT_EQ(h.s().effect()->name, h.device.currentEditBuffer.name);
}

TEST(StoreInRegister, TheDevicesSilenceConfirmsTheStore)
{
    EmulatorSession h;
    openReadAndDiscover(h);
    const PCMEffect sound = *h.s().effect();

    h.library().storeInRegister(9, 12, "My Hall");
    h.advance(1);
    EXPECT_EQ(h.s().readStatus(), "Writing complete effect to R0 1.2…");
    EXPECT_EQ(libraryEntry(h, 9, 12)->name, "Register slot"); // not before the quiet period
    // A dump takes 0.75 s on a wired link; the device's quiet period counts from its end.
    h.advance(3);

    // The PCM 90 addressing goes first, and a VOR 91 takes it.
    EXPECT_EQ(h.registerWrites(), (std::vector<EmulatorSession::RegisterWrite>{{0x08, 5, 12, "My Hall"}}));
    ASSERT_TRUE(h.device.programs.count({9, 12}));
    EXPECT_EQ(h.device.programs.at({9, 12}).name, "My Hall");
    EXPECT_EQ(h.device.programs.at({9, 12}).algorithmID, sound.algorithmID);
    EXPECT_EQ(libraryEntry(h, 9, 12)->name, "My Hall");
    EXPECT_EQ(h.library().libraryStatus(), "Stored R0 1.2 My Hall");
    EXPECT_EQ(h.s().effect()->name, "My Hall");
    EXPECT_FALSE(h.s().isDirty());
    EXPECT_FALSE(h.s().errorText());
    EXPECT_TRUE(h.logged("Wrote complete effect to R0 1.2; no Failure within 2.25 s"));
}

// A second Store while the first write waits for the device's answer would replace that write
// and take its answer: it is refused, and the first goes on.
TEST(StoreInRegister, ASecondStoreWhileAWriteRunsIsRefused)
{
    EmulatorSession h;
    openReadAndDiscover(h);
    h.library().storeInRegister(9, 12, "First");
    h.advance(0.1);
    h.library().storeInRegister(9, 13, "Second");
    EXPECT_EQ(h.s().errorText(), "The PCM is still writing a register. Store again when it has finished.");
    h.advance(5);
    EXPECT_EQ(h.registerWrites(), (std::vector<EmulatorSession::RegisterWrite>{{0x08, 5, 12, "First"}}));
    EXPECT_EQ(h.library().libraryStatus(), "Stored R0 1.2 First");
    EXPECT_FALSE(h.device.programs.count({9, 13}));
}

TEST(StoreInRegister, ARefusedStoreIsReportedAsFailed)
{
    EmulatorSession h;
    openAndRead(h);
    h.device.refusesRegisterWrites = true;

    h.library().storeInRegister(10, 4, "Refused");
    h.advance(10);

    // Both forms were tried, and the device keeps nothing.
    EXPECT_EQ(h.registerWrites(),
              (std::vector<EmulatorSession::RegisterWrite>{{0x08, 6, 4, "Refused"}, {0x11, 10, 4, "Refused"}}));
    EXPECT_FALSE(h.device.programs.count({10, 4}));
    EXPECT_EQ(h.s().readStatus(), "VOR 91 rejected the register write.");
    EXPECT_EQ(h.s().errorText(), "PCM rejected both compatible and native writes to the selected R0/R1 slot. Verify "
                                 "Control 3.7 → SysEx Receive is On and that the displayed destination really is an "
                                 "internal register.");
    EXPECT_EQ(libraryEntry(h, 10, 4)->name, "Register slot");
    EXPECT_NE(h.s().effect()->name, "Refused");
    EXPECT_FALSE(h.logged("Stored R1 0.4"));
}

TEST(RenameRegister, ARenameRequestedWhileAStoreWaitsReachesTheDeviceAfterIt)
{
    for (const bool storeRefused : {false, true}) {
        SCOPED_TRACE(storeRefused);
        EmulatorSession h;
        h.device.programs[{9, 1}] = VOR91Emulator::makeEffect("Old Name", 2);
        openAndRead(h);
        readLibraryWithRegisterBanks(h);
        h.device.refusesRegisterWrites = storeRefused;

        h.library().storeInRegister(9, 12, "Stored");
        h.library().renameRegisterPreset(*libraryEntry(h, 9, 1), "Renamed");
        EXPECT_TRUE(h.logged("Rename of R0 0.1 to Renamed waits for the register write in progress"));
        h.advance(15);

        using Write = EmulatorSession::RegisterWrite;
        if (storeRefused) {
            // The device refuses every write; the rename was still tried, after the store.
            EXPECT_EQ(h.registerWrites(), (std::vector<Write>{{0x08, 5, 12, "Stored"},
                                                              {0x11, 9, 12, "Stored"},
                                                              {0x08, 5, 1, "Renamed"},
                                                              {0x11, 9, 1, "Renamed"}}));
            EXPECT_EQ(h.device.programs.at({9, 1}).name, "Old Name");
            continue;
        }
        EXPECT_EQ(h.registerWrites(), (std::vector<Write>{{0x08, 5, 12, "Stored"}, {0x08, 5, 1, "Renamed"}}));
        // Only the name changed in the slot.
        auto renamed = VOR91Emulator::makeEffect("Renamed", 2);
        EXPECT_EQ(h.device.programs.at({9, 1}), renamed);
        EXPECT_EQ(libraryEntry(h, 9, 1)->name, "Renamed");
        EXPECT_EQ(h.s().readStatus(), "Renamed R0 0.1 to Renamed in PCM.");
    }
}

TEST(LibraryPresetLoad, ARegisterReadFromTheDeviceOpensWithoutMIDI)
{
    EmulatorSession h;
    h.device.programs[{9, 5}] = VOR91Emulator::makeEffect("Dumped", 2);
    openReadAndDiscover(h);
    readLibraryWithRegisterBanks(h);
    const size_t heardBefore = h.heard().size();

    int completions = 0;
    h.library().loadLibraryPreset(*libraryEntry(h, 9, 5), [&] { ++completions; });
    h.advance(5);
    EXPECT_EQ(completions, 1);
    // The bank read already holds the sound: no program is selected or dumped. The device is
    // only asked to describe the loaded sound.
    const std::set<int> describing{PCM91SysEx::softRowDisplayMessageID, PCM91SysEx::softRowAssignmentMessageID,
                                   PCM91SysEx::customControlNameMessageID,
                                   PCM91SysEx::parameterSpecificationMessageID,
                                   PCM91SysEx::parameterDisplayMessageID};
    for (size_t i = heardBefore; i < h.heard().size(); ++i) {
        const auto& m = h.heard()[i];
        ASSERT_GE(m.size(), 7u);
        const bool verboseMode = m[4] == 0x1E;
        const bool describes = m[4] == PCM91SysEx::dataRequestMessageID && describing.count(m[5]);
        EXPECT_TRUE(verboseMode || describes) << "message 0x" << std::hex << int(m[4]);
    }
    EXPECT_EQ(h.s().effect(), h.device.programs.at({9, 5}));
    EXPECT_EQ(h.view().presetFacts().loadedLibraryPreset->id(), "9:5");
    EXPECT_FALSE(h.s().isDirty());
    EXPECT_EQ(h.s().readStatus(),
              "Loaded R0 0.5 Dumped from the received bank dump · edits stay in the editor until Send to PCM.");
}

TEST(StoreInRegister, StoreBackWritesTheEditedNameIntoTheRegisterItCameFrom)
{
    EmulatorSession h;
    h.device.programs[{10, 4}] = VOR91Emulator::makeEffect("Library Name", 2);
    openReadAndDiscover(h);
    // The register's name is asked first, then the device plays and sends the preset.
    h.view().loadLibraryPresetForEditing(*libraryEntry(h, 10, 4));
    ASSERT_TRUE(h.advanceUntil([&] { return h.s().effect() && h.s().effect()->name == "Library Name"; }, 15));
    // The discovery that follows the load still runs when the user stores: it has just held the
    // device's verbose display off. None of the device's refusals to describe the preset is the store's.
    const size_t loaded = h.heard().size();
    ASSERT_TRUE(h.advanceUntil(
        [&] {
            for (size_t i = loaded; i < h.heard().size(); ++i)
                if (h.heard()[i].size() == 7 && h.heard()[i][4] == 0x1E && h.heard()[i][5] == 0)
                    return true;
            return false;
        },
        2));
    h.view().setPresetName("Edited Name");
    EXPECT_TRUE(h.s().isDirty());

    h.library().storeToOpenedRegister();
    ASSERT_TRUE(h.advanceUntil([&] { return h.library().libraryStatus().starts_with("Stored "); }, 15))
        << h.library().libraryStatus();
    h.advance(0.1);
    EXPECT_EQ(h.registerWrites(), (std::vector<EmulatorSession::RegisterWrite>{{0x08, 6, 4, "Edited Name"}}));
    EXPECT_EQ(h.device.programs.at({10, 4}).name, "Edited Name");
    EXPECT_EQ(libraryEntry(h, 10, 4)->name, "Edited Name");
    EXPECT_FALSE(h.s().isDirty());
    EXPECT_FALSE(h.s().errorText());
}

// Offline slots stored for R0, then Send R0 with a backup first, as the Library's button does.
void storeOfflineAndSend(EmulatorSession& h, uint8_t program, const std::string& name)
{
    h.view().setOfflineMode(true);
    h.library().storeInRegister(9, program, name);
    h.view().setOfflineMode(false);
    h.advance(5);
    h.library().sendOfflineRegisterBank(9, true);
    h.advance(10);
}

TEST(SendOfflineRegisters, ASecondBackupInTheSameMinuteKeepsTheFirst)
{
    EmulatorSession h;
    h.device.programs[{9, 0}] = VOR91Emulator::makeEffect("On Device", 2);
    openAndRead(h);
    const auto folder = h.s().libraryFolders().pcmBackups();
    const std::string first = "VOR 91 Backup before Send R0 2026-08-31 14-00.pcm91backup";
    const std::string second = "VOR 91 Backup before Send R0 2026-08-31 14-00 2.pcm91backup";

    storeOfflineAndSend(h, 5, "Offline A");
    ASSERT_TRUE(std::filesystem::exists(folder / first));
    EXPECT_TRUE(h.logged("Send R0: backup saved as " + first));
    EXPECT_EQ(h.device.programs.at({9, 5}).name, "Offline A");
    std::error_code error;
    const auto firstBytes = readFileBytes(folder / first, error);
    ASSERT_TRUE(firstBytes);

    storeOfflineAndSend(h, 6, "Offline B");
    EXPECT_TRUE(h.logged("Send R0: backup saved as " + second));
    EXPECT_EQ(readFileBytes(folder / first, error), firstBytes);
    ASSERT_TRUE(std::filesystem::exists(folder / second));
    EXPECT_EQ(h.device.programs.at({9, 6}).name, "Offline B");
    EXPECT_EQ(h.s().readStatus(), "Sent 1 offline slot(s) to R0.");
}

TEST(SendOfflineRegisters, ABackupThatCannotBeSavedWritesNothing)
{
    EmulatorSession h;
    openAndRead(h);
    // Where the backups go, a file stands in the way.
    const auto folder = h.s().libraryFolders().pcmBackups();
    std::filesystem::remove_all(folder);
    ASSERT_FALSE(writeFileAtomically(folder, std::vector<uint8_t>{1, 2, 3}));

    storeOfflineAndSend(h, 5, "Offline A");
    ASSERT_TRUE(h.s().errorText());
    EXPECT_TRUE(h.s().errorText()->starts_with("Send R0 did not start: the backup could not be saved ("));
    EXPECT_TRUE(h.s().errorText()->ends_with("). Nothing was written."));
    EXPECT_TRUE(h.registerWrites().empty());
    EXPECT_FALSE(h.device.programs.count({9, 5}));
}

// A folder of many Native Preset files, as the Library page's appearance asks for it: the
// files are read on the listing's own thread while the session stays responsive and publishes
// how far it has come; asked again with nothing changed, the session publishes nothing.
TEST(NativePresetListing, ManyFilesAreReadOffTheMainThreadAndAnUnchangedFolderCostsNothing)
{
    EmulatorSession h;
    const auto folder = h.s().nativePresetsFolder();
    const int many = 200;
    for (int i = 0; i < many; ++i) {
        PCM91NativePreset preset;
        preset.name = fmt::format("Hall {:03}", i);
        preset.baseFactoryBank = 1;
        preset.baseFactoryProgram = 3;
        preset.effect = VOR91Emulator::makeEffect(preset.name);
        ASSERT_FALSE(writeFileAtomically(folder / fmt::format("Set {}", i % 4) / (preset.name + ".pcm91native"),
                                         NativePresetFileDocument::encodePreset(preset)));
    }
    h.view().scanNativePresetFolder();
    ASSERT_TRUE(h.library().nativePresetListing().has_value());
    EXPECT_EQ(h.library().nativePresetListing()->total, many);
    EXPECT_TRUE(h.logged("Native Presets: reading 200 files"));

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (h.view().nativePresetFiles().size() < size_t(many) &&
           std::chrono::steady_clock::now() < deadline) {
        h.queue.runUntilIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(h.view().nativePresetFiles().size(), size_t(many));
    EXPECT_FALSE(h.library().nativePresetListing().has_value());
    EXPECT_EQ(h.view().nativePresetFiles()[0].folder, "Set 0");
    EXPECT_EQ(h.view().nativePresetFiles()[0].document.preset.name, "Hall 000");

    const auto listed = h.view().nativePresetFiles();
    int announced = 0;
    const auto counting = h.view().objectWillChange().connect([&] { ++announced; });
    h.view().scanNativePresetFolder();
    h.queue.runUntilIdle();
    EXPECT_EQ(announced, 0);
    EXPECT_TRUE(h.view().nativePresetFiles() == listed);
}

// A Native Presets folder too large to walk at once, put in place of the one listed (a backup
// given back): the session walks it on the listing's own thread, the page told that files are
// being read before their number is known, and a preset saved meanwhile is listed once the
// listing asked for by the save has followed.
TEST(NativePresetListing, AFolderTooLargeToWalkAtOnceIsWalkedOffTheMainThreadAndAPresetSavedMeanwhileIsListed)
{
    EmulatorSession h;
    const auto folder = h.s().nativePresetsFolder();
    namespace fs = std::filesystem;
    const auto given = folder.parent_path() / "Given Back";
    const int many = int(NativePresetFiles::filesWalkedAtOnce) + 100;
    for (int i = 0; i < many; ++i) {
        PCM91NativePreset preset;
        preset.name = fmt::format("Hall {:04}", i);
        preset.baseFactoryBank = 1;
        preset.baseFactoryProgram = 3;
        preset.effect = VOR91Emulator::makeEffect(preset.name);
        const auto file = given / fmt::format("Set {}", i % 4) / (preset.name + ".pcm91native");
        fs::create_directories(file.parent_path());
        const auto bytes = NativePresetFileDocument::encodePreset(preset);
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    std::streamsize(bytes.size()));
    }
    fs::remove_all(folder);
    fs::rename(given, folder);
    h.view().scanNativePresetFolder();
    ASSERT_TRUE(h.library().nativePresetListing().has_value());
    EXPECT_EQ(h.library().nativePresetListing()->total, 0);
    EXPECT_TRUE(h.view().nativePresetFiles().empty());

    // Saved as "Save as Native Preset" saves: the file written whole, then a listing asked for.
    PCM91NativePreset saved;
    saved.name = "Saved Meanwhile";
    saved.baseFactoryBank = 1;
    saved.baseFactoryProgram = 3;
    saved.effect = VOR91Emulator::makeEffect(saved.name);
    ASSERT_FALSE(writeFileAtomically(folder / "Saved Meanwhile.pcm91native", NativePresetFileDocument::encodePreset(saved)));
    h.view().scanNativePresetFolder();

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (h.library().nativePresetListing() && std::chrono::steady_clock::now() < deadline) {
        h.queue.runUntilIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(h.library().nativePresetListing().has_value());
    ASSERT_EQ(h.view().nativePresetFiles().size(), size_t(many) + 1);
    EXPECT_EQ(h.view().nativePresetFiles()[0].document.preset.name, "Saved Meanwhile");
    EXPECT_EQ(h.view().nativePresetFiles()[1].folder, "Set 0");
    EXPECT_TRUE(h.logged(fmt::format("Native Presets: reading {} files", many)) ||
                h.logged(fmt::format("Native Presets: reading {} files", many + 1)));
}

} // namespace
} // namespace ostrel

namespace ostrel {
namespace {
using namespace e2e;

// The device heard the write to R0 1.2, and before its silence could confirm it the user chose
// another MIDI interface, Offline mode or another Device ID: no answer of the device that heard
// it can be heard now, so the write is not reported, the Library does not list it, and nothing
// is written on the new route.
TEST(RegisterWrite, ARouteChangeBeforeTheQuietIntervalLeavesTheWriteNotConfirmed)
{
    struct Operation {
        const char* name;
        std::function<void(EmulatorSession&)> start;
        int program;
        std::string name_;
    };
    const PCMLibraryPreset source{9, 1, "Old Name", "Algorithm 2"};
    const Operation operations[] = {
        {"a Store", [](EmulatorSession& h) { h.library().storeInRegister(9, 12, "Stored"); }, 12, "Stored"},
        {"a Copy", [&](EmulatorSession& h) { h.library().copyPresetToRegister(source, 9, 12, "Copied"); }, 12,
         "Copied"},
        {"a Rename", [](EmulatorSession& h) { h.library().renameRegisterPreset(*libraryEntry(h, 9, 1), "Renamed"); },
         1, "Renamed"},
    };
    struct Change {
        const char* name;
        std::function<void(EmulatorSession&)> make;
        std::string reason;
    };
    const auto otherInterface = [](EmulatorSession& h) {
        for (const auto& endpoint : h.view().transport().sources())
            if (endpoint.name.find("UM-TWO") != std::string::npos)
                h.view().transport().selectSource(endpoint.id);
        for (const auto& endpoint : h.view().transport().destinations())
            if (endpoint.name.find("UM-TWO") != std::string::npos)
                h.view().transport().selectDestination(endpoint.id);
    };
    const Change changes[] = {
        {"another interface", otherInterface, "the MIDI route changed"},
        {"Offline", [](EmulatorSession& h) { h.view().setOfflineMode(true); }, "Offline mode was switched on"},
        {"another Device ID", [](EmulatorSession& h) { h.view().setDeviceID(5); }, "the Device ID changed"},
    };
    for (const auto& operation : operations) {
        for (const auto& change : changes) {
            SCOPED_TRACE(fmt::format("{}, then {}", operation.name, change.name));
            EmulatorSession h;
            h.device.programs[{9, 1}] = VOR91Emulator::makeEffect("Old Name", 2);
            MIDIEndpointProperties other;
            other.name = "UM-TWO";
            other.displayName = "UM-TWO MIDI 1";
            other.driverOwner = "USB-Audio";
            other.uniqueID = 1402;
            h.midiSystem->addPort(other, true, true);
            h.midiSystem->announce();
            openAndRead(h);
            readLibraryWithRegisterBanks(h);
            const std::string listed = libraryEntry(h, 9, operation.program)->name;
            const size_t writesBefore = h.registerWrites().size();

            operation.start(h);
            ASSERT_TRUE(h.advanceUntil([&] { return h.registerWrites().size() > writesBefore; }, 10));
            h.advance(0.001);
            change.make(h);
            h.advance(10);

            EXPECT_EQ(h.registerWrites().size(), writesBefore + 1) << "nothing is written again";
            EXPECT_EQ(libraryEntry(h, 9, operation.program)->name, listed) << "not listed as stored";
            EXPECT_FALSE(h.logged("Wrote complete effect to"));
            EXPECT_FALSE(h.logged(" in PCM"));
            EXPECT_FALSE(h.library().libraryStatus().starts_with("Stored R0 1.2"));
            EXPECT_FALSE(h.library().libraryStatus().starts_with("Copied"));
            EXPECT_FALSE(h.library().libraryStatus().starts_with("Renamed"));
            const std::string slot = operation.program == 1 ? "R0 0.1" : "R0 1.2";
            EXPECT_TRUE(h.logged("Register write to " + slot + " was not confirmed: " + change.reason +
                                 " before the PCM could answer"));
            EXPECT_EQ(h.s().errorText(), "The write to " + slot + " was not confirmed: " + change.reason +
                                             " before the PCM could answer, so it is not reported as stored.");
        }
    }
}

// A Copy of a preset the session does not hold selects it and waits for its sound; Offline mode
// switched on meanwhile ends the copy, so a sound read long after never reaches the register.
TEST(RegisterCopy, ACopyWaitingForItsSoundEndsWithOfflineAndNeverWritesLater)
{
    EmulatorSession h;
    h.device.programs[{0, 7}] = VOR91Emulator::makeEffect("Source", 2);
    openAndRead(h);
    const size_t writesBefore = h.registerWrites().size();
    h.library().copyPresetToRegister(*libraryEntry(h, 0, 7), 9, 12, "Copied");
    h.advance(0.2);
    h.view().setOfflineMode(true);
    EXPECT_EQ(h.s().errorText(), "Copy of P0 0.7 to R0 1.2 was not written: Offline mode was switched on.");
    EXPECT_TRUE(h.logged("Copy of P0 0.7 to R0 1.2 was not written: Offline mode was switched on"));
    h.advance(30);
    h.view().setOfflineMode(false);
    h.device.programs[{1, 3}] = VOR91Emulator::makeEffect("Later", 3);
    ASSERT_TRUE(loadForEditing(h, 1, 3));
    h.advance(10);

    EXPECT_EQ(h.registerWrites().size(), writesBefore) << "no register was written";
    EXPECT_FALSE(h.device.programs.count({9, 12}));
}

} // namespace
} // namespace ostrel

namespace ostrel {
namespace {
using namespace e2e;

// A program the user had the device play without reading it is no longer what plays once a Copy
// selects its source: the copy writes the source's sound, and the device plays the source.
TEST(RegisterCopy, ACopyAfterALoadInThePCMWritesItsOwnSource)
{
    EmulatorSession h;
    const PCMEffect played = VOR91Emulator::makeEffect("Played", 2);
    PCMEffect source = VOR91Emulator::makeEffect("Source", 3);
    source.type1Parameters[4] = PCMParameterValue::fromAbsoluteValue(44);
    h.device.programs[{4, 9}] = played;
    h.device.programs[{3, 15}] = source;
    openAndRead(h);
    h.library().loadPresetInPCM(*libraryEntry(h, 4, 9));
    h.advance(3);
    ASSERT_EQ(h.device.currentEditBuffer, played);

    h.library().copyPresetToRegister(*libraryEntry(h, 3, 15), 9, 4, "Copied");
    ASSERT_TRUE(h.advanceUntil([&] { return h.device.programs.count({9, 4}) > 0; }, 20)) << logText(h);
    h.advance(5);
    const PCMEffect& written = h.device.programs.at({9, 4});
    EXPECT_EQ(written.name, "Copied");
    EXPECT_EQ(written.algorithmID, source.algorithmID);
    EXPECT_EQ(written.type1Parameters, source.type1Parameters) << "the register holds the copy's source";
    EXPECT_EQ(h.device.currentEditBuffer, source) << "the device plays the source the copy selected";
    EXPECT_EQ(programSelections(h, 0).back(), (std::pair<int, int>{3, 15}));
}

} // namespace
} // namespace ostrel
