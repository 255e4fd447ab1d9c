/*
 * Builds the File, View and Effect menu entries from a CantorelMenuState and carries out the
 * chosen one. Titles, check marks and enabled flags are fixed when the items are built, so a
 * changed state shows only after building them again. A chosen item goes through perform, which
 * either zooms the presentation directly or posts the item's command under the session's key.
 */
#include "editor/presentation/CantorelKeyCommands.h"

#include "editor/presentation/CantorelPresentationModel.h"
#include "editor/session/EditorSessionView.h"

namespace ostrel {

namespace {

using C = CantorelCommand;
using K = CantorelCommand::Kind;
using Item = CantorelMenuItem;

// The base for the command items here. A key passed in wins; otherwise the shortcut table is asked
// for the command's binding, which may be none.
Item button(std::string title, C command, bool enabled = true, std::optional<CantorelShortcut::Binding> key = {})
{
    Item item;
    item.title = std::move(title);
    item.key = key ? key : CantorelShortcut::binding(command);
    item.enabled = enabled;
    item.command = command;
    return item;
}

// Items without a key of their own in the table.
Item unkeyed(std::string title, K kind, bool enabled = true)
{
    // The kind must be one without a payload: plain returns an empty optional for the others, and
    // it is dereferenced unchecked here and in the menu lists below.
    Item item = button(std::move(title), *C::plain(kind), enabled);
    // Drops whatever binding button looked up, so the menu shows no shortcut for this item.
    item.key.reset();
    return item;
}

// The check mark only reflects the state passed in; choosing the item posts its command and does
// not flip the mark.
Item toggle(std::string title, C command, bool checked)
{
    Item item = button(std::move(title), command);
    item.kind = Item::Kind::toggle;
    item.checked = checked;
    return item;
}

// One item whose check mark shows the mode, as desktop programs show a "Work Offline" mode.
Item offlineToggle(bool offline)
{
    Item item = unkeyed("Work Offline", K::toggleOfflineMode);
    item.kind = Item::Kind::toggle;
    item.checked = offline;
    return item;
}

Item hint(std::string title)
{
    Item item;
    item.kind = Item::Kind::hint;
    item.title = std::move(title);
    // Disabled, so perform ignores a hint even if it is chosen.
    item.enabled = false;
    return item;
}

std::string sectionTitle(AppSection section)
{
    return std::string(rawValue(section));
}

} // namespace

CantorelKeyCommands::CantorelKeyCommands(std::weak_ptr<EditorSessionView> session, CantorelPresentationModel& presentation,
                                         UserDefaults& defaults)
    : session_(std::move(session)), presentation_(presentation), defaults_(defaults)
{
}

// Expert needs both the expert view and the stored text "expert". In the simple view a stored
// "expert" still gives simple, and so does any other text, including an empty one. The stored text
// itself stays unchanged, so the preference applies again once the view is expert.
CantorelDetailMode CantorelKeyCommands::effectiveEditMode(CantorelViewMode effectiveViewMode,
                                                          const std::string& storedRaw)
{
    return effectiveViewMode == CantorelViewMode::expert && storedRaw == "expert" ? CantorelDetailMode::expert
                                                                                  : CantorelDetailMode::simple;
}

CantorelMenuItem CantorelKeyCommands::settingsItem()
{
    // Posts the same command as the Device item of the View menu, but with Ctrl+comma given
    // explicitly in place of that command's own binding.
    return button("Settings…", C::showSection(AppSection::device), true,
                  CantorelShortcut::Binding{CantorelKeyModifiers::ctrl, ",", CantorelKeyCode::none});
}

std::vector<CantorelMenuItem> CantorelKeyCommands::fileItems(const CantorelMenuState& s)
{
    // The save items depend on there being something to save: presets need a loaded effect, a set
    // needs at least one captured snapshot, and a PCM backup needs either a loaded effect or
    // received register banks. The open items and the offline project items are enabled in every
    // state.
    return {
        Item::separator(),
        button("Open Native Preset…", *C::plain(K::openNativePreset)),
        button("Save Native Preset…", *C::plain(K::saveNativePreset), s.effectLoaded),
        Item::separator(),
        button("Open Set…", *C::plain(K::openSnapshotSet)),
        button("Save Set…", *C::plain(K::saveSnapshotSet), s.capturedComparisonSnapshotCount > 0),
        Item::separator(),
        offlineToggle(s.offlineMode),
        unkeyed("Open Offline Preset…", K::openOfflinePreset),
        unkeyed("Save Offline Preset…", K::saveOfflinePreset, s.effectLoaded),
        button("Open Offline Project…", *C::plain(K::openOfflineProject)),
        button("Save Offline Project…", *C::plain(K::saveOfflineProject)),
        Item::separator(),
        button("Store in R0/R1…", *C::plain(K::storeInRegister), s.effectLoaded),
        Item::separator(),
        button("Revert to Loaded Preset", *C::plain(K::revertToLoadedPreset), s.canRevertToLoadedPreset),
        button("Reload from PCM", *C::plain(K::reloadFromPCM), !s.isReadingCurrentBuffer),
        Item::separator(),
        button("Open PCM Backup…", *C::plain(K::openPCMBackup)),
        button("Save PCM Backup…", *C::plain(K::savePCMBackup), s.effectLoaded || s.hasReceivedRegisterBanks),
    };
}

std::vector<CantorelMenuItem> CantorelKeyCommands::viewItems(const CantorelMenuState& s)
{
    std::vector<Item> items;
    for (auto section : allAppSections)
        items.push_back(button(sectionTitle(section), C::showSection(section)));
    // The check marks show the mode in force, not the stored one: with "expert" stored but the
    // simple view active, Go Mode is checked.
    const auto editMode = effectiveEditMode(s.effectiveViewMode, s.preferredEditModeRaw);
    auto zoomItem = [&](std::string title, CantorelZoomPoint point, CantorelZoomTier tier) {
        // The zoom command is built first so that its shortcut can be looked up; only then is it
        // removed and the zoom point kept in its place.
        Item item = toggle(std::move(title), C::zoom(point), s.zoomTier == tier);
        item.command.reset(); // resizes through the presentation, posts nothing
        item.zoom = point;
        return item;
    };
    const Item rest[] = {
        Item::separator(),
        toggle("Go Mode", C::editMode(CantorelDetailMode::simple), editMode == CantorelDetailMode::simple),
        toggle("Pro Mode", C::editMode(CantorelDetailMode::expert), editMode == CantorelDetailMode::expert),
        Item::separator(),
        toggle("Simple View", C::viewMode(CantorelViewMode::simple), s.effectiveViewMode == CantorelViewMode::simple),
        toggle("Expert View", C::viewMode(CantorelViewMode::expert), s.effectiveViewMode == CantorelViewMode::expert),
        Item::separator(),
        zoomItem("Zoom Full", CantorelZoomPoint::full, CantorelZoomTier::full),
        zoomItem("Zoom Compact", CantorelZoomPoint::compact, CantorelZoomTier::compact),
        button("Next Section", C::cycleSection(true)),
        button("Previous Section", C::cycleSection(false)),
        button("Show/Hide Sidebar", *C::plain(K::toggleSidebar)),
        hint("Compact ⇄ Full in Go: press Esc twice"),
        Item::separator(),
        button("Quick Library", *C::plain(K::quickLibrary)),
        button("Search in Library", *C::plain(K::focusLibrarySearch)),
        button("Next Library Scope", *C::plain(K::cycleLibraryScope)),
        button("Effect Info", *C::plain(K::effectInfo), s.effectLoaded),
        Item::separator(),
    };
    items.insert(items.end(), std::begin(rest), std::end(rest));
    return items;
}

CantorelMenu CantorelKeyCommands::effectMenu(const CantorelMenuState& s)
{
    // While a creative random run is busy, Random FX, Wild FX and the three Random Parameters
    // items are all disabled.
    const bool creativeFree = !s.isCreativeRandomBusy;
    CantorelMenu menu{"Effect",
                      {button("Random FX", *C::plain(K::randomFX), creativeFree && !s.creativeRandomUnavailable),
                       button("Wild FX", *C::plain(K::wildFX), creativeFree && !s.creativeRandomUnavailable),
                       Item::separator()}};
    // Matched by position to allParameterRandomizationIntensities, so both must keep the same
    // order, and an added intensity needs a title here or the loop reads past the end.
    constexpr const char* intensityTitles[] = {"Subtle", "Medium", "Wild"};
    for (size_t i = 0; i < allParameterRandomizationIntensities.size(); ++i)
        menu.items.push_back(button(std::string("Random Parameters · ") + intensityTitles[i],
                                    C::randomParameters(allParameterRandomizationIntensities[i]),
                                    creativeFree && s.effectLoaded && !s.randomParametersUnavailable));
    menu.items.push_back(Item::separator());
    // The Mac's Control and Option keys are Ctrl and Alt here.
    menu.items.push_back(hint("Recall Snapshot 1–24: hold Ctrl+Alt and type the number"));
    menu.items.push_back(hint("Capture Snapshot 1–24: hold Ctrl+Alt+Shift and type the number"));
    return menu;
}

// Disabled items are refused here as well, so a caller need not check the flag before passing an
// item on.
void CantorelKeyCommands::perform(const CantorelMenuItem& item) const
{
    if (!item.enabled)
        return;
    // Tested before the command, because zoom items carry no command and would otherwise be
    // dropped by the next check.
    if (item.zoom) {
        presentation_.zoom(*item.zoom);
        return;
    }
    if (!item.command)
        return;
    // The lock keeps the session alive until post returns. If the session is already gone, nothing
    // is posted.
    if (auto session = session_.lock())
        item.command->post(session->commandKey());
}

} // namespace ostrel
