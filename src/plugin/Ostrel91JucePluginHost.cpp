#include "plugin/Ostrel91JucePluginHost.h"

#include "plugin/editor/Ostrel91ScaledView.h"
#include "plugin/shared/Ostrel91PluginHost.h"
#include "ui/JuceMainQueue.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace ostrel {

namespace {

std::string processName()
{
    std::ifstream comm("/proc/self/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// Lives from the first instance until JUCE shuts down; then the shared side loses its host, and
// the queue goes while the message thread still exists.
class JucePluginHostHolder final : public juce::DeletedAtShutdown {
public:
    JucePluginHostHolder()
    {
        Ostrel91PluginHost::Setup setup;
        setup.session.mainQueue = &queue_;
        setup.processName = processName();
        setup.processID = static_cast<int>(::getpid());
        setup.environmentVariable = [](const std::string& name) -> std::optional<std::string> {
            if (const char* value = std::getenv(name.c_str()))
                return std::string(value);
            return std::nullopt;
        };
        setup.pluginVersion = JucePlugin_VersionString;
        setup.makeEditorView = [](const std::shared_ptr<Ostrel91PluginInstance>& instance) -> std::shared_ptr<void> {
            // Handed out as a component, which the processor's editor embeds.
            std::shared_ptr<juce::Component> view = std::make_shared<Ostrel91ScaledView>(instance);
            return std::shared_ptr<void>(view, view.get());
        };
        Ostrel91PluginHost::install(std::make_shared<Ostrel91PluginHost>(std::move(setup)));
    }
    ~JucePluginHostHolder() override
    {
        Ostrel91PluginHost::install(nullptr);
        clearSingletonInstance();
    }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL(JucePluginHostHolder)

private:
    JuceMainQueue queue_;
};

JUCE_IMPLEMENT_SINGLETON(JucePluginHostHolder)

} // namespace

void ostrel91InstallJucePluginHost()
{
    if (juce::MessageManager::existsAndIsCurrentThread()) {
        JucePluginHostHolder::getInstance();
        return;
    }
    // The queue belongs to the message thread: make it there.
    juce::MessageManager::getInstance()->callFunctionOnMessageThread(
        [](void*) -> void* {
            JucePluginHostHolder::getInstance();
            return nullptr;
        },
        nullptr);
}

} // namespace ostrel
