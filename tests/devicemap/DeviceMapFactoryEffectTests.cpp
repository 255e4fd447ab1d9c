/*
 * Checks the factory edit buffer layer, which stores one effect per factory preset as hexadecimal
 * text. The layer passes two stages: validateFactoryEditBuffers() judges version, anchor, counts
 * and the outline of the records, and factoryEffect() decodes a single record when it is asked
 * for. A fault found in the first stage makes the whole layer unavailable, a fault found in the
 * second costs just that one preset. The tests damage a synthetic map in memory, then either run
 * the check directly or load the map from a scratch folder.
 */
#include "devicemap/DeviceMap.h"
#include "devicemap/ScratchFolder.h"
#include "devicemap/SyntheticDeviceMap.h"

#include "protocol/PCMEffectCodec.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testsupport::ScratchFolder;
using testsupport::SyntheticDeviceMap;

// One message serves for a wrong version, anchor and count, so a test that expects it cannot tell
// which of them failed.
constexpr const char* versionMessage = "The factory edit buffer layer has an unexpected version, anchor or count.";

SyntheticDeviceMap withEditBuffers()
{
    SyntheticDeviceMap synthetic;
    synthetic.addFactoryEditBuffers();
    return synthetic;
}

// Finds a record by its position, 50 programs to a bank: bank 2, program 7 is index 107. The
// position does not depend on the bank and program stored in the record, so a test can change
// those and still reach the same record. The layer must have been added before.
DeviceMapFactoryEditBuffer& record(SyntheticDeviceMap& synthetic, int bank, int program)
{
    return synthetic.document.factoryEditBuffers->presets[size_t(bank * 50 + program)];
}

// Runs the layer check alone, without writing files, and gives the failure message or no value if
// the check passes. Exceptions other than LoadFailure escape.
std::optional<std::string> checkFailure(const SyntheticDeviceMap& synthetic, std::optional<std::string> anchor = {})
{
    auto [document, digests] = synthetic.anchored();
    // Replaces the digest that anchored() supplied, so that it no longer agrees with the one the
    // layer names.
    if (anchor)
        digests.factoryEditBuffers = anchor;
    try {
        DeviceMap::validateFactoryEditBuffers(document, digests);
        return std::nullopt;
    } catch (const DeviceMap::LoadFailure& failure) {
        return failure.message;
    }
}

TEST(DeviceMapFactoryEffects, EachFactoryPresetGivesItsEffect)
{
    ScratchFolder folder;
    const auto synthetic = withEditBuffers();
    const auto map = synthetic.load(folder.path());
    ASSERT_TRUE(map->factoryEditBufferStatus().isAvailable()) << *map->factoryEditBufferStatus().degradationReason;

    // 107 is bank 2, program 7, counted as 2 * 50 + 7.
    const auto expected = SyntheticDeviceMap::factoryEffect(synthetic.document.presets[107]);
    EXPECT_EQ(map->factoryEffect(2, 7), expected);
    EXPECT_EQ(map->factoryEffect(2, 7), expected); // the second answer comes from the cache
    EXPECT_EQ(map->factoryEffect(8, 49)->name, "P8-49");
    EXPECT_FALSE(map->factoryEffect(9, 0));  // a register bank
    EXPECT_FALSE(map->factoryEffect(0, 57)); // would otherwise be bank 1, program 7
}

TEST(DeviceMapFactoryEffects, LayerCheck)
{
    EXPECT_EQ(checkFailure(withEditBuffers()), std::nullopt);
    EXPECT_EQ(checkFailure(SyntheticDeviceMap()), "The device map has no factory edit buffers.");
    EXPECT_EQ(checkFailure(withEditBuffers(), SyntheticDeviceMap::fakeDigest("another map")), versionMessage);

    const std::function<void(SyntheticDeviceMap&)> versionEdits[] = {
        [](auto& s) { s.document.factoryEditBuffers->counts.presets = 449; },
        [](auto& s) { s.document.factoryEditBuffers->schemaVersion = 2; },
        [](auto& s) { s.document.factoryEditBuffers->presets.pop_back(); },
    };
    // Each edit starts from a new map, so a failure can come from that one edit alone.
    for (const auto& edit : versionEdits) {
        auto synthetic = withEditBuffers();
        edit(synthetic);
        EXPECT_EQ(checkFailure(synthetic), versionMessage);
    }

    // The names are the bank and program expected in the message, taken from the record as edited.
    struct Case {
        std::function<void(SyntheticDeviceMap&)> edit;
        const char* names;
    };
    // Changing 3-8 to program 7 makes a second 3-7, so the message names 3-7. The two edits of 4-1
    // make the text one digit too short and one too long, which shows that the length must match
    // exactly.
    const Case recordEdits[] = {
        {[](auto& s) { record(s, 3, 8).program = 7; }, "3-7"},
        {[](auto& s) { record(s, 4, 1).effectHex.pop_back(); }, "4-1"},
        {[](auto& s) { record(s, 4, 1).effectHex += "0"; }, "4-1"},
        {[](auto& s) { record(s, 5, 2).algorithmID = 14; }, "5-2"},
        // Program 57 of bank 0 must not stand in for bank 1, program 7.
        {[](auto& s) { record(s, 1, 7).bank = 0, record(s, 1, 7).program = 57; }, "0-57"},
    };
    for (const auto& c : recordEdits) {
        auto synthetic = withEditBuffers();
        c.edit(synthetic);
        EXPECT_EQ(checkFailure(synthetic),
                  std::string("Factory edit buffer ") + c.names + " is duplicated, has the wrong algorithm or length.");
    }
}

// The map and this layer have separate statuses: without the layer, factoryEffect() gives nothing
// while presets can still be read.
TEST(DeviceMapFactoryEffects, AMissingLayerLeavesTheRestUsable)
{
    ScratchFolder folder;
    const auto map = SyntheticDeviceMap().load(folder.path());
    EXPECT_TRUE(map->status().isAvailable());
    EXPECT_EQ(map->factoryEditBufferStatus().degradationReason, "The device map has no factory edit buffers.");
    EXPECT_FALSE(map->factoryEffect(0, 0));
    EXPECT_TRUE(map->preset(0, 0));
}

// The damaged records keep the right length and algorithm number, so the layer check passes them
// and the damage shows only when factoryEffect() decodes them.
TEST(DeviceMapFactoryEffects, UndecodableRecordsGiveNothingAndOthersStillDecode)
{
    ScratchFolder folder;
    auto synthetic = withEditBuffers();
    record(synthetic, 0, 1).effectHex[100] = 'g'; // passes the length check, fails at look-up
    // Letter case of the hexadecimal digits does not matter.
    auto& upper = record(synthetic, 0, 2).effectHex;
    // The lambda takes unsigned char because std::toupper() is undefined for negative values,
    // which a plain char may hold.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    auto& mixed = record(synthetic, 0, 3).effectHex;
    for (size_t i = 0; i < mixed.size(); i += 3)
        mixed[i] = char(std::toupper(static_cast<unsigned char>(mixed[i])));
    // A block the codec refuses (byte count 5).
    record(synthetic, 0, 4).effectHex.replace(0, 4, "0500");
    // A block of another algorithm than the record says.
    auto otherAlgorithm = SyntheticDeviceMap::factoryEffect(synthetic.document.presets[5]);
    otherAlgorithm.algorithmID = 9;
    record(synthetic, 0, 5).effectHex = SyntheticDeviceMap::hexOf(PCMEffectCodec::encode(otherAlgorithm));
    // An empty register: served only to a record of algorithm 0.
    const std::string emptyRegister(2336, '0');
    // 2336 hexadecimal digits are 1168 bytes, a length the layer check accepts. Both records hold
    // the same text, so the algorithm alone decides the different answers below.
    record(synthetic, 0, 15).effectHex = emptyRegister; // preset 15 has algorithm 0
    record(synthetic, 0, 16).effectHex = emptyRegister; // preset 16 has algorithm 1
    const auto map = synthetic.load(folder.path());
    ASSERT_TRUE(map->factoryEditBufferStatus().isAvailable()) << *map->factoryEditBufferStatus().degradationReason;

    // Asks twice, so that a failed look-up is seen to stay without a value on the next call too.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_FALSE(map->factoryEffect(0, 1));
        EXPECT_FALSE(map->factoryEffect(0, 4));
        EXPECT_FALSE(map->factoryEffect(0, 5));
        EXPECT_FALSE(map->factoryEffect(0, 16));
    }
    EXPECT_EQ(map->factoryEffect(0, 2), SyntheticDeviceMap::factoryEffect(synthetic.document.presets[2]));
    EXPECT_EQ(map->factoryEffect(0, 3), SyntheticDeviceMap::factoryEffect(synthetic.document.presets[3]));
    EXPECT_EQ(map->factoryEffect(0, 15), PCMEffect::emptyRegister());
    EXPECT_EQ(map->factoryEffect(0, 0), SyntheticDeviceMap::factoryEffect(synthetic.document.presets[0]));
}

// Eight threads ask for the same preset, 6 * 50 + 21 = 321, on a map that has not decoded it yet.
TEST(DeviceMapFactoryEffects, ConcurrentCallersGetTheSameEffect)
{
    ScratchFolder folder;
    const auto synthetic = withEditBuffers();
    const auto map = synthetic.load(folder.path());
    const auto expected = SyntheticDeviceMap::factoryEffect(synthetic.document.presets[321]);
    std::vector<std::optional<PCMEffect>> answers(8);
    std::vector<std::thread> threads;
    // The vector has its full size before the first thread starts, and each thread writes its own
    // element, so the answers need no lock. The index is captured by value because the loop goes
    // on changing its own.
    for (size_t i = 0; i < answers.size(); ++i)
        threads.emplace_back([&, i] { answers[i] = map->factoryEffect(6, 21); });
    // All threads must be joined before the answers are read, and before the vector is destroyed,
    // since destroying a joinable thread ends the program.
    for (auto& thread : threads)
        thread.join();
    for (const auto& answer : answers)
        EXPECT_EQ(answer, expected);
}

} // namespace
} // namespace ostrel
