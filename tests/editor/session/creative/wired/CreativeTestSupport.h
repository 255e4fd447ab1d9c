#pragma once

#include "ReadingTestSupport.h"

#include <gtest/gtest.h>

#include "editor/catalog/EditorParameterMetadata.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/SessionPhases.h"
#include "editor/session/presentation/EditorHistoryState.h"
#include "platform/UUID.h"
#include "protocol/PCMEffect.h"
#include <string>
#include <vector>

namespace ostrel::sessiontest {

// Puts a step named `name` on the session's undo stack, or on its redo stack, without a restore.
void seedHistoryStep(EditorSession& s, const std::string& name, bool onRedo = false);

// Begins a Creative transaction from `before` as a start would, without loading a preset.
UUID beginCreativeTransaction(EditorSession& s, CreativeRandomKind kind, const EditorHistoryState& before,
                              bool recordsHistory);

// A session on the VOR 91 emulator whose editor may hold a preset the device holds too.
struct CreativeHarness : ReadingHarness {
    using ReadingHarness::ReadingHarness;

    // Editor and device hold `effect` as the Library slot `preset`, a start Undo can return to.
    void hold(const PCMLibraryPreset& preset, const PCMEffect& effect);
    // Runs the clock in small steps; the device hears each Bank Select and Program Change the
    // editor sent (the simulated transport keeps those to itself).
    void advance(double seconds)
    {
        const double step = 0.01;
        if (seconds <= 0)
            ReadingHarness::advance(0);
        for (double done = 0; done < seconds; done += step) {
            forwardProgramChanges();
            ReadingHarness::advance(std::min(step, seconds - done));
        }
        forwardProgramChanges();
    }
    void forwardProgramChanges()
    {
        const auto& sent = wire->sentProgramSelections();
        for (; forwardedSelections < sent.size(); ++forwardedSelections) {
            const auto& p = sent[forwardedSelections];
            const auto channel = uint8_t(p.channel - 1);
            device.receive({uint8_t(0xB0 + channel), 0x20, p.bank});
            device.receive({uint8_t(0xC0 + channel), p.program});
        }
    }
    size_t forwardedSelections = 0;

    void proveVOR91();
    // Parameter ranges the device map vouches for, as metadata discovery would publish them.
    void publishRanges(std::vector<EditorParameterMetadata> entries) { session->setEditorMetadata(std::move(entries)); }
    // Program Changes the device was sent, as (bank, program).
    std::vector<std::pair<int, int>> programChanges() const
    {
        std::vector<std::pair<int, int>> result;
        for (const auto& selection : wire->sentProgramSelections())
            result.emplace_back(selection.bank, selection.program);
        return result;
    }
    // Effect Information requests sent in the VOR 91 format.
    int vor91IdentificationRequests() const
    {
        int count = 0;
        for (const auto& m : wire->sentSysEx())
            count += m.size() >= 6 && m[2] == 0x11 && m[4] == PCM91SysEx::dataRequestMessageID &&
                     m[5] == PCM91SysEx::effectInformationMessageID;
        return count;
    }
};

inline PCMLibraryPreset factorySlot(uint8_t bank, uint8_t program)
{
    return *PCMLibraryPreset::builtInFactoryPreset(bank, program);
}

// One parameter whose range the device map gives.
inline EditorParameterMetadata mapRange(uint8_t type, int offset, uint16_t maximum, std::string row = "Reverb",
                                        std::string name = "Size", uint8_t flags = 0)
{
    EditorParameterMetadata entry;
    entry.key = {type, offset};
    entry.rowName = std::move(row);
    entry.parameterName = std::move(name);
    entry.maximumValue = maximum;
    entry.flags = flags;
    entry.cameFromDeviceMap = true;
    return entry;
}

} // namespace ostrel::sessiontest
