#pragma once

#include "editor/preview/IRPreviewControlsModel.h"
#include "platform/Published.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ostrel {

// The preview's row of controls: the Preview switch, the dry/wet slider with its percentage, the
// sample menu and, while the preview is on, the last problem. It shows the player and changes
// nothing but the player; IRPreviewControlsModel decides what each part says and does.
class IRPreviewControls final : public juce::Component, private juce::AsyncUpdater {
public:
    IRPreviewControls(std::shared_ptr<IRPreviewPlayer> preview, bool compact, std::function<void()> onUse);
    ~IRPreviewControls() override;

    const IRPreviewControlsModel& model() const { return model_; }

    // The row's natural width at its height.
    int preferredWidth() const;
    static constexpr int rowHeight = 24;

    // Shows what the player holds now; runs by itself after every change the player announces.
    void refresh();

    // The parts, for the host's layout and for tests.
    juce::ToggleButton& previewSwitch() { return switch_; }
    juce::Slider& wetMixSlider() { return slider_; }
    juce::Label& percentLabel() { return percent_; }
    juce::Button& sampleMenuButton();
    juce::Component& problemIndicator();
    // The sample menu as it would open now; item ids are 1 + the model's item index.
    juce::PopupMenu sampleMenu() const;
    // What choosing the menu item with this id does.
    void chooseMenuItem(int id);

    void resized() override;

private:
    class SymbolButton;
    class ProblemIcon;
    class ChooseBrowser;

    void handleAsyncUpdate() override { refresh(); }
    void openFilePanel();
    void finishFilePanel(bool confirmed);

    IRPreviewControlsModel model_;
    juce::ToggleButton switch_;
    juce::Label dry_;
    juce::Slider slider_;
    juce::Label wet_;
    juce::Label percent_;
    std::unique_ptr<SymbolButton> menuButton_;
    juce::Label problemText_;
    std::unique_ptr<ProblemIcon> problemIcon_;
    std::unique_ptr<juce::WildcardFileFilter> audioFiles_;
    std::unique_ptr<ChooseBrowser> browser_;
    std::unique_ptr<juce::FileChooserDialogBox> panel_;
    Subscription playerChanges_;
};

} // namespace ostrel
