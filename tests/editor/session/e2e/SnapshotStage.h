#pragma once

#include "EmulatorSession.h"

#include "emulator/DescribedParameters.h"

#include "devicemap/DeviceMap.h"
#include "editor/catalog/EditorParameterMetadata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel::e2e {

inline PCMParameterValue plain(uint16_t value)
{
    return PCMParameterValue::fromAbsoluteValue(value);
}

// Every Parameter Value message the device heard since `from`, with its arrival time.
inline std::vector<std::pair<Seconds, PCMParameterValueMessage>> valueWritesHeard(const EmulatorSession& h,
                                                                                  size_t from = 0)
{
    std::vector<std::pair<Seconds, PCMParameterValueMessage>> writes;
    for (size_t i = from; i < h.device.received.size(); ++i) {
        const auto& m = h.device.received[i];
        if (m.size() < 5 || m[0] != 0xF0 || m[4] != PCM91SysEx::parameterValueMessageID)
            continue;
        const auto decoded = PCM91SysEx::decode(m);
        writes.emplace_back(h.device.receivedAt[i], std::get<PCMParameterValueMessage>(decoded));
    }
    return writes;
}

// Program Changes the device heard since `from`.
inline size_t programChangesHeard(const EmulatorSession& h, size_t from = 0)
{
    size_t count = 0;
    for (size_t i = from; i < h.device.received.size(); ++i)
        count += (h.device.received[i][0] & 0xF0) == 0xC0;
    return count;
}

// Every message the device heard since `from` with this message ID.
inline size_t heardWithID(const EmulatorSession& h, size_t from, uint8_t messageID)
{
    size_t count = 0;
    for (size_t i = from; i < h.device.received.size(); ++i) {
        const auto& m = h.device.received[i];
        count += m.size() > 5 && m[0] == 0xF0 && m[4] == messageID;
    }
    return count;
}

// Waits until the Library has read R0 and R1 whole from the device.
inline bool readRegisterBanks(EmulatorSession& h)
{
    const auto dumpsOfR1 = [&] {
        const auto& lines = h.view().eventLogBuffer();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("Received R1 bank 10") != std::string::npos;
        });
    };
    const auto before = dumpsOfR1();
    h.library().readLibrary(true);
    return h.advanceUntil(
        [&] {
            return dumpsOfR1() > before && !h.library().isScanningLibrary() &&
                   !h.library().registerBankReceivePercent();
        },
        120);
}

// A single effect dump (0x01), as the whole Current Edit Buffer goes.
inline bool isSingleEffectDump(const std::vector<uint8_t>& m)
{
    return m.size() > 4 && m[0] == 0xF0 && m[4] == PCM91SysEx::singleEffectMessageID;
}

// When the device first heard a message since `from` that `matches`; none if it did not.
inline std::optional<Seconds> firstArrival(const EmulatorSession& h, size_t from,
                                           const std::function<bool(const std::vector<uint8_t>&)>& matches)
{
    for (size_t i = from; i < h.device.received.size(); ++i)
        if (matches(h.device.received[i]))
            return h.device.receivedAt[i];
    return std::nullopt;
}

// What goes wrong with a whole-sound upload: nothing, the output fails it, or the device hears it late.
enum class UploadFault { none, outputFailsTheUpload, deviceHearsLate };
inline constexpr UploadFault allUploadFaults[] = {UploadFault::none, UploadFault::outputFailsTheUpload,
                                                  UploadFault::deviceHearsLate};

// Arms the fault before the action that uploads: the output holds the next dump for the test to
// fail, or the device hears the next message 4 s late.
inline void armUploadFault(EmulatorSession& h, UploadFault fault)
{
    if (fault == UploadFault::outputFailsTheUpload)
        h.midiSystem->holdsSysEx = isSingleEffectDump;
    if (fault == UploadFault::deviceHearsLate)
        h.device.holdNextHeard(4.0);
}

// Fails every dump the output holds, once one is held, and lets later ones through; false when none
// came within 10 s.
[[nodiscard]] inline bool failTheHeldUpload(EmulatorSession& h)
{
    if (!h.advanceUntil([&] { return !h.midiSystem->pending.empty(); }, 10))
        return false;
    while (!h.midiSystem->pending.empty())
        h.midiSystem->completeSysEx(MidiSystemError{-5, "Input/output error"});
    h.midiSystem->holdsSysEx = nullptr;
    return true;
}

// Since `from` the whole sound went once, as one dump, and only after the program it goes into was
// selected.
inline void expectOneWholeSoundAfterTheSelection(const EmulatorSession& h, size_t from)
{
    EXPECT_EQ(heardWithID(h, from, PCM91SysEx::singleEffectMessageID), 1u);
    const auto selectedAt = firstArrival(h, from, [](const auto& m) { return (m[0] & 0xF0) == 0xC0; });
    const auto dumpAt = firstArrival(h, from, isSingleEffectDump);
    ASSERT_TRUE(selectedAt && dumpAt);
    EXPECT_GE(*dumpAt, *selectedAt) << "the sound goes into the program selected, not before it";
}

// The device's edit buffer holds the sound the editor shows: its algorithm and every value.
inline void expectDevicePlaysTheSoundShown(const EmulatorSession& h)
{
    ASSERT_TRUE(h.view().effect());
    const PCMEffect& device = h.device.currentEditBuffer;
    const PCMEffect& shown = *h.view().effect();
    EXPECT_EQ(device.algorithmID, shown.algorithmID);
    EXPECT_EQ(device.type1Parameters, shown.type1Parameters);
    EXPECT_EQ(device.type2Parameters, shown.type2Parameters);
    EXPECT_EQ(device.customControls, shown.customControls);
}

// The device holds the map's factory content in every program the map knows.
inline void holdFactoryPrograms(EmulatorSession& h, const DeviceMap& map)
{
    for (int bank = 0; bank <= 8; ++bank)
        for (int program = 0; program < 50; ++program)
            if (auto factory = map.factoryEffect(uint8_t(bank), uint8_t(program)))
                h.device.programs[{bank, program}] = std::move(*factory);
}

// Opens the Library preset at this bank and program for editing, as the Library's Load does, and
// lets the discovery after the load, which learns the ranges the device describes, run; false when
// the sound or the discovery's end did not come in time.
inline bool loadForEditing(EmulatorSession& h, int bank, int program)
{
    const auto entry = libraryEntry(h, bank, program);
    if (!entry) {
        ADD_FAILURE() << "no Library entry for bank " << bank << ", program " << program;
        return false;
    }
    const std::string name = h.device.programs.at({bank, program}).name;
    auto& v = h.view();
    v.loadLibraryPresetForEditing(*entry);
    return h.advanceUntil([&] { return v.effect() && v.effect()->name == name && !v.isReadingCurrentBuffer(); }, 15) &&
           awaitDiscovery(h);
}

// The device plays P0 0.5 "Hall", opened for editing from the Library; the ranges of three
// Type 1 parameters are known, so the device may take them singly.
struct SnapshotStage {
    EmulatorSession h;
    EditorSession& s = h.s();
    EditorSessionView& v = h.view();

    // With a device map, the device's P0 0.5 and every other program the map knows hold the
    // map's factory content instead.
    explicit SnapshotStage(std::shared_ptr<const DeviceMap> map = nullptr)
        : h(EmulatorSession::Route::usbInterface, map)
    {
        describe(0, "Reverb", "Mix");
        describe(1, "Reverb", "Size");
        describe(2, "Reverb", "Shape");
        PCMEffect hall = VOR91Emulator::makeEffect("Hall");
        hall.type1Parameters[0] = plain(10);
        hall.type1Parameters[1] = plain(20);
        hall.type1Parameters[2] = plain(1);
        h.device.programs[{0, 5}] = hall;
        if (map)
            holdFactoryPrograms(h, *map);
        openAndRead(h);
        load(0, 5);
    }

    void load(int bank, int program) { loadForEditing(h, bank, program); }
    void describe(int offset, const std::string& row, const std::string& name)
    {
        describeParameter(h.device, PCMParameterType::patchable, offset, row, name);
    }

    std::vector<std::pair<Seconds, PCMParameterValueMessage>> valueWrites(size_t from = 0) const
    {
        return valueWritesHeard(h, from);
    }
    size_t programChanges(size_t from = 0) const { return programChangesHeard(h, from); }
    void edit(int offset, uint16_t value)
    {
        v.setType1Value(offset, plain(value));
        h.advance(0.7); // an undo step of its own
    }
    // The window shows no mark of a recall in flight but its status texts, which the tests judge.
    // Snapshot 01 holds the loaded sound; then Mix and Size move away from it, an undo step each.
    void captureThenMoveAway()
    {
        v.captureComparisonSnapshot(0);
        edit(0, 90);
        edit(1, 60);
    }
};

} // namespace ostrel::e2e
