// Decoding of every message the device sends.
#include "protocol/PCM91SysEx.h"

#include "protocol/PCMEffectCodec.h"
#include "protocol/PCMProtocolError.h"

#include <algorithm>

#include <fmt/format.h>

namespace ostrel::PCM91SysEx {
namespace {

using Payload = std::span<const uint8_t>;

constexpr size_t effectNibbleCount = 2 * size_t(PCMEffect::byteCount); // 2336
// 63 bytes of bank number and labels, then 50 effects of 2337 bytes: 63 + 116850 = 116913.
constexpr size_t bankBlockSize = 116913;
// Bank number (1), bank label (7) and five row labels of 11 bytes: 1 + 7 + 55 = 63.
constexpr size_t bankEffectsAt = 63;
constexpr size_t bankEffectSize = effectNibbleCount + 1; // nibbles and checksum
constexpr size_t bankRowLabelCount = 5;
constexpr size_t bankEffectCount = 50;
constexpr size_t softRowDescriptorPlaces = 64;
// Row, column and a text of 20 characters.
constexpr size_t softRowDescriptorSize = 22;

// The match is exact, so longer payloads are refused too. The decoders call this before they use
// fixed offsets, which have no bounds checks of their own.
void requireLength(Payload payload, size_t expected)
{
    if (payload.size() != expected)
        throw PCMProtocolError::invalidLength(int64_t(expected), int64_t(payload.size()));
}

PCMParameterType parameterType(uint8_t raw)
{
    const auto type = pcmParameterTypeFromRaw(raw);
    if (!type)
        throw PCMProtocolError::invalidParameterType(raw);
    return *type;
}

// A dumped effect: its checksum first, so a damaged transfer reads as one, then nibbles and block.
PCMEffect dumpedEffect(Payload nibbles, uint8_t receivedChecksum)
{
    // Summed over the nibbles as received, not over the bytes they join into.
    const uint8_t computed = additiveChecksum(nibbles);
    if (computed != receivedChecksum)
        throw PCMProtocolError::checksumMismatch(computed, receivedChecksum);
    return PCMEffectCodec::decode(bytesFromNibbles(nibbles));
}

// Versions are at 0 and 1, 32 pairs of program count and flag at 21 to 84, the algorithm count at
// 100 and its IDs from 101. The other bytes are not read.
PCMSystemConfiguration systemConfiguration(const PCMSysExHeader& header, Payload p)
{
    requireLength(p, 169);
    PCMSystemConfiguration result;
    result.header = header;
    result.majorVersion = p[0];
    result.minorVersion = p[1];
    for (size_t i = 0; i < 32; ++i) {
        const uint8_t programCount = p[21 + 2 * i];
        // Banks without programs are left out, so a position in the list is not a bank number; the
        // stored index is.
        if (programCount != 0)
            result.banks.push_back({uint8_t(i), programCount, p[22 + 2 * i] != 0});
    }
    // Clamped instead of refused: a count of 200 reads 64 IDs, ending at offset 164, inside the
    // 169 bytes checked above.
    const size_t count = std::min<size_t>(p[100], 64);
    result.algorithmIDs.assign(p.begin() + 101, p.begin() + 101 + std::ptrdiff_t(count));
    return result;
}

// One payload may hold several bank blocks back to back, and each becomes a dump of its own with
// the same header. One damaged effect throws and discards all the banks.
PCM91Message effectBanks(const PCMSysExHeader& header, Payload p)
{
    // Zero is a multiple of any block size, so an empty payload needs its own test.
    if (p.empty() || p.size() % bankBlockSize != 0)
        throw PCMProtocolError::invalidLength(int64_t(bankBlockSize), int64_t(p.size()));
    std::vector<PCMEffectBankDump> banks;
    banks.reserve(p.size() / bankBlockSize);
    for (size_t at = 0; at < p.size(); at += bankBlockSize) {
        const Payload block = p.subspan(at, bankBlockSize);
        PCMEffectBankDump bank;
        bank.header = header;
        bank.bank = block[0];
        bank.bankLabel = lexiconText(block.subspan(1, 7));
        // The labels start at 8, 19, 30, 41 and 52; the last ends just before the effects at 63.
        for (size_t row = 0; row < bankRowLabelCount; ++row)
            bank.rowLabels.push_back(lexiconText(block.subspan(8 + 11 * row, 11)));
        bank.effects.reserve(bankEffectCount);
        for (size_t e = 0; e < bankEffectCount; ++e) {
            // The last effect (49) starts at 114576, and its checksum at 116912 is the final byte
            // of the block.
            const size_t effectAt = bankEffectsAt + bankEffectSize * e;
            bank.effects.push_back(
                dumpedEffect(block.subspan(effectAt, effectNibbleCount), block[effectAt + effectNibbleCount]));
        }
        banks.push_back(std::move(bank));
    }
    // A single bank comes back as a plain dump, several as a vector, so a caller of decode has to
    // handle both alternatives.
    if (banks.size() == 1)
        return std::move(banks.front());
    return banks;
}

PCMSingleEffectDump singleEffect(const PCMSysExHeader& header, Payload p)
{
    // Bank, program, 2336 nibbles and the checksum, which puts the checksum at offset 2338.
    requireLength(p, 2 + effectNibbleCount + 1);
    return PCMSingleEffectDump{header, p[0], p[1], dumpedEffect(p.subspan(2, effectNibbleCount), p[2338])};
}

PCMParameterValueMessage parameterValueMessage(const PCMSysExHeader& header, Payload p)
{
    requireLength(p, 7);
    const PCMParameterType type = parameterType(p[0]);
    // The flag must be exactly 0 or 1, as it decides how the 16-bit value after it is interpreted.
    if (p[2] > 1)
        throw PCMProtocolError::invalidBoolean("tempo", p[2]);
    const uint16_t value = valueFromNibbles(p.subspan(3, 4));
    return PCMParameterValueMessage{header, type, p[1], PCMParameterValue::fromMessage(p[2] == 1, value)};
}

// Limits assignments only; softRowDisplay accepts any row and column up to 15. Row 14 column 3
// passes, row 14 column 4 does not.
bool isSoftRowPosition(uint8_t row, uint8_t column)
{
    return (row <= 9 && column <= 9)       // the parameter matrix
           || (row == 14 && column <= 3)   // custom controls 1-4
           || (row == 15 && column == 15); // no assignment
}

PCMSoftRowAssignment softRowAssignment(const PCMSysExHeader& header, Payload p)
{
    requireLength(p, 3);
    if (p[0] > 9)
        throw PCMProtocolError::invalidRange("soft row slot", p[0], 0, 9);
    if (!isSoftRowPosition(p[1], p[2]))
        throw PCMProtocolError::invalidRange("soft row assignment", p[1] * 16 + p[2], 0, 255);
    return PCMSoftRowAssignment{header, p[0], p[1], p[2]};
}

PCMPatchAssignment patchAssignment(const PCMSysExHeader& header, Payload p)
{
    requireLength(p, 61);
    if (p[0] > 9)
        throw PCMProtocolError::invalidRange("patch ID", p[0], 0, 9);
    PCMPatchAssignment result;
    result.header = header;
    result.patchID = p[0];
    // Two nibbles, low first, make one byte: 05 01 is 0x15.
    result.sourceIndex = bytesFromNibbles(p.subspan(1, 2))[0];
    result.destinationOffset = p[3];
    result.pointCount = p[4];
    if (result.pointCount > 8)
        throw PCMProtocolError::invalidCount("patch point", 8, result.pointCount);
    // All eight places are decoded whatever pointCount says, so points always has eight entries
    // and pointCount tells how many count. A bad nibble in a place beyond the count still throws.
    for (size_t i = 0; i < 8; ++i) {
        const Payload point = p.subspan(5 + 7 * i, 7);
        result.points.push_back({point[0], valueFromNibbles(point.subspan(1, 4)), point[5], point[6]});
    }
    return result;
}

PCMParameterSpecification parameterSpecification(const PCMSysExHeader& header, Payload p)
{
    requireLength(p, 33);
    PCMParameterSpecification result;
    result.header = header;
    result.type = parameterType(p[0]);
    result.offset = p[1];
    result.flags = p[2];
    // The names are read strictly, so one byte outside the ASCII range rejects the whole
    // specification.
    result.rowName = strictLexiconText(p.subspan(3, 12));
    result.parameterName = strictLexiconText(p.subspan(15, 12));
    result.maximumValue = valueFromNibbles(p.subspan(27, 4));
    result.destinationListID = p[31];
    result.destinationListIndex = p[32];
    return result;
}

PCMParameterDisplay parameterDisplay(const PCMSysExHeader& header, Payload p)
{
    // Type and offset, then 0 to 20 characters of text. The length varies, so the error names the
    // upper bound, 22, for short payloads as well.
    if (p.size() < 2 || p.size() > 22)
        throw PCMProtocolError::invalidLength(22, int64_t(p.size()));
    const PCMParameterType type = parameterType(p[0]);
    return PCMParameterDisplay{header, type, p[1], strictLexiconText(p.subspan(2))};
}

PCMSaveCurrentEditBuffer saveCurrentEditBuffer(const PCMSysExHeader& header, Payload p)
{
    requireLength(p, 14);
    // The name is read leniently: a bad byte becomes "?" and the message is still delivered.
    return PCMSaveCurrentEditBuffer{header, p[0], p[1], lexiconText(p.subspan(2, 12))};
}

PCMEffectInformation effectInformation(const PCMSysExHeader& header, Payload p)
{
    requireLength(p, 30);
    return PCMEffectInformation{header, p[0], p[1], lexiconText(p.subspan(2, 16)), lexiconText(p.subspan(18, 12))};
}

PCMCustomControlName customControlName(const PCMSysExHeader& header, Payload p)
{
    // Control ID, a name of 20 bytes and five labels of 16: 1 + 20 + 80 = 101.
    requireLength(p, 101);
    if (p[0] > 4)
        throw PCMProtocolError::invalidRange("custom control ID", p[0], 0, 4);
    PCMCustomControlName result;
    result.header = header;
    result.controlID = p[0];
    result.name = strictLexiconText(p.subspan(1, 20));
    // On the wire the high range label comes before the low one, and the three value labels run
    // high, mid, low.
    result.highRangeLabel = strictLexiconText(p.subspan(21, 16));
    result.lowRangeLabel = strictLexiconText(p.subspan(37, 16));
    result.highLabel = strictLexiconText(p.subspan(53, 16));
    result.midLabel = strictLexiconText(p.subspan(69, 16));
    result.lowLabel = strictLexiconText(p.subspan(85, 16));
    return result;
}

PCMSoftRowDisplay softRowDisplay(const PCMSysExHeader& header, Payload p)
{
    // The payload always carries 64 places, 1410 bytes in all. The count says how many are in use,
    // and the places after it are not looked at.
    requireLength(p, 2 + softRowDescriptorPlaces * softRowDescriptorSize);
    PCMSoftRowDisplay result;
    result.header = header;
    result.algorithmID = p[0];
    const uint8_t count = p[1];
    if (count == 0)
        throw PCMProtocolError::invalidRange("soft row descriptor count", 0, 1, 64);
    if (count > softRowDescriptorPlaces)
        throw PCMProtocolError::invalidCount("soft row descriptor", 64, count);
    for (size_t d = 0; d < count; ++d) {
        const Payload place = p.subspan(2 + softRowDescriptorSize * d, softRowDescriptorSize);
        const uint8_t row = place[0];
        // Combined as row * 16 + column, row 15 and column 15 give 0xFF. A different first entry
        // only adds a warning, and decoding goes on.
        const uint8_t column = place[1];
        // The device conventionally lists "No Assignment" (0xFF) first.
        if (d == 0 && row * 16 + column != 0xFF)
            result.warnings.push_back(
                {0, fmt::format("Soft Row descriptor 0 is 0x{:02X} instead of the conventional 0xFF No Assignment "
                                "entry.",
                                row * 16 + column)});
        // The larger of the two is reported: row 3 with column 18 gives 18. The throw also drops
        // any warning collected so far.
        if (row > 15 || column > 15)
            throw PCMProtocolError::invalidRange("soft row matrix position", std::max(row, column), 0, 15);
        result.descriptors.push_back({row, column, strictLexiconText(place.subspan(2, 20))});
    }
    return result;
}

} // namespace

// Framing is checked first, then the message ID alone picks the decoder, which checks the payload
// length itself.
PCM91Message decode(std::span<const uint8_t> bytes)
{
    const Frame frame = validatedFrame(bytes);
    const PCMSysExHeader& header = frame.header;
    const Payload p = frame.payload;
    switch (header.messageID) {
    case systemConfigurationMessageID: return systemConfiguration(header, p);
    case effectBankMessageID: return effectBanks(header, p);
    case singleEffectMessageID: return singleEffect(header, p);
    case parameterValueMessageID: return parameterValueMessage(header, p);
    case softRowAssignmentMessageID: return softRowAssignment(header, p);
    case patchAssignmentMessageID: return patchAssignment(header, p);
    case programChangeMessageID: requireLength(p, 2); return PCMProgramChange{header, p[0], p[1]};
    case parameterSpecificationMessageID: return parameterSpecification(header, p);
    case parameterDisplayMessageID: return parameterDisplay(header, p);
    case saveCurrentEditBufferMessageID: return saveCurrentEditBuffer(header, p);
    case effectInformationMessageID: return effectInformation(header, p);
    case customControlNameMessageID: return customControlName(header, p);
    case customControlValueMessageID: requireLength(p, 2); return PCMCustomControlValue{header, p[0], p[1]};
    case softRowDisplayMessageID: return softRowDisplay(header, p);
    // A failure report has no payload, so its frame is exactly six bytes.
    case failureMessageID: requireLength(p, 0); return PCMFailure{header};
    case dataRequestMessageID:
        // The requested message ID and five parameters; padding zeros are kept, as they can't be
        // told from real ones.
        requireLength(p, 6);
        return PCMDataRequest{header, p[0], std::vector<uint8_t>(p.begin() + 1, p.end())};
    // Display messages (0x08) end up here too. The payload is copied because p only views the
    // caller's frame.
    default: return PCMUnknownMessage{header, std::vector<uint8_t>(p.begin(), p.end())};
    }
}

} // namespace ostrel::PCM91SysEx
