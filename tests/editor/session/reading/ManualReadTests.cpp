/*
 * Drives ManualRead::read(), the user's explicit request to read the device, and checks which of
 * three ways it takes: a read armed at once, a wait for a quiet input, or a refusal. ManualRead
 * has no result to return here, so the tests judge it by the state of the lanes it shares with the
 * others: the token in reads, the record in quiescence, the start-up operation and the selection.
 * The fixture gives ManualRead and CurrentEditBufferReplies separate fake hosts on one context, so
 * a call counted on editor is one made through ManualRead's own host.
 */
#include "editor/session/reading/ManualRead.h"

#include "FakeReadingHost.h"
#include "ReadingLanesSetup.h"
#include "editor/session/reading/CurrentEditBufferReplies.h"

#include <gtest/gtest.h>

#include <functional>

namespace ostrel {
namespace {

using Owner = PresetReadQuiescenceOwner;

// The two presets must differ, because the tests tell a named program (hall) from the one the fake
// device plays (plate) by comparing them.
const PCMLibraryPreset hall{1, 5, "Large Hall", "Halls"};
const PCMLibraryPreset plate{2, 3, "Plate", "Plates"};

// Members are built in the order they are declared, so repliesEditor must stand before replies,
// and editor and replies before read, which takes references to them.
struct Fixture : ReadingLanesSetup {
    FakeReadingHost repliesEditor{context};
    CurrentEditBufferReplies replies{context, repliesEditor, repliesEditor, reads, generations, startup};
    FakeReadingHost editor{context};
    ManualRead read{context, editor, editor, reads, quiescence, selection, startup, replies};

    // A known sound and playing preset are set up front, so a test can check that this very sound
    // is kept for comparison and that a waiting read names plate.
    Fixture()
    {
        PCMEffect sound;
        sound.name = "Edited";
        context.sound = sound;
        editor.playing = plate;
    }
};

TEST(ManualRead, ReadPCMReadsAtOnceOnlyWhenNothingElseReadsAndTheInputIsQuiet)
{
    struct Case {
        const char* what;
        std::function<void(Fixture&)> setUp;
        bool atOnce;
    };
    const Case cases[] = {
        {"a quiet input", [](Fixture&) {}, true},
        {"a message arriving", [](Fixture& f) { f.ingressEditor.receiving = true; }, false},
        {"a read armed", [](Fixture& f) { f.reads.arm(std::nullopt, std::nullopt, false); }, false},
        {"an editor Program Change on its way", [](Fixture& f) { f.selection.send(1, 5, 1, {}); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        // The ambiguous selection is planted before the read because a manual read must leave it
        // in place; it is compared again below.
        f.selection.setAmbiguousSelection(PendingAmbiguousProgramSelection{6, 1});
        f.startup.readinessChanged();
        // The case's obstacle comes after the start-up operation exists, so each case begins with
        // something to retire.
        c.setUp(f);
        f.read.read();

        EXPECT_FALSE(f.startup.operation()) << "the start-up read is retired";
        EXPECT_TRUE(
            f.context.logged("Retired startup Current Edit Buffer read: the user requested Read PCM explicitly"));
        EXPECT_EQ(f.replies.soundBeforeManualRead(), f.context.sound) << "its reply is compared with the edited sound";
        EXPECT_EQ(f.selectionEditor.supersessionCount, 1);
        EXPECT_EQ(f.selection.ambiguousSelection(), (PendingAmbiguousProgramSelection{6, 1}));
        EXPECT_EQ(f.editor.libraryLoadsDropped, 1);
        if (c.atOnce) {
            EXPECT_TRUE(f.reads.token());
            EXPECT_FALSE(f.quiescence.pending());
        } else {
            // This also covers the case that armed a read itself: that token must be gone, since
            // the older read gives way to the wait.
            EXPECT_FALSE(f.reads.token());
            ASSERT_TRUE(f.quiescence.pending());
            EXPECT_EQ(f.quiescence.pending()->owner, Owner::manualRead);
            EXPECT_EQ(f.quiescence.pending()->preset, plate);
        }
    }
}

TEST(ManualRead, ReadPCMConfirmsAProgramNoReadHasNamedYet)
{
    // Both cases await a readback, but only awaitReadbackOf names a program. Without a name the
    // preset comes from what the host says is playing, which is plate here.
    struct Case {
        const char* what;
        std::function<void(Fixture&)> setUp;
        PCMLibraryPreset chosen;
    };
    const Case cases[] = {
        {"Load in PCM selected it", [](Fixture& f) { f.selection.awaitReadbackOf(hall); }, hall},
        {"the front panel selected it", [](Fixture& f) { f.selection.awaitReadback(); }, plate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        c.setUp(f);
        f.read.read();
        EXPECT_FALSE(f.reads.token()) << "the program is selected again first";
        ASSERT_TRUE(f.quiescence.pending());
        EXPECT_EQ(f.quiescence.pending()->owner, Owner::selectedProgramRead);
        EXPECT_EQ(f.quiescence.pending()->preset, c.chosen);
        // This path goes through a reselection as selectedProgramRead, so no sound is kept for a
        // manual read's comparison.
        EXPECT_FALSE(f.replies.soundBeforeManualRead());
    }
}

TEST(ManualRead, ReadPCMWaitsForOfflineModeAndAnotherOperation)
{
    Fixture offline;
    offline.editor.offline = true;
    offline.read.read();
    EXPECT_EQ(offline.context.statuses,
              std::vector<std::string>{"Offline mode: Read PCM is off. Switch Offline off to read the PCM."});

    Fixture busy;
    busy.context.operationsAllowed = false;
    // A start-up operation is needed here, or the check that a refused read leaves it alone would
    // pass trivially.
    busy.startup.readinessChanged();
    busy.read.read();
    EXPECT_TRUE(busy.startup.operation()) << "the refused read retires nothing";

    // Both refusals must come before any side effect: nothing armed, nothing waiting and nothing
    // superseded.
    for (auto* f : {&offline, &busy}) {
        EXPECT_FALSE(f->reads.token());
        EXPECT_FALSE(f->quiescence.pending());
        EXPECT_EQ(f->selectionEditor.supersessionCount, 0);
    }
}

} // namespace
} // namespace ostrel
