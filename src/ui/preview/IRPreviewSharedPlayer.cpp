/*
 * Registers a recipe for the process-wide preview player rather than handing back a player. In a
 * plug-in the library first gets extra folders to search; the recipe then joins queue, settings
 * and sound output and runs the caller's setup on the result.
 */
#include "ui/preview/IRPreviewSharedPlayer.h"

#include "editor/preview/IRPreviewFFTPlans.h"
#include "editor/preview/IRPreviewPlayer.h"
#include "platform/AppPaths.h"
#include "platform/UserDefaults.h"
#include "ui/preview/JuceIRPreviewAudioOutput.h"

namespace ostrel {

void installSharedIRPreviewPlayer(MainQueue& queue, std::shared_ptr<UserDefaults> defaults, bool inPlugin,
                                  std::optional<std::filesystem::path> locatedApplication,
                                  const std::filesystem::path& home, std::function<void(IRPreviewPlayer&)> configure)
{
    if (inPlugin)
        IRPreviewLibrary::setSharedFallbackFolders([defaults, locatedApplication, home] {
            // Everything this needs is captured by value, so it stays usable after the arguments
            // of the call are gone.
            return IRPreviewLibrary::pluginFolders(*defaults, locatedApplication, home);
        });
    // Only the queue is held by reference.
    IRPreviewPlayer::installShared([&queue, defaults, configure] {
        // The convolution's measured FFT plans outlive the process in the user's cache.
        IRPreviewFFTPlans::useWisdomFile(AppPaths::fromEnvironment().fftWisdomFile());
        IRPreviewPlayerEnvironment environment;
        environment.mainQueue = &queue;
        environment.defaults = defaults;
        environment.output = std::make_shared<JuceIRPreviewAudioOutput>();
        auto player = IRPreviewPlayer::create(std::move(environment));
        if (configure)
            configure(*player);
        return player;
    });
}

} // namespace ostrel
