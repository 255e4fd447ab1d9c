/*
 * Checks what is offered for undo and redo against a real edit history and a fake host. Each test
 * records named steps, builds the availability on an owner, the history and the host, and calls
 * refresh before it reads any result. The first test compares flags and action names; the second
 * counts the owner's change announcements.
 */
#include "../FakeSessionContext.h"
#include "FakeHistoryHost.h"

#include "editor/session/history/EditHistory.h"
#include "editor/session/history/UndoRedoAvailability.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// The states differ in the effect's name alone; the effect must be set before the name is written
// through it.
EditorHistoryState stateNamed(const std::string& name)
{
    EditorHistoryState state;
    state.effect = PCMEffect{};
    state.effect->name = name;
    return state;
}

TEST(UndoRedoAvailability, OffersTheNewestStepOnEachSideUnlessTheDeviceIsHeld)
{
    struct Case {
        int undone; // steps moved to the redo side
        bool held;
        bool canUndo, canRedo;
        std::string undoName, redoName;
    };
    const Case cases[] = {
        {0, false, true, false, "Edit B", ""},
        {1, false, true, true, "Edit A", "Edit B"},
        {2, false, false, true, "", "Edit A"},
        {1, true, false, false, "", ""}, // the record stays, but nothing may run now
    };
    for (const auto& c : cases) {
        FakeSessionContext context;
        EditHistory history(context);
        history.record(stateNamed("0"), stateNamed("A"), HistoryScope::effectOnly, "Edit A", "");
        context.advance(1.0); // past the merge window: a step of its own
        history.record(stateNamed("A"), stateNamed("B"), HistoryScope::effectOnly, "Edit B", "");
        // The empty callback restores nothing, so only the history's position moves. With undone
        // at 2, Edit B goes first and Edit A last, so redo offers Edit A.
        for (int i = 0; i < c.undone; ++i)
            history.applyStep(true, [](const EditorHistoryState&, HistoryScope, const std::string&) {});

        ObservableObject owner;
        FakeHistoryHost host;
        host.undoRedoHeld = c.held;
        UndoRedoAvailability availability(owner, history, host);
        availability.refresh();
        SCOPED_TRACE(testing::Message() << "undone " << c.undone << (c.held ? ", held" : ""));
        EXPECT_EQ(availability.canUndo().get(), c.canUndo);
        EXPECT_EQ(availability.canRedo().get(), c.canRedo);
        EXPECT_EQ(availability.undoActionName().get(), c.undoName);
        EXPECT_EQ(availability.redoActionName().get(), c.redoName);
    }
}

// A refresh with unchanged inputs announces nothing; a change of what is offered does.
TEST(UndoRedoAvailability, UnchangedInputsAnnounceNothing)
{
    FakeSessionContext context;
    EditHistory history(context);
    // Without a step to offer, holding the device below would change nothing.
    history.record(stateNamed("0"), stateNamed("A"), HistoryScope::effectOnly, "Edit A", "");
    FakeHistoryHost host;
    ObservableObject owner;
    UndoRedoAvailability availability(owner, history, host);
    // This refresh takes up the recorded step before the counter is connected, so its
    // announcements are not counted.
    availability.refresh();
    int announcements = 0;
    const auto watch = owner.objectWillChange().connect([&] { ++announcements; });
    availability.refresh();
    EXPECT_EQ(announcements, 0);
    host.undoRedoHeld = true;
    availability.refresh();
    // The hold withdraws both the flag and the name Edit A, so the exact count is left open.
    EXPECT_GT(announcements, 0);
}

} // namespace
} // namespace ostrel
