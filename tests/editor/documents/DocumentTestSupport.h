/*
 * Builds the fixed samples the document tests share and moves text, bytes and JSON between memory
 * and disk. The times and the snapshot id are constants, so a decoded document can be compared
 * with a sample built anew from the same arguments. Presets, snapshots and banks take their
 * effects from one helper, so a change to that helper reaches all three.
 */
#pragma once

#include "devicemap/ScratchFolder.h"
#include "editor/documents/PCM91ComparisonSnapshot.h"
#include "editor/documents/PCM91NativePreset.h"
#include "editor/documents/PCM91SnapshotBank.h"
#include "platform/FileIO.h"
#include "platform/ISO8601.h"
#include "protocol/PCMEffect.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ostrel::testing {

// A fresh folder for one test, removed with everything in it afterwards.
using TemporaryFolder = testsupport::ScratchFolder;

inline TimePoint at(int y, unsigned mo, unsigned d, int h, int mi, int s)
{
    using namespace std::chrono;
    // The date is taken as UTC, and the time of day is added as plain durations, so an hour of 25
    // would roll into the next day.
    return TimePoint{sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s}};
}

inline WallClock fixedClock(TimePoint time)
{
    return [time] { return time; };
}

inline PCMEffect sampleEffect(const std::string& name, uint8_t algorithm = 3)
{
    PCMEffect effect = PCMEffect::emptyRegister();
    effect.flags = PCMEffect::validFlag;
    effect.algorithmID = algorithm;
    effect.name = name;
    // One entry in each parameter list differs from the empty register. 1000 does not fit in a
    // single byte, so cutting it to eight bits would show.
    effect.type1Parameters[5].lowByte = 42;
    effect.type2Parameters[1] = 1000;
    return effect;
}

inline PCM91NativePreset sampleNativePreset(const std::string& name, uint8_t bank = 1, uint8_t program = 12)
{
    PCM91NativePreset preset;
    preset.createdAt = at(2026, 3, 7, 18, 4, 55);
    preset.modifiedAt = preset.createdAt;
    preset.name = name;
    preset.baseFactoryBank = bank;
    preset.baseFactoryProgram = program;
    preset.baseFactoryName = "Large Hall";
    preset.effect = sampleEffect(name);
    return preset;
}

inline PCM91ComparisonSnapshot sampleSnapshot(int64_t slot, uint8_t bank = 0,
                                              std::optional<PCM91ComparisonSnapshotBaseKind> kind = {})
{
    PCM91ComparisonSnapshot snapshot;
    // Every sample carries this same id, so a test that needs distinct snapshots must set its own.
    snapshot.id = *UUID::parse("0F8FAD5B-D9CB-469F-A165-70867728950E");
    snapshot.createdAt = at(2026, 3, 7, 18, 4, 55);
    snapshot.modifiedAt = snapshot.createdAt;
    snapshot.slot = slot;
    // Slots count from zero and names from one: slot 0 is "Snapshot 1".
    snapshot.name = "Snapshot " + std::to_string(slot + 1);
    snapshot.baseFactoryBank = bank;
    snapshot.baseFactoryProgram = 4;
    snapshot.baseFactoryName = "Base";
    snapshot.baseKind = kind;
    snapshot.effect = sampleEffect("Snap");
    return snapshot;
}

inline PCM91SnapshotBank sampleBank(uint8_t logicalBank, size_t effectCount, const std::string& label = "USER R0")
{
    PCM91SnapshotBank bank;
    bank.logicalBank = logicalBank;
    bank.bankLabel = label;
    bank.rowLabels = {"Row A", "Row B", "Row C", "Row D", "Row E"};
    for (size_t i = 0; i < effectCount; ++i)
        bank.effects.push_back(sampleEffect("Effect " + std::to_string(i)));
    return bank;
}

inline std::vector<uint8_t> bytesOf(const nlohmann::json& j)
{
    const std::string text = j.dump();
    return {text.begin(), text.end()};
}

// A bare string literal converts equally well to JSON and to std::string, so callers must pass a
// std::string to choose this overload.
inline std::vector<uint8_t> bytesOf(const std::string& text)
{
    return {text.begin(), text.end()};
}

inline nlohmann::json jsonOf(const std::vector<uint8_t>& bytes)
{
    return nlohmann::json::parse(bytes.begin(), bytes.end());
}

inline std::string readText(const std::filesystem::path& file)
{
    std::error_code error;
    // A failed read yields a marker text instead of an exception, so the caller's own comparison
    // is what fails.
    return readFileText(file, error).value_or("<unreadable>");
}

inline void writeText(const std::filesystem::path& file, const std::string& text)
{
    std::filesystem::create_directories(file.parent_path());
    // A result that tests true means the write failed.
    if (writeFileAtomically(file, text))
        throw std::runtime_error("cannot write " + file.string());
}

} // namespace ostrel::testing
