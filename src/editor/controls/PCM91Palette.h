#pragma once

#include "editor/controls/PCM91Colour.h"

#include <array>
#include <string_view>

namespace ostrel {

// The editor's dark, blue-on-black palette: fixed, opaque sRGB colours shared by every themed
// view, and one alias.
struct PCM91Palette {
    // The deepest background: the main window's chrome and connection bar.
    static constexpr PCM91Colour backgroundDeep{0.018, 0.023, 0.032};
    // Page and popover backgrounds.
    static constexpr PCM91Colour backgroundPanel{0.028, 0.040, 0.061};
    // Lower and upper ends of the control and group box gradients; the slider thumb.
    static constexpr PCM91Colour surfaceLow{0.045, 0.065, 0.095};
    static constexpr PCM91Colour surfaceHigh{0.065, 0.090, 0.135};
    // Lower and upper ends of the prominent button gradient.
    static constexpr PCM91Colour accentBlueDeep{0.035, 0.245, 0.560};
    static constexpr PCM91Colour accentBlue{0.040, 0.365, 0.790};
    // The LCD read-out's panel and the deep blue fills of the header, library and patch page.
    static constexpr PCM91Colour lcdBlue{0.015, 0.205, 0.410};
    // The main accent: slider fill, group titles, LCD text, knob pointer, prominent border.
    static constexpr PCM91Colour accentCyan{0.21, 0.89, 1.0};
    // Borders of group boxes and normal panel buttons.
    static constexpr PCM91Colour borderBlue{0.09, 0.415, 0.76};
    // Read-status dot, preset header, comparison snapshots.
    static constexpr PCM91Colour signalGreen{0.22, 0.92, 0.40};
    // The slider track and the knob's unlit ticks.
    static constexpr PCM91Colour mutedSteel{0.56, 0.66, 0.76};
    // The thumb of a value that differs from the factory preset the edit was found from.
    static constexpr PCM91Colour highlightCyan{0.30, 0.95, 1.0};
    // The preset header's modification marks.
    static constexpr PCM91Colour modifiedViolet{0.74, 0.56, 1.0};
    // Offline marks: the offline state, registers stored offline, offline store and send.
    static constexpr PCM91Colour offlineAmber{1.0, 0.80, 0.16};
    // The connection bar's online state.
    static constexpr PCM91Colour onlineGreen{0.25, 0.82, 0.42};
    // The fill of a linked parameter's slider: the signal green itself.
    static constexpr PCM91Colour linkedGreen = signalGreen;

    struct Entry {
        std::string_view name;
        PCM91Colour colour;
    };
    // Every named colour, the alias last.
    static constexpr std::array<Entry, 16> entries{{
        {"backgroundDeep", backgroundDeep},
        {"backgroundPanel", backgroundPanel},
        {"surfaceLow", surfaceLow},
        {"surfaceHigh", surfaceHigh},
        {"accentBlueDeep", accentBlueDeep},
        {"accentBlue", accentBlue},
        {"lcdBlue", lcdBlue},
        {"accentCyan", accentCyan},
        {"borderBlue", borderBlue},
        {"signalGreen", signalGreen},
        {"mutedSteel", mutedSteel},
        {"highlightCyan", highlightCyan},
        {"modifiedViolet", modifiedViolet},
        {"offlineAmber", offlineAmber},
        {"onlineGreen", onlineGreen},
        {"linkedGreen", linkedGreen},
    }};
};

} // namespace ostrel
