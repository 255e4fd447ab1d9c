/*
 * Decoding, validation and log shortening all step through the bytes with decodeOne, which moves
 * forward at least one byte per call and so always reaches the end. Encoding goes the other way
 * through appendUtf8, which replaces scalars that UTF-8 cannot hold. Cutting to a byte limit looks
 * only at byte patterns and decodes nothing.
 */
#include "platform/Utf8.h"

namespace ostrel {
namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

// Decodes one scalar at text[i]; advances i past it (one byte for a malformed sequence).
char32_t decodeOne(std::string_view text, size_t& i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    int length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    // The lead byte's high bits give the length and its low bits start the value. For E2 82 AC the
    // value goes from 0x2 to 0x82 to 0x20AC, the euro sign.
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        // A continuation byte without a lead, or a byte from F8 up, cannot start a character.
        ++i;
        return replacementCharacter;
    }
    if (i + size_t(length) > text.size()) {
        // Only the lead is consumed, so a cut-off E2 82 at the end reads as two replacement
        // characters.
        ++i;
        return replacementCharacter;
    }
    for (int k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + size_t(k)]);
        if ((next & 0xC0) != 0x80) {
            // The byte that broke the sequence is read again as a possible start: E2 41 gives
            // U+FFFD and then "A".
            ++i;
            return replacementCharacter;
        }
        value = (value << 6) | (next & 0x3F);
    }
    // Rejects values written longer than needed, such as C0 80 for zero, as well as surrogates and
    // values beyond the Unicode range.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++i;
        return replacementCharacter;
    }
    i += size_t(length);
    return value;
}

} // namespace

std::u32string decodeUtf8(std::string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();)
        out.push_back(decodeOne(text, i));
    return out;
}

void appendUtf8(std::string& out, char32_t c)
{
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = replacementCharacter;
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        // The lead takes the bits above the lowest six: U+00E9 becomes C3 A9.
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

std::string encodeUtf8(std::u32string_view scalars)
{
    std::string out;
    // One byte per scalar is the least needed; the string grows for anything beyond ASCII.
    out.reserve(scalars.size());
    for (char32_t c : scalars)
        appendUtf8(out, c);
    return out;
}

bool isValidUtf8(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        const size_t start = i;
        const char32_t c = decodeOne(text, i);
        // A genuine U+FFFD is three bytes long; a one-byte step with U+FFFD means a bad byte.
        if (c == replacementCharacter && i - start == 1)
            return false;
    }
    return true;
}

std::string shortenedForLog(std::string_view text, size_t maximumCharacters)
{
    std::string out;
    size_t characters = 0;
    for (size_t i = 0; i < text.size();) {
        // Checked only while text remains, so a text of exactly the maximum length gets no
        // ellipsis. A longer one ends up one character over the maximum.
        if (characters == maximumCharacters) {
            out += "\u2026";
            break;
        }
        char32_t c = decodeOne(text, i);
        if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029)
            c = replacementCharacter;
        appendUtf8(out, c);
        ++characters;
    }
    return out;
}

std::string_view utf8Prefix(std::string_view text, size_t maximumBytes)
{
    if (text.size() <= maximumBytes)
        return text;
    // The text is longer than the limit here, so text[cut] is a valid index. With C3 A9 and a
    // limit of 1, the cut falls on A9 and moves back to 0, leaving an empty view.
    size_t cut = maximumBytes;
    // Continuation bytes belong to the character that begins before them.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut);
}

} // namespace ostrel
