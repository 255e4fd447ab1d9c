/*
 * Runs the installer's window from launch to quit. initialise builds the two queues, then the
 * model that is given both, then the window that shows the model; shutdown releases them in
 * reverse. A folder request from the model opens a modal panel and is answered before the call
 * returns. The close button and the view's quit callback both end in systemRequestedQuit, which
 * stops JUCE's message loop and so leads to shutdown.
 */
#include "installer/Ostrel91InstallerApp.h"
#include "toolkit/X11Events.h"

#include "installer/view/InstallerView.h"

namespace ostrel {

namespace {

// The folder panel asks for a folder only, with the component's hint and "Choose".
class FolderBrowser final : public juce::FileBrowserComponent {
public:
    FolderBrowser(const juce::File& start, juce::String verb)
        : juce::FileBrowserComponent(juce::FileBrowserComponent::openMode |
                                         juce::FileBrowserComponent::canSelectDirectories,
                                     start, nullptr, nullptr),
          verb_(std::move(verb))
    {
    }
    // The dialog box labels its confirm button with this text; the base class would say "Open" in
    // open mode.
    juce::String getActionVerb() const override { return verb_; }

private:
    juce::String verb_;
};

// Calls `answer` exactly once, before returning: with the chosen folder, or with nullopt when the
// panel is cancelled or nothing is selected.
void runFolderPanel(const InstallerModel::FolderPanelRequest& request,
                    const std::function<void(std::optional<std::filesystem::path>)>& answer)
{
    // fromUTF8 keeps folder names such as "Müsik" intact; juce::String's plain char* constructor
    // expects ASCII.
    const auto start = request.startFolder ? juce::File(juce::String::fromUTF8(request.startFolder->c_str()))
                                           : juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    FolderBrowser browser(start, juce::String::fromUTF8(request.prompt.c_str()));
    // The panel refers to `browser` without owning it, so the browser is declared first and
    // destroyed last.
    juce::FileChooserDialogBox panel(juce::String::fromUTF8(request.title.c_str()),
                                     juce::String::fromUTF8(request.message.c_str()), browser, false,
                                     juce::Colours::white);
    // show blocks in a nested message loop until the panel closes, which is why both objects can
    // live on the stack. The count is checked before file 0 is read.
    if (panel.show(640, 480) && browser.getNumSelectedFiles() > 0)
        answer(std::filesystem::path(browser.getSelectedFile(0).getFullPathName().toStdString()));
    else
        answer(std::nullopt);
}

} // namespace

class Ostrel91InstallerApp::Window final : public juce::DocumentWindow {
public:
    explicit Window(std::shared_ptr<InstallerModel> model)
        : juce::DocumentWindow("Ostrel 91", juce::Colours::white,
                               juce::DocumentWindow::closeButton | juce::DocumentWindow::minimiseButton)
    {
        setUsingNativeTitleBar(true);
        auto view = std::make_unique<InstallerView>(std::move(model), [] {
            if (auto* app = juce::JUCEApplication::getInstance())
                app->systemRequestedQuit();
        });
        setBackgroundColour(view->findColour(juce::ResizableWindow::backgroundColourId));
        // The window follows the content's height.
        setContentOwned(view.release(), true);
        setResizable(false, false);
        // setContentOwned has already sized the window to its content, so passing the current size
        // back only moves it to the centre.
        centreWithSize(getWidth(), getHeight());
        setVisible(true);
        x11::dispatchEventsReadDuringCalls();
    }

    // Only asks the application to quit. The window must not delete itself here, because window_
    // owns it and shutdown releases it.
    void closeButtonPressed() override
    {
        if (auto* app = juce::JUCEApplication::getInstance())
            app->systemRequestedQuit();
    }

private:
    x11::Utf8WindowName utf8Name_{*this};
};

// Constructor and destructor are defined here because the header only declares Window, and
// unique_ptr needs the complete type to delete it.
Ostrel91InstallerApp::Ostrel91InstallerApp() = default;

Ostrel91InstallerApp::~Ostrel91InstallerApp() = default;

void Ostrel91InstallerApp::initialise(const juce::String&)
{
    mainQueue_ = std::make_unique<JuceMainQueue>();
    background_ = std::make_unique<ThreadSerialQueue>("com.cantorel.installer");
    model_ = InstallerModel::createForCurrentUser(*mainQueue_, *background_, runFolderPanel);
    window_ = std::make_unique<Window>(model_);
}

void Ostrel91InstallerApp::shutdown()
{
    window_.reset();
    model_.reset();
    // Waits for an install that is still running: it is never cut off half-way.
    background_.reset();
    // Goes last, so the main queue still exists while background_ is being waited for.
    mainQueue_.reset();
}

void Ostrel91InstallerApp::systemRequestedQuit()
{
    quit();
}

} // namespace ostrel
