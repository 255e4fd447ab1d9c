/*
 * Lays a component over a card and decides in the hit test, before a mouse press is delivered,
 * whether it belongs to the area or to the control beneath. Accepted presses open the menu or run
 * the action, and both routes end in the same deferred call. Arming is a property on the component
 * tree, read afresh at each hit test.
 */
#include "ui/controls/OptionClickResetArea.h"

namespace ostrel {
namespace {

const juce::Identifier& armedProperty()
{
    static const juce::Identifier name("pcm91OptionClickResetArmed");
    return name;
}

} // namespace

OptionClickResetArea::OptionClickResetArea(std::function<void()> action) : action_(std::move(action))
{
    setAlwaysOnTop(true);
    setWantsKeyboardFocus(false);
    setTitle("Restore");
}

void OptionClickResetArea::cover(juce::Component& card)
{
    if (getParentComponent() != &card)
        card.addAndMakeVisible(*this);
    setBounds(card.getLocalBounds());
    toFront(false);
}

void OptionClickResetArea::setSubtreeArmed(juce::Component& root, bool armed)
{
    root.getProperties().set(armedProperty(), armed);
}

bool OptionClickResetArea::isArmed(const juce::Component& component)
{
    // One disarmed ancestor is enough: arming an inner subtree does not override a disarmed outer
    // one, and a component without the property counts as armed.
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (!static_cast<bool>(c->getProperties().getWithDefault(armedProperty(), true)))
            return false;
    return true;
}

bool OptionClickResetArea::hitTest(int, int)
{
    if (!isArmed(*this))
        return false;
    // A hit test receives only a position, so the buttons and modifiers come from the current
    // global state.
    const auto mods = juce::ModifierKeys::currentModifiers;
    return mods.isPopupMenu() || (mods.isAltDown() && mods.isLeftButtonDown());
}

void OptionClickResetArea::mouseDown(const juce::MouseEvent& event)
{
    if (event.mods.isPopupMenu()) {
        contextMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(getParentComponent()));
        return;
    }
    if (event.mods.isAltDown())
        runSoon();
}

juce::PopupMenu OptionClickResetArea::contextMenu()
{
    juce::PopupMenu menu;
    menu.addItem(restoreItem, restoreEnabled_, false, [safe = juce::Component::SafePointer<OptionClickResetArea>(this)] {
        if (safe)
            safe->runSoon();
    });
    return menu;
}

void OptionClickResetArea::runSoon()
{
    // The area can be deleted before the message is delivered, hence the safe pointer.
    juce::MessageManager::callAsync([safe = juce::Component::SafePointer<OptionClickResetArea>(this)] {
        if (safe && safe->action_)
            safe->action_();
    });
}

} // namespace ostrel
