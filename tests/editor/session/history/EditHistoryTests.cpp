/*
 * Drives an edit history directly on a fake clock and fake parameter metadata, without a session.
 * Edits go in as a state before and a state after with a key, and the history decides whether they
 * extend the last step or start a new one. Undo and redo hand the proper side of a step to a
 * callback and move the step between the two lists. The history refers to the context for time and
 * names, so the context has to outlive it.
 */
#include "../FakeSessionContext.h"

#include "editor/session/history/EditHistory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace ostrel {
namespace {

// States differ only in the effect's name, so comparing two of them shows at once which one a step
// holds.
EditorHistoryState stateNamed(const std::string& name)
{
    EditorHistoryState state;
    state.effect = PCMEffect{};
    state.effect->name = name;
    return state;
}

// The context is declared first because members are built in that order and the history takes a
// reference to it.
struct Fixture {
    FakeSessionContext context;
    EditHistory history{context};

    // The label comes from the target state, so a recorded name such as "Edit B" tells which call
    // created the step. The default key is empty.
    void record(const std::string& from, const std::string& to, const std::string& key = "",
                HistoryScope scope = HistoryScope::effectOnly)
    {
        history.record(stateNamed(from), stateNamed(to), scope, "Edit " + to, key);
    }
    std::vector<std::string> undoNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : history.undoEntries())
            names.push_back(entry.name);
        return names;
    }
};

// Seven edits become five steps. Merging needs the same key and the same scope, and for a plain
// control also a short pause: 0.6 s still merges, 0.7 s does not. A merged step keeps its first
// label and its first before state, so A to B to C stays "Edit B".
TEST(EditHistory, RapidMovesOfOneControlMergeIntoOneStep)
{
    Fixture f;
    f.record("A", "B", "type1:3");
    f.context.advance(0.6);
    f.record("B", "C", "type1:3"); // within the window: the same step now ends at C
    ASSERT_EQ(f.history.undoEntries().size(), 1u);
    EXPECT_EQ(f.history.undoEntries()[0].before, stateNamed("A"));
    EXPECT_EQ(f.history.undoEntries()[0].after, stateNamed("C"));
    // The time moves with each merge, so the pause is measured from the latest move and not from
    // the start of the step.
    EXPECT_EQ(f.history.undoEntries()[0].modifiedAt, f.context.now());

    f.context.advance(0.7);
    f.record("C", "D", "type1:3");                            // the control rested: a step of its own
    f.record("D", "E", "type1:4");                            // another control
    f.record("E", "F", "type1:4", HistoryScope::fullContext); // same control, other scope
    f.context.advance(60);
    f.record("F", "G", "gesture:1"); // one gesture stays one step however long it takes
    f.context.advance(60);
    f.record("G", "H", "gesture:1");
    EXPECT_EQ(f.undoNames(), (std::vector<std::string>{"Edit B", "Edit D", "Edit E", "Edit F", "Edit G"}));
    EXPECT_EQ(f.history.undoEntries().back().after, stateNamed("H"));
}

// Undoing B calls back with A, which differs from B, so only the applying flag can refuse the
// nested edit. If it were recorded, the undo would add a step and clear the redo list.
TEST(EditHistory, RecordsNothingForAnUnchangedStateOrWhileAStepIsApplied)
{
    Fixture f;
    EXPECT_FALSE(f.history.record(stateNamed("A"), stateNamed("A"), HistoryScope::effectOnly, "Edit", ""));
    f.record("A", "B");
    f.history.applyStep(true, [&](const EditorHistoryState& state, HistoryScope, const std::string&) {
        // Restoring the state makes edits of its own; none of them is a step.
        EXPECT_FALSE(f.history.record(stateNamed("B"), state, HistoryScope::effectOnly, "Restore", ""));
        EXPECT_TRUE(f.history.isApplying());
    });
    EXPECT_FALSE(f.history.isApplying());
    EXPECT_TRUE(f.history.undoEntries().empty());
    EXPECT_EQ(f.history.redoEntries().size(), 1u);
}

TEST(EditHistory, KeepsTheNewest200Steps)
{
    Fixture f;
    // Every edit has its own key, so none merges. The labels run from "Edit 1" to "Edit 205"; with
    // a limit of 200 the oldest five go, and "Edit 6" is at the front.
    for (int i = 0; i < 205; ++i)
        f.record(std::to_string(i), std::to_string(i + 1), std::to_string(i));
    ASSERT_EQ(f.history.undoEntries().size(), EditHistory::limit);
    EXPECT_EQ(f.history.undoEntries().front().name, "Edit 6");
    EXPECT_EQ(f.history.undoEntries().back().name, "Edit 205");
}

TEST(EditHistory, NamesAParameterEditAfterTheParameterAndItsRow)
{
    Fixture f;
    // Each entry has a type and index, a row and a parameter name. Spaces and tabs around the row
    // are trimmed, an empty row leaves the name alone, and an empty name leaves the caller's label
    // in place.
    f.context.metadata = {{{1, 5}, " Reverb\t", "Decay"}, {{2, 7}, "", "Size"}, {{1, 9}, "Row", ""}};
    struct Case {
        std::string key;
        std::string name;
    };
    // "type1:5" and "expert-drag:1:5" lead to the same parameter. Keys with no metadata, with
    // characters after the number, without a number or with another prefix keep the label "Edit
    // B".
    const Case cases[] = {
        {"type1:5", "Decay \u00B7 Reverb"},
        {"type2:7", "Size"},
        {"expert-drag:1:5", "Decay \u00B7 Reverb"},
        {"type1:9", "Edit B"},
        {"type1:6", "Edit B"},
        {"expert-drag:3:5", "Edit B"},
        {"type1:5x", "Edit B"},
        {"type1", "Edit B"},
        {"", "Edit B"},
        {"gesture:type1:5", "Edit B"},
    };
    for (const auto& c : cases) {
        // Clearing first makes entry 0 the step of this case, with nothing before it to merge
        // into.
        f.history.forgetSteps();
        f.record("A", "B", c.key);
        ASSERT_EQ(f.history.undoEntries().size(), 1u) << c.key;
        EXPECT_EQ(f.history.undoEntries()[0].name, c.name) << c.key;
    }
}

// Undo passes on the state before a step and redo the state after it. From C, two undos give B and
// then A, and one redo gives B again.
TEST(EditHistory, UndoAndRedoApplyTheSidesOfAStep)
{
    Fixture f;
    f.record("A", "B", "1");
    f.record("B", "C", "2");
    std::vector<std::pair<EditorHistoryState, std::string>> applied;
    const auto apply = [&](const EditorHistoryState& state, HistoryScope, const std::string& label) {
        applied.emplace_back(state, label);
    };
    EXPECT_TRUE(f.history.applyStep(true, apply));
    EXPECT_TRUE(f.history.applyStep(true, apply));
    EXPECT_FALSE(f.history.applyStep(true, apply)) << "nothing left to undo";
    EXPECT_TRUE(f.history.applyStep(false, apply));
    // Four calls but three entries: the undo with nothing left returned false without calling
    // back.
    ASSERT_EQ(applied.size(), 3u);
    EXPECT_EQ(applied[0], std::pair(stateNamed("B"), std::string("Undo Edit C")));
    EXPECT_EQ(applied[1], std::pair(stateNamed("A"), std::string("Undo Edit B")));
    EXPECT_EQ(applied[2], std::pair(stateNamed("B"), std::string("Redo Edit B")));

    ASSERT_EQ(f.history.redoEntries().size(), 1u);
    EXPECT_EQ(f.history.redoEntries()[0].name, "Edit C");
    // The fake clock starts at 100 s and is not moved here, and undoing left the step's own time
    // as it was.
    EXPECT_EQ(f.history.redoEntries()[0].modifiedDate, TimePoint{std::chrono::seconds(100)});

    f.record("B", "D", "3"); // a new edit ends the redo branch
    EXPECT_TRUE(f.history.redoEntries().empty());
    EXPECT_EQ(f.undoNames(), (std::vector<std::string>{"Edit B", "Edit D"}));
}

// Four steps at 100 to 103 s, two of them undone. Numbers run on across both groups, and "Edit D"
// precedes "Edit E" because it is the next to redo.
TEST(EditHistory, ListsTheDoneStepsOldestFirstThenTheStepsToRedoNextFirst)
{
    Fixture f;
    for (const auto* to : {"B", "C", "D", "E"}) {
        f.record("", to, to);
        f.context.advance(1);
    }
    const auto apply = [](const EditorHistoryState&, HistoryScope, const std::string&) {};
    f.history.applyStep(true, apply);
    f.history.applyStep(true, apply);
    const auto at = [](int seconds) { return TimePoint{std::chrono::seconds(seconds)}; };
    EXPECT_EQ(f.history.steps(), (std::vector<EditHistoryStep>{{1, "Edit B", at(100), true},
                                                               {2, "Edit C", at(101), true},
                                                               {3, "Edit D", at(102), false},
                                                               {4, "Edit E", at(103), false}}));
    // Clears the undone steps as well as the done ones.
    f.history.forgetSteps();
    EXPECT_TRUE(f.history.steps().empty());
}

// The number ties a remembered state to one load. Asking with 6 returns nothing and leaves the
// state for load 7; asking with 7 hands it over and empties the place, so a repeated reply finds
// nothing.
TEST(EditHistory, ALoadsEarlierStateIsHandedOnlyToThatLoadsReply)
{
    Fixture f;
    f.history.rememberBeforeLoad({7, stateNamed("Before"), "Load P0 1.1 Hall"});
    EXPECT_FALSE(f.history.takeLoad(6)) << "an older load's reply";
    EXPECT_TRUE(f.history.beforeLoad());
    const auto kept = f.history.takeLoad(7);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->state, stateNamed("Before"));
    EXPECT_EQ(kept->label, "Load P0 1.1 Hall");
    EXPECT_FALSE(f.history.takeLoad(7)) << "handed over once";
}

} // namespace
} // namespace ostrel
