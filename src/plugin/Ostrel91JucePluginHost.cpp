#include "plugin/Ostrel91JucePluginHost.h"

#include "plugin/editor/Ostrel91ScaledView.h"
#include "editor/preview/IRPreviewPlayer.h"
#include "editor/session/EditorSessionView.h"
#include "plugin/shared/Ostrel91Control.h"
#include "plugin/shared/Ostrel91PluginHost.h"
#include "plugin/shared/Ostrel91PreviewSink.h"
#include "ui/preview/IRPreviewSharedPlayer.h"
#include "toolkit/JuceMainQueue.h"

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
        auto host = std::make_shared<Ostrel91PluginHost>(std::move(setup));
        Ostrel91PluginHost::install(host);
        installPreviewPlayer(host);
    }
    ~JucePluginHostHolder() override
    {
        // The player goes before the queue it plays on.
        IRPreviewPlayer::installShared({});
        Ostrel91PluginHost::install(nullptr);
        clearSingletonInstance();
    }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL(JucePluginHostHolder)

private:
    // Previews play through the instance that drives the device while the DAW runs its audio,
    // else on the system's audio output; the lines go to that instance's log.
    void installPreviewPlayer(const std::shared_ptr<Ostrel91PluginHost>& host)
    {
        const auto home = std::getenv("HOME");
        std::weak_ptr<Ostrel91PluginHost> weak = host;
        const auto configure = [weak](IRPreviewPlayer& player) {
            const std::function<void(const std::string&)> log = [weak](const std::string& line) {
                if (auto h = weak.lock())
                    if (auto control = h->coordinator().activeControl())
                        if (auto session = control->session.lock())
                            session->log(line);
            };
            player.setLog(log);
            player.setRouteThroughPlugin([weak, log](const IRPreviewClip& clip) {
                auto h = weak.lock();
                return h && ostrel91RoutePreviewThroughPlugin(h->coordinator(), clip, log);
            });
            player.setStopThroughPlugin([weak] {
                if (auto h = weak.lock())
                    ostrel91StopPluginPreview(h->coordinator());
            });
        };
        installSharedIRPreviewPlayer(queue_, host->setup().session.defaults, true, std::nullopt,
                                     home ? std::filesystem::path(home) : std::filesystem::path(), configure);
    }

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
