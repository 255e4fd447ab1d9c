/*
 * Picks a panel button's fill, line and opacity values from its flags and the pressed state, and
 * changes nothing itself. `prominent` and `isSelected` count as one accent, so having both set
 * looks the same as having either.
 */
#include "editor/controls/PCM91PanelButtonStyle.h"

#include "editor/controls/PCM91Palette.h"

namespace ostrel {

PCM91PanelButtonStyle::Appearance PCM91PanelButtonStyle::appearance(bool isPressed) const
{
    Appearance look;
    const bool accented = prominent || isSelected;
    look.label = PCM91Colour::white(isPressed ? 0.75 : 1.0);
    // Tested before the accent, so both kinds go flat during a live resize, each keeping the lower
    // colour of its gradient.
    if (isLiveResizing)
        look.background = PCM91Fill::plain(accented ? PCM91Palette::accentBlueDeep : PCM91Palette::surfaceLow);
    else if (accented)
        look.background = PCM91Fill::verticalGradient(PCM91Palette::accentBlue, PCM91Palette::accentBlueDeep);
    else
        look.background = PCM91Fill::verticalGradient(PCM91Palette::surfaceHigh, PCM91Palette::surfaceLow);
    look.border = {!isLiveResizing,
                   accented ? PCM91Palette::accentCyan.withOpacity(0.65) : PCM91Palette::borderBlue.withOpacity(0.55),
                   1.0};
    look.shadow = {!isLiveResizing, PCM91Colour::black(0.4), 2.0, 0.0, 1.0};
    // A disabled button stays dim whether or not it is held down.
    look.opacity = !isEnabled ? 0.38 : isPressed ? 0.72 : 1.0;
    return look;
}

} // namespace ostrel
