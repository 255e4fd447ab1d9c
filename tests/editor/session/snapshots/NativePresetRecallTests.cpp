/*
 * Plays recalls of a saved preset against fakes and checks what reaches the device, the editor and
 * the status line. The recall either ends at once with the sound in the editor alone, or asks for
 * the base's Program Change, which waits in editor.selections. Once the test completes it and the
 * clock passes the settle delay, single values go out and wait in transitionEditor.frames, or the
 * whole sound waits in editor.uploads. A test has to complete these steps in that order, and all
 * timing runs on the clock of the context.
 */
#include "editor/session/snapshots/NativePresetRecall.h"

#include "../FakeSessionContext.h"
#include "../transitions/FakeTransitionsHost.h"
#include "FakeSnapshotsHost.h"
#include "editor/session/transitions/ScalarFades.h"

#include <gtest/gtest.h>

#include <functional>

namespace ostrel {
namespace {

// Algorithm 1 with two Type 2 values, few enough to count differences by hand: from sound(10, 0)
// to sound(10, 20) one value changes.
PCMEffect sound(uint16_t a, uint16_t b)
{
    PCMEffect effect;
    effect.algorithmID = 1;
    effect.type2Parameters = {a, b};
    return effect;
}

// Members are built in the order they are declared and later ones take earlier ones, so the recall
// has to come after the hosts and the transitions. Frames of single values end up in
// transitionEditor, selections and uploads in editor; link serves the fades alone.
struct Fixture {
    Fixture()
    {
        request.recallID = context.makeToken();
        request.preset.name = "Warm";
        request.preset.baseFactoryName = "Bright Hall";
        // The expected texts show bank 2, program 15 as P2 1.5, the program split into its tens
        // and its units.
        request.base = PCMLibraryPreset{2, 15, "Bright Hall", "Halls"};
        request.effect = sound(10, 20);
        request.previousEffect = sound(0, 0);
        // The device map knows the base, of the preset's algorithm.
        editor.stored[{2, 15}] = sound(0, 0);
        recall.own(request.recallID);
    }
    // The base's Program Change went, and the device has settled on it.
    void selectBase(const std::optional<std::string>& error = std::nullopt)
    {
        // Needs a recall that has already asked for a selection: back() on an empty list is
        // undefined.
        editor.selections.back().selected(error);
        // The clock moves on after an error too, which lets the failure test see that nothing goes
        // out even when the delay is over.
        context.advance(context.sessionTimings.comparisonSnapshotBaseSettleDelay);
    }

    FakeSessionContext context;
    FakeTransitionsHost link;
    ScalarFades fades{context, link};
    FakeTransitionsHost transitionEditor;
    KnownScalarTransitions transitions{context, transitionEditor, transitionEditor, fades, transitionEditor};
    FakeSnapshotsHost editor;
    NativePresetRecall recall{context, editor, editor, transitions};
    NativePresetRecallRequest request;
};

// Each case changes the route before the recall starts, and the call itself must then finish the
// job: no Program Change waits afterwards, so nothing later could end the recall.
TEST(NativePresetRecall, WithoutARouteThatTakesItTheSoundStaysInTheEditor)
{
    struct Case {
        std::function<void(Fixture&)> setUp;
        std::string status;
    };
    // The third case leaves the output alone, but the fake's wireBank answers with no bank, so the
    // base cannot be addressed. The fourth pairs an algorithm 5 preset with a route proven as the
    // other product.
    const Case cases[] = {
        {[](Fixture& f) { f.editor.offline = true; }, "Offline · opened Native Preset Warm in the editor."},
        {[](Fixture& f) { f.editor.destination.reset(); },
         "Opened Native Preset Warm offline because no MIDI output is selected."},
        {[](Fixture& f) { f.editor.provenRoute = false; },
         "Opened Native Preset Warm locally, but did not send its P2 1.5 base until Read PCM proves this route is a "
         "VOR 91."},
        {[](Fixture& f) {
             f.editor.proven = PCMProductID::pcm90;
             f.request.effect.algorithmID = 5; // a VOR 91 algorithm
         },
         "Opened Native Preset Warm locally, but its VOR 91-only scalar state is incompatible with this MIDI route."},
    };
    for (const auto& c : cases) {
        Fixture f;
        c.setUp(f);
        f.recall.recall(f.request);
        EXPECT_EQ(f.context.statuses.back(), c.status);
        EXPECT_FALSE(f.recall.isRunning()) << c.status;
        EXPECT_TRUE(f.editor.selections.empty()) << c.status;
        EXPECT_EQ(f.editor.editorOnlySounds, f.editor.offline ? 1 : 0);
    }
}

TEST(NativePresetRecall, TheBaseIsSelectedThenTheSavedValuesGoAndTheSoundIsTheEditorsOwn)
{
    struct Case {
        std::optional<PCMEffect> factory;
        std::string applying;
        std::string loaded;
        bool forceAll;
    };
    // Without proven content there is nothing to compare with, so all values are forced out. With
    // a proven base of {10, 0} and a preset of {10, 20} only the second value differs, hence the
    // count of 1.
    const Case cases[] = {
        {std::nullopt, "Applying all Native Preset scalar values with Fade; no Current Edit Buffer read or upload…",
         "Loaded Native Preset Warm from P2 1.5 · sent all 3 scalar values, no readback.", true},
        {sound(10, 0),
         "Applying the Native Preset's changes to P2 1.5 with Fade; no Current Edit Buffer read or upload…",
         "Loaded Native Preset Warm from P2 1.5 · sent 1 scalar values, no readback.", false},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.editor.provenFactory = c.factory;
        f.recall.recall(f.request);
        ASSERT_EQ(f.editor.selections.size(), 1u);
        EXPECT_EQ(f.editor.selections[0].program, 15);
        EXPECT_EQ(f.context.statuses.back(), "Recalling P2 1.5 Bright Hall for Native Preset Warm without Read PCM…");

        f.selectBase();
        EXPECT_EQ(f.editor.playing->id(), f.request.base.id());
        EXPECT_EQ(f.context.statuses.back(), c.applying);
        ASSERT_EQ(f.transitionEditor.frames.size(), 1u);
        const auto& frame = f.transitionEditor.frames[0];
        EXPECT_EQ(frame.plan.start, c.factory.value_or(sound(0, 0))) << "from the base's content when it is known";
        EXPECT_EQ(frame.plan.forceAll, c.forceAll);
        EXPECT_EQ(frame.plan.everyControl, c.forceAll) << "the base's controls are known only with its content";
        EXPECT_TRUE(f.recall.isRunning());

        // This fake takes the count of values first and the time second, the reverse of
        // FakeSnapshotsHost. The count matches the plan: 3 when everything is forced, 1 for the
        // single difference.
        f.transitionEditor.finishFrame(c.forceAll ? 3 : 1, f.context.now());
        // No Failure within the reply lane's quiet interval: the device took every value.
        f.context.advance(metadataReplyQuietInterval(f.context.timings()));
        EXPECT_FALSE(f.recall.isRunning());
        EXPECT_EQ(f.editor.adoptedSound, f.request.effect);
        EXPECT_EQ(f.context.statuses.back(), c.loaded);
        EXPECT_EQ(f.context.logLines.back(), "Applied Native Preset Warm as scalar values");
        f.context.advance(0.35);
        EXPECT_EQ(f.editor.descriptions.size(), 1u);
    }
}

TEST(NativePresetRecall, OntoABaseNotKnownToHoldItsAlgorithmTheWholeSoundGoesInsteadOfValues)
{
    struct Case {
        std::string what;
        std::function<void(Fixture&)> arrange;
        std::string why;
    };
    const Case cases[] = {
        {"a base the device map does not know", [](Fixture& f) { f.editor.stored.clear(); },
         "the editor does not know which algorithm P2 1.5 holds"},
        {"a base of another algorithm", [](Fixture& f) { f.editor.stored[{2, 15}].algorithmID = 3; },
         "P2 1.5 holds another algorithm than the Native Preset"},
        {"a base differing in a value that no single message may carry",
         [](Fixture& f) {
             // The transition writes only the first two Type 2 values.
             f.editor.stored[{2, 15}].type2Parameters.push_back(9);
             // The base now holds {0, 0, 9} and the preset {10, 20, 4}. All three differ, but the
             // first two may go singly, so the reason names index 2.
             f.request.effect.type2Parameters.push_back(4);
         },
         "Type 2 #2 cannot go singly"},
    };
    for (const auto& c : cases) {
        for (const bool taken : {true, false}) {
            SCOPED_TRACE(c.what + (taken ? ", taken" : ", not taken"));
            Fixture f;
            c.arrange(f);
            // Set before the recall starts, so that the settled base alone does not release the
            // upload: it may appear only after these further 0.5 seconds.
            f.editor.writesWait = 0.5;
            f.recall.recall(f.request);
            f.selectBase();
            EXPECT_TRUE(f.transitionEditor.frames.empty()) << "no single value goes";
            EXPECT_EQ(f.context.statuses.back(), "Sending Native Preset Warm to the PCM whole: " + c.why + "…");
            EXPECT_EQ(f.context.logLines.back(),
                      "Native Preset Warm: " + c.why + "; its whole sound goes as one Current Edit Buffer");
            EXPECT_TRUE(f.editor.uploads.empty()) << "the device takes no write until the Program Change settled";
            f.context.advance(f.editor.writesWait);
            ASSERT_EQ(f.editor.uploads.size(), 1u);
            EXPECT_EQ(f.editor.uploads[0].sound, f.request.effect);
            EXPECT_TRUE(f.recall.isRunning()) << "the recall owns the device until the upload has gone";
            f.editor.uploads[0].done(taken);
            EXPECT_FALSE(f.recall.isRunning());
            if (taken) {
                EXPECT_EQ(f.editor.adoptedSound, f.request.effect);
                EXPECT_EQ(f.editor.awaitingSends, 0);
                EXPECT_EQ(f.context.statuses.back(),
                          "Loaded Native Preset Warm from P2 1.5 · " + c.why + ", so its whole sound went to the PCM.");
                EXPECT_EQ(f.context.alert, std::nullopt);
            } else {
                EXPECT_FALSE(f.editor.adoptedSound);
                // soundAwaitsSend adds one and soundReachedDevice takes one off, so 1 means that
                // the sound still has to be sent, and 0 that no send is owed.
                EXPECT_EQ(f.editor.awaitingSends, 1);
                EXPECT_EQ(f.context.soundsSet, std::vector<PCMEffect>{f.request.effect});
                EXPECT_EQ(f.context.statuses.back(),
                          "Native Preset Warm is in the editor, but the PCM did not take it: " + c.why +
                              ", and its whole sound was not sent. Send to PCM puts the whole sound into the PCM.");
                EXPECT_EQ(f.context.alert, "Native Preset is open in the editor, but PCM synchronization failed: its "
                                           "Current Edit Buffer was not confirmed as sent to this hardware route.");
            }
        }
    }
}

TEST(NativePresetRecall, AFailedStepLeavesTheSoundInTheEditorAndASupersededRecallDoesNothingMore)
{
    Fixture f;
    f.recall.recall(f.request);
    f.selectBase(std::string("the port closed"));
    EXPECT_FALSE(f.recall.isRunning());
    EXPECT_EQ(f.context.alert, "Native Preset is open in the editor, but PCM synchronization failed: the port closed");
    EXPECT_TRUE(f.transitionEditor.frames.empty());

    Fixture g;
    g.recall.recall(g.request);
    g.selectBase();
    g.transitionEditor.frames.back().on.messageCompleted({{}, "Type 2 #0"}, std::string("timed out"), true);
    EXPECT_FALSE(g.recall.isRunning());
    EXPECT_EQ(g.context.soundsSet, std::vector<PCMEffect>{g.request.effect});
    EXPECT_EQ(g.context.alert, "Native Preset is open in the editor, but its scalar synchronization failed: timed out");

    Fixture h;
    h.recall.recall(h.request);
    // The order matters: the recall is forgotten after the selection was asked for and before it
    // completes, so the callback still fires and has to find that its recall is no longer the
    // current one.
    h.recall.forget();
    h.selectBase();
    EXPECT_FALSE(h.editor.playing) << "a superseded recall's late Program Change changes nothing";
    EXPECT_TRUE(h.transitionEditor.frames.empty());
}

} // namespace
} // namespace ostrel
