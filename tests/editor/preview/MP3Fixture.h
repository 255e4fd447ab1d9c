#pragma once

#include "preview/PreviewTestSupport.h"

#include <cstdint>
#include <vector>

namespace ostrel::previewtest {

// The channels encoded as an MP3 by LAME, at 192 kbit/s, with the LAME tag that tells a gapless
// reader the encoder's delay and padding, so the file decodes to exactly as many frames.
std::vector<uint8_t> mp3Bytes(const Channels& channels, int rate);

// `seconds` of a sine at `hz`, amplitude `level`.
std::vector<float> sine(double hz, double level, int rate, double seconds);

} // namespace ostrel::previewtest
