#pragma once

#include "editor/presentation/AppSection.h"
#include "ui/controls/PCM91Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// The sections, one row each with its symbol, the chosen one highlighted. Main thread only.
class Sidebar final : public juce::Component {
public:
    Sidebar(std::function<void(AppSection)> choose, std::function<void()> openOfflinePreset);
    ~Sidebar() override;

    // The symbol that stands before a section's title.
    static PCM91Theme::LeadingSymbol sectionSymbol(AppSection section);

    void setSelected(std::optional<AppSection> selected);
    juce::Button* row(AppSection section) const;
    std::vector<std::string> titles() const;
    // The Library row's context menu, as a right click shows it.
    juce::PopupMenu contextMenu(AppSection section) const;

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    struct Row;

    std::function<void()> openOfflinePreset_;
    juce::Label title_;
    std::vector<std::unique_ptr<Row>> rows_;
};

} // namespace ostrel
