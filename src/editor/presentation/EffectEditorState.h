#pragma once

#include "editor/presentation/CantorelDetailMode.h"
#include "editor/presentation/CantorelViewRequest.h"
#include "editor/presentation/PCM91DisplayField.h"
#include "platform/Published.h"

#include <optional>
#include <string>

namespace ostrel {

class CantorelPresentationModel;
class UserDefaults;

// What the Edit page decides for itself: Go or Pro, the Pro page, which of its popovers is open,
// whether the Pro pages were ever built, and the navigator scope that follows from these. The
// preferred mode and the page live in the settings; the rest starts afresh with every page.
// Main thread only.
class EffectEditorState : public ObservableObject {
public:
    static constexpr const char* pageKey = "cantorelPage";
    static constexpr const char* headerHeightKey = "cantorelHeaderHeight";
    static constexpr const char* headerCollapsedKey = "cantorelHeaderCollapsed";
    static constexpr const char* pageTitles[3] = {"Effect", "Tempo & modulation", "Raw data"};

    EffectEditorState(UserDefaults& defaults, CantorelPresentationModel& presentation);

    Published<int> page;
    Published<std::string> preferredEditModeRaw;
    Published<bool> showingQuickLibrary{this, false};
    Published<bool> showingEffectInfo{this, false};
    Published<bool> expertHasMaterialized;

    // Pro only in the window's Expert view mode, and only for the stored text "expert".
    bool isProModeActive() const;
    CantorelDetailMode preferredEditMode() const;
    std::optional<PCM91DisplayFieldScope> navigatorScope(bool hasEffect) const;

    // The Go page's way into Pro: the Expert view mode, Pro, the "Effect" page.
    void openExpert();
    void selectPage(int page);
    void selectMode(CantorelDetailMode mode);
    void closeEffectInfo() { showingEffectInfo = false; }
    void toggleQuickLibrary() { showingQuickLibrary = !showingQuickLibrary.get(); }
    // Each request is served once; Effect Info opens only over an edited sound.
    void serve(const CantorelViewRequest& request, bool hasEffect);
    // Closes the Effect Info popover first, then the Quick Library; false when neither was open.
    bool handleEscape();
    // The window's view mode or the stored mode changed: Pro, once entered, stays built.
    void modeMayHaveChanged();

private:
    UserDefaults& defaults_;
    CantorelPresentationModel& presentation_;
    Subscription defaultsChanged_;
    Subscription viewModeChanged_;
};

} // namespace ostrel
