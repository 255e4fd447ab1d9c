#include "app/CantorelApp.h"

#include "app/Ostrel91SignalWatch.h"
#include "app/developer/Ostrel91DeveloperTools.h"
#include "protocol/PCM91DeveloperEnvironment.h"
#include "ui/controls/ResolvedTypefaces.h"
#include "ui/window/MainWindow.h"
#include "ui/shell/Ostrel91Shell.h"

#include <utility>

namespace ostrel {

namespace {

// Written by main() before the message loop starts, read once by initialise().
std::vector<std::string>& startupProblems()
{
    static std::vector<std::string> problems;
    return problems;
}

void requestQuit()
{
    juce::MessageManager::callAsync([] {
        if (auto* app = juce::JUCEApplication::getInstance())
            app->systemRequestedQuit();
    });
}

} // namespace

void CantorelApp::noteStartupProblem(std::string problem)
{
    startupProblems().push_back(std::move(problem));
}

CantorelApp::CantorelApp() = default;
CantorelApp::~CantorelApp() = default;

void CantorelApp::initialise(const juce::String&)
{
    // main() holds the single-instance lock: no other copy of the application runs.
    const auto paths = AppPaths::fromEnvironment();
    // Meeting the display, the toolkit asks the desktop for its theme and scale factor by running
    // gsettings and dconf, forked from this process. The child allocates before it runs them, and
    // a child forked while another thread holds the allocator's lock waits for it for ever (so
    // under AddressSanitizer, whose allocator has no fork handlers), still holding the
    // single-instance lock. So that is done before this program starts any thread of its own.
    juce::Desktop::getInstance();
    typefaces_ = std::make_unique<ResolvedTypefaceLook>();
    juce::LookAndFeel::setDefaultLookAndFeel(typefaces_.get());
    mainQueue_ = std::make_unique<JuceMainQueue>();
    signals_ = std::make_unique<Ostrel91SignalWatch>(&requestQuit);

    // A developer build may be asked for a benchmark or the guide's pictures instead of the window.
    const auto& developer = PCM91DeveloperEnvironment::current();
    if (const auto status = Ostrel91DeveloperTools::runRequested(developer, *mainQueue_, paths)) {
        setApplicationReturnValue(*status);
        quit();
        return;
    }

    Ostrel91Shell::Services services;
    services.developerEnvironment = developer;
    services.mainQueue = mainQueue_.get();
    services.paths = paths;
    services.quit = &requestQuit;
    services.startupProblems = std::exchange(startupProblems(), {});
    shell_ = std::make_unique<Ostrel91Shell>(std::move(services));
    startProbe_ = Ostrel91DeveloperTools::startProbe(developer, shell_->window());

    door_ = InstanceActivationSocket::listen(InstanceActivationSocket::defaultPath(paths), [] {
        juce::MessageManager::callAsync([] {
            if (auto* app = dynamic_cast<CantorelApp*>(juce::JUCEApplication::getInstance()); app && app->shell_)
                app->shell_->comeForward();
        });
    });
}

void CantorelApp::shutdown()
{
    door_.reset();
    if (shell_)
        shell_->saveState();
    // The window and the session may hold work on the queue: they go first.
    startProbe_.reset();
    shell_.reset();
    signals_.reset();
    mainQueue_.reset();
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    typefaces_.reset();
}

void CantorelApp::systemRequestedQuit()
{
    quit();
}

} // namespace ostrel
