#pragma once

#include "editor/preview/IRPreviewClip.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ostrel {

// What the preview player needs of the machine's audio output: the sound device in the programs,
// a recording fake in tests. Called on the main thread only.
class IRPreviewAudioOutput {
public:
    virtual ~IRPreviewAudioOutput() = default;

    // Takes the clip to play next. False when the output cannot make a buffer for it; nothing
    // plays then, and nothing is reported.
    virtual bool load(std::shared_ptr<const IRPreviewClip> clip) = 0;
    virtual bool isRunning() const = 0;
    // Starts the device; the failure's description, or nothing when it runs.
    virtual std::optional<std::string> start() = 0;
    // Cuts whatever is sounding.
    virtual void stopPlayback() = 0;
    // Plays the loaded clip from its start. `finished` is called once, from the audio thread,
    // when the clip has been played back; not when it is cut.
    virtual void play(std::function<void()> finished) = 0;
    // Lets the device rest until the next start.
    virtual void pause() = 0;
};

} // namespace ostrel
