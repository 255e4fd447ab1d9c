#include "app/CantorelApp.h"

#include "platform/AppPaths.h"
#include "platform/InstanceActivationSocket.h"
#include "platform/SingleInstanceLock.h"

JUCE_CREATE_APPLICATION_DEFINE(ostrel::CantorelApp)

int main(int argc, char* argv[])
{
    const auto paths = ostrel::AppPaths::fromEnvironment();
    // One copy per user, held for the whole run. A later launch asks the running copy to come
    // forward and ends here, before it has touched the display, MIDI or any file.
    const auto lock = ostrel::SingleInstanceLock::acquire(ostrel::SingleInstanceLock::defaultPath(paths));
    if (!lock) {
        ostrel::InstanceActivationSocket::requestActivation(ostrel::InstanceActivationSocket::defaultPath(paths));
        return 0;
    }
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
}
