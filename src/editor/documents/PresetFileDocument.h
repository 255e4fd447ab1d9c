/*
 * Thin wrapper that ties the offline preset type to the shared document reader and writer, either
 * through files or through bytes in memory. Errors and the use of the clock are left to
 * DocumentJSON.
 */
#pragma once

#include "editor/documents/DocumentJSON.h"
#include "editor/documents/LibraryFileType.h"
#include "protocol/PCM91PresetDocument.h"

#include <vector>

namespace ostrel {

// An offline preset file (.pcm91preset, or plain .json) as the open and save panels see it.
struct PresetFileDocument {
    PCM91PresetDocument preset;

    static const std::vector<const LibraryFileType*>& readableContentTypes();
    // Shares the readable list, so a type added there is offered for saving too.
    static const std::vector<const LibraryFileType*>& writableContentTypes() { return readableContentTypes(); }

    static PresetFileDocument read(const std::filesystem::path& file) { return {DocumentJSON::read<PCM91PresetDocument>(file)}; }
    // The clock and writer are parameters so that a caller can substitute its own; both are passed
    // on unchanged.
    void write(const std::filesystem::path& file, const WallClock& now = systemNow, const FileWriter& writer = {}) const
    {
        DocumentJSON::write(file, preset, now, writer);
    }

    static std::vector<uint8_t> encodePreset(const PCM91PresetDocument& preset, const WallClock& now = systemNow)
    {
        return DocumentJSON::encode(preset, now);
    }
    // Takes the same decoding type as read, but returns the bare preset without the wrapper.
    static PCM91PresetDocument decodePreset(std::span<const uint8_t> bytes)
    {
        return DocumentJSON::decode<PCM91PresetDocument>(bytes);
    }

    friend bool operator==(const PresetFileDocument&, const PresetFileDocument&) = default;
};

} // namespace ostrel
