/*
 * Builds the File, View and Effect menus afresh from the command state whenever they are asked
 * for, and runs their items through the command manager. An item is known only by its place:
 * commandID packs menu and item position into a number and itemIn unpacks it, so the order of
 * menus() ties together registration, display and execution. While pass_ is set, lookups read that
 * one list instead of building a new one. Announced changes are gathered into one refresh on a
 * later turn of the message loop.
 */
#include "ui/commands/CantorelMenuBarModel.h"
#include "ui/commands/ShortcutText.h"

#include "ui/commands/JuceMenuNodes.h"

namespace ostrel {

namespace {

// Command ids: the menu's position times this, plus the item's position, plus one.
constexpr int idsPerMenu = 100;

// Item 4 of menu 1 gets 1 * 100 + 4 + 1 = 105. The plus one keeps 0 free, which the toolkit takes
// as no command. A menu may hold at most 100 entries, separators included: entry 100 of menu 0
// would get 101, the id of the first item of menu 1.
juce::CommandID commandID(size_t menu, size_t item)
{
    return juce::CommandID(int(menu) * idsPerMenu + int(item) + 1);
}

std::optional<CantorelMenuItem> itemIn(const std::vector<CantorelMenu>& all, juce::CommandID id)
{
    // Reverses commandID: 105 gives (105 - 1) / 100 = 1 and (105 - 1) % 100 = 4.
    const auto menu = size_t((id - 1) / idsPerMenu);
    const auto item = size_t((id - 1) % idsPerMenu);
    // Id 0 would give item -1, wrapped to a huge number; the test for ids below 1 turns it away
    // before anything is indexed.
    if (id < 1 || menu >= all.size() || item >= all[menu].items.size())
        return std::nullopt;
    return all[menu].items[item];
}

} // namespace

CantorelMenuBarModel::CantorelMenuBarModel(CantorelKeyCommands commands, juce::ApplicationCommandManager& manager,
                                           ObservableObject& session, ObservableObject& presentation,
                                           juce::ApplicationCommandTarget* next)
    : commands_(std::move(commands)), manager_(manager), next_(next)
{
    {
        // Registering calls back for the list of commands and then for the details of each one;
        // they all read this list, which has to outlive the pass.
        const auto all = menus();
        const OnePass pass(*this, all);
        manager_.registerAllCommandsForTarget(this);
    }
    manager_.setFirstCommandTarget(this);
    // Titles, check marks and enabled states follow every change the session or the window announces.
    sessionChanges_ = session.objectWillChange().connect([this] { stateChanged(); });
    presentationChanges_ = presentation.objectWillChange().connect([this] { stateChanged(); });
}

CantorelMenuBarModel::~CantorelMenuBarModel()
{
    // Another target may have been made the first one since; that one is left in place.
    if (manager_.getFirstCommandTarget(0) == this)
        manager_.setFirstCommandTarget(nullptr);
}

void CantorelMenuBarModel::stateChanged()
{
    // Announced before the change: read the new state on the next turn of the message loop.
    if (refreshIsQueued_)
        return;
    refreshIsQueued_ = true;
    std::weak_ptr<int> alive = lifetime_;
    juce::MessageManager::callAsync([this, alive] {
        if (alive.expired())
            return;
        // Cleared before the refresh, so that a change announced during it queues another one.
        refreshIsQueued_ = false;
        manager_.commandStatusChanged();
        menuItemsChanged();
    });
}

std::vector<CantorelMenu> CantorelMenuBarModel::menus() const
{
    const auto state = commands_.state();
    CantorelMenu file{"File", CantorelKeyCommands::fileItems(state)};
    // Appended after the file items, whose positions and therefore ids stay as they are.
    file.items.push_back(CantorelMenuItem::separator());
    file.items.push_back(CantorelKeyCommands::settingsItem());
    return {file, {"View", CantorelKeyCommands::viewItems(state)}, CantorelKeyCommands::effectMenu(state)};
}

juce::StringArray CantorelMenuBarModel::getMenuBarNames()
{
    // Same order as menus(): getCommandInfo picks a command's category here by the menu position
    // in its id.
    return {"File", "View", "Effect"};
}

juce::PopupMenu CantorelMenuBarModel::getMenuForIndex(int topLevelMenuIndex, const juce::String&)
{
    const auto all = menus();
    const OnePass pass(*this, all);
    juce::PopupMenu menu;
    if (topLevelMenuIndex < 0 || size_t(topLevelMenuIndex) >= all.size())
        return menu;
    const auto& items = all[size_t(topLevelMenuIndex)].items;
    for (size_t i = 0; i < items.size(); ++i) {
        // A separator has no command but still uses up a position: item, separator, item in the
        // first menu give ids 1 and 3. getAllCommands skips separators the same way.
        if (items[i].kind == CantorelMenuItem::Kind::separator)
            menu.addSeparator();
        else
            menu.addCommandItem(&manager_, commandID(size_t(topLevelMenuIndex), i));
    }
    useShortcutText(menu);
    return cleanedMenu(menu);
}

std::optional<CantorelMenuItem> CantorelMenuBarModel::itemFor(juce::CommandID id) const
{
    return pass_ ? itemIn(*pass_, id) : itemIn(menus(), id);
}

void CantorelMenuBarModel::getAllCommands(juce::Array<juce::CommandID>& result)
{
    // Stays empty during a pass, when the reference below binds to the shared list without copying
    // it.
    const auto fresh = pass_ ? std::vector<CantorelMenu>() : menus();
    const auto& all = pass_ ? *pass_ : fresh;
    for (size_t m = 0; m < all.size(); ++m)
        for (size_t i = 0; i < all[m].items.size(); ++i)
            if (all[m].items[i].kind != CantorelMenuItem::Kind::separator)
                result.add(commandID(m, i));
}

void CantorelMenuBarModel::getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& result)
{
    const auto item = itemFor(id);
    // An id with no item now, for instance after a menu has become shorter, leaves the result as
    // it came.
    if (!item)
        return;
    const auto menu = size_t((id - 1) / idsPerMenu);
    result.setInfo(juce::String::fromUTF8(item->title.c_str()), {}, getMenuBarNames()[int(menu)], 0);
    result.setActive(item->enabled);
    result.setTicked(item->checked);
    if (item->key)
        result.addDefaultKeypress(keyPress(*item->key).getKeyCode(), keyPress(*item->key).getModifiers());
}

bool CantorelMenuBarModel::perform(const InvocationInfo& info)
{
    // Looked up again at the moment of the call, so outside a pass the item reflects the present
    // state, not the one when the menu opened.
    const auto item = itemFor(info.commandID);
    if (!item)
        return false;
    commands_.perform(*item);
    return true;
}

juce::KeyPress CantorelMenuBarModel::keyPress(const CantorelShortcut::Binding& binding)
{
    int modifiers = 0;
    if (binding.flags & CantorelKeyModifiers::shift)
        modifiers |= juce::ModifierKeys::shiftModifier;
    if (binding.flags & CantorelKeyModifiers::ctrl)
        modifiers |= juce::ModifierKeys::ctrlModifier;
    if (binding.flags & CantorelKeyModifiers::alt)
        modifiers |= juce::ModifierKeys::altModifier;
    int code = 0;
    // A character goes before a key code, and only its first letter counts. A binding with neither
    // a character nor one of the keys below keeps code 0, which makes an invalid KeyPress.
    if (!binding.character.empty())
        code = juce::String::fromUTF8(binding.character.c_str())[0];
    else if (binding.keyCode == CantorelKeyCode::tab)
        code = juce::KeyPress::tabKey;
    else if (binding.keyCode == CantorelKeyCode::f9)
        code = juce::KeyPress::F9Key;
    else if (const auto digit = CantorelKeyCode::digit(binding.keyCode))
        code = '0' + *digit;
    return juce::KeyPress(code, juce::ModifierKeys(modifiers), 0);
}

} // namespace ostrel
