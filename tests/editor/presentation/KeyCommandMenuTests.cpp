/*
 * Checks the menu items CantorelKeyCommands builds from a CantorelMenuState: which are enabled or
 * checked, which keys they show, and what choosing one does. The menu tests fill a state by hand
 * and look items up by title, so they need no session. Two tests check the functions that say why
 * a random command is unavailable. The last test runs items through perform() with a live session
 * and looks at the posted commands and the window size.
 */
#include "PresentationTestSupport.h"

#include "editor/presentation/CantorelKeyCommands.h"
#include "editor/presentation/CreativeRandomAvailability.h"
#include "editor/presentation/CantorelPresentationModel.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <map>

namespace ostrel {
namespace {

using namespace presentationtest;
using C = CantorelCommand;
using K = CantorelCommand::Kind;
using S = CantorelMenuState;

// Every item by its title, separators left out.
std::map<std::string, CantorelMenuItem> byTitle(const S& state)
{
    // Keyed by title, so two items with the same title would collapse into one: emplace keeps the
    // first and drops the later one. A test that counts items relies on titles being distinct
    // across the menus.
    std::map<std::string, CantorelMenuItem> items;
    auto add = [&](const std::vector<CantorelMenuItem>& list) {
        for (const auto& item : list)
            if (item.kind != CantorelMenuItem::Kind::separator)
                items.emplace(item.title, item);
    };
    add(CantorelKeyCommands::fileItems(state));
    add(CantorelKeyCommands::viewItems(state));
    add(CantorelKeyCommands::effectMenu(state).items);
    add({CantorelKeyCommands::settingsItem()});
    return items;
}

// Hints are skipped, so their enabled flag plays no part in the expected lists. The titles come
// out in the map's byte order, not in menu order, and expected lists must be written that way:
// "Save Offline Preset…" before "Save PCM Backup…".
std::vector<std::string> disabledTitles(const S& state)
{
    std::vector<std::string> titles;
    for (const auto& [title, item] : byTitle(state))
        if (!item.enabled && item.kind != CantorelMenuItem::Kind::hint)
            titles.push_back(title);
    return titles;
}

TEST(CantorelKeyCommandsMenus, EnabledStatesFollowTheSession)
{
    S idle; // no effect, nothing captured, nothing received
    // Random FX and Wild FX are missing from this list: they need no loaded effect, unlike the
    // three Random Parameters items.
    EXPECT_EQ(disabledTitles(idle),
              (std::vector<std::string>{"Effect Info", "Random Parameters · Medium", "Random Parameters · Subtle",
                                        "Random Parameters · Wild", "Revert to Loaded Preset", "Save Native Preset…",
                                        "Save Offline Preset…", "Save PCM Backup…", "Save Set…", "Store in R0/R1…"}));

    S received = idle;
    received.hasReceivedRegisterBanks = true; // a backup needs no effect then
    received.capturedComparisonSnapshotCount = 1;
    EXPECT_TRUE(byTitle(received).at("Save PCM Backup…").enabled);
    EXPECT_TRUE(byTitle(received).at("Save Set…").enabled);

    // A loaded effect enables the backup by itself: hasReceivedRegisterBanks stays false here, yet
    // "Save PCM Backup…" is not among the disabled titles.
    S busy;
    busy.effectLoaded = true;
    busy.canRevertToLoadedPreset = true;
    busy.isReadingCurrentBuffer = true;
    busy.isCreativeRandomBusy = true;
    busy.capturedComparisonSnapshotCount = 24;
    EXPECT_EQ(disabledTitles(busy),
              (std::vector<std::string>{"Random FX", "Random Parameters · Medium", "Random Parameters · Subtle",
                                        "Random Parameters · Wild", "Reload from PCM", "Wild FX"}));

    // No way to a factory preset: no device, or offline without the device map.
    S nowhere = idle;
    nowhere.creativeRandomUnavailable = "no device";
    EXPECT_FALSE(byTitle(nowhere).at("Random FX").enabled);
    EXPECT_FALSE(byTitle(nowhere).at("Wild FX").enabled);
}

TEST(CreativeRandomAvailability, NeedsADeviceOnlineAndTheMapsFactoryPresetsOffline)
{
    struct Case {
        bool offline, destination, map, available;
    };
    // Online only the destination decides, so the second row fails in spite of its map. Offline
    // only the map decides, so the fourth row fails in spite of its destination.
    const Case cases[] = {
        {false, true, false, true}, {false, false, true, false}, {true, false, true, true},
        {true, true, false, false}, {true, false, false, false},
    };
    for (const auto& c : cases) {
        const auto reason = creativeRandomUnavailableReason(c.offline, c.destination, c.map);
        EXPECT_EQ(!reason, c.available) << c.offline << c.destination << c.map;
        if (reason) {
            EXPECT_NE(reason->find(c.offline ? "device map" : "under Device"), std::string::npos) << *reason;
        }
    }
}

TEST(CreativeRandomAvailability, RandomParametersNeedsRangesOnlyOffline)
{
    struct Case {
        bool offline, effect, ranges, available;
    };
    // A reason comes up only when offline mode, an effect and missing ranges meet, as in the first
    // row; changing one of the three makes the command available.
    const Case cases[] = {
        {true, true, false, false}, {true, true, true, true}, {true, false, false, true}, // no sound: nothing to say
        {false, true, false, true}, // online the device is asked for the ranges first
    };
    for (const auto& c : cases) {
        const auto reason = randomParametersUnavailableReason(c.offline, c.effect, c.ranges);
        EXPECT_EQ(!reason, c.available) << c.offline << c.effect << c.ranges;
        if (reason) {
            EXPECT_NE(reason->find("Go Online"), std::string::npos) << *reason;
        }
    }
    // The menu's three Random Parameters items follow it.
    S state;
    // Without an effect the three items are disabled anyway, so the loop below would pass whatever
    // the reason did.
    state.effectLoaded = true;
    state.randomParametersUnavailable = "no ranges";
    for (const auto& [title, item] : byTitle(state))
        if (title.starts_with("Random Parameters"))
            EXPECT_FALSE(item.enabled) << title;
}

TEST(CantorelKeyCommandsMenus, TitlesAndChecksFollowModesAndSize)
{
    S state;
    EXPECT_FALSE(byTitle(state).at("Work Offline").checked);
    state.offlineMode = true;
    // One item, its check mark showing the mode.
    EXPECT_TRUE(byTitle(state).at("Work Offline").checked);
    EXPECT_FALSE(byTitle(state).count("Go Online"));
    state.offlineMode = false;

    struct Case {
        CantorelViewMode view;
        std::string stored;
        CantorelZoomTier tier;
        std::vector<std::string> checked;
    };
    // Pro Mode takes the expert view and the stored string "expert" together, in exact case: row
    // two has the string but the simple view, row three has "Expert", and both give Go Mode. The
    // reduced tier checks neither Zoom item. Work Offline would be listed too if offlineMode were
    // not reset above.
    const Case cases[] = {
        {CantorelViewMode::expert, "expert", CantorelZoomTier::full, {"Expert View", "Pro Mode", "Zoom Full"}},
        {CantorelViewMode::simple, "expert", CantorelZoomTier::compact, {"Go Mode", "Simple View", "Zoom Compact"}},
        {CantorelViewMode::expert, "Expert", CantorelZoomTier::reduced, {"Expert View", "Go Mode"}},
        {CantorelViewMode::expert, "simple", CantorelZoomTier::reduced, {"Expert View", "Go Mode"}},
    };
    for (const auto& c : cases) {
        state.effectiveViewMode = c.view;
        state.preferredEditModeRaw = c.stored;
        state.zoomTier = c.tier;
        std::vector<std::string> checked;
        for (const auto& [title, item] : byTitle(state))
            if (item.checked)
                checked.push_back(title);
        EXPECT_EQ(checked, c.checked) << c.stored;
    }
}

TEST(CantorelKeyCommandsMenus, ItemsShowTheKeysTheRouterRuns)
{
    const auto items = byTitle({});
    // Every item with a key posts the command that key posts, so menu and keyboard agree.
    int keyed = 0;
    for (const auto& [title, item] : items) {
        if (!item.key || !item.command)
            continue;
        ++keyed;
        const auto& key = *item.key;
        // An empty character marks a binding made by key code alone, so the lookup gets nullopt
        // instead of an empty string.
        const auto character = key.character.empty() ? std::nullopt : std::optional(key.character);
        EXPECT_EQ(CantorelShortcut::command(character, key.keyCode, key.flags), item.command) << title;
    }
    // Without this count the loop would pass even if the items had lost their keys. A new item
    // with a key and a command raises the number.
    EXPECT_EQ(keyed, 33); // all but the Zoom items, which post nothing
    EXPECT_EQ(items.at("Settings…").key, (CantorelShortcut::Binding{ctrl, ",", CantorelKeyCode::none}));
    EXPECT_EQ(items.at("Save Offline Project…").key, (CantorelShortcut::Binding{ctrl, "p", CantorelKeyCode::none}));
    EXPECT_EQ(items.at("Zoom Full").key, (CantorelShortcut::Binding{alt, "f", CantorelKeyCode::none}));
    for (const auto* title : {"Work Offline", "Open Offline Preset…", "Save Offline Preset…"})
        EXPECT_FALSE(items.at(title).key) << title;
    for (const auto& menuItem : CantorelKeyCommands::fileItems({}))
        EXPECT_EQ(menuItem.title.find("Print"), std::string::npos);

    const auto effect = CantorelKeyCommands::effectMenu({});
    EXPECT_EQ(effect.title, "Effect");
    // Looked up by position, so an item inserted before index 3 breaks these lines: Subtle sits at
    // 3 with key 1, and key 3 belongs to index 5.
    EXPECT_EQ(effect.items.at(3).title, "Random Parameters · Subtle");
    EXPECT_EQ(effect.items.at(3).key->character, "1");
    EXPECT_EQ(effect.items.at(5).key->character, "3");
    const auto view = CantorelKeyCommands::viewItems({});
    const std::vector<std::string> sections = {view[0].title, view[1].title, view[2].title, view[3].title,
                                               view[4].title};
    EXPECT_EQ(sections, (std::vector<std::string>{"Edit", "Library", "Controls", "Patch", "Device"}));
}

// Members are built from top to bottom, and later ones need earlier ones: defaults lies in the
// harness's folder, presentation takes defaults, and commands takes both. Keep this order.
struct MenuActions : ::testing::Test {
    FreshProcessState fresh;
    SessionHarness harness;
    PostedCommands posted;
    UserDefaults defaults{harness.root.path() / "defaults.json"};
    CantorelPresentationModel presentation{defaults, harness.queue};
    CantorelKeyCommands commands{harness.view, presentation, defaults};
};

TEST_F(MenuActions, ChoosingAnItemPostsItsOwnCommandOrZooms)
{
    S state;
    state.effectiveViewMode = CantorelViewMode::simple; // Go is already in force
    const auto items = byTitle(state);
    // An item whose mode is already in force still posts its command.
    commands.perform(items.at("Go Mode"));
    commands.perform(items.at("Previous Section"));
    commands.perform(items.at("Settings…"));
    commands.perform(items.at("Save Native Preset…")); // disabled: nothing
    commands.perform(items.at("Compact ⇄ Full in Go: press Esc twice"));
    EXPECT_EQ(posted.commands(), (std::vector{C::editMode(CantorelDetailMode::simple), C::cycleSection(false),
                                              C::showSection(AppSection::device)}));
    EXPECT_EQ(posted.posts.at(0).session, harness.session->commandKey());

    // Zooming sets the presentation's frame size and posts nothing, so the count stays at three.
    commands.perform(items.at("Zoom Compact"));
    EXPECT_EQ(posted.posts.size(), 3u);
    EXPECT_EQ(presentation.frameSize.get(), CantorelPresentationModel::compactSize);
    commands.perform(items.at("Zoom Full"));
    EXPECT_EQ(presentation.frameSize.get(), CantorelPresentationModel::fullSize);

    harness.endSession();
    // Once the session has ended, choosing an item returns without a post.
    commands.perform(items.at("Quick Library"));
    EXPECT_EQ(posted.posts.size(), 3u);
}

} // namespace
} // namespace ostrel
