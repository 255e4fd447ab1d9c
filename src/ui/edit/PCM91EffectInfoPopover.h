#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <string>

namespace ostrel {

// The guide text of the sound being edited: its name and slot, the algorithm, the factory
// description and what ADJUST does. Read-only; "Done" (and Esc, through the Edit page) closes it.
class PCM91EffectInfoPopover final : public juce::Component {
public:
    struct Inputs {
        std::string name;
        std::optional<std::string> location;
        std::string algorithm;
        std::string description;
        std::optional<std::string> adjust;
        friend bool operator==(const Inputs&, const Inputs&) = default;
    };

    static constexpr int width = 430;

    PCM91EffectInfoPopover(Inputs inputs, std::function<void()> close);

    void setInputs(const Inputs& inputs);
    const Inputs& inputs() const { return inputs_; }
    std::string adjustText() const;
    juce::Button& doneButton() { return done_; }

    int preferredHeight() const;
    void paint(juce::Graphics&) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress& key) override;

private:
    Inputs inputs_;
    std::function<void()> close_;
    juce::TextEditor description_;
    juce::TextButton done_{"Done"};
};

} // namespace ostrel
