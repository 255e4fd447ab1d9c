#pragma once

#include "ui/controls/WindowRenderer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <thread>

namespace ostrel {

// The window's typefaces, looked up by family through fontconfig's cache. The toolkit's own way
// opens every font file on the system to list them (and reads a face's whole kerning table with
// each glyph) before the first text is measured, which the menu bar does before the window can
// show. The same faces are chosen here as the toolkit would choose: its preferred family for the
// default sans-serif, serif and monospaced names, the requested style or the family's most regular
// one; kerning is read pair by pair as text needs it.
namespace ResolvedTypefaces {

// The typeface for `font`, or none where the toolkit's choice needs its list of every font: a
// family named by the caller, none of the preferred families installed, or JUCE_FONT_PATH set.
juce::Typeface::Ptr find(const juce::Font& font);

} // namespace ResolvedTypefaces

// The look every component without one of its own falls back on, which the toolkit also asks for
// each typeface: the toolkit's own look, with the typefaces above.
// Made, it starts finding the default typefaces on a thread of its own, so that the first text
// measured does not wait for all of it. Make it after juce::Desktop: the toolkit forks child
// processes when it first meets the display, which must not happen while this thread allocates.
// A window of this look draws its frames through `WindowRenderer`, with the glyphs it keeps.
class ResolvedTypefaceLook final : public juce::LookAndFeel_V4 {
public:
    ResolvedTypefaceLook();
    ~ResolvedTypefaceLook() override;
    ResolvedTypefaceLook(const ResolvedTypefaceLook&) = delete;
    ResolvedTypefaceLook& operator=(const ResolvedTypefaceLook&) = delete;

    juce::Typeface::Ptr getTypefaceForFont(const juce::Font& font) override;
    std::unique_ptr<juce::LowLevelGraphicsContext> createGraphicsContext(const juce::Image& image,
                                                                        juce::Point<int> origin,
                                                                        const juce::RectangleList<int>& clip) override;

private:
    std::thread preparing_;
    WindowGlyphs glyphs_;
};

} // namespace ostrel
