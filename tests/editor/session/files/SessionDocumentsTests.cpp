/*
 * Checks how the session's current state is packed into the documents a user saves: a native
 * preset, an offline project and a snapshot set. Each test fills a FakeSessionContext and a
 * FakeFilesHost, builds SessionDocuments over them and reads the returned document. The same fake
 * host is passed for two constructor arguments, so what is set on it is seen through both. A
 * refusal shows as an empty result plus an entry in context.errors.
 */
#include "../FakeSessionContext.h"
#include "FakeFilesHost.h"
#include "SoundNamed.h"

#include "editor/session/files/SessionDocuments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel {
namespace {

TEST(SessionDocuments, ANativePresetNeedsAFactoryStartingPointAndSaysWhatToDoInstead)
{
    const PCMLibraryPreset factory{2, 7, "Hall", "Hall"};
    const PCMLibraryPreset r1{10, 4, "Mine", "Plate"};
    struct Case {
        std::optional<PCMLibraryPreset> base, loaded, onDevice;
        bool saves;
        std::string errorStart;
    };
    // A factory base decides success. Without one, a register preset, whether loaded or reported
    // as playing, picks the first message, and having neither picks the general one. r1 sits in
    // bank 10, so rows two and three must give the same refusal from different sources.
    const Case cases[] = {
        {factory, std::nullopt, std::nullopt, true, ""},
        {std::nullopt, r1, std::nullopt, false, "An R0/R1 preset can't be saved as a Native Preset"},
        {std::nullopt, std::nullopt, r1, false, "An R0/R1 preset can't be saved as a Native Preset"},
        {std::nullopt, std::nullopt, std::nullopt, false, "A Native Preset needs a known factory starting point."},
    };
    for (const auto& c : cases) {
        FakeSessionContext context;
        context.sound = soundNamed("Edited");
        FakeFilesHost editor;
        editor.base = c.base;
        context.record.loaded = c.loaded;
        editor.playing = c.onDevice;
        SoundOpenings openings(context, editor, editor);
        SessionDocuments documents(context, editor, editor, openings);
        const auto document = documents.nativePresetForSaving();
        ASSERT_EQ(document.has_value(), c.saves) << c.errorStart;
        if (document) {
            EXPECT_EQ(document->preset.baseFactoryBank, 2);
            EXPECT_EQ(document->preset.baseFactoryProgram, 7);
            EXPECT_EQ(document->preset.effect.name, "Edited");
            EXPECT_EQ(document->preset.createdAt, context.date());
            EXPECT_TRUE(context.errors.empty());
        } else {
            ASSERT_EQ(context.errors.size(), 1u);
            // rfind with position 0 can match at the start and nowhere else, so this is a prefix
            // test and the rest of the message may change freely.
            EXPECT_EQ(context.errors[0].rfind(c.errorStart, 0), 0u) << context.errors[0];
        }
    }
}

TEST(SessionDocuments, AProjectCarriesBothRegisterBanksFullAndPrefersTheOfflineOnes)
{
    FakeSessionContext context;
    context.device = 5;
    FakeFilesHost editor;
    // Bank 9 arrives with two sounds and bank 10 not at all. The project must still list both at
    // programCount entries, with received sounds kept at their places: B stays at index 1.
    PCM91SnapshotBank r0{9, "Sent", {"0", "1", "2", "3", "4"}, {soundNamed("A"), soundNamed("B")}};
    editor.received[9] = r0;
    editor.base = PCMLibraryPreset{1, 3, "Room", "Room"};

    SoundOpenings openings(context, editor, editor);
    auto project = SessionDocuments(context, editor, editor, openings).offlineProject();
    ASSERT_EQ(project.registerBanks.size(), 2u);
    EXPECT_EQ(project.registerBanks[0].logicalBank, 9);
    EXPECT_EQ(project.registerBanks[0].effects[1].name, "B");
    EXPECT_EQ(project.registerBanks[1].logicalBank, 10);
    for (const auto& bank : project.registerBanks)
        EXPECT_EQ(bank.effects.size(), size_t(PCM91SnapshotBank::programCount));
    EXPECT_EQ(project.currentBaseFactoryBank, 1);
    EXPECT_EQ(project.currentBaseFactoryProgram, 3);
    EXPECT_EQ(project.deviceID, 5);
    EXPECT_FALSE(project.currentEffect);

    // Once offline, the edited banks are the project's, not what the PCM last sent.
    editor.offlineBanks = makeOfflineRegisterBanks({});
    // editor.received still holds A at this place, so reading the new name proves which source
    // won.
    editor.offlineBanks[9].effects[0] = soundNamed("Edited offline");
    project = SessionDocuments(context, editor, editor, openings).offlineProject();
    EXPECT_EQ(project.registerBanks[0].effects[0].name, "Edited offline");
}

TEST(SessionDocuments, ASnapshotSetHoldsTheCapturedSlotsInOrderAndIsNeverEmpty)
{
    FakeSessionContext context;
    FakeFilesHost editor;
    SoundOpenings openings(context, editor, editor);
    SessionDocuments documents(context, editor, editor, openings);
    EXPECT_FALSE(documents.snapshotSetForSaving());
    EXPECT_EQ(context.errors,
              std::vector<std::string>{"Capture at least one comparison Snapshot before saving a set."});

    // Slot 17 is filled before slot 2, so a set in capture order would fail the checks below.
    for (int slot : {17, 2}) {
        PCM91ComparisonSnapshot snapshot;
        snapshot.slot = slot;
        editor.slots[size_t(slot)] = snapshot;
    }
    const auto set = documents.snapshotSetForSaving();
    ASSERT_TRUE(set);
    EXPECT_FALSE(context.alert) << "the earlier refusal is taken back";
    EXPECT_EQ(documents.capturedSnapshotCount(), 2);
    ASSERT_EQ(set->set.snapshots.size(), 2u);
    EXPECT_EQ(set->set.snapshots[0].slot, 2);
    EXPECT_EQ(set->set.snapshots[1].slot, 17);
    EXPECT_EQ(set->set.name, "Set A");
}

} // namespace
} // namespace ostrel
