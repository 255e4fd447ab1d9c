/*
 * Fills the guide panel from its inputs and turns Esc into a press of Done, so key and button
 * close it by one path.
 */
#include "ui/edit/PCM91EffectInfoPopover.h"

namespace ostrel {

PCM91EffectInfoPopover::PCM91EffectInfoPopover(Inputs inputs, std::function<void()> close)
    : PresetGuidePanel(std::move(close))
{
    setWantsKeyboardFocus(true);
    setInputs(inputs);
}

void PCM91EffectInfoPopover::setInputs(const Inputs& inputs)
{
    inputs_ = inputs;
    setContent({inputs_.name, inputs_.location, inputs_.algorithm, inputs_.description,
                inputs_.adjust.value_or("not documented"), footer, 12});
}

bool PCM91EffectInfoPopover::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey) {
        doneButton().triggerClick();
        // Marks the key as used, so no parent handles it too.
        return true;
    }
    return false;
}

} // namespace ostrel
