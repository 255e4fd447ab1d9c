/*
 * Pins down the Base64 coder and the JSON record that carries a plug-in's session, by comparing
 * their output with literal text. Small helpers turn strings into bytes and back, so a change in
 * key order, spacing or padding shows up as a different string. Damaged input is refused in two
 * ways: the Base64 decoder returns an empty result, while the record's decoder throws.
 */
#include "plugin/shared/Ostrel91Base64.h"
#include "plugin/shared/Ostrel91PluginState.h"

#include <gtest/gtest.h>

#include <string>

namespace ostrel {
namespace {

std::vector<uint8_t> bytesOf(const std::string& text)
{
    return {text.begin(), text.end()};
}

std::string textOf(const std::vector<uint8_t>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

TEST(PluginBase64, IsStandardPaddedBase64BothWays)
{
    // The last pair reaches the two symbols in which Base64 alphabets differ: FB FF splits into
    // the sextets 62, 63 and 60, written as +, / and 8, and one = fills the group.
    const struct {
        const char* plain;
        const char* coded;
    } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xfb\xff", "+/8="}};
    for (const auto& c : cases) {
        EXPECT_EQ(ostrel91Base64Encode(bytesOf(c.plain)), c.coded);
        const auto decoded = ostrel91Base64Decode(c.coded);
        ASSERT_TRUE(decoded) << c.coded;
        EXPECT_EQ(textOf(*decoded), c.plain);
    }
    for (const char* bad : {"Zg=", "Zg", "Z===", "Zm9v\n", " Zm9v", "Zm-v", "Zg==Zg==", "=Zg="})
        EXPECT_FALSE(ostrel91Base64Decode(bad)) << bad;
}

TEST(PluginState, EncodesSortedAndCompactAndReadsItBack)
{
    Ostrel91PluginState state;
    state.session = bytesOf("{\"schemaVersion\":2}");
    state.editorScale = 1.5;
    const auto bytes = state.encoded();
    // The session is 19 bytes, six groups of three and one byte over, so its coded text ends in
    // two padding signs.
    EXPECT_EQ(textOf(bytes), "{\"editorScale\":1.5,\"format\":1,\"session\":\"eyJzY2hlbWFWZXJzaW9uIjoyfQ==\"}");
    EXPECT_EQ(Ostrel91PluginState::decode(bytes), state);
    EXPECT_EQ(state.encoded(), bytes);

    // A record other programs write: a preset to load, keys we do not know.
    const auto preset = Ostrel91PluginState::decode(bytesOf(R"({"format":1,"loadPreset":"P0 0.0","other":[1]})"));
    EXPECT_EQ(preset.loadPreset, "P0 0.0");
    EXPECT_FALSE(preset.session);
    EXPECT_FALSE(preset.editorScale);
}

TEST(PluginState, RefusesWhatItCannotReadFaithfully)
{
    Ostrel91PluginState state;
    state.session = bytesOf("{\"schemaVersion\":2}");
    state.editorScale = 1.0;
    const std::string good = textOf(state.encoded());
    const char* cases[] = {
        "",
        "{",
        "[1]",
        "{\"editorScale\":1.0}", // no format
        "{\"format\":2}",        // a newer version
        "{\"format\":0}",
        "{\"format\":1.5}",
        "{\"format\":\"1\"}",
        "{\"format\":1,\"session\":7}",
        "{\"format\":1,\"session\":\"eyJzY2hlbWFWZXJzaW9uIjoyfQ\"}", // padding cut off
        "{\"format\":1,\"session\":\"ey#zY2hlbWFWZXJzaW9uIjoyfQ==\"}",
        "{\"format\":1,\"editorScale\":\"big\"}",
        "{\"format\":1,\"loadPreset\":12}",
    };
    for (const char* text : cases)
        EXPECT_THROW(Ostrel91PluginState::decode(bytesOf(text)), Ostrel91PluginStateError) << text;
    // Cutting a single character already removes the closing brace, so even the longest of these
    // prefixes is incomplete JSON.
    for (size_t length : {good.size() - 1, good.size() / 2, size_t{1}})
        EXPECT_THROW(Ostrel91PluginState::decode(bytesOf(good.substr(0, length))), Ostrel91PluginStateError) << length;
    // The loop over the cases already proves that this record throws; this block adds the exact
    // wording, which includes the format number found.
    try {
        Ostrel91PluginState::decode(bytesOf("{\"format\":2}"));
    } catch (const Ostrel91PluginStateError& error) {
        EXPECT_STREQ(error.what(), "the record was saved by a newer version (format 2)");
    }
}

} // namespace
} // namespace ostrel
