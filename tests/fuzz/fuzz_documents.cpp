// Library documents and the register-bank cache come from files anyone can hand us. Every reader
// must either return a record or throw DocumentError; a record it returns must write and read
// back unchanged.
#include "editor/documents/DocumentError.h"
#include "editor/documents/NativePresetFileDocument.h"
#include "editor/documents/OfflineProjectFileDocument.h"
#include "editor/documents/PersistedRegisterBankCache.h"
#include "editor/documents/PresetFileDocument.h"
#include "editor/documents/SnapshotFileDocument.h"
#include "editor/documents/SnapshotSetFileDocument.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace {

using namespace ostrel;

// Decodes, encodes and decodes again, then compares the two records rather than the bytes, so
// input may differ in layout from what the writer produces. Record is named by the caller because
// it cannot be deduced from the two callables.
template <class Record, class Decode, class Encode>
void roundTrip(std::span<const uint8_t> bytes, Decode decode, Encode encode)
{
    Record record;
    try {
        // Only DocumentError is caught; another exception leaves the fuzz target and ends the
        // process as a finding.
        record = decode(bytes);
    } catch (const DocumentError&) {
        return;
    }
    // The writer gets a clock that returns the record's own modification time, so a time taken
    // from that clock cannot make the comparison below fail.
    const TimePoint stamp = record.modifiedAt;
    std::vector<uint8_t> written;
    try {
        written = encode(record, [stamp] { return stamp; });
    } catch (const DocumentError& e) {
        // Only text that is not UTF-8 cannot be written.
        if (e.kind() != DocumentError::Kind::jsonWriter)
            __builtin_trap();
        // Leaves only this round trip; the caller goes on to the next document type.
        return;
    }
    // Outside the try blocks on purpose: a DocumentError here means the reader refused what the
    // writer produced, and it must not pass quietly.
    if (!(decode(written) == record))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    // The same bytes go to each reader in turn, so one corpus serves them all.
    roundTrip<PCM91PresetDocument>(bytes, PresetFileDocument::decodePreset,
                                   [](const auto& r, const WallClock& c) { return PresetFileDocument::encodePreset(r, c); });
    roundTrip<PCM91NativePreset>(bytes, NativePresetFileDocument::decodePreset,
                                 [](const auto& r, const WallClock& c) { return NativePresetFileDocument::encodePreset(r, c); });
    roundTrip<PCM91SnapshotSet>(bytes, SnapshotSetFileDocument::decodeSet,
                                [](const auto& r, const WallClock& c) { return SnapshotSetFileDocument::encodeSet(r, c); });
    roundTrip<PCM91Snapshot>(bytes, SnapshotFileDocument::decodeSnapshot,
                             [](const auto& r, const WallClock& c) { return SnapshotFileDocument::encodeSnapshot(r, c); });
    roundTrip<PCM91OfflineProject>(bytes, OfflineProjectFileDocument::decodeProject,
                                   [](const auto& r, const WallClock& c) { return OfflineProjectFileDocument::encodeProject(r, c); });

    try {
        const auto cache = PersistedRegisterBankCache::decodeDumps(bytes);
        // An accepted cache holds only banks 9 and 10, each with at least one effect.
        for (const auto& dump : cache.banks)
            if ((dump.logicalBank != 9 && dump.logicalBank != 10) || dump.bank.effects.empty())
                __builtin_trap();
        std::vector<uint8_t> written;
        try {
            // No clock is passed here, and a refusal of whatever kind ends the run without a
            // finding.
            written = cache.encoded();
        } catch (const DocumentError&) {
            return 0;
        }
        if (!(PersistedRegisterBankCache::decodeDumps(written) == cache))
            __builtin_trap();
    } catch (const DocumentError&) {
    }
    return 0;
}
