#pragma once

#include "editor/presentation/CantorelDetailMode.h"
#include "editor/presentation/CantorelMenuItem.h"
#include "editor/presentation/CantorelViewMode.h"
#include "editor/presentation/CantorelZoomTier.h"

#include <memory>
#include <string>
#include <vector>

namespace ostrel {

class CantorelPresentationModel;
class EditorSessionView;
class UserDefaults;

// What the menus show of the session and the window: each item's title, check mark and enabled
// state follow from these alone.
struct CantorelMenuState {
    bool effectLoaded = false;
    int capturedComparisonSnapshotCount = 0;
    bool offlineMode = false;
    bool canRevertToLoadedPreset = false;
    bool isReadingCurrentBuffer = false;
    bool hasReceivedRegisterBanks = false;
    bool isCreativeRandomBusy = false;
    // Why Random FX and Wild FX cannot start; none when they can.
    std::optional<std::string> creativeRandomUnavailable;
    std::optional<std::string> randomParametersUnavailable;
    std::string preferredEditModeRaw = "simple"; // as stored under "cantorelDetailMode"
    CantorelViewMode effectiveViewMode = CantorelViewMode::expert;
    CantorelZoomTier zoomTier = CantorelZoomTier::full;

    friend bool operator==(const CantorelMenuState&, const CantorelMenuState&) = default;
};

// The application's menus of editor commands: "Settings…", the editor's File items, the View
// items and the "Effect" menu. Choosing an item posts its command for the session (the window
// carries it out); the Zoom items resize through the presentation model instead. The keyboard
// router executes the same keys before the menus see them.
class CantorelKeyCommands {
public:
    CantorelKeyCommands(std::weak_ptr<EditorSessionView> session, CantorelPresentationModel& presentation,
                        UserDefaults& defaults);

    // The state as it is now.
    CantorelMenuState state() const;
    // Posts the item's command, or zooms; nothing for hints, separators and disabled items.
    void perform(const CantorelMenuItem& item) const;

    // The item that stands for the settings: the device page.
    static CantorelMenuItem settingsItem();
    static std::vector<CantorelMenuItem> fileItems(const CantorelMenuState& state);
    static std::vector<CantorelMenuItem> viewItems(const CantorelMenuState& state);
    static CantorelMenu effectMenu(const CantorelMenuState& state);
    // Pro only in the Expert view and with the stored word exactly "expert"; Go otherwise.
    static CantorelDetailMode effectiveEditMode(CantorelViewMode effectiveViewMode, const std::string& storedRaw);

private:
    std::weak_ptr<EditorSessionView> session_;
    CantorelPresentationModel& presentation_;
    UserDefaults& defaults_;
};

} // namespace ostrel
