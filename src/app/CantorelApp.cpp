#include "app/CantorelApp.h"

namespace ostrel {

void CantorelApp::initialise(const juce::String&)
{
    mainQueue_ = std::make_unique<JuceMainQueue>();
    mainWindow_ = std::make_unique<MainWindow>([] {
        if (auto* app = juce::JUCEApplication::getInstance())
            app->systemRequestedQuit();
    });
}

void CantorelApp::shutdown()
{
    // The window may hold work on the queue: it goes first.
    mainWindow_.reset();
    mainQueue_.reset();
}

void CantorelApp::systemRequestedQuit()
{
    quit();
}

} // namespace ostrel
