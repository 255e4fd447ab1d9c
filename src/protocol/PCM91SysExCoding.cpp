// The field codings of the wire: checksum, nibbles, Lexicon ASCII text, framing.
#include "protocol/PCM91SysEx.h"

#include "platform/Logger.h"
#include "platform/TextFolding.h"
#include "platform/Utf8.h"
#include "protocol/PCMProtocolError.h"

#include <algorithm>

#include <fmt/format.h>

namespace ostrel::PCM91SysEx {
namespace {

bool isLexiconASCII(uint8_t byte)
{
    return byte >= 0x20 && byte <= 0x7F;
}

// A nibble travels as a whole byte whose upper four bits must be zero: 0x0F passes, 0x10 throws.
void checkNibble(uint8_t byte)
{
    if (byte >= 0x10)
        throw PCMProtocolError::invalidNibble(byte);
}

std::string withoutTrailingSpaces(std::string text)
{
    // Text made only of spaces has no last character to keep, so it is erased from 0 and comes
    // back empty.
    const auto end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

const Logger& lexiconASCIILogger()
{
    static const Logger logger("LexiconASCII");
    return logger;
}

} // namespace

uint8_t additiveChecksum(std::span<const uint8_t> bytes)
{
    unsigned sum = 0;
    for (uint8_t byte : bytes)
        sum += byte;
    // Keeping the low 7 bits is the modulo 128 and leaves a value that can be sent as a data byte:
    // 0x7F + 0x02 is 129, which gives 1.
    return uint8_t(sum & 0x7F);
}

std::string sanitizedLexiconText(std::string_view text, int maximumLength)
{
    std::string result;
    if (maximumLength <= 0)
        return result;
    // Converted only after the check above, since a negative length would turn into a huge limit.
    const auto limit = size_t(maximumLength);
    // Folding comes before the range tests, so an accented letter arrives as its base letter and
    // is kept instead of becoming "?".
    for (char32_t scalar : decodeUtf8(foldDiacriticsAndWidth(text))) {
        std::string_view replacement;
        // Declared outside the branch because replacement points at it until the copy loop below
        // has finished.
        char plain = 0;
        if (scalar >= 0x20 && scalar <= 0x7E) {
            plain = char(scalar);
            replacement = std::string_view(&plain, 1);
        } else if (scalar < 0x20 || scalar == 0x7F) {
            continue;
        } else if (scalar == 0x2013 || scalar == 0x2014) {
            replacement = "-";
        } else if (scalar == 0x2018 || scalar == 0x2019) {
            replacement = "'";
        } else if (scalar == 0x201C || scalar == 0x201D) {
            replacement = "\"";
        } else if (scalar == 0x2026) {
            replacement = "...";
        } else {
            replacement = "?";
        }
        // The limit is tested after each character, not after each replacement, so an ellipsis can
        // be cut: "abc" plus an ellipsis with a limit of 4 gives "abc.".
        for (char c : replacement) {
            result.push_back(c);
            if (result.size() == limit)
                return result;
        }
    }
    return result;
}

std::vector<uint8_t> nibbles(std::span<const uint8_t> bytes)
{
    std::vector<uint8_t> out;
    appendNibbles(out, bytes);
    return out;
}

void appendNibbles(std::vector<uint8_t>& out, std::span<const uint8_t> bytes)
{
    out.reserve(out.size() + bytes.size() * 2);
    for (uint8_t byte : bytes) {
        // 0xA7 goes out as 07 0A.
        out.push_back(byte & 0x0F);
        out.push_back(byte >> 4);
    }
}

std::vector<uint8_t> bytesFromNibbles(std::span<const uint8_t> nibbles)
{
    // The expected length reported is the next even one: 5 nibbles are reported as 6 expected.
    if (nibbles.size() % 2 != 0)
        throw PCMProtocolError::invalidLength(int64_t(nibbles.size()) + 1, int64_t(nibbles.size()));
    std::vector<uint8_t> out(nibbles.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        const uint8_t low = nibbles[2 * i];
        const uint8_t high = nibbles[2 * i + 1];
        // Low before high follows the order on the wire, so the error names the first bad byte
        // received.
        checkNibble(low);
        checkNibble(high);
        out[i] = uint8_t(high << 4 | low);
    }
    return out;
}

std::array<uint8_t, 4> valueNibbles(uint16_t value)
{
    // 0x1234 becomes 04 03 02 01.
    return {uint8_t(value & 0x0F), uint8_t(value >> 4 & 0x0F), uint8_t(value >> 8 & 0x0F), uint8_t(value >> 12)};
}

uint16_t valueFromNibbles(std::span<const uint8_t> nibbles)
{
    if (nibbles.size() != 4)
        throw PCMProtocolError::invalidLength(4, int64_t(nibbles.size()));
    uint16_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
        checkNibble(nibbles[i]);
        value = uint16_t(value | nibbles[i] << (4 * i));
    }
    return value;
}

bool isPlainLexiconASCII(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return isLexiconASCII(uint8_t(c)); });
}

std::vector<uint8_t> lexiconASCIIBytes(std::string_view text, int width)
{
    std::vector<uint8_t> out;
    appendLexiconASCII(out, text, width);
    return out;
}

void appendLexiconASCII(std::vector<uint8_t>& out, std::string_view text, int width)
{
    // A negative width counts as 0, so only empty text fits it; the error still reports the width
    // as given.
    const auto fieldWidth = size_t(std::max(width, 0));
    // Here every byte is one character, so the byte count can be compared with the width directly.
    // Both paths check everything before the first insert, so a throw leaves out unchanged.
    if (isPlainLexiconASCII(text)) {
        if (text.size() > fieldWidth)
            throw PCMProtocolError::stringTooLong(width);
        out.insert(out.end(), text.begin(), text.end());
        out.insert(out.end(), fieldWidth - text.size(), uint8_t(' '));
        return;
    }
    // Decoded so that the length is counted in characters: a two-byte letter takes one place. Text
    // that is both too long and not ASCII is reported as too long.
    const std::u32string scalars = decodeUtf8(text);
    if (scalars.size() > fieldWidth)
        throw PCMProtocolError::stringTooLong(width);
    for (char32_t scalar : scalars) {
        if (scalar < 0x20 || scalar > 0x7F)
            throw PCMProtocolError::invalidASCII(uint8_t(scalar & 0xFF));
    }
    out.insert(out.end(), scalars.begin(), scalars.end());
    out.insert(out.end(), fieldWidth - scalars.size(), uint8_t(' '));
}

std::string lexiconText(std::span<const uint8_t> field)
{
    std::string text(field.begin(), field.end());
    std::string replaced;
    for (size_t i = 0; i < field.size(); ++i) {
        if (isLexiconASCII(field[i]))
            continue;
        // Replaced in place, so the other characters keep their positions. The log gives value and
        // index in the field: 0x90 at index 3 reads "90@3". All of a field's bad bytes share one
        // log entry.
        text[i] = '?';
        if (!replaced.empty())
            replaced += ", ";
        replaced += fmt::format("{:02X}@{}", field[i], i);
    }
    if (!replaced.empty())
        lexiconASCIILogger().error("Replaced invalid Lexicon ASCII byte(s): " + replaced);
    return withoutTrailingSpaces(std::move(text));
}

std::string strictLexiconText(std::span<const uint8_t> field)
{
    for (uint8_t byte : field) {
        if (!isLexiconASCII(byte))
            throw PCMProtocolError::invalidASCII(byte);
    }
    return withoutTrailingSpaces(std::string(field.begin(), field.end()));
}

Frame validatedFrame(std::span<const uint8_t> frame)
{
    // Six bytes is the smallest frame: F0, manufacturer, product, device ID, message ID, F7. The
    // size test must come first, because front(), back() and the fixed indexes below rely on it.
    if (frame.size() < 6 || frame.front() != 0xF0 || frame.back() != 0xF7)
        throw PCMProtocolError::invalidFraming();
    if (frame[1] != lexiconManufacturerID)
        throw PCMProtocolError::invalidManufacturer(frame[1]);
    const auto product = pcmProductIDFromRaw(frame[2]);
    if (!product)
        throw PCMProtocolError::unsupportedProduct(frame[2]);
    if (frame[3] >= 0x80)
        throw PCMProtocolError::invalidDeviceID(frame[3]);
    // The payload is a view into the caller's bytes, so a Frame must not outlive them. Five
    // leading bytes and the final F7 are left out; a six-byte frame has an empty payload.
    return Frame{PCMSysExHeader{*product, frame[3], frame[4]}, frame.subspan(5, frame.size() - 6)};
}

} // namespace ostrel::PCM91SysEx
