/*
 * Checks what opening a preset does to a session: which sound lands in the editor, which baseline
 * and origin are recorded with it, and what status, log line and MIDI message follow. A test
 * prepares the harness, the offline banks or the preset folder, calls openNativePreset or
 * openOfflineBankPreset on the sound openings, and reads the outcome from the identity, history
 * and snapshot parts. The folder tests work with real files in the harness's own directories and
 * count log lines over repeated scans. Saving a Native Preset and picking a random factory preset
 * are covered as well.
 */
#include "SessionTestSupport.h"
#include "editor/session/EditorSessionViewAdapter.h"
#include "editor/session/files/DeviceSettings.h"
#include "editor/session/files/OfflineMode.h"
#include "editor/session/files/SessionDocuments.h"

#include "devicemap/SyntheticDeviceMap.h"
#include "editor/documents/PresetLibraryFolders.h"
#include "editor/session/library/NativePresetFiles.h"
#include "editor/session/library/OfflineRegisters.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include "editor/session/creative/Creative.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/files/Files.h"
#include "editor/session/files/SoundOpenings.h"
#include "editor/session/history/EditHistory.h"
#include "editor/session/history/History.h"
#include "editor/session/identity/Identity.h"
#include "editor/session/identity/SoundIdentity.h"
#include "editor/session/library/Library.h"
#include "editor/session/snapshots/NativePresetRecall.h"
#include "editor/session/snapshots/SnapshotRecall.h"
#include "editor/session/snapshots/Snapshots.h"
#include "editor/session/wiring/EditorSessionContext.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"
#include <algorithm>
#include <fstream>
#include <sys/stat.h>

namespace ostrel {
namespace {
using namespace sessiontest;

std::shared_ptr<const DeviceMap> factoryMap()
{
    return testsupport::sharedCompleteMap();
}

// The first factory preset the synthetic map holds a whole effect for.
PCMLibraryPreset mappedFactoryPreset()
{
    // Walks banks 0 to 8 with programs 0 to 49, at most 450 places, and stops at the first hit, so
    // the result depends on the map's content and not on a fixed slot.
    for (uint8_t bank = 0; bank < 9; ++bank)
        for (uint8_t program = 0; program < 50; ++program)
            if (factoryMap()->factoryEffect(bank, program))
                return *PCMLibraryPreset::builtInFactoryPreset(bank, program);
    // ADD_FAILURE marks the test as failed but does not leave the function, so a value still has
    // to be returned.
    ADD_FAILURE() << "the synthetic map holds no factory effect";
    return {};
}

std::shared_ptr<EditorSession> sessionWithMap(SessionHarness& h)
{
    auto env = h.environment();
    // The map is supplied through a callable, and it has to be in the environment before create is
    // called with it. The tests compare against the same factoryMap, so both sides see one set of
    // effects.
    env.deviceMap = [] { return factoryMap(); };
    return EditorSession::create(env, h.fake);
}

PCM91NativePreset nativePreset(const std::string& name, uint8_t bank, uint8_t program)
{
    PCM91NativePreset preset;
    preset.name = name;
    preset.baseFactoryBank = bank;
    preset.baseFactoryProgram = program;
    // The base name is looked up from the bank and program, so the pair must be a built-in factory
    // place: the result is dereferenced without a check.
    preset.baseFactoryName = PCMLibraryPreset::builtInFactoryPreset(bank, program)->name;
    preset.sourceProduct = PCMProductID::pcm91;
    preset.effect = effectNamed(name);
    return preset;
}

// ---- Native presets

TEST(FilesNativePresets, OpeningPutsTheSoundInTheEditorAndSaysWhatTheDeviceGets)
{
    // baseBank decides between the last two rows: both are online with a destination, but a P0
    // base is selected at once while a P5 base is held back until a read has proved the device. In
    // all rows the sound itself is opened in the editor.
    struct Case {
        const char* what;
        bool offline;
        bool destination;
        uint8_t baseBank;
        std::string status; // "{reason}" stands for the route reason
        bool selects;
    };
    const Case cases[] = {
        {"offline", true, true, 0, "Offline · opened Native Preset Warm in the editor.", false},
        {"no destination", false, false, 0, "Opened Native Preset Warm offline because {reason}.", false},
        {"P5 base on an unproven route", false, true, 5,
         "Opened Native Preset Warm locally, but did not send its P5 0.3 base until Read PCM proves this route is a "
         "VOR 91.",
         false},
        {"P0 base", false, true, 0, "Recalling P0 0.3 {base} for Native Preset Warm without Read PCM…", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SessionHarness h;
        auto s = h.injected();
        h.queue.runUntilIdle();
        // Anything sent while the session started is dropped, so the message counts below belong
        // to this opening alone.
        h.fake->resetSentMessages();
        // The completion is delayed and the queue is not advanced afterwards, so a recall that was
        // started is still pending when it is checked.
        h.fake->programSelectionCompletionDelay = 0.5;
        EditorSessionViewAdapter(s).setOfflineMode(c.offline);
        if (!c.destination)
            h.fake->selectDestination(std::nullopt);
        s->setEffect(effectNamed("Previous"));
        const auto preset = nativePreset("Warm", c.baseBank, 3);
        bool opened = false;
        partsOf(*s).files.openings().openNativePreset(preset, [&] { opened = true; });

        EXPECT_TRUE(opened);
        EXPECT_EQ(s->effect(), preset.effect);
        EXPECT_EQ(partsOf(*s).identity.soundIdentity().loadedEffectBaseline(), preset.effect);
        // Effect and baseline are both the preset's sound, so the session is unedited right after
        // opening, whether or not the PCM was told.
        EXPECT_FALSE(s->isDirty());
        EXPECT_EQ(partsOf(*s).identity.soundIdentity().loadedLibraryPreset(), nativePresetBase(preset));
        EXPECT_EQ(partsOf(*s).identity.soundIdentity().activeFactoryBaseBank(), c.baseBank);
        EXPECT_TRUE(logContains(*s, "Opened Native Preset Warm in the editor"));
        std::string status = c.status;
        // The lengths 8 and 6 are those of "{reason}" and "{base}". The reason is asked for with
        // input not needed, since selecting a program takes just the output.
        if (auto at = status.find("{reason}"); at != std::string::npos)
            status.replace(at, 8, EditorSessionViewAdapter(s).routeUnavailableReason(false, true));
        if (auto at = status.find("{base}"); at != std::string::npos)
            status.replace(at, 6, preset.baseFactoryName);
        EXPECT_EQ(s->readStatus(), status);
        // This must be an ASSERT, because element 0 is read below when a selection is expected.
        // Base bank 0 and program 3 then have to appear as {0, 3} on the channel from the
        // settings.
        ASSERT_EQ(h.fake->sentProgramSelections().size(), c.selects ? 1u : 0u);
        EXPECT_EQ(partsOf(*s).snapshots.nativePresetRecall().pending().has_value(), c.selects);
        if (c.selects) {
            EXPECT_EQ(h.fake->sentProgramSelections()[0],
                      (FakePCM91Transport::ProgramSelection{0, 3, partsOf(*s).files.settings().midiChannel()}));
        }
        if (c.offline) {
            EXPECT_TRUE(h.fake->sentSysEx().empty());
        }
    }
}

TEST(FilesNativePresets, ASerializedTransitionKeepsTheEditorAsItWas)
{
    SessionHarness h;
    auto s = h.injected();
    s->setEffect(effectNamed("Busy"));
    // Owning a pending recall is enough to make the session busy; no MIDI exchange is needed. The
    // opening must then be refused before it touches the editor, so "Busy" stays loaded and the
    // status asks the user to wait.
    partsOf(*s).snapshots.snapshotRecall().own(PendingComparisonSnapshotRecall{s->makeToken()});
    partsOf(*s).files.openings().openNativePreset(nativePreset("Warm", 0, 3), {});
    EXPECT_EQ(s->effect()->name, "Busy");
    EXPECT_EQ(s->readStatus(), "Snapshot recall is in progress · wait before opening a Native Preset.");
}

TEST(FilesNativePresets, SavingNeedsAFactoryStartingPoint)
{
    SessionHarness h;
    auto s = h.injected();
    // With no sound loaded there is nothing to save, and that is answered without an error text.
    // The register preset further down is refused with one.
    EXPECT_FALSE(partsOf(*s).files.documents().nativePresetForSaving());
    EXPECT_FALSE(s->errorText());

    s->setEffect(effectNamed("Mine"));
    partsOf(*s).identity.soundIdentity().setLoadedLibraryPreset(PCMLibraryPreset{9, 4, "Mine", "Hall"});
    EXPECT_FALSE(partsOf(*s).files.documents().nativePresetForSaving());
    EXPECT_EQ(s->errorText(), "An R0/R1 preset can't be saved as a Native Preset: a Native Preset is a factory "
                              "preset plus your changes. Save it whole as an Offline Preset instead (Ctrl+S or the "
                              "green Save button in the toolbar).");

    const auto factory = *PCMLibraryPreset::builtInFactoryPreset(2, 7);
    partsOf(*s).identity.soundIdentity().setLoadedLibraryPreset(factory);
    const auto document = partsOf(*s).files.documents().nativePresetForSaving();
    ASSERT_TRUE(document);
    // The name comes from the sound in the editor, "Mine", while bank, program and base name come
    // from the factory preset it started from. The creation time is the harness's clock, which
    // makes it exact.
    EXPECT_EQ(document->preset.name, "Mine");
    EXPECT_EQ(document->preset.baseFactoryBank, 2);
    EXPECT_EQ(document->preset.baseFactoryProgram, 7);
    EXPECT_EQ(document->preset.baseFactoryName, factory.name);
    EXPECT_EQ(document->preset.createdAt, h.now);
}

TEST(FilesNativePresets, AFolderThatCannotBeScannedEmptiesTheList)
{
    SessionHarness h;
    auto s = h.injected();
    UserDefaults defaults(h.paths.defaultsFile());
    const auto folder = PresetLibraryFolders(h.paths, defaults).nativePresets();
    const auto item = NativePresetLibraryItem{folder / "Warm.pcm91native", {nativePreset("Warm", 0, 3)}, ""};
    // The list is filled by hand so that the scan has something to clear; starting from an empty
    // list, the check would prove nothing.
    partsOf(*s).library.nativePresetFiles().files() = std::vector{item};
    std::filesystem::remove_all(folder);
    // A plain file now stands at the folder's path, so the path exists but cannot be walked as a
    // directory.
    std::ofstream(folder) << "not a folder";

    partsOf(*s).library.nativePresetFiles().scan();
    EXPECT_TRUE(partsOf(*s).library.nativePresetFiles().list().empty());
    EXPECT_TRUE(logContains(*s, "Could not scan Native Presets folder: "));
}

// A damaged preset does not just vanish from the Library: the log says which and why, once however
// often the folder is scanned again.
TEST(FilesNativePresets, ADamagedPresetIsLeftOutAndLoggedOnce)
{
    SessionHarness h;
    auto s = h.injected();
    UserDefaults defaults(h.paths.defaultsFile());
    const auto folder = PresetLibraryFolders(h.paths, defaults).nativePresets();
    std::ofstream(folder / "Broken.pcm91native") << "{ not json";
    partsOf(*s).library.nativePresetFiles().scan();
    partsOf(*s).library.nativePresetFiles().scan();
    EXPECT_TRUE(partsOf(*s).library.nativePresetFiles().list().empty());
    // Adding the comparison's result counts matching lines. The text stops before the reason, so
    // the count does not depend on how the parse error is worded.
    size_t lines = 0;
    for (const auto& line : s->eventLog().lines())
        lines += line.find("Native Presets: “Broken.pcm91native” was left out: ") != std::string::npos;
    EXPECT_EQ(lines, 1u);
}

// Something named like a preset that is no file to read is told too, with what it is, once while
// it stays; a folder so named is still looked into.
TEST(FilesNativePresets, WhatIsNoPresetFileIsLeftOutAndLoggedOnceWithWhatItIs)
{
    SessionHarness h;
    auto s = h.injected();
    UserDefaults defaults(h.paths.defaultsFile());
    const auto folder = PresetLibraryFolders(h.paths, defaults).nativePresets();
    // Opening a FIFO for reading normally blocks until a writer appears, so a scan has to judge
    // this entry by its type and not by trying to read it.
    ASSERT_EQ(::mkfifo((folder / "Pipe.pcm91native").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/null", folder / "Device.pcm91native");
    std::filesystem::create_symlink(folder / "nowhere", folder / "Gone.pcm91native");
    std::filesystem::create_directory(folder / "Halls.pcm91native");
    // The real folder and this link lead to the same Warm.pcm91native. One listed item is
    // expected, so the folder is looked into and the link does not add a second copy.
    std::filesystem::create_directory_symlink(folder / "Halls.pcm91native", folder / "Shortcut.pcm91native");
    const auto inside = NativePresetFileDocument::encodePreset(nativePreset("Warm", 0, 3));
    std::ofstream(folder / "Halls.pcm91native" / "Warm.pcm91native", std::ios::binary)
        .write(reinterpret_cast<const char*>(inside.data()), std::streamsize(inside.size()));

    auto& files = partsOf(*s).library.nativePresetFiles();
    files.scan();
    std::ofstream(folder / "Later.txt") << "a change in the folder: it is walked again";
    files.scan();
    ASSERT_EQ(files.list().items().size(), 1u);
    EXPECT_EQ(files.list().items()[0].document.preset.name, "Warm");
    const std::pair<const char*, const char*> told[] = {
        {"Pipe.pcm91native", "it is a named pipe (FIFO), not a preset file"},
        {"Device.pcm91native", "it is a link to a device, not a preset file"},
        {"Gone.pcm91native", "it is a link to nothing that exists"},
        {"Halls.pcm91native", "it is a folder, not a preset file"},
        {"Shortcut.pcm91native", "it is a link to a folder, not a preset file"},
    };
    // Counts log lines that contain the text, which lets the expectations tell "told once" from
    // "told on each scan".
    const auto times = [&](const std::string& text) {
        return std::count_if(s->eventLog().lines().begin(), s->eventLog().lines().end(),
                             [&](const auto& line) { return line.find(text) != std::string::npos; });
    };
    for (const auto& [name, reason] : told) {
        const std::string line = std::string("Native Presets: “") + name + "” was left out: " + reason;
        EXPECT_EQ(times(line), 1) << line;
    }

    // Gone and back again: told again.
    std::filesystem::remove(folder / "Pipe.pcm91native");
    // This scan, made while the pipe is absent, is what lets it count as new later. The total of 2
    // is one line from the first scan and one from the last.
    files.scan();
    ASSERT_EQ(::mkfifo((folder / "Pipe.pcm91native").c_str(), 0600), 0);
    files.scan();
    const std::string pipe = "Native Presets: “Pipe.pcm91native” was left out: it is a named pipe (FIFO), not a preset file";
    EXPECT_EQ(times(pipe), 2);
}

// ---- Opening slots and backups without MIDI

TEST(FilesOpening, AMissingSlotLeavesTheEditorAlone)
{
    SessionHarness h;
    auto s = h.injected(); // no device map
    s->setEffect(effectNamed("Kept"));
    partsOf(*s).library.offlineRegisters().setBanks(makeOfflineRegisterBanks({}));
    bool completed = false;
    // Bank 10 with program 3 is shown as R1 0.3, and program 14 below as 1.4: tens first, then
    // units. Neither opening finds a sound, so the completion callback stays uncalled and the
    // editor keeps its effect.
    partsOf(*s).files.openings().openOfflineBankPreset({10, 3, "Empty", "Hall"}, [&] { completed = true; });
    EXPECT_EQ(s->readStatus(), "Offline · R1 0.3 is empty in the offline bank.");
    partsOf(*s).files.openings().openOfflineBankPreset(*PCMLibraryPreset::builtInFactoryPreset(2, 14),
                                                       [&] { completed = true; });
    EXPECT_EQ(s->readStatus(), "Offline · P2 1.4 is not in the device map.");
    EXPECT_FALSE(completed);
    EXPECT_EQ(s->effect()->name, "Kept");
}

TEST(FilesOpening, ASlotBecomesTheCleanBaselineWithItsProvenance)
{
    SessionHarness h;
    auto s = sessionWithMap(h);
    const auto factory = mappedFactoryPreset();
    const std::string label = PCMLibraryPreset::locationLabel(factory.bank, factory.program);
    bool completed = false;
    partsOf(*s).files.openings().openOfflineBankPreset(factory, [&] { completed = true; });
    EXPECT_TRUE(completed);
    EXPECT_EQ(s->effect(), factoryMap()->factoryEffect(factory.bank, factory.program));
    // A factory slot is remembered as the preset to restore to and as the factory base bank. The
    // register slot opened next must clear both, or the stored sound would still claim the earlier
    // factory origin.
    EXPECT_EQ(partsOf(*s).identity.soundIdentity().creativeRestorePreset(), factory);
    EXPECT_EQ(partsOf(*s).identity.soundIdentity().activeFactoryBaseBank(), factory.bank);
    EXPECT_EQ(s->readStatus(), "Offline · opened " + label + " " + factory.name + ".");
    EXPECT_TRUE(logContains(*s, "Offline: opened " + label + " from the device map"));
    EXPECT_TRUE(partsOf(*s).history.editHistory().undoEntries().empty()); // nothing was loaded before
    EXPECT_TRUE(partsOf(*s).files.offline().soundAwaitsSend());

    auto banks = makeOfflineRegisterBanks({});
    banks[9].effects[14] = effectNamed("Stored");
    partsOf(*s).library.offlineRegisters().setBanks(banks);
    const PCMLibraryPreset slot{9, 14, "Stored", "Hall"};
    partsOf(*s).files.openings().openOfflineBankPreset(slot, {});
    EXPECT_EQ(s->effect()->name, "Stored");
    EXPECT_EQ(partsOf(*s).identity.soundIdentity().loadedLibraryPreset(), slot);
    EXPECT_FALSE(partsOf(*s).identity.soundIdentity().creativeRestorePreset());
    EXPECT_FALSE(partsOf(*s).identity.soundIdentity().activeFactoryBaseBank());
    EXPECT_EQ(s->sourceProduct(), PCMProductID::pcm91);
    EXPECT_TRUE(logContains(*s, "Offline: opened R0 1.4 from the offline bank"));
    // The second opening replaces a loaded sound, so exactly one undo step exists, named after the
    // slot that was opened.
    ASSERT_EQ(partsOf(*s).history.editHistory().undoEntries().size(), 1u);
    EXPECT_EQ(partsOf(*s).history.editHistory().undoEntries()[0].name, "Load R0 1.4 Stored");
}

TEST(FilesOpening, ALockedControlsMixSurvivesAndShowsAsAnEdit)
{
    SessionHarness h;
    auto s = h.injected();
    PCMEffect current = effectNamed("Current");
    // 77 is the value in the editor and 20 the one in the stored slot; they must differ, or
    // keeping the locked value could not be told from loading the new one.
    current.type1Parameters[0] = PCMParameterValue::fromAbsoluteValue(77);
    s->setEffect(current);
    partsOf(*s).creative.actions().setControlsMixLocked(true);
    PCMEffect stored = effectNamed("Stored");
    stored.type1Parameters[0] = PCMParameterValue::fromAbsoluteValue(20);
    auto banks = makeOfflineRegisterBanks({});
    banks[10].effects[0] = stored;
    partsOf(*s).library.offlineRegisters().setBanks(banks);

    partsOf(*s).files.openings().openOfflineBankPreset({10, 0, "Stored", "Hall"}, {});
    EXPECT_EQ(s->effect()->type1Parameters[0].absoluteValue(), 77);
    // The baseline takes the slot's own 20 while the editor keeps 77. That difference is what
    // makes the session dirty, so the kept mix shows as a change to the opened preset.
    EXPECT_EQ(partsOf(*s).identity.soundIdentity().loadedEffectBaseline()->type1Parameters[0].absoluteValue(), 20);
    EXPECT_TRUE(s->isDirty());
}

TEST(FilesOpening, ARandomFactoryPresetIsNeverTheLoadedOne)
{
    SessionHarness h;
    auto s = h.injected();
    const auto loaded = *PCMLibraryPreset::builtInFactoryPreset(0, 0);
    partsOf(*s).identity.soundIdentity().setLoadedLibraryPreset(loaded);
    std::set<std::string> seen;
    for (int i = 0; i < 300; ++i) {
        const auto pick = partsOf(*s).creative.actions().randomOfflinePreset();
        ASSERT_TRUE(pick);
        EXPECT_NE(pick->id(), loaded.id());
        // Banks 9 and 10 are the registers, so a pick below 9 is a factory place. This session has
        // no device map, so the pick cannot depend on one.
        EXPECT_LT(pick->bank, 9);
        seen.insert(pick->id());
    }
    // A bank has 50 programs, so more than 100 different ids need at least three banks. An even
    // draw of 300 from 449 presets would give about 219, which leaves a wide margin above the
    // limit.
    EXPECT_GT(seen.size(), 100u); // spread over the banks, not stuck on a few
}

} // namespace
} // namespace ostrel
