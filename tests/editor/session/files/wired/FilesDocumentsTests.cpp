/*
 * Follows documents through a whole editor session in both directions: what the session packs into
 * presets, projects, backups, snapshot sets and SysEx, and what it takes over when such content is
 * opened. SessionDocuments does the saving and recognises backup and set files, while
 * SoundOpenings puts opened content into the session. Results are read back from the parts that
 * own them, such as sound identity, offline registers, the bank cache and device settings. Where
 * an open or import must stay offline, the test compares the number of SysEx messages sent before
 * and after.
 */
#include "SessionTestSupport.h"

#include "editor/documents/DocumentError.h"
#include "protocol/PCM91SysEx.h"

#include <gtest/gtest.h>

#include "editor/session/files/DeviceSettings.h"
#include "editor/session/files/Files.h"
#include "editor/session/files/OfflineMode.h"
#include "editor/session/files/SessionDocuments.h"
#include "editor/session/files/SoundOpenings.h"
#include "editor/session/identity/Identity.h"
#include "editor/session/identity/SoundIdentity.h"
#include "editor/session/library/Library.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/OfflineRegisters.h"
#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/link/Link.h"
#include "editor/session/link/ProductProof.h"
#include "editor/session/snapshots/ComparisonSnapshots.h"
#include "editor/session/snapshots/Snapshots.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"
#include <fstream>

namespace ostrel {
namespace {
using namespace sessiontest;

// Builds a register bank whose program 0 is a named sound and whose other places are empty
// registers. The default count of 50 gives one sound and 49 empty places; a count of 0 gives no
// effects at all.
PCM91SnapshotBank registerBank(uint8_t number, const std::string& name, size_t count = 50)
{
    PCM91SnapshotBank bank{number, "User", {"0", "1", "2", "3", "4"}, {}};
    for (size_t i = 0; i < count; ++i)
        bank.effects.push_back(i == 0 ? effectNamed(name) : PCMEffect::emptyRegister());
    return bank;
}

// Builds a captured snapshot that carries its own slot number. The same name goes to the snapshot
// and to its sound, and each call draws a new random ID.
PCM91ComparisonSnapshot snapshotIn(int slot, const std::string& name)
{
    PCM91ComparisonSnapshot snapshot;
    snapshot.id = UUID::random();
    snapshot.slot = slot;
    snapshot.name = name;
    snapshot.baseFactoryBank = 0;
    snapshot.baseFactoryProgram = 1;
    snapshot.baseFactoryName = "Base";
    snapshot.effect = effectNamed(name);
    return snapshot;
}

// ---- Offline presets and projects

TEST(FilesOfflinePresets, WithoutAnEffectOnlyTheProjectIsProduced)
{
    SessionHarness h;
    auto s = h.injected();
    EXPECT_FALSE(partsOf(*s).files.documents().offlinePreset());
    // Only bank 10 has been received. The project must still put bank 9 first, so the received
    // bank is found at index 1.
    partsOf(*s).library.bankCache().putReceivedBank(10, registerBank(10, "Received"));
    const auto project = partsOf(*s).files.documents().offlineProject();
    EXPECT_FALSE(project.currentEffect);
    EXPECT_FALSE(project.currentBaseFactoryBank);
    ASSERT_EQ(project.registerBanks.size(), 2u);
    EXPECT_EQ(project.registerBanks[0].logicalBank, 9);
    EXPECT_EQ(project.registerBanks[1].effects[0].name, "Received");
    // The creation date comes from the harness clock, which lets the test compare it exactly.
    EXPECT_EQ(project.createdAt, h.now);

    s->setEffect(effectNamed("Saved"));
    // The base is set apart from the sound. Program 14 reaching the project below shows that it is
    // read from the sound identity, not from the effect.
    partsOf(*s).identity.soundIdentity().updateActiveFactoryBase(PCMLibraryPreset::builtInFactoryPreset(2, 14));
    const auto preset = partsOf(*s).files.documents().offlinePreset();
    ASSERT_TRUE(preset);
    EXPECT_EQ(preset->preset.effect.name, "Saved");
    EXPECT_EQ(preset->preset.sourceProduct, s->sourceProduct());
    EXPECT_EQ(partsOf(*s).files.documents().offlineProject().currentBaseFactoryProgram, 14);
}

TEST(FilesOfflinePresets, AnOpenedPresetWaitsForSendAndForgetsWhereTheLastSoundCameFrom)
{
    SessionHarness h;
    auto s = h.injected();
    // Lets the session's start-up work finish first, so that messages it sends are not counted
    // against the open below.
    h.queue.runUntilIdle();
    // Plants bank 1, program 2 as both the loaded preset and the factory base. Without this, the
    // checks that both are forgotten would pass on a fresh session too.
    partsOf(*s).identity.soundIdentity().setLoadedLibraryPreset(PCMLibraryPreset::builtInFactoryPreset(1, 2));
    partsOf(*s).identity.soundIdentity().updateActiveFactoryBase(PCMLibraryPreset::builtInFactoryPreset(1, 2));
    const size_t sent = h.fake->sentSysEx().size();
    const PCMEffect sound = effectNamed("Offline One", 6);

    partsOf(*s).files.openings().openOfflinePreset(PCM91PresetDocument{1, h.now, h.now, PCMProductID::pcm91, sound});
    EXPECT_EQ(s->effect(), sound);
    // The baseline is the opened sound itself, which is why the session is not dirty although the
    // sound still waits to be sent.
    EXPECT_EQ(partsOf(*s).identity.soundIdentity().loadedEffectBaseline(), sound);
    EXPECT_EQ(s->sourceProduct(), PCMProductID::pcm91);
    EXPECT_FALSE(partsOf(*s).identity.soundIdentity().loadedLibraryPreset());
    EXPECT_FALSE(partsOf(*s).identity.soundIdentity().activeFactoryBaseBank());
    EXPECT_TRUE(partsOf(*s).files.offline().soundAwaitsSend());
    EXPECT_FALSE(s->isDirty());
    EXPECT_EQ(s->readStatus(), "Opened offline preset Offline One · edits stay in the editor until Send to PCM.");
    EXPECT_EQ(h.fake->sentSysEx().size(), sent);
    // No factory starting point is known any more, so it cannot become a Native Preset.
    EXPECT_FALSE(partsOf(*s).files.documents().nativePresetForSaving());
    EXPECT_EQ(s->errorText(), "A Native Preset needs a known factory starting point. Open a factory preset from "
                              "Library first, edit it, then choose Save as Native Preset.");
}

TEST(FilesOfflinePresets, AProjectOpensOfflineWithBothBanksAndItsBase)
{
    SessionHarness h;
    auto s = h.injected();
    PCM91OfflineProject project;
    project.currentEffect = effectNamed("Project");
    project.currentBaseFactoryBank = 3;
    project.currentBaseFactoryProgram = 12;
    // Bank 10 comes twice and bank 9 not at all. The first bank 10 must win, and bank 9 must be
    // made up as 50 empty registers under the label User.
    project.registerBanks = {registerBank(10, "First R1"), registerBank(10, "Second R1")};

    partsOf(*s).files.openings().openOfflineProject(project, "Evening");
    EXPECT_TRUE(partsOf(*s).files.offline().isOn());
    const auto& banks = partsOf(*s).library.offlineRegisters().banks().get();
    ASSERT_EQ(banks.size(), 2u);
    EXPECT_EQ(banks.at(9).bankLabel, "User");
    EXPECT_EQ(banks.at(9).effects.size(), 50u);
    EXPECT_FALSE(banks.at(9).effects[0].isValid());
    EXPECT_EQ(banks.at(10).effects[0].name, "First R1");
    EXPECT_EQ(s->effect()->name, "Project");
    EXPECT_EQ(partsOf(*s).identity.soundIdentity().activeFactoryBaseBank(), 3);
    EXPECT_EQ(partsOf(*s).identity.soundIdentity().activeFactoryBaseProgram(), 12);
    EXPECT_EQ(s->readStatus(), "Offline · opened project Evening.");
    EXPECT_TRUE(logContains(*s, "Offline: opened project Evening"));

    // The base of the first project, bank 3 and program 12, is still active here. A project
    // without a base must clear it; otherwise the new sound would be tied to a factory preset it
    // did not come from.
    project.currentBaseFactoryBank.reset();
    project.currentBaseFactoryProgram.reset();
    project.currentEffect = effectNamed("No Base");
    partsOf(*s).files.openings().openOfflineProject(project, "Plain");
    EXPECT_EQ(s->effect()->name, "No Base");
    EXPECT_FALSE(partsOf(*s).identity.soundIdentity().activeFactoryBaseBank());

    // With no sound in the project, the open changes the banks and the status but leaves the
    // editor's sound alone. A backup behaves differently, as the backup test below shows.
    project.currentEffect.reset();
    partsOf(*s).files.openings().openOfflineProject(project, "Banks Only");
    EXPECT_EQ(s->effect()->name, "No Base"); // kept: the project carries no sound
    EXPECT_EQ(s->readStatus(), "Offline · opened project Banks Only.");
}

// ---- Backups and snapshot sets

TEST(FilesBackups, ABackupHoldsTheSoundAndTheReceivedBanksInBankOrder)
{
    SessionHarness h;
    auto s = h.injected();
    // With neither a sound nor a received bank there is nothing to back up, so no document is
    // made.
    EXPECT_FALSE(partsOf(*s).files.documents().pcmBackup());

    // One received bank is enough for a backup. Unlike a project, the backup holds just what was
    // received and does not add an empty bank 9.
    partsOf(*s).library.bankCache().putReceivedBank(10, registerBank(10, "Only R1"));
    auto backup = partsOf(*s).files.documents().pcmBackup();
    ASSERT_TRUE(backup);
    EXPECT_FALSE(backup->snapshot.currentEffect);
    ASSERT_EQ(backup->snapshot.registerBanks.size(), 1u);

    // Bank 9 arrives after bank 10, yet it must come first in the backup: the order follows the
    // bank number, not the time of arrival.
    partsOf(*s).library.bankCache().putReceivedBank(9, registerBank(9, "R0 later"));
    s->setEffect(effectNamed("Edit"));
    backup = partsOf(*s).files.documents().pcmBackup();
    ASSERT_EQ(backup->snapshot.registerBanks.size(), 2u);
    EXPECT_EQ(backup->snapshot.registerBanks[0].logicalBank, 9);
    EXPECT_EQ(backup->snapshot.registerBanks[1].logicalBank, 10);
    EXPECT_EQ(backup->snapshot.currentEffect->name, "Edit");
    EXPECT_EQ(backup->snapshot.deviceID, partsOf(*s).files.settings().deviceID());
}

TEST(FilesBackups, OpeningABackupReplacesTheSoundTheSettingsAndTheRegisterLibrary)
{
    SessionHarness h;
    auto s = h.injected();
    // The backup below has no current effect, so this sound must be gone after the open, along
    // with its baseline. Keeping it would mix the old sound with the backup's settings and banks.
    s->setEffect(effectNamed("Before"));
    PCM91Snapshot backup;
    backup.sourceProduct = PCMProductID::pcm91;
    backup.deviceID = 5;
    backup.midiChannel = 3;
    // Four banks go in and two count: bank 10 and the first bank 9. The second bank 9 is a repeat,
    // and bank 4 holds factory presets, so its names in the library must stay as they are.
    backup.registerBanks = {registerBank(10, "Backup R1"), registerBank(9, "Backup R0"), registerBank(9, "Twice"),
                            registerBank(4, "Not a register")};

    // Encoding the backup first sends it through the file format, so this covers recognising the
    // bytes as a backup as well as opening it.
    partsOf(*s).files.documents().openBackupOrSnapshotSet(SnapshotFileDocument::encodeSnapshot(backup));
    EXPECT_FALSE(s->effect());
    EXPECT_FALSE(partsOf(*s).identity.soundIdentity().loadedEffectBaseline());
    EXPECT_EQ(partsOf(*s).files.settings().deviceID(), 5);
    EXPECT_EQ(partsOf(*s).files.settings().midiChannel(), 3);
    EXPECT_EQ(partsOf(*s).library.scans().statusLine(), "Opened PCM Backup · 2 register bank(s)");
    EXPECT_EQ(partsOf(*s).library.bankCache().receivedBanks().at(9).effects[0].name, "Backup R0");
    // The cache key is the bank number, a colon and the program number, so 10:0 is the first place
    // of bank 10.
    EXPECT_EQ(partsOf(*s).library.bankCache().bankDumpEffects().at("10:0").name, "Backup R1");
    const auto& presets = partsOf(*s).library.scans().presetList();
    // Looks a preset up in the library list by its address. An address that is not listed gives an
    // empty string, which then fails the comparison instead of stopping the test.
    const auto named = [&](uint8_t bank, uint8_t program) {
        for (const auto& p : presets)
            if (p.bank == bank && p.program == program)
                return p.name;
        return std::string();
    };
    EXPECT_EQ(named(9, 0), "Backup R0");
    EXPECT_EQ(named(10, 1), "Empty register");
    EXPECT_EQ(named(4, 0), PCMLibraryPreset::builtInFactoryPreset(4, 0)->name); // factory names untouched
}

TEST(FilesBackups, ABackupWithImpossibleSettingsKeepsTheSessionsOwn)
{
    SessionHarness h;
    auto s = h.injected();
    // Both settings get known values first, so that keeping them can be told from falling back to
    // a default.
    partsOf(*s).files.settings().setDeviceID(7);
    partsOf(*s).files.settings().setMidiChannel(2);
    PCM91Snapshot backup;
    // Neither value can be used: 900 does not fit in a byte, and MIDI channels end at 16. The open
    // itself still goes ahead; it just leaves the two settings at 7 and 2.
    backup.deviceID = 900;
    backup.midiChannel = 40;
    partsOf(*s).files.openings().openPCMBackup(backup);
    EXPECT_EQ(partsOf(*s).files.settings().deviceID(), 7);
    EXPECT_EQ(partsOf(*s).files.settings().midiChannel(), 2);
}

TEST(FilesBackups, ASetThatIsNoBackupOpensAsSnapshotsAndAnythingElseIsRefused)
{
    SessionHarness h;
    auto s = h.injected();
    PCM91SnapshotSet set;
    set.name = "Evening Set";
    set.snapshots = {snapshotIn(4, "Four"), snapshotIn(0, "Zero")};
    // The same call that opens backups gets the bytes of a set. They do not read as a backup, so
    // they are tried as a snapshot set and fill slots 4 and 0.
    partsOf(*s).files.documents().openBackupOrSnapshotSet(SnapshotSetFileDocument::encodeSet(set));
    const auto& slots = partsOf(*s).snapshots.comparisonSnapshots().snapshots();
    ASSERT_TRUE(slots[4]);
    EXPECT_EQ(slots[4]->name, "Four");
    EXPECT_EQ(partsOf(*s).files.documents().capturedSnapshotCount(), 2);

    // Well-formed JSON with a schema version but none of the content either kind needs, so both
    // attempts must fail and the error must speak for both.
    const std::string garbage = "{\"schemaVersion\": 1}";
    const std::vector<uint8_t> bytes(garbage.begin(), garbage.end());
    try {
        partsOf(*s).files.documents().openBackupOrSnapshotSet(bytes);
        FAIL() << "opened a file that is neither";
    } catch (const DocumentError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "The file is neither a valid PCM Backup nor a valid 24-position Snapshot set.");
    }
    // The refused file must not disturb the session: the two snapshots opened before it are still
    // there.
    EXPECT_EQ(partsOf(*s).files.documents().capturedSnapshotCount(), 2);
}

TEST(FilesBackups, ASnapshotSetIsSavedInSlotOrderAndNeverEmpty)
{
    SessionHarness h;
    auto s = h.injected();
    EXPECT_FALSE(partsOf(*s).files.documents().snapshotSetForSaving());
    EXPECT_EQ(s->errorText(), "Capture at least one comparison Snapshot before saving a set.");

    // Plain auto makes a copy, so the changes to slots 5 and 2 stay local until restore hands the
    // whole array back under the name Set.
    auto slots = partsOf(*s).snapshots.comparisonSnapshots().snapshots();
    slots[5] = snapshotIn(5, "Five");
    slots[2] = snapshotIn(2, "Two");
    partsOf(*s).snapshots.comparisonSnapshots().restore("Set", slots);
    const auto document = partsOf(*s).files.documents().snapshotSetForSaving();
    ASSERT_TRUE(document);
    // The earlier refusal left an error text, and a successful save has to clear it.
    EXPECT_FALSE(s->errorText());
    ASSERT_EQ(document->set.snapshots.size(), 2u);
    EXPECT_EQ(document->set.snapshots[0].slot, 2);
    EXPECT_EQ(document->set.snapshots[1].slot, 5);
    EXPECT_EQ(document->set.name, "Set");
}

// ---- SysEx export and dump import

TEST(FilesSysEx, ExportIsOneEditBufferDumpInTheRoutesProduct)
{
    SessionHarness h;
    auto s = h.injected();
    // With no sound loaded, the export throws a DocumentError instead of returning an empty
    // message that could end up in a file.
    try {
        (void)partsOf(*s).files.documents().sysExExport();
        FAIL() << "exported nothing";
    } catch (const DocumentError& error) {
        EXPECT_EQ(std::string(error.what()), "Load or edit a preset before exporting SysEx.");
    }
    // A VOR 91-only algorithm keeps its own product byte even on a route proven to be a PCM 90.
    partsOf(*s).link.productProof().setProof(PCMProductID::pcm90,
                                                 partsOf(*s).link.productProof().selectedRouteKey(), std::nullopt);
    partsOf(*s).files.settings().setDeviceID(9);
    const PCMEffect onlyVOR = effectNamed("Only VOR", 7);
    s->setEffect(onlyVOR);
    // The expected bytes are built with Device ID 9, so the comparison also shows that the export
    // uses the session's current ID.
    EXPECT_EQ(partsOf(*s).files.documents().sysExExport(),
              PCM91SysEx::singleEffectDump(onlyVOR, 9, PCMProductID::pcm91, 127, 127));
    const PCMEffect shared = effectNamed("Shared", 1);
    s->setEffect(shared);
    // Algorithm 1 exists on both products, so here the proven route decides. Index 2 is the
    // product byte of the message.
    EXPECT_EQ(partsOf(*s).files.documents().sysExExport()[2], rawValue(PCMProductID::pcm90));
}

TEST(FilesSysEx, ImportsNeverSendAndLeaveASingleEffectWaitingForSend)
{
    SessionHarness h;
    auto s = h.injected();
    h.queue.runUntilIdle();
    const size_t sent = h.fake->sentSysEx().size();
    const PCMEffect imported = effectNamed("From File");
    // The dump names the PCM 90 as its product, and the session must take that over as the source
    // product of the sound.
    partsOf(*s).files.openings().importDumpFile(
        PCMImportedDump{PCMSingleEffectDump{{PCMProductID::pcm90, 0, 0x02}, 127, 127, imported}});
    EXPECT_EQ(s->effect(), imported);
    EXPECT_EQ(s->sourceProduct(), PCMProductID::pcm90);
    EXPECT_TRUE(partsOf(*s).files.offline().soundAwaitsSend());
    EXPECT_EQ(s->readStatus(), "Imported From File from Current Edit Buffer · offline only.");
    EXPECT_TRUE(logContains(*s, "Imported Single Effect Dump from file"));

    // A bank dump takes another path than a single effect: it goes to the library and the backup
    // data, and the status says so. An empty effect list is enough for that.
    PCMEffectBankDump bank{{PCMProductID::pcm91, 0, 0x01}, 9, "Bank R0", {"0", "1", "2", "3", "4"}, {}};
    partsOf(*s).files.openings().importDumpFile(PCMImportedDump{bank});
    EXPECT_EQ(s->readStatus(), "Imported Bank R0 into Library/PCM Backup · nothing was sent to VOR 91.");
    EXPECT_TRUE(logContains(*s, "Imported Effect Bank Dump from file"));
    // Five seconds of queue time let delayed work run, so a send that was merely scheduled by one
    // of the imports would be counted too.
    h.queue.advance(5);
    EXPECT_EQ(h.fake->sentSysEx().size(), sent);
}

} // namespace
} // namespace ostrel
