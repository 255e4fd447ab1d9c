/*
 * Every function takes UTF-8 and works on a decoded copy. Trimming works on single scalars, while
 * counting, splitting and filtering walk whole characters through forEachCharacter, which shares
 * one ICU break iterator per thread. The two case mappings go through an ICU string and back.
 * Classification looks at a scalar's general category or white-space property, so no result
 * depends on the process locale.
 */
#include "platform/UnicodeText.h"

#include "platform/Utf8.h"

#include <memory>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace ostrel {
namespace {

icu::UnicodeString toUnicode(std::string_view utf8)
{
    // Round-trip through our decoder first so malformed bytes become U+FFFD consistently.
    return icu::UnicodeString::fromUTF8(encodeUtf8(decodeUtf8(utf8)));
}

std::string toUtf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

// One character iterator per thread: creating one loads break rules, and iterators are not
// safe to share between threads.
icu::BreakIterator* characterIterator()
{
    // The initialiser runs once per thread. If ICU cannot load the rules, the null pointer stays
    // for that thread and callers take their fallback path.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status))
            it.reset();
        return it;
    }();
    return iterator.get();
}

// Calls visit(character, isLetterOrNumber) for every user-perceived character, in order.
template <class Visit> void forEachCharacter(std::string_view utf8, Visit&& visit)
{
    // The iterator and the substrings given to visit refer to this string's buffer, so it must
    // live through the whole loop. A visitor that keeps a character has to copy it, and must not
    // start another walk on the same thread, since that would reset the shared iterator.
    const icu::UnicodeString text = toUnicode(utf8);
    icu::BreakIterator* it = characterIterator();
    if (!it) {
        // Without break rules every scalar stands alone.
        for (int32_t i = 0; i < text.length();) {
            // Indexes count UTF-16 units, so a scalar above U+FFFF advances by two.
            const UChar32 c = text.char32At(i);
            const int32_t next = i + U16_LENGTH(c);
            visit(text.tempSubStringBetween(i, next), isLetterOrNumber(char32_t(c)));
            i = next;
        }
        return;
    }
    it->setText(text);
    // Boundaries come in pairs: each end becomes the next start. Empty text yields DONE at once
    // and visits nothing.
    int32_t start = it->first();
    for (int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next())
        visit(text.tempSubStringBetween(start, end), isLetterOrNumber(char32_t(text.char32At(start))));
}

template <class Predicate> std::string trimming(std::string_view utf8, Predicate&& drop)
{
    std::u32string scalars = decodeUtf8(utf8);
    size_t first = 0;
    size_t last = scalars.size();
    // Both loops check the bounds first, so text made only of dropped scalars ends with first
    // equal to last and gives an empty string.
    while (first < last && drop(scalars[first]))
        ++first;
    while (last > first && drop(scalars[last - 1]))
        --last;
    return encodeUtf8(std::u32string_view(scalars).substr(first, last - first));
}

} // namespace

bool isLetterOrNumber(char32_t scalar)
{
    // The mask has one bit set, that of the scalar's category, so a single AND tests all letter
    // and number categories.
    const uint32_t mask = U_GET_GC_MASK(UChar32(scalar));
    return (mask & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

bool isWhitespaceOrNewline(char32_t scalar)
{
    return u_isUWhiteSpace(UChar32(scalar));
}

bool isSpace(char32_t scalar)
{
    // The tab is a control character, not a space separator, so it needs its own test.
    return scalar == U'\t' || u_charType(UChar32(scalar)) == U_SPACE_SEPARATOR;
}

std::string lowercased(std::string_view utf8)
{
    icu::UnicodeString text = toUnicode(utf8);
    text.toLower(icu::Locale::getRoot());
    return toUtf8(text);
}

std::string caseFolded(std::string_view utf8)
{
    // Folding can change the length: "Straße" becomes "strasse" and so matches "STRASSE".
    icu::UnicodeString text = toUnicode(utf8);
    text.foldCase(U_FOLD_CASE_DEFAULT);
    return toUtf8(text);
}

bool containsIgnoringCase(std::string_view haystack, std::string_view needle)
{
    // An empty needle is found in every haystack.
    return caseFolded(haystack).find(caseFolded(needle)) != std::string::npos;
}

std::string trimmingWhitespaceAndNewlines(std::string_view utf8)
{
    return trimming(utf8, isWhitespaceOrNewline);
}

std::string trimmingSpaces(std::string_view utf8)
{
    return trimming(utf8, isSpace);
}

size_t characterCount(std::string_view utf8)
{
    size_t count = 0;
    forEachCharacter(utf8, [&](const icu::UnicodeString&, bool) { ++count; });
    return count;
}

std::vector<std::string> letterAndNumberRuns(std::string_view utf8)
{
    std::vector<std::string> runs;
    icu::UnicodeString run;
    forEachCharacter(utf8, [&](const icu::UnicodeString& character, bool kept) {
        if (kept) {
            // Appending copies the character out of the temporary substring. "Kick 01-A" gives
            // "Kick", "01" and "A"; the isEmpty test below keeps adjacent separators from adding
            // empty runs.
            run.append(character);
        } else if (!run.isEmpty()) {
            runs.push_back(toUtf8(run));
            run.remove();
        }
    });
    // A run that reaches the end of the text has no separator to close it.
    if (!run.isEmpty())
        runs.push_back(toUtf8(run));
    return runs;
}

std::string keepingLettersAndNumbers(std::string_view utf8)
{
    icu::UnicodeString kept;
    forEachCharacter(utf8, [&](const icu::UnicodeString& character, bool isKept) {
        if (isKept)
            kept.append(character);
    });
    return toUtf8(kept);
}

} // namespace ostrel
