#pragma once

#include "ui/controls/PresetGuidePanel.h"

#include <functional>
#include <optional>
#include <string>

namespace ostrel {

// The guide text of the sound being edited: its name and slot, the algorithm, the factory
// description and what ADJUST does. Read-only; "Done", and Esc as its shortcut, close it.
class PCM91EffectInfoPopover final : public PresetGuidePanel {
public:
    struct Inputs {
        std::string name;
        std::optional<std::string> location;
        std::string algorithm;
        std::string description;
        std::optional<std::string> adjust;
        friend bool operator==(const Inputs&, const Inputs&) = default;
    };

    static constexpr const char* footer = "Ctrl+I or Esc closes";

    PCM91EffectInfoPopover(Inputs inputs, std::function<void()> close);

    void setInputs(const Inputs& inputs);
    const Inputs& inputs() const { return inputs_; }

    bool keyPressed(const juce::KeyPress& key) override;

private:
    Inputs inputs_;
};

} // namespace ostrel
