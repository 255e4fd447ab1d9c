/*
 * Translates key presses to editor commands, and commands back to the shortcut shown for them. A
 * press is first compared with the keys known by position, then looked up by its reduced modifiers
 * and lower-case character in a hash map built once from entries(). The way back also treats the
 * position keys separately, but scans the entries() list itself, so the order of that list decides
 * which of several keys is shown.
 */
#include "editor/presentation/CantorelShortcut.h"

#include <cctype>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ostrel {

namespace {

using M = CantorelKeyModifiers;

constexpr uint32_t ctrl = M::ctrl;
constexpr uint32_t alt = M::alt;
constexpr uint32_t shift = M::shift;

struct KeyHash {
    // Uses the two fields that equality compares, so equal keys hash alike, and mixes in the flags
    // because many keys share a letter.
    size_t operator()(const CantorelShortcut::Key& key) const noexcept
    {
        return std::hash<std::string>{}(key.character) * 31u + key.flags;
    }
};

// The table's entries in the order they are inserted; an equal key later would replace an earlier.
std::vector<std::pair<CantorelShortcut::Key, CantorelCommand>> entries()
{
    using C = CantorelCommand;
    std::vector<std::pair<CantorelShortcut::Key, CantorelCommand>> list;
    // The section letters follow the sections' order.
    constexpr const char* sectionLetters[] = {"e", "l", "c", "p", "d"};
    // Sections come before the fixed entries so that binding() meets them first. The loop runs
    // over allAppSections, so sectionLetters needs a letter for each section.
    for (size_t i = 0; i < allAppSections.size(); ++i)
        list.push_back({{ctrl | shift, sectionLetters[i]}, C::showSection(allAppSections[i])});
    // The result is dereferenced without a test, so this may be used only for kinds for which
    // C::plain() returns a value.
    auto plain = [](C::Kind kind) { return *C::plain(kind); };
    const std::pair<CantorelShortcut::Key, CantorelCommand> fixed[] = {
        {{ctrl, ","}, C::showSection(AppSection::device)},
        {{alt, "g"}, C::editMode(CantorelDetailMode::simple)},
        {{alt, "p"}, C::editMode(CantorelDetailMode::expert)},
        {{alt, "s"}, C::viewMode(CantorelViewMode::simple)},
        {{alt, "e"}, C::viewMode(CantorelViewMode::expert)},
        {{alt, "f"}, C::zoom(CantorelZoomPoint::full)},
        {{alt, "c"}, C::zoom(CantorelZoomPoint::compact)},
        {{ctrl, "l"}, plain(C::Kind::quickLibrary)},
        {{ctrl, "f"}, plain(C::Kind::focusLibrarySearch)},
        {{ctrl | shift, "f"}, plain(C::Kind::cycleLibraryScope)},
        {{ctrl, "i"}, plain(C::Kind::effectInfo)},
        {{ctrl, "o"}, plain(C::Kind::openNativePreset)},
        {{ctrl, "s"}, plain(C::Kind::saveNativePreset)},
        {{ctrl | shift, "o"}, plain(C::Kind::openSnapshotSet)},
        {{ctrl | shift, "s"}, plain(C::Kind::saveSnapshotSet)},
        {{ctrl | alt, "o"}, plain(C::Kind::openPCMBackup)},
        {{ctrl | alt, "s"}, plain(C::Kind::savePCMBackup)},
        {{ctrl, "p"}, plain(C::Kind::saveOfflineProject)},
        {{ctrl | alt, "p"}, plain(C::Kind::openOfflineProject)},
        {{ctrl | alt | shift, "s"}, plain(C::Kind::storeInRegister)},
        {{alt, "r"}, plain(C::Kind::revertToLoadedPreset)},
        {{shift | alt, "r"}, plain(C::Kind::reloadFromPCM)},
        {{ctrl, "r"}, plain(C::Kind::randomFX)},
        {{ctrl | alt, "r"}, plain(C::Kind::wildFX)},
        {{ctrl, "z"}, plain(C::Kind::undo)},
        {{ctrl | shift, "z"}, plain(C::Kind::redo)},
    };
    list.insert(list.end(), std::begin(fixed), std::end(fixed));
    return list;
}

const std::unordered_map<CantorelShortcut::Key, CantorelCommand, KeyHash>& table()
{
    static const auto built = [] {
        std::unordered_map<CantorelShortcut::Key, CantorelCommand, KeyHash> map;
        // The last entry for a key wins here, while binding() returns the first entry for a
        // command; keys have to stay unique for both directions to agree.
        for (auto& [key, command] : entries())
            map.insert_or_assign(key, command);
        return map;
    }();
    return built;
}

// Lower-cases ASCII letters; the table's characters are all ASCII.
std::string lowerCased(std::string text)
{
    // The cast matters: std::tolower is undefined for most negative values, which bytes of
    // non-ASCII text have where char is signed.
    for (auto& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The number of characters (not bytes) of UTF-8 text.
size_t characterCount(const std::string& text)
{
    size_t count = 0;
    // Skips UTF-8 continuation bytes (10xxxxxx): "é" is C3 A9, and only C3 counts, giving 1.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++count;
    return count;
}

} // namespace

std::optional<CantorelCommand> CantorelShortcut::command(const std::optional<std::string>& characters,
                                                         uint16_t keyCode, uint32_t modifierFlags)
{
    const uint32_t m = modifierFlags & M::relevant;
    // Keys known by position are tested before the characters, so they work even when the press
    // carries none.
    if (keyCode == CantorelKeyCode::tab) {
        if (m == ctrl)
            return CantorelCommand::cycleSection(true);
        if (m == (ctrl | shift))
            return CantorelCommand::cycleSection(false);
    }
    if (keyCode == CantorelKeyCode::f9 && m == 0)
        return CantorelCommand::plain(CantorelCommand::Kind::toggleSidebar);
    if (m == ctrl) {
        // Ctrl+1 to Ctrl+3 pick indexes 0 to 2; other digits go on to the table, which has no
        // digit entries.
        if (const auto d = digit(keyCode); d && *d >= 1 && *d <= 3)
            return CantorelCommand::randomParameters(allParameterRandomizationIntensities[size_t(*d - 1)]);
    }
    if (!characters || characters->empty())
        return std::nullopt;
    // With Shift held, "S" becomes "s" while Shift remains in m, so Ctrl+Shift+S looks up {ctrl |
    // shift, "s"}.
    const auto character = lowerCased(*characters);
    if (characterCount(character) != 1)
        return std::nullopt;
    const auto& map = table();
    if (const auto found = map.find(Key{m, character}); found != map.end())
        return found->second;
    return std::nullopt;
}

std::optional<CantorelShortcut::Binding> CantorelShortcut::binding(const CantorelCommand& command)
{
    switch (command.kind()) {
    case CantorelCommand::Kind::cycleSection:
        return Binding{command.payload<bool>().value_or(true) ? ctrl : ctrl | shift, {}, CantorelKeyCode::tab};
    case CantorelCommand::Kind::toggleSidebar: return Binding{0, {}, CantorelKeyCode::f9};
    case CantorelCommand::Kind::randomParameters: {
        const auto intensity = command.payload<ParameterRandomizationIntensity>();
        // The reverse of the digit rule in command(): the intensity at index 1 shows as Ctrl+2.
        for (size_t i = 0; intensity && i < allParameterRandomizationIntensities.size(); ++i)
            if (allParameterRandomizationIntensities[i] == *intensity)
                return Binding{ctrl, std::to_string(i + 1), CantorelKeyCode::mainRowDigit(int(i + 1))};
        return std::nullopt;
    }
    default: break;
    }
    // The Device section has two keys: its section key comes first; Settings shows the other.
    for (const auto& [key, entry] : entries())
        if (entry == command)
            return Binding{key.flags, key.character, CantorelKeyCode::none};
    return std::nullopt;
}

} // namespace ostrel
