#pragma once

#include "editor/documents/DocumentJSON.h"
#include "editor/documents/PCM91NativePreset.h"

#include <vector>

namespace ostrel {

// A native preset file (.pcm91native). Reading also requires a factory base in P0-P8,
// program 0-49: a sound built on a register cannot be recalled from its base.
struct NativePresetFileDocument {
    PCM91NativePreset preset;

    static std::vector<uint8_t> encodePreset(const PCM91NativePreset& preset, const WallClock& now = systemNow)
    {
        return DocumentJSON::encode(preset, now);
    }
    // The JSON reader's error, or the file-read-unknown error for another schema version or an
    // invalid base.
    static PCM91NativePreset decodePreset(std::span<const uint8_t> bytes);

    friend bool operator==(const NativePresetFileDocument&, const NativePresetFileDocument&) = default;
};

} // namespace ostrel
