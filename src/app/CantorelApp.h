#pragma once

#include "ui/JuceMainQueue.h"
#include "ui/MainWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ostrel {

// The application "Ostrel 91": owns the main queue on the message thread and the one main window.
class CantorelApp final : public juce::JUCEApplication {
public:
    CantorelApp() = default;

    const juce::String getApplicationName() override { return "Ostrel 91"; }
    const juce::String getApplicationVersion() override { return OSTREL_VERSION; }
    // Only one instance runs, but that is decided by our own lock file, not by JUCE.
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise(const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

    // The queue that the session, the transport and the views run on.
    MainQueue& mainQueue() { return *mainQueue_; }

private:
    std::unique_ptr<JuceMainQueue> mainQueue_;
    std::unique_ptr<MainWindow> mainWindow_;
};

} // namespace ostrel
