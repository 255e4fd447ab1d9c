#include "editor/controls/PCM91LCDModifier.h"

#include "editor/controls/PCM91Palette.h"

namespace ostrel {

PCM91LCDModifier::Appearance PCM91LCDModifier::appearance() const
{
    Appearance look;
    look.text = PCM91Palette::accentCyan;
    // The panel is a plain fill either way: only the border and the glow go during a live resize.
    look.background = PCM91Fill::plain(PCM91Palette::lcdBlue.withOpacity(0.88));
    look.border = {!isLiveResizing, PCM91Palette::accentCyan.withOpacity(0.32), 1.0};
    look.glow = {!isLiveResizing, PCM91Palette::accentCyan.withOpacity(0.12), 5.0, 0.0, 0.0};
    return look;
}

} // namespace ostrel
