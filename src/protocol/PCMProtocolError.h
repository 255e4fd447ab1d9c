#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace ostrel {

// The one error of the message builders, the message decoders, the field codings and the effect
// codec. what() is the text the user sees for a failed message. Two errors are equal when they are
// the same case with equal payloads.
class PCMProtocolError : public std::exception {
public:
    enum class Kind : uint8_t {
        truncated,
        trailingBytes,
        invalidManufacturer,
        unsupportedProduct,
        invalidDeviceID,
        invalidLength,
        invalidByteCount,
        algorithmUnavailable,
        invalidNibble,
        checksumMismatch,
        invalidASCII,
        stringTooLong,
        invalidParameterType,
        invalidBoolean,
        invalidCount,
        invalidRange,
        invalidFraming,
        compressedEffectUnsupported,
        invalidPatchPoints,
    };

    static PCMProtocolError truncated(int64_t expected, int64_t remaining);
    static PCMProtocolError trailingBytes(int64_t count);
    static PCMProtocolError invalidManufacturer(uint8_t manufacturer);
    static PCMProtocolError unsupportedProduct(uint8_t product);
    static PCMProtocolError invalidDeviceID(uint8_t deviceID);
    static PCMProtocolError invalidLength(int64_t expected, int64_t actual);
    static PCMProtocolError invalidByteCount(uint16_t count);
    static PCMProtocolError algorithmUnavailable(uint8_t algorithmID);
    static PCMProtocolError invalidNibble(uint8_t byte);
    // expected: computed over the received nibbles; actual: the checksum byte received.
    static PCMProtocolError checksumMismatch(uint8_t expected, uint8_t actual);
    static PCMProtocolError invalidASCII(uint8_t byte);
    static PCMProtocolError stringTooLong(int64_t maximum);
    static PCMProtocolError invalidParameterType(uint8_t value);
    static PCMProtocolError invalidBoolean(std::string field, uint8_t value);
    static PCMProtocolError invalidCount(std::string field, int64_t maximum, int64_t actual);
    static PCMProtocolError invalidRange(std::string field, int64_t value, int64_t lowerBound, int64_t upperBound);
    static PCMProtocolError invalidFraming();
    static PCMProtocolError compressedEffectUnsupported();
    static PCMProtocolError invalidPatchPoints();

    Kind kind() const { return kind_; }
    // The field phrase of invalidBoolean, invalidCount and invalidRange; empty otherwise.
    const std::string& field() const { return field_; }
    const std::string& description() const { return description_; }
    // The case's numbers in payload order, e.g. expected then actual for invalidLength; 0 beyond.
    int64_t firstValue() const { return first_; }
    int64_t secondValue() const { return second_; }
    const char* what() const noexcept override { return description_.c_str(); }

    friend bool operator==(const PCMProtocolError& a, const PCMProtocolError& b)
    {
        return a.kind_ == b.kind_ && a.field_ == b.field_ && a.first_ == b.first_ && a.second_ == b.second_ &&
               a.third_ == b.third_;
    }

private:
    PCMProtocolError(Kind kind, std::string field, int64_t first, int64_t second, int64_t third,
                     std::string description);

    Kind kind_;
    std::string field_;
    // The case's numbers in payload order.
    int64_t first_;
    int64_t second_;
    int64_t third_;
    std::string description_;
};

} // namespace ostrel
