#include "ui/preview/IRPreviewSharedPlayer.h"

#include "editor/preview/IRPreviewPlayer.h"
#include "platform/UserDefaults.h"
#include "ui/preview/JuceIRPreviewAudioOutput.h"

namespace ostrel {

void installSharedIRPreviewPlayer(MainQueue& queue, std::shared_ptr<UserDefaults> defaults, bool inPlugin,
                                  std::optional<std::filesystem::path> locatedApplication,
                                  const std::filesystem::path& home)
{
    if (inPlugin)
        IRPreviewLibrary::setSharedFallbackFolders([defaults, locatedApplication, home] {
            return IRPreviewLibrary::pluginFolders(*defaults, locatedApplication, home);
        });
    IRPreviewPlayer::installShared([&queue, defaults] {
        IRPreviewPlayerEnvironment environment;
        environment.mainQueue = &queue;
        environment.defaults = defaults;
        environment.output = std::make_shared<JuceIRPreviewAudioOutput>();
        return IRPreviewPlayer::create(std::move(environment));
    });
}

} // namespace ostrel
