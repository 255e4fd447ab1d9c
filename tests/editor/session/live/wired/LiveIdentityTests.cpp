/*
 * Checks how the session identifies the sound being edited and which texts it shows for
 * parameters: register renames, modification states, register files, the Controls Mix lock,
 * display labels, soft row lookups and library order. Most tests set the session's state directly
 * through its parts and then read the answer, the status or error text, or the messages sent.
 * Several run as one sequence in which each step builds on the state left by the one before, so
 * their order matters.
 */
#include "LiveTestSupport.h"
#include "metadata/wired/MetadataOf.h"
#include "reading/wired/ReadsOf.h"

#include <gtest/gtest.h>

#include "editor/session/files/Files.h"
#include "editor/session/files/OfflineMode.h"
#include "editor/session/history/EditHistory.h"
#include "editor/session/history/History.h"
#include "editor/session/identity/FactoryOrigin.h"
#include "editor/session/identity/Identity.h"
#include "editor/session/identity/SoundIdentity.h"
#include "editor/session/library/Library.h"
#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/link/Link.h"
#include "editor/session/link/ProductProof.h"
#include "editor/session/live/Live.h"
#include "editor/session/live/LiveEdits.h"
#include "editor/session/live/SoundEdits.h"
#include "editor/session/metadata/DeviceMapMetadata.h"
#include "editor/session/metadata/Metadata.h"
#include "editor/session/metadata/MetadataContext.h"
#include "editor/session/metadata/ParameterCardTexts.h"
#include "editor/session/metadata/SoftRowMetadataCache.h"
#include "editor/session/reading/Reading.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"
#include <algorithm>

namespace ostrel {
namespace {
using namespace sessiontest;

// Both presets sit at program 12, so only the bank number, 9 or 10, tells them apart.
const PCMLibraryPreset r0_12{9, 12, "Mine", "R0"};
const PCMLibraryPreset r1_12{10, 12, "Other", "R1"};

TEST(PresetIdentity, OnlyASoundConfirmedInItsRegisterIsRenamed)
{
    LiveHarness h;
    auto& s = h.s();
    partsOf(s).identity.soundIdentity().setLoadedLibraryPreset(r0_12);
    partsOf(s).identity.soundIdentity().setDevicePreset(r1_12); // the device plays another register
    partsOf(s).identity.soundIdentity().setConfirmedRegisterSnapshotPreset(r0_12);
    EXPECT_FALSE(partsOf(s).identity.soundIdentity().confirmedLoadedRegisterPreset());
    // The loaded and the confirmed preset agree, but the device preset does not, so the rename is
    // dropped and the name stays as it was.
    partsOf(s).live.soundEdits().setPresetName("Renamed");
    EXPECT_EQ(s.effect()->name, "Live");
    // Being a register sound depends on the loaded preset here; it does not need the confirmation
    // that a rename needs.
    EXPECT_TRUE(partsOf(s).identity.soundIdentity().isEditingRegisterPreset());

    partsOf(s).identity.soundIdentity().setDevicePreset(r0_12);
    EXPECT_EQ(partsOf(s).identity.soundIdentity().confirmedLoadedRegisterPreset(), r0_12);
    // 19 characters, cut to the first 12: \"A name of tw\".
    partsOf(s).live.soundEdits().setPresetName("A name of twenty ch");
    EXPECT_EQ(s.effect()->name, "A name of tw");
    // One entry, so the refused rename above left no undo step behind.
    ASSERT_EQ(partsOf(s).history.editHistory().undoEntries().size(), 1u);
    EXPECT_EQ(partsOf(s).history.editHistory().undoEntries()[0].name, "Preset Name");
    EXPECT_TRUE(h.fake->sentSysEx().empty()); // the name reaches the device with the sound
}

TEST(PresetIdentity, RegisterSoundsAndModificationStates)
{
    LiveHarness h;
    auto& s = h.s();
    EXPECT_FALSE(partsOf(s).identity.soundIdentity().isEditingRegisterPreset());
    // With no loaded preset, the restore preset alone decides, and bank 10 is a register.
    partsOf(s).identity.soundIdentity().setCreativeRestorePreset(r1_12);
    EXPECT_TRUE(partsOf(s).identity.soundIdentity().isEditingRegisterPreset());
    // A loaded preset takes precedence: bank 0 is no register, although the restore preset is
    // still set.
    partsOf(s).identity.soundIdentity().setLoadedLibraryPreset(PCMLibraryPreset{0, 1, "Deep Blue", "Halls"});
    EXPECT_FALSE(partsOf(s).identity.soundIdentity().isEditingRegisterPreset());

    EXPECT_EQ(partsOf(s).identity.soundIdentity().presetModificationState(),
              PCM91PresetModificationState::unsaved); // no baseline
    const PCMEffect loaded = *s.effect();
    partsOf(s).identity.soundIdentity().setLoadedEffectBaseline(loaded);
    EXPECT_EQ(partsOf(s).identity.soundIdentity().presetModificationState(), PCM91PresetModificationState::unmodified);
    // The effect still equals the baseline, but a found factory origin is reported ahead of plain
    // unmodified.
    partsOf(s).identity.factoryOrigin().set(
        FoundFactoryOrigin{loaded, PCMLibraryPreset{0, 1, "Deep Blue", "Halls"}, loaded});
    EXPECT_EQ(partsOf(s).identity.soundIdentity().presetModificationState(), PCM91PresetModificationState::found);
    s.setSavedModifiedEffect(loaded); // saved wins over the baseline
    EXPECT_EQ(partsOf(s).identity.soundIdentity().presetModificationState(), PCM91PresetModificationState::saved);
    // The edit makes the effect differ from the baseline, the found origin and the saved copy
    // alike, so none of them applies any longer.
    partsOf(s).live.soundEdits().setParameter(PCMParameterType::patchable, 12, plain(99));
    EXPECT_EQ(partsOf(s).identity.soundIdentity().presetModificationState(), PCM91PresetModificationState::unsaved);
    // Without an effect there is nothing to lose, so the state is unmodified even though the
    // baseline and the saved copy are still set.
    s.setEffect(std::nullopt);
    EXPECT_EQ(partsOf(s).identity.soundIdentity().presetModificationState(), PCM91PresetModificationState::unmodified);
    EXPECT_EQ(partsOf(s).metadata.deviceMap().algorithmName(), "No algorithm");
}

TEST(PresetIdentity, RegisterFileDocuments)
{
    LiveHarness h;
    auto& s = h.s();
    // Bank 3 is not a register bank and is refused for that reason; bank 10 below is one, but has
    // no dumped sounds yet. Each refusal sets its own error text.
    EXPECT_FALSE(partsOf(s).library.bankCache().presetFileDocument(3, 4));
    EXPECT_EQ(s.errorText(), "Preset files can be saved directly from the R0/R1 register banks. Open a factory preset "
                             "in the editor first if you want to save it as a file.");
    EXPECT_FALSE(partsOf(s).library.bankCache().presetFileDocument(10, 4));
    EXPECT_EQ(s.errorText(),
              "Send the complete R1 bank dump from the PCM before saving this register preset as a file.");
    // The cache key is bank and program joined by a colon, so \"10:4\" answers the request for
    // (10, 4).
    partsOf(s).library.bankCache().putDumpedEffect("10:4", effectNamed("Dumped"));
    const auto document = partsOf(s).library.bankCache().presetFileDocument(10, 4);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->preset.effect.name, "Dumped");
    EXPECT_EQ(document->preset.schemaVersion, 1);
    EXPECT_EQ(document->preset.createdAt, h.now);
    EXPECT_EQ(document->preset.sourceProduct, s.sourceProduct());
}

TEST(PresetIdentity, TheControlsMixLockSaysSoOnlyWhenItChanges)
{
    LiveHarness h;
    auto& s = h.s();
    // The lock starts open, so this call changes nothing and must leave the status empty.
    viewOf(s).setControlsMixRandomizationLocked(false);
    EXPECT_FALSE(s.readStatus());
    viewOf(s).setControlsMixRandomizationLocked(true);
    EXPECT_TRUE(viewOf(s).controlsMixRandomizationLocked());
    EXPECT_EQ(s.readStatus(), "Controls Mix is locked across Snapshots, Native Presets and every Random mode.");
    EXPECT_TRUE(logContains(s, "Locked Controls Mix across saved and randomized recalls"));
    // Cleared so that a repeated announcement would show up in the next check.
    s.setReadStatus(std::nullopt);
    viewOf(s).setControlsMixRandomizationLocked(true);
    EXPECT_FALSE(s.readStatus());
    viewOf(s).setControlsMixRandomizationLocked(false);
    EXPECT_EQ(s.readStatus(), "Controls Mix can follow saved and randomized targets again.");
    // Exactly one line: the first call with false, made while already unlocked, logged nothing.
    EXPECT_EQ(logCount(s, "Unlocked Controls Mix for Creative Random"), 1);
}

TEST(ParameterDisplayTexts, KnownLabelsOrADeviceRequest)
{
    LiveHarness h;
    auto& s = h.s();
    const PCMParameterKey key{1, 12};
    // Counts only display requests for type 1, offset 12, which sit in bytes 6 and 7. The size
    // test comes first so that shorter messages are not read past their end.
    const auto displayRequests = [&] {
        size_t count = 0;
        for (const auto& m : h.fake->sentSysEx())
            count += m.size() > 7 && m[4] == PCM91SysEx::dataRequestMessageID &&
                     m[5] == PCM91SysEx::parameterDisplayMessageID && m[6] == 1 && m[7] == 12;
        return count;
    };
    // The values are the device's own, on this route.
    DisplayTextsOf(s).setValuesAreTheDevicesOwn(true);
    partsOf(s).metadata.context().setLive(
        partsOf(s).metadata.context().forReply(partsOf(s).link.productProof().wireProduct(), 0));
    // Nothing known, offline: the dash, and the device is not asked.
    partsOf(s).files.offline().restore(true);
    EXPECT_EQ(partsOf(s).metadata.cardTexts().text(key, plain(40)), "—");
    // Time for a queued request to go out, so the zero below means none was queued.
    h.queue.advance(1);
    EXPECT_EQ(displayRequests(), 0u);
    // Live, the missing text is asked of the device, once for the value.
    partsOf(s).files.offline().restore(false);
    EXPECT_EQ(partsOf(s).metadata.cardTexts().text(key, plain(40)), "—");
    EXPECT_EQ(partsOf(s).metadata.cardTexts().text(key, plain(40)), "—");
    h.queue.runUntilIdle();
    EXPECT_EQ(displayRequests(), 1u);
    // A label the device gave for this value is shown.
    auto& memory = DisplayTextsOf(s).memory();
    // No value is passed: the label lands on 40, the value last asked for, which is why 41 has no
    // known text below.
    ASSERT_TRUE(memory.acceptLabel("-12 dB", s.effect()->algorithmID, key));
    EXPECT_EQ(partsOf(s).metadata.cardTexts().text(key, plain(40)), "-12 dB");
    EXPECT_EQ(partsOf(s).metadata.cardTexts().knownText(PCMParameterType::patchable, 12, plain(40)), "-12 dB");
    EXPECT_EQ(partsOf(s).metadata.cardTexts().knownText(PCMParameterType::patchable, 12, plain(41)), std::nullopt);
    // The label was stored under the effect's algorithm, so without an effect even a known value
    // shows the dash.
    s.setEffect(std::nullopt);
    EXPECT_EQ(partsOf(s).metadata.cardTexts().text(key, plain(40)), "—");
}

TEST(ParameterDisplayTexts, ABlockedRequestAsksTheCardsAgainAtMostTwentyFiveTimes)
{
    LiveHarness h;
    auto& s = h.s();
    const PCMParameterKey key{1, 12};
    DisplayTextsOf(s).setValuesAreTheDevicesOwn(true);
    partsOf(s).metadata.context().setLive(
        partsOf(s).metadata.context().forReply(partsOf(s).link.productProof().wireProduct(), 0));
    ReadsOf(s).setToken(s.makeToken()); // a reply-heavy read blocks every display request
    const auto revision = [&] { return s.parameterDisplayPresentation().revision.get(); };
    const auto before = revision();
    EXPECT_EQ(partsOf(s).metadata.cardTexts().text(key, plain(40)), "—");
    EXPECT_EQ(partsOf(s).metadata.cardTexts().text(key, plain(40)), "—"); // one retry is queued, not two
    // The retry is due after 0.4 s and its publication follows a little later: nothing at 0.47 s,
    // one new revision at 0.48 s.
    h.queue.advance(0.47);
    EXPECT_EQ(revision(), before);
    h.queue.advance(0.01);
    EXPECT_EQ(revision(), before + 1) << "0.4 s, then the coalesced publication";
    // Each round waits 0.5 s, longer than a retry takes, so every call finds the previous retry
    // finished. The retry above already counts as one, so only 24 of these 40 rounds add another
    // before the limit of 25.
    for (int i = 0; i < 40; ++i) {
        partsOf(s).metadata.cardTexts().text(key, plain(40));
        h.queue.advance(0.5);
    }
    EXPECT_EQ(partsOf(s).live.edits().state().blockedParameterDisplayRetryCount, 25);
    EXPECT_EQ(revision(), before + 25);
    // A request that is not blocked starts the count again.
    ReadsOf(s).setToken(std::nullopt);
    partsOf(s).metadata.cardTexts().text(key, plain(40));
    EXPECT_EQ(partsOf(s).live.edits().state().blockedParameterDisplayRetryCount, 0);
}

TEST(SoftRowTexts, CachedLookups)
{
    LiveHarness h;
    auto& s = h.s();
    EXPECT_FALSE(s.mappedSoftRowMetadata("Nothing Here"));
    // The miss itself is cached: forName returns a filled optional whose content is the empty
    // answer, so the name need not be looked up again.
    ASSERT_TRUE(partsOf(s).metadata.softRowCache().forName("Nothing Here"));
    // The cached answer stands until the caches are emptied.
    partsOf(s).metadata.softRowCache().rememberForName("Nothing Here", measured(1, 12, 100));
    EXPECT_EQ(s.mappedSoftRowMetadata("Nothing Here"), measured(1, 12, 100));
    // With the caches empty the lookup runs afresh and finds nothing again.
    partsOf(s).metadata.softRowCache().clear();
    EXPECT_FALSE(s.mappedSoftRowMetadata("Nothing Here"));

    s.setEffect(std::nullopt);
    EXPECT_FALSE(s.softRowMetadata(0x01, std::string("Level")));
    EXPECT_FALSE(partsOf(s).metadata.softRowCache().atPosition(0x01)); // nothing is cached without an effect
}

} // namespace
} // namespace ostrel

namespace ostrel {
namespace {

// Bank counts before program, so bank 11 with program 0 comes last, after bank 9 with program 12.
TEST(LibraryOrder, BanksThenProgramsAndEqualSlotsKeepTheirOrder)
{
    // \"P1 first\" and \"P1 again\" share bank 1, program 5. Their names would sort the other way
    // round, so the expected result also shows that names play no part in the order.
    std::vector<PCMLibraryPreset> presets{
        {9, 12, "R0 slot", ""}, {8, 49, "P8 slot", ""},    {1, 10, "P1 later", ""},
        {1, 5, "P1 first", ""}, {11, 0, "Other bank", ""}, {1, 5, "P1 again", ""},
    };
    // The sort has to be stable: std::sort may swap elements that compare equal, and the two
    // entries in the same slot would then have no fixed order.
    std::stable_sort(presets.begin(), presets.end(), libraryOrderPrecedes);
    std::vector<std::string> names;
    for (const auto& p : presets)
        names.push_back(p.name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"P1 first", "P1 again", "P1 later", "P8 slot", "R0 slot", "Other bank"}));
}

} // namespace
} // namespace ostrel
