#include "ui/main/Ostrel91MenuBarModel.h"

#include "editor/presentation/CantorelCommand.h"
#include "editor/session/EditorSession.h"
#include "editor/shell/PCM91UpdateCheck.h"
#include "ui/commands/JuceMenuNodes.h"

namespace ostrel {

namespace {

enum Menu { file, edit, view, effect, help };

// The position of the application's menus among the editor's: File, View, Effect.
int editorMenuIndex(int menu)
{
    return menu == file ? 0 : menu == view ? 1 : 2;
}

} // namespace

Ostrel91MenuBarModel::Ostrel91MenuBarModel(CantorelMenuBarModel& editorMenus, std::weak_ptr<EditorSession> session,
                                           std::shared_ptr<PCM91UpdateCheck> updateCheck, Actions actions)
    : editorMenus_(editorMenus), session_(std::move(session)), updateCheck_(std::move(updateCheck)),
      actions_(std::move(actions))
{
}

Ostrel91MenuBarModel::~Ostrel91MenuBarModel() = default;

juce::StringArray Ostrel91MenuBarModel::getMenuBarNames()
{
    return {"File", "Edit", "View", "Effect", "Help"};
}

juce::PopupMenu Ostrel91MenuBarModel::getMenuForIndex(int index, const juce::String&)
{
    const auto post = [session = session_](CantorelCommand::Kind kind) {
        return [session, kind] {
            if (auto s = session.lock())
                CantorelCommand::plain(kind)->post(*s);
        };
    };
    switch (index) {
    case file: {
        auto menu = editorMenus_.getMenuForIndex(editorMenuIndex(file), "File");
        menu.addSeparator();
        juce::PopupMenu::Item quit("Quit");
        quit.shortcutKeyDescription = "Ctrl+Q";
        quit.action = actions_.quit;
        menu.addItem(quit);
        return menu;
    }
    case edit: {
        juce::PopupMenu menu;
        juce::PopupMenu::Item undo("Undo");
        undo.shortcutKeyDescription = "Ctrl+Z";
        undo.action = post(CantorelCommand::Kind::undo);
        menu.addItem(undo);
        juce::PopupMenu::Item redo("Redo");
        redo.shortcutKeyDescription = "Shift+Ctrl+Z";
        redo.action = post(CantorelCommand::Kind::redo);
        menu.addItem(redo);
        return menu;
    }
    case view:
    case effect:
        return editorMenus_.getMenuForIndex(editorMenuIndex(index), getMenuBarNames()[index]);
    case help: {
        juce::PopupMenu menu;
        if (updateCheck_) {
            std::weak_ptr<PCM91UpdateCheck> check = updateCheck_;
            menu.addItem(juce::String::fromUTF8("Check for Updates\xe2\x80\xa6"), [check] {
                if (auto c = check.lock())
                    c->checkAndReport();
            });
            menu.addItem("Check for Updates Automatically", true, updateCheck_->automaticChecks(), [check] {
                if (auto c = check.lock())
                    c->setAutomaticChecks(!c->automaticChecks());
            });
            menu.addSeparator();
        }
        menu.addItem("About Ostrel 91", actions_.about);
        return cleanedMenu(menu);
    }
    default:
        return {};
    }
}

} // namespace ostrel
