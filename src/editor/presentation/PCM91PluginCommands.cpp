/*
 * Builds the plug-in editor's history buttons and command menu as plain entries, with the Undo and
 * Redo names and enabled states read from the session at the moment of the call. Those two act on
 * the session through historyStep, while the rest go through the closures the caller passes in.
 * The history actions hold a reference to the session, so it must outlive the entries.
 */
#include "editor/presentation/PCM91PluginCommands.h"

#include "editor/session/EditorSessionView.h"

namespace ostrel {

namespace {

std::string named(const std::string& verb, const std::string& name)
{
    // With the name "Size" the verb "Undo" becomes "Undo Size"; an empty name leaves the verb
    // alone, with no trailing space.
    return name.empty() ? verb : verb + " " + name;
}

// One step joins the session's queue of history steps; the view neither waits nor reports.
std::function<void()> historyStep(EditorSessionView& session, bool undo, const std::string& from)
{
    // The flag and the origin are captured by value because the action runs after this function
    // has returned; the origin, "button" or "menu", only serves the log line.
    return [&session, undo, from] {
        session.log(std::string(undo ? "Undo" : "Redo") + " from the plug-in " + from);
        if (undo)
            session.undo();
        else
            session.redo();
    };
}

} // namespace

std::vector<PCM91PluginCommandEntry> PCM91PluginHistoryControls::buttons(EditorSessionView& session,
                                                                         std::function<void()> toggleHistory)
{
    // The title stays a bare "Undo" or "Redo"; the step's name and the shortcut go into the
    // tooltip. In the menu below, the name is part of the title and the tooltip is empty.
    return {
        {false, "Undo", "arrow.uturn.backward", named("Undo", session.undoActionName()) + " (Ctrl+Z)",
         session.canUndo(), historyStep(session, true, "button")},
        {false, "Redo", "arrow.uturn.forward", named("Redo", session.redoActionName()) + " (Shift+Ctrl+Z)",
         session.canRedo(), historyStep(session, false, "button")},
        {false, "Undo History", "clock.arrow.circlepath", "Undo History", true, std::move(toggleHistory)},
    };
}

std::vector<PCM91PluginCommandEntry> PCM91PluginMenuCommands::entries(
    EditorSessionView& session, std::function<void()> showHistory, std::function<void(const CantorelCommand&)> perform,
    std::function<void(const std::string&)> openGuide)
{
    using Kind = CantorelCommand::Kind;
    // The outer call runs while the list is built, the inner closure when the entry is chosen.
    // Each inner closure has its own copy of perform, so it stays valid after entries returns.
    const auto command = [perform](Kind kind) {
        return [perform, kind] {
            // Choosing the entry does nothing if plain yields no command for this kind or perform
            // is empty.
            if (const auto c = CantorelCommand::plain(kind); c && perform)
                perform(*c);
        };
    };
    const auto guide = [openGuide](std::string name) {
        return [openGuide, name] {
            if (openGuide)
                openGuide(name);
        };
    };
    const PCM91PluginCommandEntry divider{true, {}, {}, {}, false, {}};
    // Only Undo and Redo follow the session's state; the other commands are enabled even when
    // their callback is empty. showHistory can be moved because one entry uses it, whereas perform
    // and openGuide are shared by several.
    return {
        divider,
        {false, named("Undo", session.undoActionName()), "arrow.uturn.backward", {}, session.canUndo(),
         historyStep(session, true, "menu")},
        {false, named("Redo", session.redoActionName()), "arrow.uturn.forward", {}, session.canRedo(),
         historyStep(session, false, "menu")},
        {false, "Undo History\xe2\x80\xa6", "clock.arrow.circlepath", {}, true, std::move(showHistory)},
        divider,
        {false, "Revert to Loaded Preset", "arrow.counterclockwise", {}, true, command(Kind::revertToLoadedPreset)},
        {false, "Read PCM", "arrow.down.circle", {}, true, command(Kind::reloadFromPCM)},
        divider,
        {false, "Open Native Preset\xe2\x80\xa6", "music.note.house", {}, true, command(Kind::openNativePreset)},
        {false, "Open Snapshot Set\xe2\x80\xa6", "folder", {}, true, command(Kind::openSnapshotSet)},
        {false, "Save Snapshot Set\xe2\x80\xa6", "square.and.arrow.down", {}, true, command(Kind::saveSnapshotSet)},
        divider,
        {false, "Ostrel 91 Guide \xe2\x80\x93 Czech (PDF)", "book", {}, true, guide(czechGuide)},
        {false, "Ostrel 91 Guide \xe2\x80\x93 English (PDF)", "book", {}, true, guide(englishGuide)},
    };
}

} // namespace ostrel
