#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel {

// The few small symbols the cards show, drawn as paths in the component's bounds: a seal with a
// check mark, a closed, filled or open padlock, a circled exclamation mark, a warning
// triangle and a metronome.
class PCM91SymbolMark final : public juce::Component, public juce::SettableTooltipClient {
public:
    enum class Symbol { checkmarkSeal, lock, lockFill, lockOpen, exclamationCircle, exclamationTriangle, metronome };

    PCM91SymbolMark(Symbol symbol, juce::Colour colour);

    void setSymbol(Symbol symbol, juce::Colour colour);
    Symbol symbol() const { return symbol_; }
    juce::Colour colour() const { return colour_; }

    void paint(juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    Symbol symbol_;
    juce::Colour colour_;
};

} // namespace ostrel
