#pragma once

#include <filesystem>
#include <memory>

namespace ostrel {

class MainQueue;
class UserDefaults;

// Makes the process's preview player (IRPreviewPlayer::shared()) play on the machine's sound
// output. The application calls it once at start with its main queue and settings; the plug-in
// also names the folders where the installed application keeps its impulse responses. Called with
// the main queue still alive; installShared({}) at shutdown lets the player go first.
void installSharedIRPreviewPlayer(MainQueue& queue, std::shared_ptr<UserDefaults> defaults, bool inPlugin,
                                  const std::filesystem::path& dataHome);

} // namespace ostrel
