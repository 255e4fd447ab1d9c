/*
 * Gives a menu item a custom component that lets the look and feel measure and paint it like a
 * standard one. Its tooltip window exists only between mouseEnter and mouseExit.
 */
#include "ui/commands/PCM91TooltipMenuItem.h"

namespace ostrel {

juce::PopupMenu::Item PCM91TooltipMenuItem::make(juce::PopupMenu::Item item, const juce::String& tooltip)
{
    // The item holds the component by reference count, so it is not deleted by hand.
    item.customComponent = new PCM91TooltipMenuItem(tooltip);
    return item;
}

// `true` makes a click on the component trigger the item automatically.
PCM91TooltipMenuItem::PCM91TooltipMenuItem(const juce::String& tooltip) : juce::PopupMenu::CustomComponent(true)
{
    setTooltip(tooltip);
}

PCM91TooltipMenuItem::~PCM91TooltipMenuItem() = default;

void PCM91TooltipMenuItem::getIdealSize(int& idealWidth, int& idealHeight)
{
    const auto* item = getItem();
    // The spaces reserve a gap between text and shortcut in the measured width.
    const auto text = item == nullptr ? juce::String() : item->text + "   " + item->shortcutKeyDescription;
    getLookAndFeel().getIdealPopupMenuItemSize(text, false, -1, idealWidth, idealHeight);
}

void PCM91TooltipMenuItem::paint(juce::Graphics& g)
{
    const auto* item = getItem();
    if (item == nullptr)
        return;
    getLookAndFeel().drawPopupMenuItem(g, getLocalBounds(), false, item->isEnabled, isItemHighlighted(),
                                       item->isTicked, false, item->text, item->shortcutKeyDescription, nullptr,
                                       nullptr);
}

void PCM91TooltipMenuItem::mouseEnter(const juce::MouseEvent&)
{
    // Without a parent the tooltip gets a desktop window of its own; it appears after 700
    // milliseconds.
    if (!tooltips_)
        tooltips_ = std::make_unique<juce::TooltipWindow>(nullptr, 700);
}

void PCM91TooltipMenuItem::mouseExit(const juce::MouseEvent&)
{
    tooltips_.reset();
}

} // namespace ostrel
