/*
 * Wraps OpenSSL's block coder. Encoding works in slices and trims the result; decoding checks the
 * text's form itself before OpenSSL sees it, then removes the bytes that stand for padding.
 */
#include "plugin/shared/Ostrel91Base64.h"

#include <openssl/evp.h>

#include <climits>

namespace ostrel {

namespace {

bool isAlphabet(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

} // namespace

std::string ostrel91Base64Encode(std::span<const uint8_t> bytes)
{
    if (bytes.empty())
        return {};
    // Four characters for each started group of three bytes, plus one for the zero that
    // EVP_EncodeBlock writes after its output: 5 bytes need 9. The next slice overwrites that
    // zero, and the final resize drops the last one.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    // EVP_EncodeBlock takes an int length: encode in slices that are whole groups of three.
    constexpr size_t slice = 3 * 1024 * 1024;
    size_t written = 0;
    for (size_t offset = 0; offset < bytes.size(); offset += slice) {
        const size_t length = std::min(slice, bytes.size() - offset);
        written += static_cast<size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data() + written),
                                                       bytes.data() + offset, static_cast<int>(length)));
    }
    text.resize(written);
    return text;
}

std::optional<std::vector<uint8_t>> ostrel91Base64Decode(std::string_view text)
{
    if (text.size() % 4 != 0 || text.size() > static_cast<size_t>(INT_MAX))
        return std::nullopt;
    // EVP_DecodeBlock skips white space and does not report the padding: check the form first.
    size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=')
        ++padding;
    // Any further = is refused here, so a text of four = signs fails.
    for (size_t i = 0; i < text.size() - padding; ++i)
        if (!isAlphabet(text[i]))
            return std::nullopt;
    std::vector<uint8_t> bytes(text.size() / 4 * 3);
    if (text.empty())
        return bytes;
    const int length = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<int>(text.size()));
    if (length < 0 || static_cast<size_t>(length) != bytes.size())
        return std::nullopt;
    // EVP_DecodeBlock turns padding into zero bytes: 8 characters ending in one = decode to 6
    // bytes, cut to 5.
    bytes.resize(bytes.size() - padding);
    return bytes;
}

} // namespace ostrel
