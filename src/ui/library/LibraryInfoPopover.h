#pragma once

#include "editor/session/PCMLibraryPreset.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ostrel {

// The about popover of a library row inside the window: the slot, name and algorithm of a preset
// and, for a factory preset, its description and what its ADJUST knob does. Non-modal: the list
// and the search keep the keyboard while it is up.
class LibraryInfoPopover final : public juce::Component {
public:
    explicit LibraryInfoPopover(std::function<void()> close);

    void show(const PCMLibraryPreset& preset);
    const PCMLibraryPreset& preset() const { return preset_; }
    std::string text() const;

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    PCMLibraryPreset preset_;
    juce::Label body_;
    juce::TextButton done_{"Done"};
};

} // namespace ostrel
