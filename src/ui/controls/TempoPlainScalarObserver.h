#pragma once

#include "editor/controls/TempoPlainScalarObserverAttachment.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ostrel {

// Attached by the main content view to its content: keeps the window's tempo plain-value memory
// in step with the session, and takes a fresh look at the session whenever the content comes on
// screen (it or any of its parents shown, or put in a window). Lives as long as the view.
// Header-only: it is small, and every JUCE source file costs the build dearly.
class TempoPlainScalarObserver final : private juce::ComponentMovementWatcher {
public:
    TempoPlainScalarObserver(juce::Component& content, MainQueue& queue,
                             std::shared_ptr<TempoPlainScalarSessionSource> session,
                             std::shared_ptr<TempoPlainScalarMemory> memory)
        : juce::ComponentMovementWatcher(&content), content_(content),
          attachment_(queue, std::move(session), std::move(memory))
    {
        look();
    }

    const TempoPlainScalarObserverAttachment& attachment() const { return attachment_; }

private:
    void componentMovedOrResized(bool, bool) override {}
    void componentPeerChanged() override { look(); }
    void componentVisibilityChanged() override { look(); }
    void look() { attachment_.setContentShowing(content_.isShowing()); }

    juce::Component& content_;
    TempoPlainScalarObserverAttachment attachment_;
};

} // namespace ostrel
