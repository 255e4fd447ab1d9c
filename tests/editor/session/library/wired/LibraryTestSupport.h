#pragma once

#include "ReadingTestSupport.h"
#include "metadata/wired/MetadataOf.h"

#include "protocol/PCM91SysEx.h"

#include "editor/session/library/Library.h"
#include "editor/session/library/RegisterWrites.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"
#include <string>
#include <tuple>
#include <variant>
#include <vector>

namespace ostrel::sessiontest {

// One Single Effect Dump the session sent to a register slot, as the device would read it.
struct SentRegisterWrite {
    int product = 0;
    int bank = 0;
    int program = 0;
    std::string name;
    friend bool operator==(const SentRegisterWrite&, const SentRegisterWrite&) = default;
};

// A register write held back for the metadata reply lane, as a store made while a metadata
// request may still be answered: a request the output has not confirmed yet owns the wire (sent to
// another Device ID, so nothing answers it), and nothing of the write has gone out yet.
inline void holdRegisterWrite(ReadingHarness& h)
{
    h.wire->sendCompletionDelay = 3600;
    MetadataWireSendsOf(h.s()).send(
        {0xF0, PCM91SysEx::lexiconManufacturerID, rawValue(PCMProductID::pcm91), 0x05, 0x17, 0x00, 0x00, 0xF7},
        [](const MIDISendResult&) {});
    h.wire->sendCompletionDelay = 0;
    partsOf(h.s()).library.writes().write(effectNamed("Held"), 9, 12, "Held", {});
}

inline std::vector<SentRegisterWrite> sentRegisterWrites(const FakePCM91Transport& wire)
{
    std::vector<SentRegisterWrite> writes;
    for (const auto& m : wire.sentSysEx()) {
        if (m.size() < 5 || m[4] != PCM91SysEx::singleEffectMessageID)
            continue;
        const auto decoded = PCM91SysEx::decode(m);
        const auto* dump = std::get_if<PCMSingleEffectDump>(&decoded);
        if (dump && !dump->isCurrentEditBuffer())
            writes.push_back({m[2], dump->bank, dump->program, dump->effect.name});
    }
    return writes;
}

// Data requests sent for one message kind, as their first two request parameters.
inline std::vector<std::pair<int, int>> sentRequests(const FakePCM91Transport& wire, uint8_t requested)
{
    std::vector<std::pair<int, int>> result;
    for (const auto& m : wire.sentSysEx())
        if (m.size() >= 8 && m[4] == PCM91SysEx::dataRequestMessageID && m[5] == requested)
            result.emplace_back(m[6], m[7]);
    return result;
}

// An Effect Information reply for one slot (wire bank as given).
inline std::vector<uint8_t> effectInformation(int bank, int program, const std::string& name, uint8_t product = 0x11,
                                              uint8_t deviceID = 0)
{
    std::vector<uint8_t> payload{uint8_t(bank), uint8_t(program)};
    PCM91SysEx::appendLexiconASCII(payload, "Chamber", 16);
    PCM91SysEx::appendLexiconASCII(payload, name, 12);
    return frame(PCM91SysEx::effectInformationMessageID, payload, product, deviceID);
}

// A bank of 50 slots, the listed programs holding effects of those names, the rest empty.
inline std::vector<PCMEffect> registerBankEffects(const std::vector<std::pair<int, std::string>>& slots)
{
    std::vector<PCMEffect> effects(50, PCMEffect::emptyRegister());
    for (const auto& [program, name] : slots)
        effects[size_t(program)] = effectNamed(name, 2);
    return effects;
}

inline PCMEffectBankDump bankDump(uint8_t wireBank, const std::string& label, std::vector<PCMEffect> effects,
                                  PCMProductID product = PCMProductID::pcm91, uint8_t deviceID = 0)
{
    return PCMEffectBankDump{{product, deviceID, PCM91SysEx::effectBankMessageID},
                             wireBank,
                             label,
                             {"0", "1", "2", "3", "4"},
                             std::move(effects)};
}

} // namespace ostrel::sessiontest
