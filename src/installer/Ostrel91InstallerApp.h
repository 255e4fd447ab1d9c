#pragma once

#include "installer/engine/InstallerModel.h"
#include "platform/SerialQueue.h"
#include "toolkit/JuceMainQueue.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ostrel {

// The installer's window mode: one window, "Ostrel 91", as high as its content; closing it, Quit
// or Open Ostrel 91 ends the program. An install still running then finishes first.
class Ostrel91InstallerApp final : public juce::JUCEApplication {
public:
    Ostrel91InstallerApp();
    ~Ostrel91InstallerApp() override;

    const juce::String getApplicationName() override { return "Ostrel 91 Installer"; }
    const juce::String getApplicationVersion() override { return OSTREL_VERSION; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise(const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

private:
    class Window;
    std::unique_ptr<JuceMainQueue> mainQueue_;
    std::unique_ptr<ThreadSerialQueue> background_;
    std::shared_ptr<InstallerModel> model_;
    std::unique_ptr<Window> window_;
};

} // namespace ostrel
