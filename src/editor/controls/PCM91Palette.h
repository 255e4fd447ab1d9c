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
    // The preset header's panel and its display's text.
    static constexpr PCM91Colour headerPanelBlue{0.025, 0.16, 0.34};
    static constexpr PCM91Colour headerDisplayCyan{0.18, 0.72, 0.93};
    // The labels of the file and Native Presets buttons; the seal of a range the device confirmed
    // on a named parameter card.
    static constexpr PCM91Colour actionGreen{0.20, 0.78, 0.35};
    // The seal of a confirmed parameter on an expert card, and its mark and text while the device
    // has not confirmed a value yet.
    static constexpr PCM91Colour confirmedGreen{0.30, 0.85, 0.45};
    static constexpr PCM91Colour pendingYellow{1.0, 0.84, 0.0};
    // The lock of a named parameter card that cannot be edited.
    static constexpr PCM91Colour lockOrange{1.0, 0.58, 0.0};
    // The connection's dots: a read in progress or no output, an output, and a route that failed.
    static constexpr PCM91Colour systemOrange{1.0, 0.584, 0.0};
    static constexpr PCM91Colour systemGreen{0.204, 0.78, 0.349};
    static constexpr PCM91Colour problemRed{1.0, 0.27, 0.23};
    // The ground of the plug-in's control hand-over banner.
    static constexpr PCM91Colour bannerBlue{0.06, 0.09, 0.14};
    // The update badge's symbol and text.
    static constexpr PCM91Colour updateBlue{0.36, 0.72, 1.0};
    // The fill of a linked parameter's slider: the signal green itself.
    static constexpr PCM91Colour linkedGreen = signalGreen;

    struct Entry {
        std::string_view name;
        PCM91Colour colour;
    };
    // Every named colour, the alias last.
    static constexpr std::array<Entry, 27> entries{{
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
        {"headerPanelBlue", headerPanelBlue},
        {"headerDisplayCyan", headerDisplayCyan},
        {"actionGreen", actionGreen},
        {"confirmedGreen", confirmedGreen},
        {"pendingYellow", pendingYellow},
        {"lockOrange", lockOrange},
        {"systemOrange", systemOrange},
        {"systemGreen", systemGreen},
        {"problemRed", problemRed},
        {"bannerBlue", bannerBlue},
        {"updateBlue", updateBlue},
        {"linkedGreen", linkedGreen},
    }};
};

} // namespace ostrel
