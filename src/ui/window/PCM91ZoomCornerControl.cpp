/*
 * Draws a small handle and turns the mouse on it into either a window resize or a menu. Presses
 * and drags go to the gesture object in screen coordinates, and when its mouseUp() returns true
 * the release opens the menu. The menu is built anew each time from the model, which is held
 * weakly here and in the menu's actions.
 */
#include "ui/window/PCM91ZoomCornerControl.h"

namespace ostrel {

PCM91ZoomCornerControl::PCM91ZoomCornerControl(std::weak_ptr<CantorelPresentationModel> presentation)
    : presentation_(presentation), gesture_(presentation)
{
    setSize(side, side);
    setTooltip("Drag to resize continuously; click for Full or Compact.");
    setMouseCursor(juce::MouseCursor::CrosshairCursor);
    setWantsKeyboardFocus(true);
    setTitle("Zoom");
}

void PCM91ZoomCornerControl::paint(juce::Graphics& g)
{
    const auto& laf = getLookAndFeel();
    const auto shape = getLocalBounds().toFloat().reduced(1.0f);
    g.setColour(laf.findColour(juce::ResizableWindow::backgroundColourId).withAlpha(0.88f));
    g.fillRoundedRectangle(shape, 7.0f);
    g.setColour(laf.findColour(juce::ResizableWindow::backgroundColourId).contrasting(0.25f));
    g.drawRoundedRectangle(shape, 7.0f, 1.0f);

    // Two arrows pointing out of the corners: up-left and down-right.
    const auto icon = getLocalBounds().toFloat().reduced(7.0f);
    juce::Path arrows;
    const auto a = icon.getTopLeft();
    const auto b = icon.getBottomRight();
    arrows.startNewSubPath(a);
    arrows.lineTo(b);
    // With the side of 30, icon runs from (7, 7) to (23, 23), so each arrow head stroke is 16 *
    // 0.35 = 5.6 long.
    const float head = icon.getWidth() * 0.35f;
    arrows.startNewSubPath(a.translated(head, 0));
    arrows.lineTo(a);
    arrows.lineTo(a.translated(0, head));
    arrows.startNewSubPath(b.translated(-head, 0));
    arrows.lineTo(b);
    arrows.lineTo(b.translated(0, -head));
    g.setColour(laf.findColour(juce::Label::textColourId));
    g.strokePath(arrows, juce::PathStrokeType(1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void PCM91ZoomCornerControl::mouseDown(const juce::MouseEvent& event)
{
    // The handle may move with the corner as the window resizes, so positions within the component
    // would shift under a still mouse; screen positions do not.
    const auto at = event.getScreenPosition();
    gesture_.mouseDown(at.x, at.y);
}

void PCM91ZoomCornerControl::mouseDrag(const juce::MouseEvent& event)
{
    const auto at = event.getScreenPosition();
    gesture_.mouseDragged(at.x, at.y);
}

juce::PopupMenu PCM91ZoomCornerControl::zoomMenu()
{
    juce::PopupMenu menu;
    auto presentation = presentation_.lock();
    // When asksTheHost() is true the entries are pairs of title and percentage for selectScale(),
    // and none is ticked; otherwise they come from menuItems() with their ticks.
    if (PCM91ZoomCornerGesture::asksTheHost(presentation.get())) {
        menu.addSectionHeader("Size");
        for (const auto& [title, percent] : PCM91ZoomCornerGesture::sizeMenuItems())
            menu.addItem(title, [weak = presentation_, percent = percent] {
                auto model = weak.lock();
                PCM91ZoomCornerGesture::selectScale(model.get(), percent);
            });
        return menu;
    }
    menu.addSectionHeader("Zoom");
    for (const auto& item : PCM91ZoomCornerGesture::menuItems(presentation.get())) {
        const auto chosen = item.representedObject;
        juce::PopupMenu::Item entry(juce::String::fromUTF8(item.title.c_str()));
        entry.setTicked(item.checked);
        // The menu is shown asynchronously and may outlast the model; the lock is taken when the
        // entry is chosen and gives select() a null pointer if the model is gone.
        entry.setAction([weak = presentation_, chosen] {
            auto model = weak.lock();
            PCM91ZoomCornerGesture::select(model.get(), chosen);
        });
        menu.addItem(std::move(entry));
    }
    return menu;
}

void PCM91ZoomCornerControl::mouseUp(const juce::MouseEvent&)
{
    if (!gesture_.mouseUp())
        return;
    // Opens at the handle's top-right corner, nothing preselected.
    const auto corner = localPointToGlobal(juce::Point<int>(getWidth(), 0));
    zoomMenu().showMenuAsync(juce::PopupMenu::Options().withTargetScreenArea({corner.x, corner.y, 1, 1}));
}

} // namespace ostrel
