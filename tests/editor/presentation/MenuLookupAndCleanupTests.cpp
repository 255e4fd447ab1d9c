/*
 * Checks two separate jobs around menus: telling whether a key press belongs to a disabled menu
 * item, and removing the desktop's additions from an Edit menu. The shortcut tests search a tree
 * of nodes built by small helpers, with submenus nested inside submenus. The cleanup tests pass a
 * flat list of items that is changed in place, then compare the titles that remain. A last test
 * checks the two settings that the cleanup's install step writes.
 */
#include "PresentationTestSupport.h"

#include "devicemap/ScratchFolder.h"
#include "editor/presentation/CantorelMenuNode.h"
#include "editor/presentation/EditMenuCleanup.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace presentationtest;

CantorelMenuNode item(std::string key, uint32_t mask, bool enabled)
{
    CantorelMenuNode node;
    node.keyEquivalent = std::move(key);
    node.modifierMask = mask;
    node.enabled = enabled;
    return node;
}

// The services flag marks a whole subtree that the shortcut search must leave out, whatever its
// items look like.
CantorelMenuNode submenu(std::vector<CantorelMenuNode> items, bool services = false)
{
    CantorelMenuNode node;
    node.hasSubmenu = true;
    node.isServicesMenu = services;
    node.submenu = std::move(items);
    return node;
}

TEST(DisabledMenuShortcut, FindsTheKeysOfDisabledItemsOnly)
{
    // This item would match Ctrl+H by key, mask and disabled state, so only its hidden flag can
    // make the search pass over it.
    auto hidden = item("h", ctrl, false);
    hidden.hidden = true;
    // The disabled "k" sits inside a services menu and the disabled "d" one level deeper than its
    // neighbours, so the tree tests both where the search must stop and where it must go on.
    const std::vector<CantorelMenuNode> menu = {
        submenu({item("q", ctrl, true), submenu({item("k", ctrl, false)}, true)}),
        submenu({item("c", ctrl, false), item("v", ctrl, true), item("X", ctrl, false), hidden,
                 submenu({item("d", ctrl | alt, false)})}),
    };
    struct Case {
        CantorelKeyEvent event;
        bool disabled;
    };
    const Case cases[] = {
        {key("c", ctrl), true},
        {key("C", ctrl), true},          // lock keys and case do not matter
        {key("v", ctrl), false},         // enabled
        {key("c", ctrl | shift), false}, // other modifiers
        {key("c"), false},               // no Ctrl or Alt: never
        {key("d", ctrl | alt), true},    // nested submenus are searched
        {key("k", ctrl), false},         // the desktop's services are not
        {key("h", ctrl), false},         // nor hidden items
        {key("x", ctrl), false},         // an upper-case equivalent needs Shift
        {key("x", ctrl | shift), true},
        {key("w", ctrl), false},         // no item
    };
    for (const auto& c : cases)
        EXPECT_EQ(isDisabledMenuShortcut(c.event, menu), c.disabled)
            << *c.event.characters << " flags " << c.event.modifierFlags;
    // An empty menu has no disabled items, so no key is claimed.
    EXPECT_FALSE(isDisabledMenuShortcut(key("c", ctrl), {}));

    // The characters as typed count as well as the key's own.
    auto typed = key("", ctrl);
    // With this field empty only the typed characters are left to match, so a lookup that read
    // just the one field would miss the disabled "c".
    typed.charactersIgnoringModifiers.reset();
    typed.characters = "c";
    EXPECT_TRUE(isDisabledMenuShortcut(typed, menu));
}

using Item = EditMenuCleanup::Item;

Item sep()
{
    Item i;
    i.isSeparator = true;
    return i;
}
Item named(std::string title, std::string action = {})
{
    Item i;
    i.title = std::move(title);
    i.actionName = std::move(action);
    return i;
}
// Separators become "-", so an expected menu can be written as a plain list that also shows where
// they stand.
std::vector<std::string> titles(const std::vector<Item>& items)
{
    std::vector<std::string> list;
    for (const auto& i : items)
        list.push_back(i.isSeparator ? "-" : i.title);
    return list;
}

TEST(EditMenuCleanup, RemovesTheDesktopsAdditionsAndTidiesSeparators)
{
    struct Case {
        std::vector<Item> menu;
        std::vector<std::string> expected;
    };
    // The German title does not give this menu away; the contacts action of an item inside it
    // does. Finding that one item removes the whole submenu, including "Passwörter", whose own
    // action is unremarkable.
    Item autoFill = named("Automatisch ausfüllen");
    autoFill.hasSubmenu = true;
    autoFill.submenu = {named("Kontakte", "_handleInsertFromContactsCommand:"), named("Passwörter", "x:")};
    // A submenu with an ordinary action is the counterpart: it has to survive, which shows that
    // having a submenu is not itself a reason for removal.
    Item plainSubmenu = named("Find");
    plainSubmenu.hasSubmenu = true;
    plainSubmenu.submenu = {named("Find…", "performFind:")};
    // Neither title nor action marks this item, so it can be recognised by its identifier alone.
    Item byIdentifier = named("Fill");
    byIdentifier.identifier = "_NSMenuItemAutoFillIdentifier";
    // Separators at either end vanish and a run of them shrinks to one. Tidying must follow the
    // removals: taking out the two entries between Copy and Paste leaves two separators side by
    // side. "Start Dictation…" with the action "dictate:" stays, so that title alone does not
    // condemn an item, while the bare title "AutoFill" does.
    const Case cases[] = {
        {{sep(), named("A"), sep(), sep(), named("B"), sep()}, {"A", "-", "B"}},
        {{sep(), sep(), sep()}, {}},
        {{named("Copy", "copy:"), sep(), named("Start Dictation…", "startDictation:"),
          named("Emoji & Symbols", "orderFrontCharacterPalette:"), sep(), named("Paste", "paste:")},
         {"Copy", "-", "Paste"}},
        {{named("Undo"), sep(), autoFill, plainSubmenu}, {"Undo", "-", "Find"}},
        {{named("Start Dictation…", "dictate:"), named("AutoFill"), named("X", "showAutoFillPanel:"), byIdentifier},
         {"Start Dictation…"}},
        {{named("Open Native Preset…"), sep(), named("Save Set…"), sep()}, {"Open Native Preset…", "-", "Save Set…"}},
    };
    for (const auto& c : cases) {
        // The cases are const and clean() edits the list it is given, so each case works on a
        // copy.
        auto menu = c.menu;
        EditMenuCleanup::clean(menu);
        EXPECT_EQ(titles(menu), c.expected);
    }
}

TEST(EditMenuCleanup, SwitchesTheAdditionsOffInTheSettings)
{
    // The settings file lives in a scratch folder, so the test does not write to the user's own
    // settings.
    testsupport::ScratchFolder folder;
    UserDefaults defaults(folder.path() / "defaults.json");
    EditMenuCleanup::install(defaults);
    EXPECT_EQ(defaults.boolValue(EditMenuCleanup::dictationSwitchKey), true);
    EXPECT_EQ(defaults.boolValue(EditMenuCleanup::characterPaletteSwitchKey), true);
}

} // namespace
} // namespace ostrel
