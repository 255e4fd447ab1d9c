#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace ostrel {

class IRPreviewPlayer;
class MainQueue;
class UserDefaults;

// Makes the process's preview player (IRPreviewPlayer::shared()) play on the machine's sound
// output. The application calls it once at start with its main queue and settings. The plug-in
// passes `inPlugin`, the application folder it located (if any) and the home folder, so that the
// player also finds the impulse responses of the installed application. The main queue must
// outlive the player: IRPreviewPlayer::installShared({}) at shutdown lets the player go first.
// `configure` sets up the player once it is made (the plug-in's routing through the host).
void installSharedIRPreviewPlayer(MainQueue& queue, std::shared_ptr<UserDefaults> defaults, bool inPlugin = false,
                                  std::optional<std::filesystem::path> locatedApplication = std::nullopt,
                                  const std::filesystem::path& home = {},
                                  std::function<void(IRPreviewPlayer&)> configure = {});

} // namespace ostrel
