/*
 * Follows the top-level window this component sits in, hands it to the presentation model and
 * shows or hides the top chrome to suit the zoom tier. Changes of parent arrive through
 * parentHierarchyChanged() and changes of tier through the subscription; both can reach
 * updateToolbarVisibility(), which keeps at most one message pending. applyToolbarVisibility()
 * then runs from the message loop and compares the state again before it acts.
 */
#include "ui/window/PCM91WindowPresentationBridge.h"

namespace ostrel {

PCM91WindowPresentationBridge::PCM91WindowPresentationBridge(std::weak_ptr<CantorelPresentationModel> presentation,
                                                             TopChrome topChrome)
    : presentation_(std::move(presentation)), topChrome_(std::move(topChrome))
{
    setInterceptsMouseClicks(false, false);
    setAccessible(false);
    if (auto model = presentation_.lock()) {
        showsTopChrome_ = model->zoomTier.get() != CantorelZoomTier::compact;
        // The tier is announced before it changes: read the new one from the announcement.
        tierSubscription_ = model->zoomTier.sink([this](const CantorelZoomTier& tier) {
            showsTopChrome_ = tier != CantorelZoomTier::compact;
            updateToolbarVisibility();
        });
    }
}

PCM91WindowPresentationBridge::~PCM91WindowPresentationBridge()
{
    removeObservers();
}

void PCM91WindowPresentationBridge::parentHierarchyChanged()
{
    auto* top = getTopLevelComponent();
    // A top-level component that is not on the desktop is only the root of a component tree, so it
    // counts as no window.
    moveToWindow(top != this && top->isOnDesktop() ? top : nullptr);
}

void PCM91WindowPresentationBridge::moveToWindow(juce::Component* window)
{
    // Reparenting further up also lands here, so the same window must not be attached a second
    // time.
    if (window != nullptr && window == observed_.getComponent())
        return;
    removeObservers();
    if (window == nullptr)
        return;
    window_ = std::make_shared<JucePresentationWindow>(*window);
    observed_ = window;
    window->addComponentListener(this);
    if (auto model = presentation_.lock())
        model->attach(window_);
    updateToolbarVisibility();
}

void PCM91WindowPresentationBridge::removeObservers()
{
    if (auto* window = observed_.getComponent())
        window->removeComponentListener(this);
    observed_ = nullptr;
}

void PCM91WindowPresentationBridge::componentMovedOrResized(juce::Component&, bool, bool wasResized)
{
    if (!wasResized)
        return;
    if (auto model = presentation_.lock(); model && window_)
        model->attach(window_);
}

void PCM91WindowPresentationBridge::componentBeingDeleted(juce::Component&)
{
    removeObservers();
}

void PCM91WindowPresentationBridge::updateToolbarVisibility()
{
    if (observed_ == nullptr || !topChrome_.isVisible || !topChrome_.setVisible)
        return;
    // If the tier turns compact and back before the message runs, applyToolbarVisibility() finds
    // the chrome already right and does nothing.
    if (topChrome_.isVisible() == showsTopChrome_ || toolbarUpdateIsScheduled_)
        return;
    toolbarUpdateIsScheduled_ = true;
    // The message can run after the bridge is gone; the expired pointer stops it before it touches
    // this.
    std::weak_ptr<int> alive = lifetime_;
    juce::MessageManager::callAsync([this, alive] {
        if (alive.expired())
            return;
        toolbarUpdateIsScheduled_ = false;
        applyToolbarVisibility();
    });
}

void PCM91WindowPresentationBridge::applyToolbarVisibility()
{
    if (observed_ == nullptr || !window_ || topChrome_.isVisible() == showsTopChrome_)
        return;
    // Read before the chrome changes, since showing or hiding it may alter the window's frame.
    const auto remembered = window_->frame();
    topChrome_.setVisible(showsTopChrome_);
    auto model = presentation_.lock();
    if (!model)
        return;
    if (window_->isFullScreen()) {
        model->attach(window_);
        return;
    }
    // The chrome came or went inside the window: its outer frame stays where it was.
    model->requestFrame(model->pendingFrameSize().value_or(remembered.size()), window_, remembered);
}

} // namespace ostrel
