/*
 * Checks how the stored startup layout choice is read and how it sets view defaults and window
 * frames. The choice selects a target size, the frame function fits that size to a screen, and the
 * text functions apply the same fit to remembered frames in the defaults. Rectangles are written
 * as x, y, width, height.
 */
#include "devicemap/ScratchFolder.h"
#include "editor/presentation/PCM91StartupLayout.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Layout = PCM91StartupLayout;
constexpr Layout compact = Layout::Case::compact;
constexpr Layout goExpert = Layout::Case::goExpert;

TEST(PCM91StartupLayout, TheStoredChoiceIsLenientAndTheFullLayoutAlsoChoosesExpertView)
{
    // The folder is declared before the defaults so that it is destroyed after them, since their
    // file lies inside it.
    testsupport::ScratchFolder folder;
    UserDefaults defaults(folder.path() / "defaults.json");
    // Matching is case sensitive: "GoExpert" is unknown and falls back to compact, while "pro" is
    // accepted as another spelling of the full layout.
    const std::pair<std::optional<std::string>, Layout> cases[] = {
        {std::nullopt, compact}, {"goExpert", goExpert}, {"pro", goExpert}, {"GoExpert", compact}, {"x", compact}};
    for (const auto& [stored, expected] : cases) {
        if (stored)
            defaults.set(Layout::defaultsKey, *stored);
        else
            defaults.remove(Layout::defaultsKey);
        EXPECT_EQ(Layout::stored(defaults), expected) << stored.value_or("(none)");
    }

    Layout::applyViewDefaults(compact, defaults);
    EXPECT_EQ(defaults.stringValue("cantorelDetailMode"), "simple");
    // Compact leaves the view mode unset, so the "expert" found below can come only from the
    // second call.
    EXPECT_FALSE(defaults.stringValue("cantorelViewMode"));
    Layout::applyViewDefaults(goExpert, defaults);
    EXPECT_EQ(defaults.stringValue("cantorelViewMode"), "expert");
}

TEST(PCM91StartupLayout, TheFrameKeepsTheTopLeftCornerInsideTheScreenAndNeverFallsBelowCompact)
{
    struct Case {
        Layout layout;
        CantorelRect window;
        CantorelRect screen;
        CantorelRect expected;
    };
    // The corner moves just far enough to fit: 1512 - 980 = 532 and 944 - 680 = 264. The full
    // layout wants 1440 by 900 and shrinks to a 1280 by 775 screen, but on a 900 by 600 screen it
    // stops at 980 by 680.
    const Case cases[] = {
        {compact, {100, 100, 1200, 800}, {0, 0, 1512, 944}, {100, 100, 980, 680}},
        {compact, {100, -300, 1200, 800}, {0, 30, 1512, 944}, {100, 30, 980, 680}},   // above the screen
        {compact, {1400, 600, 1200, 800}, {0, 0, 1512, 944}, {532, 264, 980, 680}},   // off the right and bottom
        {goExpert, {0, 0, 980, 680}, {0, 0, 1512, 944}, {0, 0, 1440, 900}},
        {goExpert, {0, 0, 980, 680}, {0, 25, 1280, 775}, {0, 25, 1280, 775}},
        {goExpert, {50, 50, 980, 680}, {0, 0, 900, 600}, {0, 0, 980, 680}},            // overhangs right and bottom
    };
    for (const auto& c : cases)
        EXPECT_EQ(Layout::frame(c.layout, c.window, c.screen), c.expected) << c.window.x << "," << c.window.y;
}

TEST(PCM91StartupLayout, RememberedFramesAreRewrittenInWholeNumbersOrLeftAlone)
{
    struct Case {
        const char* text;
        std::optional<std::string> rewritten;
    };
    // The text holds eight numbers, window then screen. Halves round up here (10.5 to 11), a word
    // that is not a number is skipped, and a ninth number is carried over. Too few numbers, a
    // screen of zero width or a huge value such as 1e300 rejects the whole text.
    const Case cases[] = {
        {"100 100 1200 800 0 0 1512 944", "100 100 980 680 0 0 1512 944 "},
        {"10.5 20 1200 800 0 0 1512 944.5 ", "11 20 980 680 0 0 1512 945 "},
        {"  100  x 100 1200 800 0 0 1512 944 9", "100 100 980 680 0 0 1512 944 9 "},
        {"100 100 1200 800 0 0 1512", std::nullopt},
        {"100 100 1200 800 0 0 0 944", std::nullopt},
        {"100 100 1200 800 0 0 1512 944 1e300", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Layout::rewrittenFrameText(c.text, compact), c.rewritten) << c.text;

    testsupport::ScratchFolder folder;
    UserDefaults defaults(folder.path() / "defaults.json");
    defaults.set(Layout::windowFrameKeys[1], "100 100 1200 800 0 0 1512 944");
    Layout::rewriteStoredWindowFrames(compact, defaults);
    // Only the second key was stored, yet the first receives the rewritten frame as well.
    EXPECT_EQ(defaults.stringValue(Layout::windowFrameKeys[0]), "100 100 980 680 0 0 1512 944 ");
    EXPECT_EQ(defaults.stringValue(Layout::windowFrameKeys[1]), "100 100 980 680 0 0 1512 944 ");
    const auto saved = Layout::storedWindowFrame(defaults);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->window, (CantorelRect{100, 100, 980, 680}));
}

} // namespace
} // namespace ostrel
