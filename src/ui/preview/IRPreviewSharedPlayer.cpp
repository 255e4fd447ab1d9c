#include "ui/preview/IRPreviewSharedPlayer.h"

#include "editor/preview/IRPreviewPlayer.h"
#include "platform/UserDefaults.h"
#include "ui/preview/JuceIRPreviewAudioOutput.h"

namespace ostrel {

void installSharedIRPreviewPlayer(MainQueue& queue, std::shared_ptr<UserDefaults> defaults, bool inPlugin,
                                  const std::filesystem::path& dataHome)
{
    if (inPlugin)
        IRPreviewLibrary::setSharedFallbackFolders(
            [defaults, dataHome] { return IRPreviewLibrary::pluginFolders(*defaults, dataHome); });
    IRPreviewPlayer::installShared([&queue, defaults] {
        IRPreviewPlayerEnvironment environment;
        environment.mainQueue = &queue;
        environment.defaults = defaults;
        environment.output = std::make_shared<JuceIRPreviewAudioOutput>();
        return IRPreviewPlayer::create(std::move(environment));
    });
}

} // namespace ostrel
