#pragma once

#include "app/developer/BenchmarkMessageLoop.h"
#include "editor/presentation/AppSection.h"
#include "editor/presentation/CantorelPresentationModel.h"
#include "editor/session/EditorSessionViewAdapter.h"
#include "ui/controls/PCM91Theme.h"
#include "ui/main/ContentView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace ostrel {

// Lets the message loop run for a while: the session's work, the views' refreshes, deferred frames.
inline void runMessageLoop(double seconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(std::max(1, int(std::lround(seconds * 1000))));
}

// The editor's real views for a session, in a host that stands for the window: off the screen until
// it is put on the desktop. Rendering into an image stands for the window's display pass. Like the
// window, it draws its content with the editor's theme.
class BenchmarkEditorHost final : public juce::Component {
public:
    BenchmarkEditorHost(std::shared_ptr<EditorSession> session, UserDefaults& defaults,
                        std::shared_ptr<UserDefaults> sharedDefaults, MainQueue& queue, AppSection section,
                        CantorelSize size)
        : presentation_(std::make_shared<CantorelPresentationModel>(defaults, queue))
    {
        presentation_->updateForFrameSize(size);
        ContentView::Services services;
        services.session = std::make_shared<EditorSessionViewAdapter>(std::move(session));
        services.presentation = presentation_;
        services.defaults = std::move(sharedDefaults);
        services.mainQueue = &queue;
        content_ = std::make_unique<ContentView>(std::move(services));
        content_->setLookAndFeel(&theme_);
        content_->state().select(section);
        // Opaque like the window, whose content covers it: its image is not cleared before a paint.
        setOpaque(true);
        addAndMakeVisible(*content_);
        setSize(int(size.width), int(size.height));
    }

    ContentView& content() { return *content_; }
    CantorelPresentationModel& presentation() { return *presentation_; }

    // Lays the views out at `size` and draws them, as a window does after a resize.
    void resizeAndRender(CantorelSize size)
    {
        setSize(int(size.width), int(size.height));
        render();
    }
    void render()
    {
        if (canvas_.getWidth() < getWidth() || canvas_.getHeight() < getHeight())
            canvas_ = juce::Image(juce::Image::ARGB, std::max(getWidth(), 1), std::max(getHeight(), 1), true);
        juce::Graphics g(canvas_);
        paintEntireComponent(g, true);
    }

    // The host is the window: a frame change is a resize of it. Counted, with how deeply a frame
    // change happened inside another.
    int frameChangeCount = 0;
    int setFrameDepth = 0;
    int maximumSetFrameDepth = 0;

    void resized() override
    {
        ++setFrameDepth;
        maximumSetFrameDepth = std::max(maximumSetFrameDepth, setFrameDepth);
        ++frameChangeCount;
        content_->setBounds(getLocalBounds());
        --setFrameDepth;
    }

private:
    // Declared before the content, so that it outlives it.
    PCM91Theme theme_;
    std::shared_ptr<CantorelPresentationModel> presentation_;
    std::unique_ptr<ContentView> content_;
    juce::Image canvas_;
};

} // namespace ostrel
