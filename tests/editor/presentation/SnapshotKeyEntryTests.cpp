/*
 * Checks how typed digits become snapshot numbers, first in the bare key entry and then through
 * the keyboard router that uses it. Numbers run from 1 to 24, while outcomes and commands carry
 * slots counted from zero. A digit that could begin a two-digit number waits for a second digit or
 * for the release of Ctrl or Alt; other digits are settled at once. The router's tests move time
 * by hand on the harness queue and then read the posted commands and the displayed text.
 */
#include "PresentationTestSupport.h"

#include "editor/presentation/CantorelKeyboardRouter.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace presentationtest;
using C = CantorelCommand;

TEST(PCM91SnapshotKeyEntry, DigitsMakeNumbersFromOneToTwentyFour)
{
    using O = PCM91SnapshotKeyEntry::Outcome;
    struct Case {
        std::vector<std::pair<int, bool>> digits; // digit, Shift held
        O last;
    };
    // Typing 1 and then 2 gives number 12, so slot 11. A 1 or 2 alone stays pending because 10 to
    // 24 begin with them, whereas 5 can only be slot 4.
    const Case cases[] = {
        {{{5, false}}, O::addressing(4, false)},
        {{{9, true}}, O::addressing(8, true)},
        {{{1, false}}, O::pending()},
        {{{1, false}, {2, false}}, O::addressing(11, false)},
        {{{1, false}, {0, false}}, O::addressing(9, false)},
        {{{2, true}, {4, false}}, O::addressing(23, true)},  // Shift counts with the first digit
        {{{1, false}, {5, true}}, O::addressing(14, false)}, // ... and only with it
        {{{2, false}, {5, false}}, O::rejected()},
        {{{0, false}}, O::rejected()},
        {{{10, false}}, O::rejected()},
        {{{2, false}, {10, false}}, O::rejected()},
    };
    for (const auto& c : cases) {
        // A new entry for each case keeps a pending digit from joining the next case's first one.
        PCM91SnapshotKeyEntry entry;
        O outcome;
        // Each digit overwrites the outcome, so only the last one is compared.
        for (const auto& [digit, captures] : c.digits)
            outcome = entry.type(digit, captures, 7.0);
        EXPECT_EQ(outcome, c.last) << c.digits.size() << " digits, first " << c.digits.front().first;
        // Only a pending first digit leaves anything behind.
        EXPECT_EQ(entry.isEmpty(), c.last.kind != O::Kind::pending);
    }

    PCM91SnapshotKeyEntry entry;
    entry.type(2, true, 3.0);
    EXPECT_EQ(entry.startedAt, 3.0);
    // Committing turns the lone 2 into slot 1 with its Shift state and empties the entry, so a
    // second commit has nothing to give.
    EXPECT_EQ(entry.commitPending(), (PCM91SnapshotKeyEntry::Address{1, true}));
    EXPECT_TRUE(entry.isEmpty());
    EXPECT_EQ(entry.commitPending(), std::nullopt);
}

struct SnapshotKeysFixture : ::testing::Test {
    FreshProcessState fresh;
    SessionHarness harness;
    PostedCommands posted;
    FakeKeyContext context;
    // Declared after harness because its initializer uses harness.view and harness.queue; members
    // are built in order of declaration.
    CantorelKeyboardRouter router{harness.view, harness.queue};

    // Ctrl+Alt and a main-row digit, Shift to capture.
    bool typeDigit(int digit, bool captures = false, bool repeat = false)
    {
        return router.handleKeyDown(
            keyCode(CantorelKeyCode::mainRowDigit(digit), ctrl | alt | (captures ? shift : 0), 0, repeat), context);
    }
    std::optional<std::string> text() const { return router.snapshotEntryText.get(); }
};

TEST_F(SnapshotKeysFixture, OneDigitAddressesItsSnapshotAtOnceAndShowsItBriefly)
{
    EXPECT_TRUE(typeDigit(5));
    EXPECT_EQ(posted.commands(), std::vector{C::recallSnapshot(4)});
    EXPECT_EQ(posted.posts.at(0).session, harness.session->commandKey());
    EXPECT_EQ(text(), "Recall Snapshot 5");
    // The text is still there at 0.89 and gone at 0.91, which brackets its display time.
    harness.queue.advance(0.89);
    EXPECT_EQ(text(), "Recall Snapshot 5");
    harness.queue.advance(0.02);
    EXPECT_EQ(text(), std::nullopt);
}

TEST_F(SnapshotKeysFixture, TwoDigitsMakeOneNumberAndReleasingTheKeysAddsNothing)
{
    typeDigit(1);
    EXPECT_EQ(text(), "Recall Snapshot 1…");
    harness.queue.advance(10.0); // the pending text has no time-out
    EXPECT_EQ(text(), "Recall Snapshot 1…");
    EXPECT_TRUE(posted.posts.empty());

    // The 1 is 10.0 old by now and still combines into 12: age counts when the keys are released,
    // not when a second digit arrives.
    typeDigit(2);
    EXPECT_EQ(posted.commands(), std::vector{C::recallSnapshot(11)});
    EXPECT_EQ(text(), "Recall Snapshot 12");
    // The second digit already used up the entry. If the 1 were still pending, this release would
    // post a second recall.
    router.snapshotModifiersChanged(0);
    EXPECT_EQ(posted.posts.size(), 1u);

    typeDigit(2, true);
    EXPECT_EQ(text(), "Capture Snapshot 2…");
    typeDigit(4);
    EXPECT_EQ(posted.commands().back(), C::captureSnapshot(23));
    EXPECT_EQ(text(), "Capture Snapshot 24");
}

TEST_F(SnapshotKeysFixture, ReleasingCtrlOrAltTakesThePendingDigitUnlessItIsStale)
{
    typeDigit(1);
    router.snapshotModifiersChanged(ctrl | alt); // Shift released: nothing
    EXPECT_TRUE(posted.posts.empty());
    // The argument holds the modifiers still down, so ctrl alone means that Alt was let go, and
    // the pending 1 is committed as slot 0.
    router.snapshotModifiersChanged(ctrl);
    EXPECT_EQ(posted.commands(), std::vector{C::recallSnapshot(0)});
    EXPECT_EQ(text(), "Recall Snapshot 1");

    typeDigit(2);
    // At 4.5 the digit is too old to commit, so the release drops it and hides its text without
    // posting.
    harness.queue.advance(4.5);
    router.snapshotModifiersChanged(alt);
    EXPECT_EQ(posted.posts.size(), 1u);
    EXPECT_EQ(text(), std::nullopt);
    EXPECT_TRUE(router.snapshotEntry().isEmpty());
}

TEST_F(SnapshotKeysFixture, NumbersOutsideTheRangeAreRefused)
{
    typeDigit(2);
    typeDigit(5);
    EXPECT_EQ(text(), "Snapshots 1–24");
    // The refused 25 also discarded its 2, so this 0 starts a new number and is refused as a first
    // digit. Had the 2 survived, 20 would have been recalled.
    typeDigit(0);
    EXPECT_EQ(text(), "Snapshots 1–24");
    EXPECT_TRUE(posted.posts.empty());
    harness.queue.advance(1.0);
    EXPECT_EQ(text(), std::nullopt);
}

TEST_F(SnapshotKeysFixture, ANewerTextKeepsItsFullTime)
{
    typeDigit(5);
    harness.queue.advance(0.5);
    typeDigit(6);
    // This is 1.0 after the first text appeared, past its display time, but only 0.5 after the
    // second. The hiding due for the first must not remove the second.
    harness.queue.advance(0.5);
    EXPECT_EQ(text(), "Recall Snapshot 6");
    harness.queue.advance(0.5);
    EXPECT_EQ(text(), std::nullopt);
}

TEST_F(SnapshotKeysFixture, DigitsAreSwallowedWithoutEffectInTheirWayOrWhenTheWindowGoes)
{
    // A true result means the key was consumed, even though nothing is posted or shown.
    EXPECT_TRUE(typeDigit(5, false, true)); // auto-repeat
    context.modal = true;
    EXPECT_TRUE(typeDigit(5));
    context.modal = false;
    context.sheet = true;
    EXPECT_TRUE(typeDigit(5));
    EXPECT_TRUE(posted.posts.empty());
    EXPECT_EQ(text(), std::nullopt);

    // Leaving the application forgets the digit and hides its text.
    context.sheet = false;
    typeDigit(2);
    router.clearSnapshotEntry();
    EXPECT_EQ(text(), std::nullopt);
    // With the 2 still pending, this release would recall slot 1.
    router.snapshotModifiersChanged(0);
    EXPECT_TRUE(posted.posts.empty());

    // Stopping forgets the digit but leaves the text.
    typeDigit(1);
    router.stop();
    EXPECT_EQ(text(), "Recall Snapshot 1…");
    router.snapshotModifiersChanged(0);
    EXPECT_TRUE(posted.posts.empty());

    // Without its session the router announces and posts nothing.
    harness.endSession();
    // The text that stop left has to go first, so that an empty text at the end shows that the 7
    // announced nothing.
    router.clearSnapshotEntry();
    typeDigit(7);
    EXPECT_TRUE(posted.posts.empty());
    EXPECT_EQ(text(), std::nullopt);
}

} // namespace
} // namespace ostrel
