#pragma once

#include "platform/ISO8601.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <system_error>
#include <vector>

namespace ostrel {

// Puts bytes into a file; the default writes atomically (ostrel::writeFileAtomically). Tests
// pass one that fails.
using FileWriter = std::function<std::error_code(const std::filesystem::path&, std::span<const uint8_t>)>;

// The one writer and reader of every library document: PCM91PresetDocument, PCM91NativePreset,
// PCM91SnapshotSet, PCM91Snapshot and PCM91OfflineProject. Documents are one JSON object,
// pretty-printed with sorted keys, times in UTC whole seconds. Every failure is a DocumentError;
// a failed read returns nothing and a failed write leaves the previous file as it was.
class DocumentJSON {
public:
    // The document's bytes with `modifiedAt` set to now() in the output only; the record is
    // left as it is. Fails only on text the JSON writer cannot write (not UTF-8).
    template <class Record>
    static std::vector<uint8_t> encode(const Record& record, const WallClock& now = systemNow);

    // JSON, member types and ranges only (the JSON reader's error); any schema version passes.
    template <class Record>
    static Record decodeRecord(std::span<const uint8_t> bytes);

    // decodeRecord, then schema version 1 or the file-read-unknown error.
    template <class Record>
    static Record decode(std::span<const uint8_t> bytes);

    // The contents of a regular file; the file-read-corrupt error for a folder or a file that
    // cannot be read.
    static std::vector<uint8_t> readRegularFile(const std::filesystem::path& file);

    template <class Record>
    static Record read(const std::filesystem::path& file)
    {
        return decode<Record>(readRegularFile(file));
    }

    // Writes the bytes through `writer` (atomic when none is given); a DocumentError naming the
    // file when the file system refuses.
    static void writeFile(const std::filesystem::path& file, std::span<const uint8_t> bytes,
                          const FileWriter& writer = {});

    template <class Record>
    static void write(const std::filesystem::path& file, const Record& record, const WallClock& now = systemNow,
                      const FileWriter& writer = {})
    {
        writeFile(file, encode(record, now), writer);
    }
};

} // namespace ostrel
