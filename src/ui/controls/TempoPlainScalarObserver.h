#pragma once

#include "editor/controls/TempoPlainScalarObserverAttachment.h"
#include "editor/session/EditorSessionView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ostrel {

// The session as the tempo memory looks at it.
class EditorSessionTempoSource final : public TempoPlainScalarSessionSource {
public:
    explicit EditorSessionTempoSource(std::shared_ptr<EditorSessionView> session) : session_(std::move(session)) {}
    TempoPlainScalarContext tempoPlainScalarContext() const override { return session_->tempoPlainScalarContext(); }
    std::optional<PCMEffect> effect() const override { return session_->effect(); }
    bool isReadingCurrentBuffer() const override { return session_->isReadingCurrentBuffer(); }
    bool isCreativeRandomBusy() const override { return session_->isCreativeRandomBusy(); }
    Signal<>& objectWillChange() override { return session_->objectWillChange(); }

private:
    std::shared_ptr<EditorSessionView> session_;
};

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
