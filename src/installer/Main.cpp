#include "installer/Ostrel91InstallerApp.h"
#include "installer/engine/CommandLineInstall.h"
#include "installer/engine/InstallerCommandLine.h"
#include "installer/engine/LocalInstallerSystem.h"
#include "installer/view/WindowSnapshot.h"

#include <cstdio>
#include <iostream>

namespace {

juce::JUCEApplicationBase* createInstallerApp()
{
    // JUCE takes ownership of the application object.
    return new ostrel::Ostrel91InstallerApp();
}

int installFromCommandLine(const ostrel::InstallerCommandLine& commandLine)
{
    const auto locations = ostrel::InstallLocations::fromPaths(ostrel::AppPaths::fromEnvironment());
    return ostrel::CommandLineInstall::run(
        commandLine, ostrel::LocalInstallerSystem::installerPayloadFolder(), locations,
        std::make_shared<ostrel::LocalInstallerSystem>(locations.applicationLock), std::cout, std::cerr);
}

} // namespace

// The command line is decided here, before JUCE starts: the command-line install never opens the
// display, and the snapshot draws without a window.
int main(int argc, char* argv[])
{
    const ostrel::InstallerCommandLine commandLine{{argv, argv + argc}};
    switch (commandLine.start()) {
    case ostrel::InstallerStart::help: std::fputs(ostrel::InstallerCommandLine::usage().c_str(), stdout); return 0;
    case ostrel::InstallerStart::install: return installFromCommandLine(commandLine);
    case ostrel::InstallerStart::snapshot: return ostrel::WindowSnapshot::render(*commandLine.value("--snapshot"));
    case ostrel::InstallerStart::window: break;
    }
    juce::JUCEApplicationBase::createInstance = &createInstallerApp;
    return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
}
