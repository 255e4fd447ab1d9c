/*
 * Checks the plug-in's command menu and its history buttons against a fake session that records
 * calls and log lines. Both are built from the session's current undo state, as lists of entries
 * that carry a title or tooltip, an enabled flag and an action. Undo and Redo go straight to the
 * session, while the other entries report through callbacks passed in by the caller. Running the
 * actions and reading the records shows that each entry reaches its own target.
 */
#include "FakeEditorSessionView.h"

#include "editor/presentation/PCM91PluginCommands.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using presentationtest::FakeEditorSessionView;

// Dividers have no title of interest and are shown as a dash, so one comparison covers both the
// entries and their grouping.
std::vector<std::string> titles(const std::vector<PCM91PluginCommandEntry>& entries)
{
    std::vector<std::string> list;
    for (const auto& e : entries)
        list.push_back(e.isDivider ? "—" : e.title);
    return list;
}

TEST(PCM91PluginCommands, UndoAndRedoNameTheirStepsAndAreDisabledWithNothingToApply)
{
    struct Case {
        bool undoable;
        std::string undoName;
        std::string menuTitle;
        std::string tooltip;
    };
    // The third case can undo but has no step name. The title then stays plain "Undo" without a
    // trailing space, and the entry is still enabled.
    for (const auto& c : std::vector<Case>{
             {false, "", "Undo", "Undo (Ctrl+Z)"},
             {true, "Decay", "Undo Decay", "Undo Decay (Ctrl+Z)"},
             {true, "", "Undo", "Undo (Ctrl+Z)"},
         }) {
        FakeEditorSessionView session;
        session.undoable = c.undoable;
        session.undoName = c.undoName;
        // Empty callbacks are enough here because no action is run. The menu begins with a
        // divider, so Undo is entry 1 and Redo entry 2, whereas the buttons start with Undo at 0.
        const auto menu = PCM91PluginMenuCommands::entries(session, {}, {}, {});
        const auto buttons = PCM91PluginHistoryControls::buttons(session, {});
        EXPECT_EQ(menu[1].title, c.menuTitle);
        EXPECT_EQ(menu[1].enabled, c.undoable);
        EXPECT_EQ(buttons[0].tooltip, c.tooltip);
        EXPECT_EQ(buttons[0].enabled, c.undoable);
        // While the session withholds Redo (a fade), both Redo controls are off.
        EXPECT_FALSE(menu[2].enabled);
        EXPECT_FALSE(buttons[1].enabled);
        // The tooltip keeps its shortcut while the button is off, so only the enabled flag tells
        // the two states apart.
        EXPECT_EQ(buttons[1].tooltip, "Redo (Shift+Ctrl+Z)");
    }
}

TEST(PCM91PluginCommands, TheMenuListsItsEntriesInOrderAndEachDoesItsWork)
{
    FakeEditorSessionView session;
    session.undoable = true;
    session.redoable = true;
    using Kind = CantorelCommand::Kind;
    // The history and guide callbacks write to one shared list, which therefore also records the
    // order in which they ran.
    std::vector<std::string> done;
    std::vector<Kind> performed;
    const auto menu = PCM91PluginMenuCommands::entries(
        session, [&] { done.push_back("history"); },
        [&](const CantorelCommand& command) { performed.push_back(command.kind()); },
        [&](const std::string& guide) { done.push_back(guide); });
    EXPECT_EQ(titles(menu), (std::vector<std::string>{"—", "Undo", "Redo", "Undo History…", "—",
                                                      "Revert to Loaded Preset", "Read PCM", "—",
                                                      "Open Native Preset…", "Open Snapshot Set…",
                                                      "Save Snapshot Set…", "—", "Ostrel 91 Guide – Czech (PDF)",
                                                      "Ostrel 91 Guide – English (PDF)"}));
    // Each action is called directly without looking at its enabled flag, so this loop checks what
    // the entries do and not when they are offered.
    for (const auto& entry : menu)
        if (!entry.isDivider)
            entry.action();
    // Undo and Redo show up neither in done nor in performed, because they call the session
    // without passing through the callbacks.
    EXPECT_EQ(session.calls, (std::vector<std::string>{"undo", "redo"}));
    EXPECT_EQ(session.logLines, (std::vector<std::string>{"Undo from the plug-in menu", "Redo from the plug-in menu"}));
    // The guide callback receives a document name without an extension, not the title shown in the
    // menu.
    EXPECT_EQ(done, (std::vector<std::string>{"history", "cantorel-guide-cs", "cantorel-guide-en"}));
    EXPECT_EQ(performed, (std::vector<Kind>{Kind::revertToLoadedPreset, Kind::reloadFromPCM, Kind::openNativePreset,
                                            Kind::openSnapshotSet, Kind::saveSnapshotSet}));
}

TEST(PCM91PluginCommands, TwoClicksOnTheUndoButtonQueueTwoSteps)
{
    FakeEditorSessionView session;
    session.undoable = true;
    int toggles = 0;
    const auto buttons = PCM91PluginHistoryControls::buttons(session, [&] { ++toggles; });
    // The same entry is pressed twice without rebuilding the list, as with two quick clicks before
    // a redraw. Both presses must reach the session, so an action may not use itself up.
    buttons[0].action();
    buttons[0].action();
    buttons[2].action();
    EXPECT_EQ(session.calls, (std::vector<std::string>{"undo", "undo"}));
    // The log names the button here and the menu in the other test, so a log shows which control
    // was used.
    EXPECT_EQ(session.logLines.front(), "Undo from the plug-in button");
    EXPECT_EQ(toggles, 1);
}

} // namespace
} // namespace ostrel
