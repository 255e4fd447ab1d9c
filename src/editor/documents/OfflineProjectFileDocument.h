/*
 * Ties the offline project type to the shared JSON document code, either on disk through read()
 * and write() or in memory through encodeProject() and decodeProject(). These calls add no checks
 * of their own, so errors from DocumentJSON reach the caller as they are.
 */
#pragma once

#include "editor/documents/DocumentJSON.h"
#include "editor/documents/LibraryFileType.h"
#include "editor/documents/PCM91OfflineProject.h"

#include <vector>

namespace ostrel {

// An offline project file (.pcm91project, or plain .json).
struct OfflineProjectFileDocument {
    PCM91OfflineProject project;

    static const std::vector<const LibraryFileType*>& readableContentTypes();
    // The same list as for reading, so a type added there becomes writable too.
    static const std::vector<const LibraryFileType*>& writableContentTypes() { return readableContentTypes(); }

    static OfflineProjectFileDocument read(const std::filesystem::path& file)
    {
        return {DocumentJSON::read<PCM91OfflineProject>(file)};
    }
    // The clock and writer are handed on unchanged, so a caller can supply a fixed time.
    void write(const std::filesystem::path& file, const WallClock& now = systemNow, const FileWriter& writer = {}) const
    {
        DocumentJSON::write(file, project, now, writer);
    }

    static std::vector<uint8_t> encodeProject(const PCM91OfflineProject& project, const WallClock& now = systemNow)
    {
        return DocumentJSON::encode(project, now);
    }
    static PCM91OfflineProject decodeProject(std::span<const uint8_t> bytes)
    {
        return DocumentJSON::decode<PCM91OfflineProject>(bytes);
    }

    friend bool operator==(const OfflineProjectFileDocument&, const OfflineProjectFileDocument&) = default;
};

} // namespace ostrel
