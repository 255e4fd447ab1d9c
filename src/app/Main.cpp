#include "app/CantorelApp.h"

#include "platform/AppPaths.h"
#include "platform/InstanceActivationSocket.h"
#include "platform/SingleInstanceLock.h"

#include <cstdio>

JUCE_CREATE_APPLICATION_DEFINE(ostrel::CantorelApp)

int main(int argc, char* argv[])
{
    const auto paths = ostrel::AppPaths::fromEnvironment();
    // One copy per user, held for the whole run. A later launch asks the running copy to come
    // forward and ends here, before it has touched the display, MIDI or any file. Only a lock that
    // another process holds means that: a lock file that cannot be used (a folder that cannot be
    // written, another user's file in the shared temporary folder) says nothing about other
    // copies, so the program starts without the guard and says why.
    const auto lockFile = ostrel::SingleInstanceLock::defaultPath(paths);
    std::error_code error;
    const auto lock = ostrel::SingleInstanceLock::acquire(lockFile, error);
    if (!lock) {
        if (ostrel::SingleInstanceLock::heldByAnotherProcess(error)) {
            ostrel::InstanceActivationSocket::requestActivation(ostrel::InstanceActivationSocket::defaultPath(paths));
            return 0;
        }
        const std::string note = "Could not use the lock file " + lockFile.string() + " (" + error.message()
            + "); Ostrel 91 starts without the check for another running copy.";
        std::fprintf(stderr, "%s\n", note.c_str());
        ostrel::CantorelApp::noteStartupProblem(note);
    }
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
}
