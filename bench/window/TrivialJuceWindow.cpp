// The start benchmark's reference: the least a JUCE program does to show a window of the
// application's Full size, a plain fill with no text, timed to its first frame like the application.
#include "app/developer/FirstFrameProbe.h"

#include <cstdlib>
#include <memory>

namespace {

class TrivialWindow final : public juce::JUCEApplication {
public:
    const juce::String getApplicationName() override { return "Trivial JUCE Window"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise(const juce::String&) override
    {
        window_ = std::make_unique<juce::DocumentWindow>("Trivial JUCE Window", juce::Colours::black,
                                                         juce::DocumentWindow::allButtons);
        window_->setUsingNativeTitleBar(true);
        window_->centreWithSize(1440, 900);
        const char* launched = std::getenv("PCM91_START_BENCHMARK_LAUNCHED");
        probe_ = std::make_unique<ostrel::FirstFrameProbe>(launched ? std::atoll(launched) : 0);
        window_->addAndMakeVisible(*probe_);
        window_->setVisible(true);
    }
    void shutdown() override
    {
        probe_.reset();
        window_.reset();
    }

private:
    std::unique_ptr<juce::DocumentWindow> window_;
    std::unique_ptr<ostrel::FirstFrameProbe> probe_;
};

} // namespace

START_JUCE_APPLICATION(TrivialWindow)
