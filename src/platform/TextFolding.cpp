/*
 * Folds text with ICU into keys that ignore accents, width and, where wanted, case, and orders
 * names for display. The search and equality helpers compare folded keys byte by byte, while
 * localizedStandardCompare() uses one collator shared by the whole process.
 */
#include "platform/TextFolding.h"

#include "platform/Utf8.h"

#include <memory>
#include <mutex>

#include <unicode/coll.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace ostrel {
namespace {

// Full-width forms sit at a fixed distance from ASCII: U+FF21 minus 0xFEE0 is U+0041, "A". The
// ideographic space U+3000 lies outside that range.
char32_t foldWidth(char32_t c)
{
    if (c >= 0xFF01 && c <= 0xFF5E)
        return c - 0xFEE0;
    if (c == 0x3000)
        return U' ';
    return c;
}

std::u32string stripMarks(std::string_view utf8)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    const std::string valid = encodeUtf8(decodeUtf8(utf8));
    // Without the normalizers the text comes back with its marks and widths unfolded.
    if (U_FAILURE(status))
        return decodeUtf8(valid);
    icu::UnicodeString decomposed = nfd->normalize(icu::UnicodeString::fromUTF8(valid), status);
    icu::UnicodeString kept;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        // Steps over one or two UTF-16 units, so a surrogate pair is read as one character.
        i += U16_LENGTH(c);
        if (u_charType(c) != U_NON_SPACING_MARK)
            kept.append(UChar32(foldWidth(char32_t(c))));
    }
    // NFD also splits characters that lose no mark, such as Hangul syllables; composing again
    // restores them.
    icu::UnicodeString composed = nfc->normalize(kept, status);
    std::string out;
    composed.toUTF8String(out);
    return decodeUtf8(out);
}

} // namespace

std::string foldDiacriticsAndWidth(std::string_view utf8)
{
    return encodeUtf8(stripMarks(utf8));
}

std::string foldForComparison(std::string_view utf8)
{
    std::u32string scalars = stripMarks(utf8);
    std::string out;
    // Simple folding maps one character to one, so "ß" does not become "ss".
    for (char32_t c : scalars)
        appendUtf8(out, char32_t(u_foldCase(UChar32(c), U_FOLD_CASE_DEFAULT)));
    return out;
}

bool equalsIgnoringCaseAndDiacritics(std::string_view a, std::string_view b)
{
    return foldForComparison(a) == foldForComparison(b);
}

bool containsIgnoringCaseAndDiacritics(std::string_view haystack, std::string_view needle)
{
    // A needle that folds to nothing, such as an empty one, matches every haystack.
    return foldForComparison(haystack).find(foldForComparison(needle)) != std::string::npos;
}

int localizedStandardCompare(std::string_view a, std::string_view b)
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
        // Secondary strength ignores case but still tells accents apart, so "e" and "é" differ
        // here though foldForComparison() makes them equal.
        collator->setStrength(icu::Collator::SECONDARY);
        collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    });
    const std::string va = encodeUtf8(decodeUtf8(a));
    const std::string vb = encodeUtf8(decodeUtf8(b));
    // With no collator, the order falls back to plain bytes, where "Preset 10" comes before
    // "Preset 2".
    if (!collator)
        return va.compare(vb);
    std::lock_guard lock(mutex);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result = collator->compareUTF8(va, vb, status);
    if (U_FAILURE(status))
        return va.compare(vb);
    return result == UCOL_LESS ? -1 : (result == UCOL_GREATER ? 1 : 0);
}

} // namespace ostrel
