#pragma once

#include "editor/presentation/CantorelPresentationWindow.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

class UserDefaults;

// The window layout the application starts in: the compact window, or the full window in Expert
// View. Every start writes the editor's view defaults for it and brings the remembered window
// frame to its size before the window exists.
//
// A remembered frame is the text "x y width height sx sy swidth sheight ": the window's frame and
// the usable area of the screen it was on, in screen pixels with the origin at the top left (as
// the X screen counts), whole numbers, one blank after each.
class PCM91StartupLayout {
public:
    enum class Case { compact, goExpert };

    static constexpr const char* defaultsKey = "pcm91StartupLayout";
    static constexpr std::array<const char*, 2> windowFrameKeys{"NSWindow Frame CantorelMainWindow",
                                                                "NSWindow Frame main"};

    constexpr PCM91StartupLayout(Case value) : case_(value) {}
    constexpr Case value() const { return case_; }
    // "compact" or "goExpert".
    std::string_view rawValue() const;
    // Exactly one of the two texts.
    static std::optional<PCM91StartupLayout> fromRawValue(std::string_view raw);

    // The stored choice: "goExpert" or the older "pro" is the full layout, anything else compact.
    static PCM91StartupLayout stored(const UserDefaults& defaults);
    // "cantorelDetailMode" = "simple" always, "cantorelViewMode" = "expert" for the full layout.
    static void applyViewDefaults(PCM91StartupLayout layout, UserDefaults& defaults);

    // The layout's frame for a window at `windowFrame` on a screen whose usable area is
    // `screenFrame`: the layout's size (the full one never beyond the screen, neither below the
    // compact one) with the top-left corner kept, moved as little as needed into the area; a
    // window larger than the area starts at its left and top edges.
    static CantorelRect frame(PCM91StartupLayout layout, const CantorelRect& windowFrame,
                              const CantorelRect& screenFrame);

    static std::string frameText(const CantorelRect& windowFrame, const CantorelRect& screenFrame);
    // The window and screen frames of a remembered text; none unless it holds eight numbers
    // with a screen of positive size.
    struct SavedFrame {
        CantorelRect window;
        CantorelRect screen;
    };
    static std::optional<SavedFrame> parseFrameText(std::string_view text);
    // The text with the window frame replaced by the layout's; none leaves the text as it is.
    static std::optional<std::string> rewrittenFrameText(std::string_view text, PCM91StartupLayout layout);
    // Rewrites the first remembered frame found under windowFrameKeys and stores it under both.
    static void rewriteStoredWindowFrames(PCM91StartupLayout layout, UserDefaults& defaults);
    // The first remembered frame, read as above.
    static std::optional<SavedFrame> storedWindowFrame(const UserDefaults& defaults);

    friend constexpr bool operator==(PCM91StartupLayout, PCM91StartupLayout) = default;

private:
    Case case_;
};

} // namespace ostrel
