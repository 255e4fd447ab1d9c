#pragma once

#include "editor/presentation/CantorelPresentationModel.h"
#include "ui/window/JucePresentationWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ostrel {

// An invisible view that ties the presentation model to the real window: once it sits in a
// window it attaches that window to the model and re-attaches it after every resize, and it shows
// the window's top chrome (its tool bar) only outside the compact tier, keeping the window's outer
// frame where it was when the chrome comes or goes. Main thread only.
class PCM91WindowPresentationBridge final : public juce::Component, private juce::ComponentListener {
public:
    // The window's top chrome: whether it shows, and showing or hiding it. Without one there is
    // nothing to show or hide.
    struct TopChrome {
        std::function<bool()> isVisible;
        std::function<void(bool)> setVisible;
    };

    explicit PCM91WindowPresentationBridge(std::weak_ptr<CantorelPresentationModel> presentation,
                                           TopChrome topChrome = {});
    ~PCM91WindowPresentationBridge() override;

    bool showsTopChrome() const { return showsTopChrome_; }
    // The window the bridge attached, while it sits in one.
    std::shared_ptr<JucePresentationWindow> attachedWindow() const { return window_; }

    void parentHierarchyChanged() override;

private:
    void componentMovedOrResized(juce::Component&, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted(juce::Component&) override;
    void moveToWindow(juce::Component* window);
    void removeObservers();
    void updateToolbarVisibility();
    void applyToolbarVisibility();

    std::weak_ptr<CantorelPresentationModel> presentation_;
    TopChrome topChrome_;
    bool showsTopChrome_ = true;
    juce::Component::SafePointer<juce::Component> observed_;
    std::shared_ptr<JucePresentationWindow> window_;
    bool toolbarUpdateIsScheduled_ = false;
    Subscription tierSubscription_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace ostrel
