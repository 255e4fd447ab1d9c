/*
 * Builds the editor's menu bar over a fake transport and checks what a user would see and trigger.
 * Menus are flattened into text lines so that titles, states and keys can be compared at once. One
 * test then invokes an item through the command manager and catches the command it posts for the
 * session; the other matches key events against the menu tree to find those that belong to
 * disabled items.
 */
#include "devicemap/ScratchFolder.h"
#include "editor/presentation/CantorelCommandCenter.h"
#include "editor/presentation/CantorelPresentationModel.h"
#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionViewAdapter.h"
#include "midi/FakePCM91Transport.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"
#include "toolkit/JuceMainQueue.h"
#include "ui/commands/CantorelMenuBarModel.h"
#include "ui/commands/JuceMenuNodes.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ostrel {
namespace {

// Members are initialised in the order they are declared, and later ones use earlier ones: the
// queue comes before the transport and session that point to it, and the menu bar comes last.
struct MenuBarFixture : ::testing::Test {
    testsupport::ScratchFolder folder{"menus"};
    JuceMainQueue queue;
    UserDefaults defaults{folder / "defaults.json"};
    std::shared_ptr<FakePCM91Transport> fake = FakePCM91Transport::create(queue, true);
    std::shared_ptr<EditorSession> session = [this] {
        EditorSessionEnvironment env;
        env.mainQueue = &queue;
        env.paths = AppPaths::underRoot(folder.path());
        env.makeSerialQueue = [](std::string label) -> std::unique_ptr<SerialQueue> {
            return std::make_unique<ManualSerialQueue>(std::move(label), ManualSerialQueue::Mode::inlined);
        };
        return EditorSession::create(env, fake);
    }();
    std::shared_ptr<EditorSessionViewAdapter> view = std::make_shared<EditorSessionViewAdapter>(session);
    CantorelPresentationModel presentation{defaults, queue};
    juce::ApplicationCommandManager manager;
    CantorelMenuBarModel menuBar{CantorelKeyCommands(view, presentation, defaults), manager, *session, presentation};

    // Title, enabled, ticked and shown key of every item of one menu; separators as "-".
    std::vector<std::string> describe(int menu)
    {
        std::vector<std::string> lines;
        // The popup stays in a local because the iterator refers to it while walking. The iterator
        // does not descend into submenus, so those items are not listed.
        const auto popup = menuBar.getMenuForIndex(menu, menuBar.getMenuBarNames()[menu]);
        for (juce::PopupMenu::MenuItemIterator it(popup); it.next();) {
            const auto& item = it.getItem();
            if (item.isSeparator) {
                lines.push_back("-");
                continue;
            }
            // The parts follow a fixed order, as in "Save Native Preset… [off] Ctrl+S": text, off
            // state, tick, key.
            auto line = item.text + (item.isEnabled ? "" : " [off]") + (item.isTicked ? " [on]" : "");
            // The key as the menu draws it.
            if (item.shortcutKeyDescription.isNotEmpty())
                line += " " + item.shortcutKeyDescription;
            lines.push_back(line.toStdString());
        }
        return lines;
    }
};

TEST_F(MenuBarFixture, ShowsTheEditorsMenusWithKeysAndStates)
{
    EXPECT_EQ(menuBar.getMenuBarNames(), juce::StringArray({"File", "View", "Effect"}));
    const auto file = describe(0);
    // Stops the test here if the menu is too short, since front() and file[1] below need the items
    // to exist.
    ASSERT_GE(file.size(), 5u);
    EXPECT_EQ(file.front(), "Open Native Preset… Ctrl+O"); // no separator at the top
    EXPECT_EQ(file[1], "Save Native Preset… [off] Ctrl+S");
    EXPECT_NE(std::find(file.begin(), file.end(), "Work Offline"), file.end());
    EXPECT_EQ(file.back(), "Settings… Ctrl+,");
    const auto view = describe(1);
    EXPECT_EQ(view.back(), "Effect Info [off] Ctrl+I"); // no separator at the end
    EXPECT_NE(std::find(view.begin(), view.end(), "Show/Hide Sidebar F9"), view.end());

    // Choosing an item posts its command for the session.
    std::vector<CantorelCommand> posted;
    auto subscription = CantorelCommandCenter::shared().observe(
        [&](SessionCommandKey to, const CantorelCommand& command) {
            // The command center is shared, so commands addressed to another session are left out.
            if (to == session->commandKey())
                posted.push_back(command);
        });
    const auto popup = menuBar.getMenuForIndex(2, "Effect");
    juce::PopupMenu::MenuItemIterator it(popup);
    ASSERT_TRUE(it.next());
    // Passing false runs the command synchronously, so posted is already filled when the next line
    // compares it.
    EXPECT_TRUE(manager.invokeDirectly(it.getItem().itemID, false));
    EXPECT_EQ(posted, std::vector{*CantorelCommand::plain(CantorelCommand::Kind::randomFX)});
}

// In this fixture Save is disabled and Open is enabled. Both events carry Ctrl and differ in the
// letter alone, so the two results show that the item's state decides.
TEST_F(MenuBarFixture, KeysOfDisabledItemsAreFoundInTheMenuBar)
{
    const auto nodes = menuNodes(menuBar);
    ASSERT_EQ(nodes.size(), 3u);
    CantorelKeyEvent saveNative;
    saveNative.charactersIgnoringModifiers = "s";
    saveNative.modifierFlags = CantorelKeyModifiers::ctrl;
    EXPECT_TRUE(isDisabledMenuShortcut(saveNative, nodes));
    CantorelKeyEvent openNative = saveNative;
    openNative.charactersIgnoringModifiers = "o";
    EXPECT_FALSE(isDisabledMenuShortcut(openNative, nodes));
}

} // namespace
} // namespace ostrel
