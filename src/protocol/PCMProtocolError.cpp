/*
 * Builds the protocol errors: each factory hands the private constructor its kind, a field phrase,
 * three numbers and a finished text, with empty or 0 for what the case lacks. Equality compares
 * kind, phrase and numbers but not the text, so a detail that must tell two errors apart belongs
 * in the payload too. Because the text is formatted here, what() only hands out a stored string
 * and cannot throw.
 */
#include "protocol/PCMProtocolError.h"

#include <fmt/format.h>

namespace ostrel {

PCMProtocolError::PCMProtocolError(Kind kind, std::string field, int64_t first, int64_t second, int64_t third,
                                   std::string description)
    : kind_(kind), field_(std::move(field)), first_(first), second_(second), third_(third),
      description_(std::move(description))
{
}

PCMProtocolError PCMProtocolError::truncated(int64_t expected, int64_t remaining)
{
    return {
        Kind::truncated, {}, expected,
        remaining,       0,  fmt::format("Truncated data: expected {} bytes, only {} remain.", expected, remaining)};
}

PCMProtocolError PCMProtocolError::trailingBytes(int64_t count)
{
    return {Kind::trailingBytes, {}, count, 0, 0, fmt::format("Unexpected {} trailing bytes.", count)};
}

PCMProtocolError PCMProtocolError::invalidManufacturer(uint8_t manufacturer)
{
    // The text shows the byte as two hex digits, 0x05 as 05, while firstValue() gives the plain
    // number 5.
    return {Kind::invalidManufacturer,
            {},
            manufacturer,
            0,
            0,
            fmt::format("Not a Lexicon SysEx message (manufacturer {:02X}).", manufacturer)};
}

PCMProtocolError PCMProtocolError::unsupportedProduct(uint8_t product)
{
    return {
        Kind::unsupportedProduct, {}, product, 0, 0, fmt::format("Unsupported Lexicon product ID {:02X}.", product)};
}

PCMProtocolError PCMProtocolError::invalidDeviceID(uint8_t deviceID)
{
    return {Kind::invalidDeviceID, {}, deviceID, 0, 0, fmt::format("Invalid 7-bit device ID {}.", deviceID)};
}

PCMProtocolError PCMProtocolError::invalidLength(int64_t expected, int64_t actual)
{
    return {Kind::invalidLength,
            {},
            expected,
            actual,
            0,
            fmt::format("Invalid length: expected {}, received {}.", expected, actual)};
}

PCMProtocolError PCMProtocolError::invalidByteCount(uint16_t count)
{
    // The payload holds just the received count; 1168 is written into the text alone, unlike
    // invalidLength, which carries its expected size as a number.
    return {Kind::invalidByteCount,
            {},
            count,
            0,
            0,
            fmt::format("Invalid Single Effect byte count {}; expected 1168.", count)};
}

PCMProtocolError PCMProtocolError::algorithmUnavailable(uint8_t algorithmID)
{
    return {Kind::algorithmUnavailable,
            {},
            algorithmID,
            0,
            0,
            fmt::format("The effect's algorithm is unavailable in the device (algorithm ID {}); its zero-filled "
                        "payload cannot be edited.",
                        algorithmID)};
}

PCMProtocolError PCMProtocolError::invalidNibble(uint8_t byte)
{
    return {Kind::invalidNibble, {}, byte, 0, 0, fmt::format("Invalid nibble byte {:02X}.", byte)};
}

PCMProtocolError PCMProtocolError::checksumMismatch(uint8_t expected, uint8_t actual)
{
    return {Kind::checksumMismatch,
            {},
            expected,
            actual,
            0,
            fmt::format("Checksum mismatch: expected {:02X}, received {:02X}.", expected, actual)};
}

PCMProtocolError PCMProtocolError::invalidASCII(uint8_t byte)
{
    return {Kind::invalidASCII, {}, byte, 0, 0, fmt::format("Invalid Lexicon ASCII byte {:02X}.", byte)};
}

PCMProtocolError PCMProtocolError::stringTooLong(int64_t maximum)
{
    // The limit is kept but not the actual length, so texts of different lengths that exceed the
    // same limit give equal errors.
    return {Kind::stringTooLong, {}, maximum, 0, 0, fmt::format("Text exceeds the fixed {}-character field.", maximum)};
}

PCMProtocolError PCMProtocolError::invalidParameterType(uint8_t value)
{
    return {Kind::invalidParameterType, {}, value, 0, 0, fmt::format("Invalid parameter type {}.", value)};
}

PCMProtocolError PCMProtocolError::invalidBoolean(std::string field, uint8_t value)
{
    // Formatted before the return because braced arguments are evaluated left to right: field
    // would already be moved from when the text came to read it.
    auto text = fmt::format("Invalid {} flag {}; expected 0 or 1.", field, value);
    return {Kind::invalidBoolean, std::move(field), value, 0, 0, std::move(text)};
}

PCMProtocolError PCMProtocolError::invalidCount(std::string field, int64_t maximum, int64_t actual)
{
    // The text names the numbers in the opposite order to the payload: with maximum 5 and actual 9
    // it says count 9, maximum 5, yet firstValue() is 5.
    auto text = fmt::format("Invalid {} count {}; maximum is {}.", field, actual, maximum);
    return {Kind::invalidCount, std::move(field), maximum, actual, 0, std::move(text)};
}

PCMProtocolError PCMProtocolError::invalidRange(std::string field, int64_t value, int64_t lowerBound,
                                                int64_t upperBound)
{
    auto text = fmt::format("{} value {} is outside {}...{}.", field, value, lowerBound, upperBound);
    // The one case that uses the third number: 130 against 0 to 127 stores 130, 0, 127. The
    // accessors reach the first two; the upper bound shows in the text and in comparisons.
    return {Kind::invalidRange, std::move(field), value, lowerBound, upperBound, std::move(text)};
}

PCMProtocolError PCMProtocolError::invalidFraming()
{
    return {Kind::invalidFraming, {}, 0, 0, 0, "Invalid SysEx framing; expected F0 \u2026 F7."};
}

PCMProtocolError PCMProtocolError::compressedEffectUnsupported()
{
    return {Kind::compressedEffectUnsupported,
            {},
            0,
            0,
            0,
            "Compressed Lexicon effects cannot be decoded because the format is unpublished."};
}

PCMProtocolError PCMProtocolError::invalidPatchPoints()
{
    // Carries no position, so neither the text nor the payload tells which point failed.
    return {Kind::invalidPatchPoints, {}, 0, 0, 0, "Active patch points must have unique ascending positions."};
}

} // namespace ostrel
