/*
 * Lists the file types some documents can be read from, and holds native presets and snapshot sets
 * to rules that go beyond JSON types and ranges. Both decoders start from decodeRecord, which lets
 * any schema version pass, and then check the version themselves along with their own rules.
 */
#include "editor/documents/DocumentError.h"
#include "editor/documents/NativePresetFileDocument.h"
#include "editor/documents/OfflineProjectFileDocument.h"
#include "editor/documents/PresetFileDocument.h"
#include "editor/documents/SnapshotFileDocument.h"
#include "editor/documents/SnapshotSetFileDocument.h"

#include <algorithm>
#include <set>

namespace ostrel {

const std::vector<const LibraryFileType*>& PresetFileDocument::readableContentTypes()
{
    // Built on the first call. The pointers refer to function-local statics, so the list and its
    // entries stay valid after the return.
    static const std::vector<const LibraryFileType*> types{&LibraryFileType::preset(), &LibraryFileType::json()};
    return types;
}

const std::vector<const LibraryFileType*>& SnapshotFileDocument::readableContentTypes()
{
    static const std::vector<const LibraryFileType*> types{&LibraryFileType::pcmBackup(),
                                                           &LibraryFileType::legacySnapshot(), &LibraryFileType::json()};
    return types;
}

const std::vector<const LibraryFileType*>& OfflineProjectFileDocument::readableContentTypes()
{
    static const std::vector<const LibraryFileType*> types{&LibraryFileType::offlineProject(),
                                                           &LibraryFileType::json()};
    return types;
}

PCM91NativePreset NativePresetFileDocument::decodePreset(std::span<const uint8_t> bytes)
{
    PCM91NativePreset preset = DocumentJSON::decodeRecord<PCM91NativePreset>(bytes);
    // Bank 8 and program 49 are the last ones accepted; bank 9 or program 50 gives the same error
    // as a foreign version.
    if (preset.schemaVersion != 1 || preset.baseFactoryBank > 8 || preset.baseFactoryProgram > 49)
        throw DocumentError::fileReadUnknown();
    return preset;
}

PCM91SnapshotSet SnapshotSetFileDocument::decodeSet(std::span<const uint8_t> bytes)
{
    PCM91SnapshotSet set = DocumentJSON::decodeRecord<PCM91SnapshotSet>(bytes);
    std::set<int64_t> slots;
    for (const auto& snapshot : set.snapshots)
        slots.insert(snapshot.slot);
    const auto invalid = [](int64_t slot) { return slot < 0 || slot >= PCM91ComparisonSnapshot::slotCount; };
    // The set drops repeated slots, so a difference in size means a duplicate: slots 0, 2, 2 leave
    // two entries for three snapshots. A document without snapshots passes. A wrong version counts
    // as corrupt here, where decode would give fileReadUnknown.
    if (set.schemaVersion != 1 || std::any_of(slots.begin(), slots.end(), invalid)
        || slots.size() != set.snapshots.size())
        throw DocumentError::fileReadCorrupt();
    for (const auto& snapshot : set.snapshots)
        if (!snapshot.hasValidBase())
            throw DocumentError::fileReadCorrupt();
    return set;
}

} // namespace ostrel
