/*
 * Chooses the group box's colours and, during a live resize, replaces the gradient with a plain
 * fill and turns off border and shadow.
 */
#include "editor/controls/PCM91GroupBoxStyle.h"

#include "editor/controls/PCM91Palette.h"

namespace ostrel {

PCM91GroupBoxStyle::Appearance PCM91GroupBoxStyle::appearance() const
{
    Appearance look;
    look.title = PCM91Palette::accentCyan;
    look.background = isLiveResizing ? PCM91Fill::plain(PCM91Palette::surfaceLow)
                                     : PCM91Fill::verticalGradient(PCM91Palette::surfaceHigh, PCM91Palette::surfaceLow);
    // withOpacity multiplies, so 0.52 scales whatever opacity the palette colour already has.
    look.border = {!isLiveResizing, PCM91Palette::borderBlue.withOpacity(0.52), 1.0};
    look.shadow = {!isLiveResizing, PCM91Colour::black(0.3), 4.0, 0.0, 2.0};
    return look;
}

} // namespace ostrel
