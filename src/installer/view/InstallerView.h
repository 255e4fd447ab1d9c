#pragma once

#include "installer/engine/InstallerModel.h"
#include "installer/view/InstallerSymbol.h"
#include "installer/view/TextBlock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace ostrel {

// The installer window's content, 640 wide and as high as what it shows: the header, one row per
// component with its folder, the older copies, running workstations and the install bar; after
// the install, the summary. Every control reads and changes the one model; it follows the model
// on the message thread. Controls carry component IDs ("install", "toggle-vst3", "choose-app", …)
// by which tests find them.
class InstallerView final : public juce::Component, private juce::AsyncUpdater {
public:
    static constexpr int contentWidth = 640;

    // `quit` ends the installer (after "Open Ostrel 91" too).
    InstallerView(std::shared_ptr<InstallerModel> model, std::function<void()> quit);
    ~InstallerView() override;

    // Brings every control up to date with the model and lays them out; returns the height.
    int refresh();
    // Called when the content's height changed, so the window can follow it.
    std::function<void()> onPreferredHeightChange;

    InstallerModel& model() { return *model_; }

    void paint(juce::Graphics& g) override;

private:
    struct Row;
    class Spinner;

    void handleAsyncUpdate() override { refresh(); }
    int layout();
    int layoutRow(Row& row, int x, int y, int width);
    void updateReportLines(const std::vector<std::string>& lines);
    void openApplication();

    std::shared_ptr<InstallerModel> model_;
    std::function<void()> quit_;
    Subscription modelChanges_;
    juce::LookAndFeel_V4 lookAndFeel_;

    InstallerSymbol icon_{InstallerSymbol::Kind::applicationIcon};
    TextBlock title_;
    TextBlock subtitle_;

    std::vector<std::unique_ptr<Row>> rows_;
    juce::ToggleButton olderCopiesToggle_;
    TextBlock olderCopiesPaths_;
    InstallerSymbol dawSymbol_{InstallerSymbol::Kind::warning};
    TextBlock dawWarning_;
    InstallerSymbol failureSymbol_{InstallerSymbol::Kind::warningFilled};
    TextBlock failure_;
    std::unique_ptr<Spinner> spinner_;
    TextBlock status_;
    juce::TextButton installButton_{"Install"};

    InstallerSymbol installedSymbol_{InstallerSymbol::Kind::checkmarkFilled};
    TextBlock installed_;
    std::vector<std::unique_ptr<juce::TextEditor>> reportLines_;
    TextBlock restartNote_;
    juce::TextButton openButton_{"Open Ostrel 91"};
    juce::TextButton quitButton_{"Quit"};

    juce::Rectangle<int> groupLabel_;
    juce::Rectangle<int> groupBox_;
    int dividerY_ = -1;
    int preferredHeight_ = 0;
};

} // namespace ostrel
