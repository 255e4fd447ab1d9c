#pragma once

#include "protocol/PCM91Message.h"
#include "protocol/PCMCustomControl.h"
#include "protocol/PCMEffect.h"
#include "protocol/PCMParameterType.h"
#include "protocol/PCMParameterValue.h"
#include "protocol/PCMPatch.h"
#include "protocol/PCMProductID.h"
#include "protocol/PCMSysExHeader.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::PCM91SysEx {

// Frame: F0, manufacturer 06, product, device ID, message ID, payload, F7.
inline constexpr uint8_t lexiconManufacturerID = 0x06;
// As bank and program together, 127 addresses the Current Edit Buffer, the effect being played.
inline constexpr uint8_t currentEditBuffer = 127;
inline constexpr uint8_t systemConfigurationMessageID = 0x00;
inline constexpr uint8_t effectBankMessageID = 0x01;
// One whole effect-bank frame: 6 framing bytes and a payload of 116913 bytes.
inline constexpr std::ptrdiff_t effectBankDumpByteCount = 116919;
inline constexpr uint8_t singleEffectMessageID = 0x02;
inline constexpr uint8_t displayMessageID = 0x08;
inline constexpr uint8_t parameterValueMessageID = 0x0B;
inline constexpr uint8_t softRowAssignmentMessageID = 0x12;
inline constexpr uint8_t patchAssignmentMessageID = 0x13;
inline constexpr uint8_t programChangeMessageID = 0x15;
inline constexpr uint8_t parameterSpecificationMessageID = 0x16;
inline constexpr uint8_t parameterDisplayMessageID = 0x17;
inline constexpr uint8_t effectInformationMessageID = 0x1A;
inline constexpr uint8_t customControlNameMessageID = 0x1C;
inline constexpr uint8_t saveCurrentEditBufferMessageID = 0x19;
inline constexpr uint8_t customControlValueMessageID = 0x23;
inline constexpr uint8_t softRowDisplayMessageID = 0x24;
inline constexpr uint8_t failureMessageID = 0x7C;
inline constexpr uint8_t dataRequestMessageID = 0x7F;

// The 7-bit additive checksum of effect dumps: the sum of the bytes modulo 128; 0 for none.
uint8_t additiveChecksum(std::span<const uint8_t> bytes);

// Makes any text sendable: accents and full-width forms folded away, typographic dashes, quotes
// and ellipses spelled in ASCII, control characters dropped, anything else "?", and cut to at most
// maximumLength characters. Not padded. Never fails.
std::string sanitizedLexiconText(std::string_view text, int maximumLength);

// --- Outgoing messages ---------------------------------------------------------------------------
// Each builder checks its arguments in order and returns one complete frame, or throws a
// PCMProtocolError naming the first bad field; nothing is clipped (a patch point's value is the one
// exception). Numbers are taken as int so that a value too large for its field is refused, not
// silently narrowed on the way in.

using Message = std::vector<uint8_t>;

// Data Request (0x7F): up to five request parameters, padded with 00 to five.
Message dataRequest(int deviceID, PCMProductID product, int requestedMessageID, const std::vector<int>& parameters);
Message requestSystemConfiguration(int deviceID, PCMProductID product);
Message requestEffectBank(int deviceID, PCMProductID product, int bank);
Message requestEffect(int deviceID, PCMProductID product, int bank, int program);
Message requestCurrentEditBuffer(int deviceID, PCMProductID product);
Message requestPatchAssignment(int deviceID, PCMProductID product, int patchID);
Message requestParameterSpecification(int deviceID, PCMProductID product, PCMParameterType type, int offset);
Message requestParameterDisplay(int deviceID, PCMProductID product, PCMParameterType type, int offset);
Message requestEffectInformation(int deviceID, PCMProductID product, int bank, int program);
Message requestSoftRowAssignment(int deviceID, PCMProductID product, int slot);
Message requestCustomControlName(int deviceID, PCMProductID product, int controlID);
Message requestSoftRowDisplay(int deviceID, PCMProductID product, int algorithmID);

// Single Effect Dump (0x02), 2345 bytes; bank and program 127 address the Current Edit Buffer.
Message singleEffectDump(const PCMEffect& effect, int deviceID, PCMProductID product, int bank, int program);
// Display (0x08): two 20-character lines, sent as written (never sanitised).
Message displayMessage(int deviceID, PCMProductID product, std::string_view topLine, std::string_view bottomLine);
// Parameter Value (0x0B); a tempo value's message value is denominator * 256 + numerator.
Message parameterValueMessage(int deviceID, PCMProductID product, PCMParameterType type, int offset, bool tempoFlag,
                              uint16_t messageValue);
Message parameterValue(int deviceID, PCMProductID product, PCMParameterType type, int offset,
                       const PCMParameterValue& value);
// Patch Assignment (0x13); point values above 1024 are sent as 1024.
Message patchAssignment(int deviceID, PCMProductID product, const PCMPatch& patch, int destinationOffset);
// Custom Control Name (0x1C): controls 0-3 and ADJUST (4); every text is sanitised to its field.
Message customControlName(int deviceID, PCMProductID product, int controlID, const PCMCustomControl& control);
Message customControlValue(int deviceID, PCMProductID product, int controlID, int value);
Message verboseMode(int deviceID, PCMProductID product, int mode);
Message programChange(int deviceID, PCMProductID product, int bank, int program);
// Save Current Edit Buffer (0x19) into a user register bank; the name is sanitised to 12 characters.
Message saveCurrentEditBuffer(int deviceID, PCMProductID product, int registerBank, int program, std::string_view name);

// --- Incoming messages ---------------------------------------------------------------------------

// One complete frame, F0 first and F7 last, to its typed message. A well-framed message without a
// decoder comes back as PCMUnknownMessage. Every failure is a PCMProtocolError; nothing partial.
PCM91Message decode(std::span<const uint8_t> frame);

// --- Field codings shared by the builders, the decoders and the effect codec ---------------------

// Two bytes per byte, low nibble first.
std::vector<uint8_t> nibbles(std::span<const uint8_t> bytes);
void appendNibbles(std::vector<uint8_t>& out, std::span<const uint8_t> bytes);
// Throws invalidLength for an odd count (before any nibble is looked at), invalidNibble for the
// first byte of 0x10 or more.
std::vector<uint8_t> bytesFromNibbles(std::span<const uint8_t> nibbles);

// A 16-bit value as four nibbles, least significant first.
std::array<uint8_t, 4> valueNibbles(uint16_t value);
// Throws invalidLength unless exactly four bytes, invalidNibble for the first of 0x10 or more.
uint16_t valueFromNibbles(std::span<const uint8_t> nibbles);

// A fixed-width Lexicon ASCII field: the text's characters (0x20-0x7F) padded with spaces to
// exactly `width` bytes. Throws stringTooLong for more than `width` characters, invalidASCII for
// a character outside 0x20-0x7F (its value's low 8 bits).
bool isPlainLexiconASCII(std::string_view text); // every byte in 0x20-0x7F
std::vector<uint8_t> lexiconASCIIBytes(std::string_view text, int width);
void appendLexiconASCII(std::vector<uint8_t>& out, std::string_view text, int width);

// Names the device reports: a byte below 0x20 or of 0x80 and above reads as "?" and is logged
// (category "LexiconASCII"); trailing spaces are dropped. Never fails.
std::string lexiconText(std::span<const uint8_t> field);
// Texts the editor relies on: the first byte outside 0x20-0x7F throws invalidASCII.
std::string strictLexiconText(std::span<const uint8_t> field);

// A received frame that passed the header checks: F0 06, a known product, a 7-bit device ID.
struct Frame {
    PCMSysExHeader header;
    std::span<const uint8_t> payload; // between the message ID and the final F7; not checked here
};
// Throws invalidFraming, invalidManufacturer, unsupportedProduct or invalidDeviceID, in that order.
Frame validatedFrame(std::span<const uint8_t> frame);

} // namespace ostrel::PCM91SysEx
