/*
 * Keeps the register bank dumps as JSON bytes between runs. decodeDumps turns stored bytes into a
 * cache and filters it, updating derives a new cache with one bank replaced, and encoded turns a
 * cache back into bytes. The from_json functions only convert fields; the version check and the
 * filtering happen in decodeDumps, so reading through from_json alone skips both.
 */
#include "editor/documents/PersistedRegisterBankCache.h"

#include "editor/documents/DocumentError.h"
#include "editor/documents/DocumentFields.h"
#include "editor/documents/DocumentJSON.h"
#include "protocol/JSONFields.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace ostrel {

void to_json(nlohmann::json& j, const PersistedRegisterBankDump& dump)
{
    j = nlohmann::json{{"logicalBank", dump.logicalBank}, {"dumpedAt", formatISO8601(dump.dumpedAt)}, {"bank", dump.bank}};
}

void from_json(const nlohmann::json& j, PersistedRegisterBankDump& dump)
{
    using namespace jsonfields;
    PersistedRegisterBankDump result;
    result.logicalBank = byte(member(j, "logicalBank"));
    result.dumpedAt = documentfields::timestamp(member(j, "dumpedAt"));
    result.bank = member(j, "bank").get<PCM91SnapshotBank>();
    dump = std::move(result);
}

void to_json(nlohmann::json& j, const PersistedRegisterBankCache& cache)
{
    j = nlohmann::json{{"schemaVersion", cache.schemaVersion}, {"banks", cache.banks}};
}

void from_json(const nlohmann::json& j, PersistedRegisterBankCache& cache)
{
    using namespace jsonfields;
    PersistedRegisterBankCache result;
    result.schemaVersion = documentfields::int64(member(j, "schemaVersion"));
    result.banks = recordArray<PersistedRegisterBankDump>(member(j, "banks"));
    cache = std::move(result);
}

PersistedRegisterBankCache PersistedRegisterBankCache::decodeDumps(std::span<const uint8_t> bytes)
{
    PersistedRegisterBankCache cache = DocumentJSON::decodeRecord<PersistedRegisterBankCache>(bytes);
    // Checked before the filter, so another version is an error and not merely a cache with fewer
    // banks.
    if (cache.schemaVersion != 1)
        throw DocumentError::fileReadCorrupt("Unsupported register-bank cache version.");
    // The bank number is stored twice, in the dump and in its bank, and both must agree: a dump
    // marked 9 holding a bank marked 10 is dropped.
    std::erase_if(cache.banks, [](const PersistedRegisterBankDump& dump) {
        return (dump.logicalBank != 9 && dump.logicalBank != 10) || dump.bank.logicalBank != dump.logicalBank
            || dump.bank.effects.empty();
    });
    return cache;
}

PersistedRegisterBankCache PersistedRegisterBankCache::updating(const std::optional<PersistedRegisterBankCache>& previous,
                                                                const PCM91SnapshotBank& bank, TimePoint dumpedAt)
{
    // Only the banks are carried over; the schema version starts again at its default of 1, and
    // previous itself is not modified.
    PersistedRegisterBankCache cache;
    if (previous)
        cache.banks = previous->banks;
    // Removes every dump with this number, so duplicates from a file collapse into the one added
    // next. With R0 and R1 stored, a new R0 leaves R1, is appended after it, and the sort puts it
    // first again.
    std::erase_if(cache.banks, [&](const PersistedRegisterBankDump& dump) { return dump.logicalBank == bank.logicalBank; });
    cache.banks.push_back({bank.logicalBank, dumpedAt, bank});
    std::stable_sort(cache.banks.begin(), cache.banks.end(),
                     [](const auto& a, const auto& b) { return a.logicalBank < b.logicalBank; });
    return cache;
}

std::vector<uint8_t> PersistedRegisterBankCache::encoded() const
{
    return documentfields::serialized(nlohmann::json(*this), -1);
}

} // namespace ostrel
