/*
 * Checks the small text and identity helpers against literal expectations: SHA-256 hex digests,
 * UUID text and JSON, folding and comparing of names, UTF-8 decoding, shortening for the log, and
 * the logger's sink. The tests share no fixture, so they can run in any order. The one thing that
 * reaches beyond a single test is the logger's sink, which is exchanged and then put back.
 */
#include "platform/Logger.h"
#include "platform/Sha256.h"
#include "platform/TextFolding.h"
#include "platform/UUID.h"
#include "platform/Utf8.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <vector>

using namespace ostrel;

TEST(Sha256, MatchesKnownDigests)
{
    EXPECT_EQ(sha256Hex(std::string_view("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256Hex(std::string_view("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(UUID, IsVersion4WithUpperCaseTextAndRoundTrips)
{
    // A fixed seed gives the same UUID on every run, so a failure can be repeated.
    std::mt19937_64 generator(42);
    const UUID uuid = UUID::random(generator);
    const std::string text = uuid.uuidString();
    ASSERT_EQ(text.size(), 36u);
    // Index 14 opens the third group (8 + 1 + 4 + 1), where the version digit stands. Index 19
    // opens the fourth, whose two top bits are 10, which leaves 8, 9, A or B.
    EXPECT_EQ(text[14], '4');
    EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos);
    EXPECT_TRUE(std::none_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; }));
    EXPECT_EQ(UUID::parse(text), uuid);
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return char(std::tolower(c)); });
    EXPECT_EQ(UUID::parse(lower), uuid);
    EXPECT_EQ(nlohmann::json(uuid).get<UUID>(), uuid);
    // The last two texts are 36 characters long, so a length check would pass them: one ends in G,
    // the other has its first hyphen one place late.
    for (const char* bad : {"", "not-a-uuid", "E621E1F8-C36C-495A-93FC-0C247A3E6E5", "E621E1F8-C36C-495A-93FC-0C247A3E6E5G",
                            "E621E1F8C-36C-495A-93FC-0C247A3E6E5F"})
        EXPECT_EQ(UUID::parse(bad), std::nullopt) << bad;
    // A JSON value of the wrong type must raise the library's own exception, so that a handler for
    // malformed JSON catches it too.
    EXPECT_THROW(nlohmann::json(7).get<UUID>(), nlohmann::json::exception);
}

TEST(TextFolding, RemovesDiacriticsAndWidthKeepingCase)
{
    EXPECT_EQ(foldDiacriticsAndWidth("Café Crème"), "Cafe Creme");
    EXPECT_EQ(foldDiacriticsAndWidth("ＡＢＣ１２３"), "ABC123");
    EXPECT_EQ(foldDiacriticsAndWidth("Ångström"), "Angstrom");
    EXPECT_EQ(foldDiacriticsAndWidth("日本"), "日本");
    // FF cannot occur in UTF-8. It becomes U+FFFD, written EF BF BD, and the text on both sides
    // survives.
    EXPECT_EQ(foldDiacriticsAndWidth("bad \xFF byte"), "bad \xEF\xBF\xBD byte");
}

TEST(TextFolding, ComparesIgnoringCaseAndDiacriticsAndOrdersNumbersNaturally)
{
    EXPECT_TRUE(equalsIgnoringCaseAndDiacritics("Réverb HALL", "reverb hall"));
    EXPECT_TRUE(containsIgnoringCaseAndDiacritics("Deep Église Plate", "eglise"));
    EXPECT_FALSE(containsIgnoringCaseAndDiacritics("Hall", "Plate"));
    // Digit runs compare as numbers. By characters alone "10" would come first, because '1' sorts
    // before '9'.
    EXPECT_LT(localizedStandardCompare("Room 9", "Room 10"), 0);
    EXPECT_GT(localizedStandardCompare("Room 10", "Room 9"), 0);
    EXPECT_EQ(localizedStandardCompare("hall", "Hall"), 0);
    std::vector<std::string> names{"b", "A 2", "a 10", "C"};
    // The comparison returns a signed number, while std::sort wants a strict "less than", hence
    // the test against 0.
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return localizedStandardCompare(a, b) < 0; });
    EXPECT_EQ(names, (std::vector<std::string>{"A 2", "a 10", "b", "C"}));
}

TEST(Utf8, DecodesMalformedInputWithReplacementCharacters)
{
    EXPECT_EQ(decodeUtf8("A\xC3\xA9"), (std::u32string{U'A', 0xE9}));
    EXPECT_EQ(decodeUtf8("\xC3"), std::u32string{0xFFFD});              // cut short
    EXPECT_EQ(decodeUtf8("\xC0\x80"), (std::u32string{0xFFFD, 0xFFFD})); // overlong
    EXPECT_EQ(decodeUtf8("\xED\xA0\x80").front(), char32_t(0xFFFD));    // surrogate
    // A correctly encoded U+FFFD is ordinary text, so text that was already repaired still counts
    // as valid.
    EXPECT_TRUE(isValidUtf8("\xEF\xBF\xBD ok"));
    EXPECT_FALSE(isValidUtf8("\xFF"));
    EXPECT_EQ(encodeUtf8(U"\U0001F3B9x"), "\xF0\x9F\x8E\xB9x");
}

TEST(Utf8, TextFromOutsideStaysOneShortLogLine)
{
    const struct {
        std::string text;
        // The ellipsis comes on top of the limit: seven characters at limit 6 give six and the
        // ellipsis, while exactly six stay as they are.
        size_t limit;
        std::string logged;
    } cases[] = {
        {"P0 1.2", 40, "P0 1.2"},
        {"P0 1.2", 6, "P0 1.2"},
        {"P0 1.2x", 6, "P0 1.2\u2026"},
        {std::string(300, 'a'), 40, std::string(40, 'a') + "\u2026"},
        {"H\xC3\xA9llo", 2, "H\xC3\xA9\u2026"},                  // cut after a character, never inside one
        {"a\nb\rc\td\x7F", 40, "a\uFFFDb\uFFFDc\uFFFDd\uFFFD"}, // no forged second line
        {"a\xE2\x80\xA8" "b\xFF", 40, "a\uFFFDb\uFFFD"},         // a Unicode line break, a malformed byte
        {"", 40, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shortenedForLog(c.text, c.limit), c.logged) << c.text;
}

TEST(Logger, SinkReceivesCategoryLevelAndMessage)
{
    struct Line {
        LogLevel level;
        std::string category, message;
    };
    std::vector<Line> lines;
    auto previous = Logger::setSink([&](LogLevel level, std::string_view, std::string_view category, std::string_view message) {
        // The views are copied into strings because the text behind them need not outlive the
        // call.
        lines.push_back({level, std::string(category), std::string(message)});
    });
    Logger("LexiconASCII").error("Replaced invalid Lexicon ASCII byte(s): 0x80 at 3");
    // Restored before the first ASSERT, which returns from the test when it fails and would leave
    // a sink that refers to the dead local vector.
    Logger::setSink(previous);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::error);
    EXPECT_EQ(lines[0].category, "LexiconASCII");
    EXPECT_EQ(lines[0].message, "Replaced invalid Lexicon ASCII byte(s): 0x80 at 3");
}
