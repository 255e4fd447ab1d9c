/*
 * Computes SHA-256 digests through OpenSSL's EVP interface and writes bytes as hex; the text
 * overloads hash the view's bytes as they are, with no terminator added.
 */
#include "platform/Sha256.h"

#include <memory>
#include <stdexcept>

#include <openssl/evp.h>

namespace ostrel {

Sha256Digest sha256(std::span<const uint8_t> bytes)
{
    Sha256Digest digest{};
    // The deleter frees the context on the throwing path as well.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    unsigned int length = 0;
    // EVP calls return 1 on success. The length check confirms that all 32 bytes of the digest
    // were written.
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1 || length != digest.size())
        throw std::runtime_error("SHA-256 is unavailable");
    return digest;
}

Sha256Digest sha256(std::string_view bytes)
{
    return sha256(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::string toHex(std::span<const uint8_t> bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        // High nibble first: 0xAF gives "a", then "f".
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0x0F]);
    }
    return out;
}

std::string sha256Hex(std::span<const uint8_t> bytes)
{
    const auto digest = sha256(bytes);
    return toHex(digest);
}

std::string sha256Hex(std::string_view bytes)
{
    const auto digest = sha256(bytes);
    return toHex(digest);
}

} // namespace ostrel
