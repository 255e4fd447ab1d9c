/*
 * Builds a menu anew at each request, so titles, ticks and enabled states are those of that
 * moment. File, View and Effect start from the editor's model, while Edit and Help are put
 * together here. Session commands are posted under the session's key; the application's own items
 * call the functions in actions_. Undo History, Install Plug-in and the update items appear only
 * if what they need was supplied.
 */
#include "ui/main/Ostrel91MenuBarModel.h"

#include "editor/presentation/CantorelCommand.h"
#include "editor/presentation/PCM91UndoHistoryRows.h"
#include "editor/session/EditorSessionView.h"
#include "editor/shell/PCM91UpdateCheck.h"
#include "ui/commands/JuceMenuNodes.h"
#include "ui/commands/PCM91TooltipMenuItem.h"

namespace ostrel {

namespace {

// The values are positions in the menu bar, so they must keep the order of getMenuBarNames.
enum Menu { file, edit, view, effect, help };

// The position of the application's menus among the editor's: File, View, Effect.
int editorMenuIndex(int menu)
{
    // View goes from 2 to 1 and Effect from 3 to 2, since the editor's model has no Edit between
    // them. Edit and Help have no place there and must not be passed.
    return menu == file ? 0 : menu == view ? 1 : 2;
}

} // namespace

// The editor's model is kept by reference and must outlive this object. The view and the update
// check may be null.
Ostrel91MenuBarModel::Ostrel91MenuBarModel(CantorelMenuBarModel& editorMenus, std::shared_ptr<EditorSessionView> view,
                                           std::shared_ptr<PCM91UpdateCheck> updateCheck, Actions actions)
    : editorMenus_(editorMenus), updateCheck_(std::move(updateCheck)), actions_(std::move(actions)),
      view_(std::move(view))
{
}

Ostrel91MenuBarModel::~Ostrel91MenuBarModel() = default;

juce::StringArray Ostrel91MenuBarModel::getMenuBarNames()
{
    return {"File", "Edit", "View", "Effect", "Help"};
}

juce::PopupMenu Ostrel91MenuBarModel::getMenuForIndex(int index, const juce::String&)
{
    // The key is read while the menu is built and copied into each action, so a later click posts
    // to the session the menu was made for. Without a view it is a default key.
    const auto post = [key = view_ ? view_->commandKey() : SessionCommandKey{}](CantorelCommand::Kind kind) {
        return [key, kind] { CantorelCommand::plain(kind)->post(key); };
    };
    switch (index) {
    case file: {
        auto menu = editorMenus_.getMenuForIndex(editorMenuIndex(file), "File");
        menu.addSeparator();
        juce::PopupMenu::Item quit("Quit");
        // This text is only displayed beside the item; it does not bind the key.
        quit.shortcutKeyDescription = "Ctrl+Q";
        quit.action = actions_.quit;
        menu.addItem(quit);
        return menu;
    }
    case edit: {
        // The titles and states are those of the moment the menu opens.
        const auto utf8 = [](const std::string& t) { return juce::String::fromUTF8(t.data(), int(t.size())); };
        juce::PopupMenu menu;
        juce::PopupMenu::Item undo(view_ ? utf8(undoMenuTitle(view_->canUndo(), view_->undoActionName(),
                                                               view_->undoUnavailableReason()))
                                         : juce::String("Undo"));
        undo.shortcutKeyDescription = "Ctrl+Z";
        // Without a view to ask, Undo and Redo keep their plain titles and stay enabled.
        undo.isEnabled = !view_ || view_->canUndo();
        undo.action = post(CantorelCommand::Kind::undo);
        menu.addItem(view_ ? PCM91TooltipMenuItem::make(undo, utf8(undoMenuHelp(view_->undoUnavailableReason())))
                           : undo);
        juce::PopupMenu::Item redo(view_ ? utf8(redoMenuTitle(view_->redoActionName())) : juce::String("Redo"));
        redo.shortcutKeyDescription = "Shift+Ctrl+Z";
        redo.isEnabled = !view_ || view_->canRedo();
        redo.action = post(CantorelCommand::Kind::redo);
        menu.addItem(redo);
        if (actions_.undoHistory) {
            juce::PopupMenu::Item history(juce::String::fromUTF8("Undo History\xe2\x80\xa6"));
            history.shortcutKeyDescription = "Alt+Ctrl+Z";
            history.action = actions_.undoHistory;
            menu.addItem(history);
        }
        return menu;
    }
    case view:
    case effect:
        return editorMenus_.getMenuForIndex(editorMenuIndex(index), getMenuBarNames()[index]);
    case help: {
        juce::PopupMenu menu;
        if (updateCheck_) {
            // The items hold the check weakly, so an open menu does not keep it alive, and a click
            // after it has gone does nothing.
            std::weak_ptr<PCM91UpdateCheck> check = updateCheck_;
            menu.addItem(juce::String::fromUTF8("Check for Updates\xe2\x80\xa6"), [check] {
                if (auto c = check.lock())
                    c->checkAndReport();
            });
            // The tick shows the setting as the menu was built, but the click flips the value it
            // reads at that time.
            menu.addItem("Check for Updates Automatically", true, updateCheck_->automaticChecks(), [check] {
                if (auto c = check.lock())
                    c->setAutomaticChecks(!c->automaticChecks());
            });
            menu.addSeparator();
        }
        if (actions_.installPlugin)
            menu.addItem(juce::String::fromUTF8("Install Plug-in\xe2\x80\xa6"), actions_.installPlugin);
        menu.addItem(juce::String::fromUTF8("About the Device Map\xe2\x80\xa6"),
                     post(CantorelCommand::Kind::showDeviceMapInfo));
        menu.addItem("About Ostrel 91", actions_.about);
        return cleanedMenu(menu);
    }
    default:
        // An index outside the five menus gives an empty menu.
        return {};
    }
}

} // namespace ostrel
