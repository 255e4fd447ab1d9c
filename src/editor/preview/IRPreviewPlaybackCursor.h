#pragma once

#include "editor/preview/IRPreviewClip.h"

#include <memory>

namespace ostrel {

// Where the sound output is in the clip it plays, and what it writes next: the clip's two sides to
// the device's channels (one side feeds every channel beyond), converted by linear interpolation
// when the device runs at another rate. Runs on the audio thread: it allocates and frees nothing.
class IRPreviewPlaybackCursor {
public:
    IRPreviewPlaybackCursor() = default;
    IRPreviewPlaybackCursor(std::shared_ptr<const IRPreviewClip> clip, double deviceRate);

    void setDeviceRate(double deviceRate);
    bool isPlaying() const { return clip_ && !done_; }

    // Adds the next `frames` frames into `output` (one buffer per device channel, silenced by the
    // caller; a null buffer is skipped). True once, on the block in which the clip ends.
    bool render(float* const* output, int channels, int frames);

private:
    std::shared_ptr<const IRPreviewClip> clip_;
    double position_ = 0; // in the clip's frames
    double step_ = 1;     // clip frames per device frame
    bool done_ = false;
};

} // namespace ostrel
