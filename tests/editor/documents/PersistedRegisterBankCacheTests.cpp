/*
 * Checks how register-bank dumps are merged into a cache, written as JSON and read back. The
 * helpers build dumps and turn them into bytes through `encoded()`, which the reading tests pass
 * to `decodeDumps`. Merging and encoding take banks that reading would drop, so inconsistent input
 * can be made with the cache's own encoder.
 */
#include "DocumentTestSupport.h"

#include "editor/documents/DocumentError.h"
#include "editor/documents/PersistedRegisterBankCache.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace ostrel::testing;
using nlohmann::json;

// Falls on a whole second, so it comes back unchanged from JSON and can be compared exactly.
const TimePoint dumpTime = at(2026, 5, 1, 12, 0, 0);

// The bank number is given twice, for the cache entry and for the bank inside it, so the two can
// disagree: `dump(9, 10, 50)` files a bank that says 10 under 9.
PersistedRegisterBankDump dump(uint8_t logicalBank, uint8_t bankSays, size_t effects, TimePoint when = dumpTime)
{
    return {logicalBank, when, sampleBank(bankSays, effects)};
}

std::vector<uint8_t> cacheBytes(int64_t version, std::vector<PersistedRegisterBankDump> dumps)
{
    return PersistedRegisterBankCache{version, std::move(dumps)}.encoded();
}

std::vector<uint8_t> logicalBanks(const PersistedRegisterBankCache& cache)
{
    std::vector<uint8_t> banks;
    for (const auto& d : cache.banks)
        banks.push_back(d.logicalBank);
    return banks;
}

TEST(PersistedRegisterBankCache, AnotherVersionIsRefusedWithItsOwnText)
{
    try {
        // The dump itself is a good one, so the version alone can cause the refusal.
        PersistedRegisterBankCache::decodeDumps(cacheBytes(2, {dump(9, 9, 50)}));
        FAIL() << "a version 2 cache was read";
    } catch (const DocumentError& e) {
        EXPECT_EQ(e.kind(), DocumentError::Kind::fileReadCorrupt);
        EXPECT_STREQ(e.what(), "Unsupported register-bank cache version.");
    }
}

TEST(PersistedRegisterBankCache, DamagedJSONIsTheJSONReadersError)
{
    json j = json::parse(cacheBytes(1, {dump(9, 9, 1)}));
    j["banks"][0]["dumpedAt"] = "2026-05-01T12:00:00.5Z";
    // The inputs fail in different ways: a time with a fraction of a second, text cut off after
    // one brace, and an object without `schemaVersion`.
    for (const auto& bytes : {bytesOf(j), bytesOf(std::string("{")), bytesOf(std::string("{\"banks\":[]}"))}) {
        try {
            PersistedRegisterBankCache::decodeDumps(bytes);
            FAIL();
        } catch (const DocumentError& e) {
            EXPECT_EQ(e.kind(), DocumentError::Kind::jsonReader);
        }
    }
}

TEST(PersistedRegisterBankCache, ReadingKeepsOnlyConsistentRegisterDumpsInFileOrder)
{
    // Three of the six dumps survive. Bank 11 goes although its two numbers agree, 9 holding 10
    // goes for the mismatch, and the one without effects goes as empty. Partly filled banks stay,
    // and so do two dumps of the same bank.
    const auto mixed = PersistedRegisterBankCache::decodeDumps(
        cacheBytes(1, {dump(10, 10, 50), dump(11, 11, 50), dump(9, 10, 50), dump(9, 9, 0), dump(9, 9, 3), dump(9, 9, 2)}));
    EXPECT_EQ(mixed.schemaVersion, 1);
    EXPECT_EQ(logicalBanks(mixed), (std::vector<uint8_t>{10, 9, 9}));
    EXPECT_EQ(mixed.banks[1].bank.effects.size(), 3u);

    // Dropping every dump still gives a valid, empty cache and no error.
    const auto nothing = PersistedRegisterBankCache::decodeDumps(cacheBytes(1, {dump(11, 11, 50), dump(9, 10, 50), dump(10, 10, 0)}));
    EXPECT_TRUE(nothing.banks.empty());
}

TEST(PersistedRegisterBankCache, MergingReplacesTheBanksDumpsAndSortsByBank)
{
    const TimePoint later = dumpTime + std::chrono::hours(1);
    const auto r0 = sampleBank(9, 50, "USER R0");
    const auto r1 = sampleBank(10, 50, "USER R1");
    const auto newR1 = sampleBank(10, 50, "NEW R1");

    const auto fromNothing = PersistedRegisterBankCache::updating(std::nullopt, r1, dumpTime);
    EXPECT_EQ(fromNothing, (PersistedRegisterBankCache{1, {{10, dumpTime, r1}}}));

    const PersistedRegisterBankCache both{1, {{9, dumpTime, r0}, {10, dumpTime, r1}}};
    EXPECT_EQ(PersistedRegisterBankCache::updating(both, newR1, later),
              (PersistedRegisterBankCache{1, {{9, dumpTime, r0}, {10, later, newR1}}}));

    EXPECT_EQ(PersistedRegisterBankCache::updating(fromNothing, r0, later),
              (PersistedRegisterBankCache{1, {{9, later, r0}, {10, dumpTime, r1}}}));

    // Bank 9 occurs twice here; the merge removes both entries before the new one takes their
    // place, leaving 9 and 10 once each.
    const PersistedRegisterBankCache twoR0{1, {{9, dumpTime, r0}, {10, dumpTime, r1}, {9, dumpTime, r0}}};
    EXPECT_EQ(logicalBanks(PersistedRegisterBankCache::updating(twoR0, r0, later)), (std::vector<uint8_t>{9, 10}));

    // A merge stores any bank; only reading drops it.
    EXPECT_EQ(logicalBanks(PersistedRegisterBankCache::updating(std::nullopt, sampleBank(3, 1), later)),
              (std::vector<uint8_t>{3}));
}

TEST(PersistedRegisterBankCache, WritesCompactSortedJSON)
{
    const auto bytes = PersistedRegisterBankCache::updating(std::nullopt, sampleBank(9, 1), dumpTime).encoded();
    const std::string text(bytes.begin(), bytes.end());
    // `rfind` with position 0 only matches at the start, so this is a prefix check.
    EXPECT_EQ(text.rfind("{\"banks\":[{\"bank\":{", 0), 0u) << text.substr(0, 40);
    EXPECT_NE(text.find("},\"dumpedAt\":\"2026-05-01T12:00:00Z\",\"logicalBank\":9}],\"schemaVersion\":1}"), std::string::npos);
    EXPECT_EQ(text.back(), '}');
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.find("modifiedAt"), std::string::npos);
}

TEST(PersistedRegisterBankCache, ReadingBackCutsTheDumpTimeToWholeSeconds)
{
    const auto merged = PersistedRegisterBankCache::updating(std::nullopt, sampleBank(10, 2), dumpTime + std::chrono::milliseconds(300));
    const auto back = PersistedRegisterBankCache::decodeDumps(merged.encoded());
    // The merged cache still holds the 300 ms in memory, while the written time has no fraction,
    // so the two differ in `dumpedAt` alone.
    EXPECT_NE(back, merged);
    EXPECT_EQ(back.banks.at(0).dumpedAt, dumpTime);
    EXPECT_EQ(back.banks.at(0).bank, merged.banks.at(0).bank);
}

} // namespace
} // namespace ostrel
