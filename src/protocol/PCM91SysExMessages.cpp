// Builders of every message the editor sends to the device.
#include "protocol/PCM91SysEx.h"

#include "protocol/PCMEffectCodec.h"
#include "protocol/PCMProtocolError.h"

#include <algorithm>

namespace ostrel::PCM91SysEx {
namespace {

constexpr int controlNameWidth = 20;
constexpr int controlLabelWidth = 16;
constexpr int programNameWidth = 12;
constexpr int displayLineWidth = 20;
constexpr int requestParameterCount = 5;
// The device's patch curves end at 1024; larger stored values go out as that.
constexpr uint16_t largestPatchPointValue = 1024;

// Both bounds are inclusive. Int arguments pass through here before they are narrowed to a byte:
// uint8_t(300) would silently become 44, and a byte of 0x80 or more inside a SysEx message reads
// as a status byte.
void requireRange(const char* field, int value, int lower, int upper)
{
    if (value < lower || value > upper)
        throw PCMProtocolError::invalidRange(field, value, lower, upper);
}

void requireDeviceID(int deviceID)
{
    requireRange("device ID", deviceID, 0, 127);
}

// Writes the five bytes that open a message; the sixth reserved byte is for the F7 that finished()
// adds. payloadSize only sizes the reservation, so a wrong figure does not change the message.
// deviceID is cast unchecked, so callers validate it first.
Message frameStart(int deviceID, PCMProductID product, uint8_t messageID, size_t payloadSize)
{
    Message message;
    message.reserve(payloadSize + 6);
    message.insert(message.end(), {0xF0, lexiconManufacturerID, rawValue(product), uint8_t(deviceID), messageID});
    return message;
}

// Taken by value so that builders can move their message in. Nothing may be appended to the
// result.
Message finished(Message message)
{
    message.push_back(0xF7);
    return message;
}

// Splits the value into nibbles, which keeps the high bit of every byte clear. The frame sizes
// below count four bytes for each value.
void appendValue(Message& message, uint16_t value)
{
    const auto nibbles = valueNibbles(value);
    message.insert(message.end(), nibbles.begin(), nibbles.end());
}

void appendSanitised(Message& message, std::string_view text, int width)
{
    appendLexiconASCII(message, sanitizedLexiconText(text, width), width);
}

} // namespace

// The payload is always six bytes: the requested ID, then five parameter bytes padded with zeros.
// requestEffect() for bank 2, program 7 gives the ID, 2, 7, 0, 0, 0. A parameter left out
// therefore looks the same as a zero.
Message dataRequest(int deviceID, PCMProductID product, int requestedMessageID, const std::vector<int>& parameters)
{
    requireDeviceID(deviceID);
    requireRange("requested message ID", requestedMessageID, 0, 127);
    // Must come before the padding below: that subtraction is done in size_t, so six parameters
    // would wrap to a huge count instead of giving -1.
    if (parameters.size() > size_t(requestParameterCount))
        throw PCMProtocolError::invalidCount("request parameter", requestParameterCount, int64_t(parameters.size()));
    // For request builders without a check of their own, this is the one test of their bank,
    // program, offset or algorithm.
    for (int parameter : parameters)
        requireRange("request parameter", parameter, 0, 127);
    Message message = frameStart(deviceID, product, dataRequestMessageID, 6);
    message.push_back(uint8_t(requestedMessageID));
    for (int parameter : parameters)
        message.push_back(uint8_t(parameter));
    message.insert(message.end(), requestParameterCount - parameters.size(), 0x00);
    return finished(std::move(message));
}

Message requestSystemConfiguration(int deviceID, PCMProductID product)
{
    return dataRequest(deviceID, product, systemConfigurationMessageID, {});
}

Message requestEffectBank(int deviceID, PCMProductID product, int bank)
{
    return dataRequest(deviceID, product, effectBankMessageID, {bank});
}

Message requestEffect(int deviceID, PCMProductID product, int bank, int program)
{
    return dataRequest(deviceID, product, singleEffectMessageID, {bank, program});
}

Message requestCurrentEditBuffer(int deviceID, PCMProductID product)
{
    // The same constant fills the bank and the program slot. It goes through the check in
    // dataRequest(), so it has to stay within 0 to 127.
    return dataRequest(deviceID, product, singleEffectMessageID, {currentEditBuffer, currentEditBuffer});
}

Message requestPatchAssignment(int deviceID, PCMProductID product, int patchID)
{
    // Tighter than dataRequest(), which would let patch 10 through.
    requireRange("patch ID", patchID, 0, 9);
    return dataRequest(deviceID, product, patchAssignmentMessageID, {patchID});
}

Message requestParameterSpecification(int deviceID, PCMProductID product, PCMParameterType type, int offset)
{
    return dataRequest(deviceID, product, parameterSpecificationMessageID, {rawValue(type), offset});
}

Message requestParameterDisplay(int deviceID, PCMProductID product, PCMParameterType type, int offset)
{
    return dataRequest(deviceID, product, parameterDisplayMessageID, {rawValue(type), offset});
}

Message requestEffectInformation(int deviceID, PCMProductID product, int bank, int program)
{
    return dataRequest(deviceID, product, effectInformationMessageID, {bank, program});
}

Message requestSoftRowAssignment(int deviceID, PCMProductID product, int slot)
{
    requireRange("soft row slot", slot, 0, 9);
    return dataRequest(deviceID, product, softRowAssignmentMessageID, {slot});
}

Message requestCustomControlName(int deviceID, PCMProductID product, int controlID)
{
    // 0 to 3 are the custom controls and 4 is PCMCustomControl::adjustID.
    requireRange("custom control ID", controlID, 0, 4);
    return dataRequest(deviceID, product, customControlNameMessageID, {controlID});
}

Message requestSoftRowDisplay(int deviceID, PCMProductID product, int algorithmID)
{
    return dataRequest(deviceID, product, softRowDisplayMessageID, {algorithmID});
}

Message singleEffectDump(const PCMEffect& effect, int deviceID, PCMProductID product, int bank, int program)
{
    requireDeviceID(deviceID);
    requireRange("bank", bank, 0, 127);
    requireRange("program", program, 0, 127);
    const auto block = PCMEffectCodec::encode(effect);
    // Two bytes for bank and program, two nibbles for each encoded byte and one checksum: a
    // 100-byte block would need 203.
    Message message = frameStart(deviceID, product, singleEffectMessageID, 2 + 2 * block.size() + 1);
    message.push_back(uint8_t(bank));
    message.push_back(uint8_t(program));
    // An index, because appending can move the buffer and invalidate an iterator. It is 7 here:
    // five header bytes, bank and program. The checksum starts at this point, so it covers the
    // nibbles alone.
    const size_t nibblesAt = message.size();
    appendNibbles(message, block);
    message.push_back(additiveChecksum(std::span(message).subspan(nibblesAt)));
    return finished(std::move(message));
}

Message displayMessage(int deviceID, PCMProductID product, std::string_view topLine, std::string_view bottomLine)
{
    requireDeviceID(deviceID);
    Message message = frameStart(deviceID, product, displayMessageID, 2 * displayLineWidth);
    appendLexiconASCII(message, topLine, displayLineWidth);
    appendLexiconASCII(message, bottomLine, displayLineWidth);
    return finished(std::move(message));
}

// Takes the value already in its message form; parameterValue() derives it and the tempo flag from
// a PCMParameterValue. The seven payload bytes are type, offset, flag and four nibbles.
Message parameterValueMessage(int deviceID, PCMProductID product, PCMParameterType type, int offset, bool tempoFlag,
                              uint16_t messageValue)
{
    requireDeviceID(deviceID);
    requireRange("parameter offset", offset, 0, 127);
    Message message = frameStart(deviceID, product, parameterValueMessageID, 7);
    message.push_back(rawValue(type));
    message.push_back(uint8_t(offset));
    message.push_back(tempoFlag ? 1 : 0);
    appendValue(message, messageValue);
    return finished(std::move(message));
}

Message parameterValue(int deviceID, PCMProductID product, PCMParameterType type, int offset,
                       const PCMParameterValue& value)
{
    return parameterValueMessage(deviceID, product, type, offset, value.tempoMode, value.messageValue());
}

// The length does not depend on how many points are in use. The 61 payload bytes are the patch ID,
// two source nibbles, destination, point count and 56 bytes of points at seven each.
Message patchAssignment(int deviceID, PCMProductID product, const PCMPatch& patch, int destinationOffset)
{
    requireDeviceID(deviceID);
    requireRange("patch ID", patch.id, 0, 9);
    requireRange("patch destination", destinationOffset, 0, 127);
    // Together with the size check below, this keeps points[i] in bounds in both loops, which read
    // no further than pointCount.
    if (patch.pointCount > PCMPatch::storedPointCount)
        throw PCMProtocolError::invalidCount("patch point", PCMPatch::storedPointCount, patch.pointCount);
    if (patch.points.size() != size_t(PCMPatch::storedPointCount))
        throw PCMProtocolError::invalidCount("stored patch point", PCMPatch::storedPointCount,
                                             int64_t(patch.points.size()));
    // Positions must rise strictly: 0, 40, 40 is refused. A single point has nothing to compare
    // with, and a disconnected patch is exempt because its points go out as zeros.
    if (patch.isConnected && patch.pointCount >= 2) {
        for (size_t i = 1; i < patch.pointCount; ++i) {
            if (patch.points[i].position <= patch.points[i - 1].position)
                throw PCMProtocolError::invalidPatchPoints();
        }
    }
    // A connected patch without points is sent like a disconnected one: destination 0x7F, count 0
    // and zeros for the points. Its ID and source still go out.
    const bool active = patch.isConnected && patch.pointCount != 0;
    Message message = frameStart(deviceID, product, patchAssignmentMessageID, 61);
    message.push_back(uint8_t(patch.id));
    appendNibbles(message, std::span(&patch.sourceIndex, 1));
    message.push_back(active ? uint8_t(destinationOffset) : 0x7F);
    message.push_back(active ? patch.pointCount : 0);
    for (size_t i = 0; i < size_t(PCMPatch::storedPointCount); ++i) {
        // An unused slot takes the same seven bytes as a used one: position, four value nibbles
        // and the two ratio bytes.
        if (!active || i >= patch.pointCount) {
            message.insert(message.end(), 7, 0x00);
            continue;
        }
        const auto& point = patch.points[i];
        requireRange("patch point position", point.position, 0, 127);
        message.push_back(point.position);
        appendValue(message, std::min(point.value, largestPatchPointValue));
        message.push_back(1); // numerator
        message.push_back(1); // denominator
    }
    return finished(std::move(message));
}

// The controlID argument names the target; control.id and control.lastValue are not sent. The
// order of the texts is part of the format and differs from the member order of PCMCustomControl.
// The 101 payload bytes are the ID, 20 for the name and five labels of 16.
Message customControlName(int deviceID, PCMProductID product, int controlID, const PCMCustomControl& control)
{
    requireDeviceID(deviceID);
    requireRange("control ID", controlID, 0, 4);
    Message message = frameStart(deviceID, product, customControlNameMessageID, 101);
    message.push_back(uint8_t(controlID));
    appendSanitised(message, control.name, controlNameWidth);
    appendSanitised(message, control.highRangeLabel, controlLabelWidth);
    appendSanitised(message, control.lowRangeLabel, controlLabelWidth);
    appendSanitised(message, control.highLabel, controlLabelWidth);
    appendSanitised(message, control.midLabel, controlLabelWidth);
    appendSanitised(message, control.lowLabel, controlLabelWidth);
    return finished(std::move(message));
}

Message customControlValue(int deviceID, PCMProductID product, int controlID, int value)
{
    requireDeviceID(deviceID);
    requireRange("control ID", controlID, 0, 4);
    requireRange("control value", value, 0, 127);
    Message message = frameStart(deviceID, product, customControlValueMessageID, 2);
    message.push_back(uint8_t(controlID));
    message.push_back(uint8_t(value));
    return finished(std::move(message));
}

Message verboseMode(int deviceID, PCMProductID product, int mode)
{
    requireDeviceID(deviceID);
    requireRange("verbose mode", mode, 0, 2);
    Message message = frameStart(deviceID, product, 0x1E, 1);
    message.push_back(uint8_t(mode));
    return finished(std::move(message));
}

Message programChange(int deviceID, PCMProductID product, int bank, int program)
{
    requireDeviceID(deviceID);
    requireRange("bank", bank, 0, 127);
    // Tighter than singleEffectDump(), which accepts programs up to 127.
    requireRange("program", program, 0, 49);
    Message message = frameStart(deviceID, product, programChangeMessageID, 2);
    message.push_back(uint8_t(bank));
    message.push_back(uint8_t(program));
    return finished(std::move(message));
}

// Sends only a destination and a name, not the effect itself. The 14 payload bytes are bank,
// program and the 12 characters of the name.
Message saveCurrentEditBuffer(int deviceID, PCMProductID product, int registerBank, int program, std::string_view name)
{
    requireDeviceID(deviceID);
    // The user registers are banks 5-6 on the PCM 90 and 9-10 on the VOR 91.
    if (product == PCMProductID::pcm90)
        requireRange("register bank", registerBank, 5, 6);
    else
        requireRange("register bank", registerBank, 9, 10);
    requireRange("program", program, 0, 49);
    Message message = frameStart(deviceID, product, saveCurrentEditBufferMessageID, 14);
    message.push_back(uint8_t(registerBank));
    message.push_back(uint8_t(program));
    appendSanitised(message, name, programNameWidth);
    return finished(std::move(message));
}

} // namespace ostrel::PCM91SysEx
