/*
 * Treats composed and decomposed spellings of a text as the same, using ICU to normalize and
 * collate. Input passes through decodeUtf8 and encodeUtf8 before ICU works on it. The equality and
 * prefix tests rest on canonicallyComposed, while the ordering function keeps one collator for the
 * whole process. When ICU reports a failure, the functions go on with the plain re-encoded text.
 */
#include "platform/CanonicalText.h"

#include "platform/Utf8.h"

#include <memory>
#include <mutex>

#include <unicode/coll.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace ostrel {

std::string canonicallyComposed(std::string_view utf8)
{
    const std::string valid = encodeUtf8(decodeUtf8(utf8));
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return valid;
    const icu::UnicodeString composed = nfc->normalize(icu::UnicodeString::fromUTF8(valid), status);
    if (U_FAILURE(status))
        return valid;
    std::string out;
    composed.toUTF8String(out);
    return out;
}

bool canonicallyEqual(std::string_view a, std::string_view b)
{
    return a == b || canonicallyComposed(a) == canonicallyComposed(b);
}

bool hasCanonicalPrefix(std::string_view text, std::string_view prefix, size_t* prefixLength)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    // A beginning of `text` counts only where no character of the rest could combine into it.
    const auto isBoundary = [&](size_t end) {
        if (end >= text.size())
            return true;
        // Four bytes hold the longest UTF-8 scalar, so the first decoded character is whole. With
        // the text "e" plus U+0301 and the prefix "e", the heads match at end 1, but the mark has
        // no boundary before it, so that match is refused.
        const std::u32string next = decodeUtf8(text.substr(end, 4));
        return U_FAILURE(status) || next.empty() || nfc->hasBoundaryBefore(UChar32(next.front()));
    };
    const std::string target = canonicallyComposed(prefix);
    for (size_t end = 0; end <= text.size(); ++end) {
        if (end < text.size() && (uint8_t(text[end]) & 0xC0) == 0x80)
            continue; // inside a multi-byte scalar
        // A decomposed spelling takes at most a few times the bytes of the composed one.
        if (end > 4 * target.size() + 16)
            break;
        const std::string head = canonicallyComposed(text.substr(0, end));
        if (head == target && isBoundary(end)) {
            if (prefixLength)
                *prefixLength = end;
            return true;
        }
    }
    return false;
}

int localizedCaseInsensitiveCompare(std::string_view a, std::string_view b)
{
    static std::once_flag once;
    static std::unique_ptr<icu::Collator> collator;
    static std::mutex mutex;
    std::call_once(once, [] {
        UErrorCode status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) {
            collator.reset();
            return;
        }
        // Secondary strength compares letters and accents and leaves out case, which is a tertiary
        // difference.
        collator->setStrength(icu::Collator::SECONDARY);
    });
    const std::string va = encodeUtf8(decodeUtf8(a));
    const std::string vb = encodeUtf8(decodeUtf8(b));
    // Without a collator the order is that of the bytes, and case counts: "B" comes before "a".
    if (!collator)
        return va.compare(vb) < 0 ? -1 : (va == vb ? 0 : 1);
    std::lock_guard lock(mutex);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result = collator->compareUTF8(va, vb, status);
    if (U_FAILURE(status))
        return va.compare(vb) < 0 ? -1 : (va == vb ? 0 : 1);
    return result == UCOL_LESS ? -1 : (result == UCOL_GREATER ? 1 : 0);
}

} // namespace ostrel
