#include "installer/engine/InstallerCommandLine.h"
#include "installer/Ostrel91InstallerApp.h"

#include <cstdio>

namespace {

juce::JUCEApplicationBase* createInstallerApp()
{
    // JUCE takes ownership of the application object.
    return new ostrel::Ostrel91InstallerApp();
}

} // namespace

// The command line is decided here, before JUCE starts: the window-less modes never open the display.
int main(int argc, char* argv[])
{
    const ostrel::InstallerCommandLine commandLine{{argv, argv + argc}};
    switch (commandLine.start()) {
    case ostrel::InstallerStart::help: std::fputs(ostrel::InstallerCommandLine::usage().c_str(), stdout); return 0;
    case ostrel::InstallerStart::install:
        std::fputs("ostrel91-installer: the command-line install is not available in this build\n", stderr);
        return 1;
    case ostrel::InstallerStart::snapshot:
        std::fputs("ostrel91-installer: the window snapshot is not available in this build\n", stderr);
        return 1;
    case ostrel::InstallerStart::window: break;
    }
    juce::JUCEApplicationBase::createInstance = &createInstallerApp;
    return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
}
