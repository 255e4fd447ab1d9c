#pragma once

#include "platform/InstanceActivationSocket.h"
#include "toolkit/JuceMainQueue.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

namespace ostrel {

class Ostrel91Shell;
class Ostrel91SignalWatch;
class ResolvedTypefaceLook;

// The application "Ostrel 91": the main queue on the message thread and the shell with its window.
// It runs only in the copy that holds the single-instance lock (main() takes it); on its door a
// later launch asks this copy to come forward.
class CantorelApp final : public juce::JUCEApplication {
public:
    CantorelApp();
    ~CantorelApp() override;

    const juce::String getApplicationName() override { return "Ostrel 91"; }
    const juce::String getApplicationVersion() override { return OSTREL_VERSION; }
    // Only one instance runs, but that is decided by our own lock file, not by JUCE.
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise(const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

    // A problem found before the application object exists (main() and the lock); it goes to the
    // diagnostic log once the session has one.
    static void noteStartupProblem(std::string problem);

private:
    // The look the toolkit asks for typefaces; set before the first text is measured.
    std::unique_ptr<ResolvedTypefaceLook> typefaces_;
    std::unique_ptr<InstanceActivationSocket> door_;
    std::unique_ptr<JuceMainQueue> mainQueue_;
    std::unique_ptr<Ostrel91Shell> shell_;
    std::unique_ptr<Ostrel91SignalWatch> signals_;
    std::unique_ptr<juce::Component> startProbe_; // a developer build's start benchmark
};

} // namespace ostrel
