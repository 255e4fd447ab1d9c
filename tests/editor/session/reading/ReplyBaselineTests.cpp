/*
 * Checks which sound becomes the baseline when a Current Edit Buffer reply comes in, and when an
 * edit the device no longer holds is offered back. The kept edit is stored in StartupRead and the
 * sound from before a manual read in CurrentEditBufferReplies; ReplyBaseline compares the reply
 * with them. A test therefore stores one of these first, builds the reply's facts by hand, and
 * then calls choose() or compareManualRead(). Results are read from the fake Editor: the baseline,
 * the factory base, the offers and the searches for an origin.
 */
#include "editor/session/reading/ReplyBaseline.h"

#include "FakeReadingHost.h"
#include "QuietReadSetup.h"
#include "editor/session/reading/CurrentEditBufferReplies.h"
#include "editor/session/reading/CurrentEditBufferReplyFacts.h"
#include "editor/session/reading/PresetLoadGenerations.h"
#include "editor/session/reading/StartupRead.h"

#include <gtest/gtest.h>

#include <functional>

namespace ostrel {
namespace {

using Reason = PCMStateRecovery::Reason;

// Works on a copy, so the caller's sound stays as it was and the two differ in this one parameter.
// The offset must lie within the parameters the effect already has, as the index is not checked.
PCMEffect edited(PCMEffect effect, int type1Offset, uint16_t value)
{
    effect.type1Parameters[size_t(type1Offset)] = PCMParameterValue::fromAbsoluteValue(value);
    return effect;
}

// A sound with an empty first Soft Row slot.
PCMEffect sound(const std::string& name, int type1Offset = 0, uint16_t value = 0)
{
    // Eight Type 1 parameters allow offsets 0 to 7. The first Soft Row slot holds 127 here, while
    // the device writes an empty slot as 255; the tests rely on both counting as the same sound.
    PCMEffect effect;
    effect.name = name;
    effect.softRowAssignments = {127, 2};
    effect.type1Parameters.resize(8);
    return edited(effect, type1Offset, value);
}

// The raw and the adopted sound start out equal; a case where a lock changed the sound replaces
// `adopted` afterwards.
CurrentEditBufferReplyFacts replyOf(const PCMEffect& raw, CurrentEditBufferReplyAnswer answer)
{
    CurrentEditBufferReplyFacts reply;
    reply.raw = raw;
    reply.adopted = raw;
    reply.answer = answer;
    return reply;
}

// Differs from manualRead below only in startupReadReply, the flag that has a reply compared with
// the kept edit.
const CurrentEditBufferReplyAnswer startupRead{
    .isCurrentBuffer = true, .vor91Reply = true, .activeReadReply = true, .startupReadReply = true};
const CurrentEditBufferReplyAnswer manualRead{.isCurrentBuffer = true, .vor91Reply = true, .activeReadReply = true};
// Bank 1 can serve as a factory base, unlike the register base in bank 9 used further down.
const PCMLibraryPreset keptBase{1, 4, "Kept", "Rooms"};

// `editor` belongs to the baseline alone, so its offers and searches do not mix with those of the
// other classes. `startup` and `replies` must be declared above `baseline`, which is built from
// them.
struct Fixture : QuietReadSetup {
    FakeReadingHost startupEditor{context};
    StartupRead startup{context, startupEditor, startupEditor, reads, quiescence, ingress};
    FakeReadingHost repliesEditor{context};
    CurrentEditBufferReplies replies{context, repliesEditor, repliesEditor, reads, generations, startup};
    FakeReadingHost editor{context};
    ReplyBaseline baseline{context, editor, startup, replies};
};

// A device that still holds the edit keeps the old baseline and gets no offer. Otherwise the
// device's sound becomes the baseline and the kept edit is offered, with a reason that depends on
// how it was kept and whether it had unsaved edits.
TEST(ReplyBaseline, TheStartupReadComparesTheDeviceWithTheKeptEdit)
{
    struct Case {
        const char* name;
        bool restored; // kept by a restored session, else over a lost connection for `lossReason`
        Reason lossReason;
        bool unsavedEdits;
        bool stillHeld;
        std::string log;
        // Empty when nothing is offered.
        std::optional<Reason> offered;
    };
    // Restored rows do not use lossReason. Without unsaved edits, a restored or reconnected sound
    // is offered as `differs`, whereas `offlineSound` and `launched` keep their own reason.
    const Case cases[] = {
        {"restored and still held",
         true,
         Reason::reconnected,
         true,
         true,
         "Startup read matches the restored edit; kept the preset it was modified from as the baseline",
         {}},
        {"restored with edits, lost", true, Reason::reconnected, true, false,
         "Startup read differs from the restored edit (in: Type 1 #7); the PCM content is the new baseline", Reason::launched},
        {"restored without edits, lost", true, Reason::reconnected, false, false,
         "Startup read differs from the restored edit (in: Type 1 #7); the PCM content is the new baseline", Reason::differs},
        {"reconnected and still held",
         false,
         Reason::reconnected,
         true,
         true,
         "VOR 91 still holds the edited state after reconnecting",
         {}},
        {"reconnected, edits lost", false, Reason::reconnected, true, false,
         "VOR 91 lost the edited state while disconnected (in: Type 1 #7)", Reason::reconnected},
        {"reconnected without edits", false, Reason::reconnected, false, false,
         "VOR 91 holds another sound than the editor (in: Type 1 #7)", Reason::differs},
        {"an offline sound", false, Reason::offlineSound, false, false,
         "VOR 91 does not hold the offline sound (in: Type 1 #7)", Reason::offlineSound},
        {"kept after a launch", false, Reason::launched, false, false,
         "VOR 91 lost the edited state while disconnected (in: Type 1 #7)", Reason::launched},
        {"the device said to differ", false, Reason::differs, true, false,
         "VOR 91 holds another sound than the editor (in: Type 1 #7)", Reason::differs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // A value of 500 at offset 2 is the unsaved edit; 0 stands for a kept sound without one.
        const KeptEdit kept{sound("Kept", 2, c.unsavedEdits ? 500 : 0), sound("Kept"), keptBase};
        if (c.restored)
            f.startup.keepRestoredEdit(kept);
        else
            f.startup.keepEdit(kept, c.lossReason);
        // Differs from the kept effect in the empty slot's byte alone, which must not count as a
        // lost edit.
        auto held = kept.effect;
        held.softRowAssignments[0] = 255; // the empty slot as the device writes it
        // A lost edit is played by 700 at offset 7, so the log and the offer have to name Type 1
        // #7 and not the user's own edit at offset 2.
        const PCMEffect device = c.stillHeld ? held : edited(kept.effect, 7, 700);
        EXPECT_EQ(f.baseline.keptEdit(), kept);

        f.baseline.choose(replyOf(device, startupRead));
        EXPECT_TRUE(f.context.logged(c.log)) << (f.context.logLines.empty() ? "" : f.context.logLines.back());
        // With the edit still held, the baseline is the sound it was modified from, so the edit
        // goes on differing from it. Taking the device's sound instead would make the edit look
        // saved.
        EXPECT_EQ(f.editor.baseline, c.stillHeld ? kept.baseline : device);
        // Stops the row here on a wrong count, because offers[0] is read below.
        ASSERT_EQ(f.editor.offers.size(), c.offered ? 1u : 0u);
        if (c.offered) {
            EXPECT_EQ(f.editor.offers[0].reason, *c.offered);
            EXPECT_EQ(f.editor.offers[0].kept, kept);
            EXPECT_EQ(f.editor.offers[0].differences, "Type 1 #7");
            // The device's sound is the new baseline: a modification of a factory preset is looked for.
            EXPECT_EQ(f.editor.originSearches, (std::vector<std::pair<std::string, bool>>{{"Kept", true}}));
        } else {
            EXPECT_EQ(f.editor.factoryBase, keptBase); // the preset it was modified from
            EXPECT_TRUE(f.editor.originSearches.empty());
        }
    }
}

// With both edits kept, the one from the lost connection is compared, logged and offered, and the
// restored one plays no part.
TEST(ReplyBaseline, TheEditKeptOverALostConnectionIsNewerThanTheRestoredOne)
{
    for (const bool stillHeld : {true, false}) {
        SCOPED_TRACE(stillHeld ? "still held" : "lost");
        Fixture f;
        const KeptEdit restored{sound("Kept", 2, 500), sound("Kept"), keptBase};
        // Holds 500 at offset 2 from the restored edit plus 300 at offset 3, so the two kept edits
        // cannot be confused.
        const KeptEdit lost{edited(restored.effect, 3, 300), sound("Kept"), keptBase};
        f.startup.keepRestoredEdit(restored);
        f.startup.keepEdit(lost, Reason::reconnected);
        EXPECT_EQ(f.baseline.keptEdit(), lost);
        const PCMEffect device = stillHeld ? lost.effect : edited(lost.effect, 7, 700);
        f.baseline.choose(replyOf(device, startupRead));
        // The wording also proves the choice: a comparison with the restored edit would speak of
        // the restored edit and of the start-up read.
        EXPECT_TRUE(f.context.logged(stillHeld ? "VOR 91 still holds the edited state after reconnecting"
                                               : "VOR 91 lost the edited state while disconnected (in: Type 1 #7)"));
        EXPECT_EQ(f.editor.baseline, stillHeld ? lost.baseline : device);
        ASSERT_EQ(f.editor.offers.size(), stillHeld ? 0u : 1u);
        if (!stillHeld) {
            EXPECT_EQ(f.editor.offers[0].reason, Reason::reconnected);
            EXPECT_EQ(f.editor.offers[0].kept, lost);
        }
    }
}

// The factory base is looked for in steps: an exact match of the reply, then the kept base if it
// is a factory preset, then the origin found by a search. A reply from another product sets none.
TEST(ReplyBaseline, AHeldEditKeepsTheFactoryPresetItIsOnlyOnAVOR91)
{
    const PCMLibraryPreset exact{0, 7, "Hall", "Halls"};
    const PCMLibraryPreset found{2, 1, "Found", "Rooms"};
    struct Case {
        const char* name;
        bool vor91;
        std::optional<PCMLibraryPreset> exactMatch;
        std::optional<PCMLibraryPreset> keptAt;
        std::optional<PCMLibraryPreset> factoryBase;
    };
    // Bank 9 is a register, so the third row passes over its kept base and takes `found`.
    const Case cases[] = {
        {"the exact factory match wins", true, exact, keptBase, exact},
        {"else the kept base", true, {}, keptBase, keptBase},
        {"a register base: the found origin", true, {}, PCMLibraryPreset{9, 1, "Mine", "Hall"}, found},
        {"a PCM 90 keeps none", false, {}, keptBase, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // Set for every row, so the first two also show that a found origin does not displace a
        // better one.
        f.editor.foundOrigin = found;
        const KeptEdit kept{sound("Kept", 2, 500), sound("Kept"), c.keptAt};
        f.startup.keepRestoredEdit(kept);
        // A copy, since `startupRead` is shared by the tests.
        auto answer = startupRead;
        answer.vor91Reply = c.vor91;
        auto reply = replyOf(kept.effect, answer);
        reply.exactFactoryMatch = c.exactMatch;
        f.baseline.choose(reply);
        // The baseline is kept on a PCM 90 as well; just the factory base depends on the product.
        EXPECT_EQ(f.editor.baseline, kept.baseline);
        EXPECT_EQ(f.editor.factoryBase, c.factoryBase);
    }
}

// Replies that are not a plain start-up read ignore the kept edit and set the adopted sound as the
// baseline, or leave the baseline alone if a manual read changed nothing.
TEST(ReplyBaseline, AnyOtherReplyIsItsOwnBaseline)
{
    struct Case {
        const char* name;
        std::function<void(CurrentEditBufferReplyFacts&)> change;
        // Empty when the baseline must not be set at all.
        std::optional<PCMEffect> baseline;
        // The name searched for, and whether a factory preset may be the origin: true for a VOR
        // 91, false for a PCM 90.
        std::vector<std::pair<std::string, bool>> searches;
        int originsForgotten;
    };
    // `device` has 30 at offset 3 and `locked` 42 at offset 0, so the baseline shows whether the
    // raw or the adopted sound was taken.
    const PCMEffect device = sound("Device", 3, 30);
    const PCMEffect locked = sound("Device", 0, 42);
    const std::vector<Case> cases = {
        {"a read", [](auto&) {}, device, {{"Device", true}}, 0},
        {"a PCM 90's read finds no factory origin",
         [](auto& r) { r.answer.vor91Reply = false; },
         device,
         {{"Device", false}},
         0},
        {"a load of a preset the lock changed",
         [&](auto& r) {
             // The raw reply still holds the device's sound; the baseline has to be the adopted
             // one, as the lock changed it.
             r.answer.loadReply = true;
             r.adopted = locked;
             r.lockHeldControlsMix = true;
         },
         locked,
         {{"Device", true}},
         0},
        {"the device map's factory content", [](auto& r) { r.fromDeviceMap = true; }, device, {}, 1},
        {"Read PCM that changed nothing", [](auto& r) { r.answer.unchangedManualRead = true; }, {}, {}, 0},
        {"the load that ended the start-up read compares nothing",
         [](auto& r) {
             // Both flags are set, and the load wins: the user has chosen another sound, so the
             // kept edit is no longer compared.
             r.answer.startupReadReply = true;
             r.answer.loadReply = true;
         },
         device,
         {{"Device", true}},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // Kept in each row, so that a reply wrongly compared with it would produce an offer.
        f.startup.keepRestoredEdit({sound("Kept", 2, 500), sound("Kept"), keptBase});
        auto reply = replyOf(device, manualRead);
        c.change(reply);
        f.baseline.choose(reply);
        EXPECT_EQ(f.editor.baseline, c.baseline);
        EXPECT_EQ(f.editor.originSearches, c.searches);
        EXPECT_EQ(f.editor.originsForgotten, c.originsForgotten);
        EXPECT_TRUE(f.editor.offers.empty());
    }
}

// The sound remembered when a manual read starts is compared with its reply. An equal sound may
// keep its earlier factory base, but only on a VOR 91 and without a place of its own.
TEST(ReplyBaseline, ReadPCMIsComparedWithTheSoundFromWhenItStarted)
{
    const PCMLibraryPreset earlier{0, 5, "Plate", "Plates"};
    struct Case {
        const char* name;
        PCMEffect device;
        std::function<void(CurrentEditBufferReplyFacts&)> change;
        std::string log; // empty: none
        std::optional<PCMLibraryPreset> factoryBase;
    };
    const auto before = sound("Edited", 3, 300);
    // The same sound as `before` with the empty slot written as 255, which still has to match.
    auto asTheDeviceWritesIt = before;
    asTheDeviceWritesIt.softRowAssignments[0] = 255;
    const std::vector<Case> cases = {
        {"the same sound keeps the factory base it was known by", asTheDeviceWritesIt, [](auto&) {},
         "Read PCM matches the editor", earlier},
        {"a placed sound has a base of its own",
         before,
         [](auto& r) {
             // The reply has a location, so the earlier factory base is not carried over although
             // the sound matches.
             r.place.location = PCMLibraryPreset{3, 3, "Other", "Halls"};
         },
         "Read PCM matches the editor",
         {}},
        {"a PCM 90's sound keeps none",
         before,
         [](auto& r) { r.answer.vor91Reply = false; },
         "Read PCM matches the editor",
         {}},
        {"turned on the front panel",
         edited(before, 4, 99),
         [](auto&) {},
         "Read PCM differs from the editor (in: Type 1 #4)",
         {}},
        {"a load is no manual read", sound("Other"), [](auto& r) { r.answer.loadReply = true; }, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // Must come before compareManualRead(), which has nothing to compare with otherwise.
        f.replies.rememberSoundBeforeManualRead(before);
        auto reply = replyOf(c.device, manualRead);
        reply.earlierFactoryBase = earlier;
        c.change(reply);
        f.baseline.compareManualRead(reply);
        // Compares the entire log, so the load row proves that nothing was written.
        EXPECT_EQ(f.context.logLines, c.log.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.log});
        EXPECT_EQ(f.editor.factoryBase, c.factoryBase);
        // Holds for the load row too: a reply that is not compared still uses the remembered sound
        // up, so a later one cannot be measured against it.
        EXPECT_FALSE(f.replies.soundBeforeManualRead()); // one reply is compared with it
    }

    Fixture f; // a read the user did not start compares nothing
    f.baseline.compareManualRead(replyOf(sound("Any"), manualRead));
    EXPECT_TRUE(f.context.logLines.empty());
}

} // namespace
} // namespace ostrel
