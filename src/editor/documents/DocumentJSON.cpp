/*
 * Converts library documents between records, JSON bytes and files. Reading goes from the
 * regular-file check through decodeRecord, which tries a quick reader where the record has one and
 * then the full parser, to decode, which adds the schema version check. Writing stamps the
 * modification time into the JSON and hands the bytes to a writer. Exceptions of the JSON library
 * are turned into DocumentError on the way.
 */
#include "editor/documents/DocumentJSON.h"

#include "editor/documents/DocumentError.h"
#include "editor/documents/DocumentFields.h"
#include "editor/documents/PCM91NativePreset.h"
#include "editor/documents/PCM91OfflineProject.h"
#include "editor/documents/PCM91Snapshot.h"
#include "editor/documents/PCM91SnapshotSet.h"
#include "editor/documents/PersistedRegisterBankCache.h"
#include "platform/FileIO.h"
#include "protocol/PCM91PresetDocument.h"
#include "platform/JsonNesting.h"
#include "protocol/QuickJSON.h"

#include <new>

#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

// Documents hold a few banks of effects; anything far larger is not one of ours.
constexpr uintmax_t maximumDocumentBytes = uintmax_t(64) << 20;

std::vector<uint8_t> encodeDocument(nlohmann::json document, TimePoint modifiedAt)
{
    // Assignment replaces a member that is already there and adds a missing one, so the output
    // carries exactly one modifiedAt.
    document["modifiedAt"] = formatISO8601(modifiedAt);
    return documentfields::serialized(document, 2);
}

nlohmann::json parseDocument(std::span<const uint8_t> bytes)
{
    // The check works on the raw bytes, so a document that nests too deeply is refused before a
    // tree is built for it.
    if (jsonNestsDeeperThan({reinterpret_cast<const char*>(bytes.data()), bytes.size()}))
        throw DocumentError::nestedTooDeep();
    try {
        return nlohmann::json::parse(bytes.begin(), bytes.end());
    } catch (const nlohmann::json::exception& e) {
        throw DocumentError::jsonReader(e.what());
    }
}

} // namespace

template <class Record>
std::vector<uint8_t> DocumentJSON::encode(const Record& record, const WallClock& now)
{
    return encodeDocument(nlohmann::json(record), now());
}

// Records with a quick reader: a library of thousands of Native Presets is read in a fraction of
// the time, each file first quickly and, should that miss, the usual way.
template <class Record>
concept QuicklyReadable = requires(const jsonfields::QuickValue& value, Record& record) { readQuickly(value, record); };

template <class Record>
Record DocumentJSON::decodeRecord(std::span<const uint8_t> bytes)
{
    // For a record without readQuickly this branch is discarded at compile time. After a miss the
    // full parse starts again from the same bytes, and its error is the one reported.
    if constexpr (QuicklyReadable<Record>) {
        if (auto quick = jsonfields::quickly(bytes, [](const jsonfields::QuickValue& value) {
                return jsonfields::record<Record>(value);
            }))
            return std::move(*quick);
    }
    const nlohmann::json document = parseDocument(bytes);
    try {
        return document.get<Record>();
    } catch (const std::bad_alloc&) {
        // Running out of memory says nothing about the document, so it passes through unchanged.
        // This handler must stay first, because bad_alloc derives from std::exception and the next
        // one would take it.
        throw;
    } catch (const std::exception& e) {
        throw DocumentError::jsonReader(e.what());
    }
}

template <class Record>
Record DocumentJSON::decode(std::span<const uint8_t> bytes)
{
    Record record = decodeRecord<Record>(bytes);
    // The version is looked at only after the whole record has been decoded. A version 2 document
    // with a missing required member therefore fails as jsonReader, and only one that still
    // decodes gives fileReadUnknown.
    if (record.schemaVersion != 1)
        throw DocumentError::fileReadUnknown();
    return record;
}

std::vector<uint8_t> DocumentJSON::readRegularFile(const std::filesystem::path& file)
{
    std::error_code error;
    // With an error code the test returns false instead of throwing, so a path that does not exist
    // is reported as fileReadCorrupt too, not as fileNoSuchFile.
    if (!std::filesystem::is_regular_file(file, error))
        throw DocumentError::fileReadCorrupt();
    auto bytes = readFileBytes(file, error, maximumDocumentBytes);
    if (!bytes)
        throw DocumentError::fileReadCorrupt();
    return std::move(*bytes);
}

void DocumentJSON::writeFile(const std::filesystem::path& file, std::span<const uint8_t> bytes,
                             const FileWriter& writer)
{
    // An empty std::function tests false, which is how the default argument selects the atomic
    // write.
    const std::error_code error = writer ? writer(file, bytes) : writeFileAtomically(file, bytes);
    if (error)
        throw DocumentError::fileWrite(file.filename().string(), error);
}

// These templates are defined in this .cpp file, so other files can link only to the record types
// instantiated here. A new document type needs its own line below.
#define OSTREL_DOCUMENT_RECORD(Record)                                                                         \
    template std::vector<uint8_t> DocumentJSON::encode<Record>(const Record&, const WallClock&);               \
    template Record DocumentJSON::decodeRecord<Record>(std::span<const uint8_t>);                              \
    template Record DocumentJSON::decode<Record>(std::span<const uint8_t>);

OSTREL_DOCUMENT_RECORD(PCM91PresetDocument)
OSTREL_DOCUMENT_RECORD(PCM91NativePreset)
OSTREL_DOCUMENT_RECORD(PCM91SnapshotSet)
OSTREL_DOCUMENT_RECORD(PCM91Snapshot)
OSTREL_DOCUMENT_RECORD(PCM91OfflineProject)

#undef OSTREL_DOCUMENT_RECORD

// The register-bank cache is read with the same strict JSON, but checks its version itself.
template PersistedRegisterBankCache DocumentJSON::decodeRecord<PersistedRegisterBankCache>(std::span<const uint8_t>);

} // namespace ostrel
