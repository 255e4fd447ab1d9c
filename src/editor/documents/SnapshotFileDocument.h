/*
 * Wraps one snapshot as a file document and leaves all reading, writing and JSON conversion to
 * DocumentJSON. The file functions and the byte functions handle the same snapshot type, so
 * callers can work with or without a file.
 */
#pragma once

#include "editor/documents/DocumentJSON.h"
#include "editor/documents/LibraryFileType.h"
#include "editor/documents/PCM91Snapshot.h"

#include <vector>

namespace ostrel {

// A device backup file (.pcm91backup, the older .pcm91snapshot, or plain .json). Backups are
// always written as .pcm91backup.
struct SnapshotFileDocument {
    PCM91Snapshot snapshot;

    static const std::vector<const LibraryFileType*>& readableContentTypes();
    static const std::vector<const LibraryFileType*>& writableContentTypes() { return readableContentTypes(); }

    // Errors from DocumentJSON pass through to the caller; a document exists only once the
    // snapshot was read.
    static SnapshotFileDocument read(const std::filesystem::path& file) { return {DocumentJSON::read<PCM91Snapshot>(file)}; }
    void write(const std::filesystem::path& file, const WallClock& now = systemNow, const FileWriter& writer = {}) const
    {
        DocumentJSON::write(file, snapshot, now, writer);
    }

    // Works on the bare snapshot, so no document has to be built first.
    static std::vector<uint8_t> encodeSnapshot(const PCM91Snapshot& snapshot, const WallClock& now = systemNow)
    {
        return DocumentJSON::encode(snapshot, now);
    }
    static PCM91Snapshot decodeSnapshot(std::span<const uint8_t> bytes)
    {
        return DocumentJSON::decode<PCM91Snapshot>(bytes);
    }

    friend bool operator==(const SnapshotFileDocument&, const SnapshotFileDocument&) = default;
};

} // namespace ostrel
