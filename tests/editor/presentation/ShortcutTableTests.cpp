#include "PresentationTestSupport.h"

#include "editor/presentation/CantorelMenuMnemonics.h"
#include "editor/presentation/CantorelShortcut.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace presentationtest;
using C = CantorelCommand;
using K = CantorelCommand::Kind;

C plain(K kind)
{
    return *C::plain(kind);
}

TEST(CantorelShortcut, TurnsKeysIntoTheirCommands)
{
    struct Case {
        std::optional<std::string> characters;
        uint16_t keyCode;
        uint32_t flags;
        std::optional<C> expected;
    };
    const uint16_t none = CantorelKeyCode::none;
    const Case cases[] = {
        {"e", none, ctrl | shift, C::showSection(AppSection::edit)},
        {"L", none, ctrl | shift, C::showSection(AppSection::library)}, // Shift makes the character upper case
        {"C", none, ctrl | shift, C::showSection(AppSection::controls)},
        {"P", none, ctrl | shift, C::showSection(AppSection::patch)},
        {"D", none, ctrl | shift, C::showSection(AppSection::device)},
        {",", none, ctrl, C::showSection(AppSection::device)},
        {"O", none, ctrl | shift, plain(K::openSnapshotSet)},
        {"o", none, ctrl, plain(K::openNativePreset)},
        {"o", none, ctrl | alt, plain(K::openPCMBackup)},
        {"s", none, ctrl | alt | shift, plain(K::storeInRegister)},
        {"f", none, ctrl | shift, plain(K::cycleLibraryScope)},
        {"f", none, ctrl, plain(K::focusLibrarySearch)},
        {"f", none, alt, C::zoom(CantorelZoomPoint::full)},
        {"g", none, alt, C::editMode(CantorelDetailMode::simple)},
        {"p", none, alt, C::editMode(CantorelDetailMode::expert)},
        {"e", none, alt, C::viewMode(CantorelViewMode::expert)},
        {"R", none, alt | shift, plain(K::reloadFromPCM)},
        {"p", none, ctrl, plain(K::saveOfflineProject)},
        {"Z", none, ctrl | shift, plain(K::redo)},
        // Lock keys and mouse buttons take no part: only Shift, Ctrl and Alt count.
        {"r", none, ctrl | 0x10 | 0x40, plain(K::randomFX)},
        {"r", none, ctrl | alt, plain(K::wildFX)},
        // Keys known by position, whatever their characters.
        {std::nullopt, CantorelKeyCode::tab, ctrl, C::cycleSection(true)},
        {std::nullopt, CantorelKeyCode::tab, ctrl | shift, C::cycleSection(false)},
        {std::nullopt, CantorelKeyCode::tab, 0, std::nullopt},
        {std::nullopt, CantorelKeyCode::f9, 0, plain(K::toggleSidebar)},
        {"!", CantorelKeyCode::mainRowDigit(1), ctrl, C::randomParameters(ParameterRandomizationIntensity::subtle)},
        {"", 84, ctrl, C::randomParameters(ParameterRandomizationIntensity::medium)}, // keypad 2
        {"3", CantorelKeyCode::mainRowDigit(3), ctrl, C::randomParameters(ParameterRandomizationIntensity::wild)},
        {"4", CantorelKeyCode::mainRowDigit(4), ctrl, std::nullopt},
        // Not shortcuts: the menus and the views have them.
        {"q", none, ctrl, std::nullopt},
        {"c", none, ctrl, std::nullopt},
        {"s", none, 0, std::nullopt},
        {"ss", none, ctrl, std::nullopt},
        {std::nullopt, none, ctrl, std::nullopt},
        {"é", none, ctrl, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.characters.value_or("<none>") + " code " + std::to_string(c.keyCode) + " flags " +
                     std::to_string(c.flags));
        EXPECT_EQ(CantorelShortcut::command(c.characters, c.keyCode, c.flags), c.expected);
    }
}

TEST(CantorelShortcut, EveryShownKeyTypesItsOwnCommand)
{
    // Each command with a shortcut is reached by exactly the key the menus show for it, so no two
    // commands share a key after the Mac keys were moved onto this keyboard.
    std::vector<C> commands = {C::cycleSection(true), C::cycleSection(false)};
    for (auto section : allAppSections)
        commands.push_back(C::showSection(section));
    for (auto mode : {CantorelDetailMode::simple, CantorelDetailMode::expert})
        commands.push_back(C::editMode(mode));
    for (auto mode : allCantorelViewModes)
        commands.push_back(C::viewMode(mode));
    for (auto point : allCantorelZoomPoints)
        commands.push_back(C::zoom(point));
    for (auto intensity : allParameterRandomizationIntensities)
        commands.push_back(C::randomParameters(intensity));
    for (int kind = int(K::focusLibrarySearch); kind < C::kindCount; ++kind)
        commands.push_back(plain(K(kind)));

    int withKeys = 0;
    for (const auto& command : commands) {
        const auto binding = CantorelShortcut::binding(command);
        if (!binding)
            continue;
        ++withKeys;
        const auto character = binding->character.empty() ? std::nullopt : std::optional(binding->character);
        EXPECT_EQ(CantorelShortcut::command(character, binding->keyCode, binding->flags), command)
            << "kind " << int(command.kind());
    }
    // Every command has a key except the offline presets, the device map, offline mode, the Esc
    // double press and the snapshot numbers.
    EXPECT_EQ(withKeys, int(commands.size()) - 5);
    for (auto kind : {K::openOfflinePreset, K::saveOfflinePreset, K::showDeviceMapInfo, K::toggleOfflineMode,
                      K::toggleCompactAndFullGo})
        EXPECT_FALSE(CantorelShortcut::binding(plain(kind))) << int(kind);
}

TEST(CantorelShortcut, DigitsComeFromTheKeysPosition)
{
    const std::pair<int, std::pair<uint16_t, uint16_t>> digits[] = {
        {1, {18, 83}}, {2, {19, 84}}, {3, {20, 85}}, {4, {21, 86}}, {5, {23, 87}},
        {6, {22, 88}}, {7, {26, 89}}, {8, {28, 91}}, {9, {25, 92}}, {0, {29, 82}},
    };
    for (const auto& [digit, codes] : digits) {
        EXPECT_EQ(CantorelShortcut::digit(codes.first), digit);
        EXPECT_EQ(CantorelShortcut::digit(codes.second), digit);
        EXPECT_EQ(CantorelKeyCode::mainRowDigit(digit), codes.first);
    }
    for (uint16_t other : {uint16_t(0), uint16_t(24), uint16_t(48), uint16_t(90), CantorelKeyCode::none})
        EXPECT_EQ(CantorelShortcut::digit(other), std::nullopt) << other;
}

// Alt with a letter opens a menu only where none of the editor's Alt shortcuts (with or without
// Shift) types that key and no menu before has taken it.
TEST(CantorelMenuMnemonics, EachMenuTakesTheFirstLetterNoShortcutAndNoEarlierMenuHolds)
{
    const CantorelMenuMnemonics window({"File", "Edit", "View", "Effect", "Help"});
    // F, E, f, e and c are zoom, view and mode keys: File takes i, Edit d, Effect t.
    EXPECT_EQ(window.positions(), (std::vector<std::optional<size_t>>{1, 1, 0, 5, 0}));
    struct Case {
        char letter;
        std::optional<size_t> menu;
    };
    for (const auto& [letter, menu] : {Case{'i', 0}, Case{'D', 1}, Case{'v', 2}, Case{'t', 3}, Case{'h', 4},
                                      Case{'f', std::nullopt}, Case{'e', std::nullopt}, Case{'r', std::nullopt},
                                      Case{'x', std::nullopt}})
        EXPECT_EQ(window.menuFor(letter), menu) << letter;
    // A title of taken letters only has none; a second menu of the same title takes its next letter.
    const CantorelMenuMnemonics crowded({"Gps", "Help", "Help"});
    EXPECT_EQ(crowded.positions(), (std::vector<std::optional<size_t>>{std::nullopt, 0, 2}));
    EXPECT_EQ(crowded.menuFor('g'), std::nullopt);
    EXPECT_EQ(crowded.menuFor('l'), 2u);
}

} // namespace
} // namespace ostrel
