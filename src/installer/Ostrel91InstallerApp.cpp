#include "installer/Ostrel91InstallerApp.h"

namespace ostrel {

class Ostrel91InstallerApp::Window final : public juce::DocumentWindow {
public:
    static constexpr int defaultWidth = 640;
    static constexpr int defaultHeight = 600;

    Window()
        : juce::DocumentWindow("Ostrel 91 Installer",
                               juce::Desktop::getInstance().getDefaultLookAndFeel().findColour(
                                   juce::ResizableWindow::backgroundColourId),
                               juce::DocumentWindow::closeButton | juce::DocumentWindow::minimiseButton)
    {
        setUsingNativeTitleBar(true);
        auto content = std::make_unique<juce::Component>();
        content->setSize(defaultWidth, defaultHeight);
        setContentOwned(content.release(), true);
        centreWithSize(getWidth(), getHeight());
        setVisible(true);
    }

    void closeButtonPressed() override
    {
        if (auto* app = juce::JUCEApplication::getInstance())
            app->systemRequestedQuit();
    }
};

Ostrel91InstallerApp::Ostrel91InstallerApp() = default;

Ostrel91InstallerApp::~Ostrel91InstallerApp() = default;

void Ostrel91InstallerApp::initialise(const juce::String&)
{
    window_ = std::make_unique<Window>();
}

void Ostrel91InstallerApp::shutdown()
{
    window_.reset();
}

void Ostrel91InstallerApp::systemRequestedQuit()
{
    quit();
}

} // namespace ostrel
