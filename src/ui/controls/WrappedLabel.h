#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel {

// The height a label needs to show its whole text at `width`, broken into as many lines as it
// takes: what a view gives a sentence the user must read instead of cutting it.
int wrappedLabelHeight(juce::Label& label, int width);

// `text` broken into lines at its spaces so that each line fits `width` in `font`, the lines joined
// by line breaks (a label lays out such a text line by line instead of fitting it anywhere), and
// the number of lines it takes.
struct WordWrappedText {
    juce::String text;
    int lines = 0;
};
WordWrappedText wrapAtWords(const juce::Font& font, const juce::String& text, float width);
// The same, kept to `maxLines`: a text that needs more ends its last line with "…" after the last
// word that still fits, so that no line is cut through by the label's edge.
WordWrappedText wrapAtWords(const juce::Font& font, const juce::String& text, float width, int maxLines);

// A message label that wraps its text by words over as many lines as its height holds, where the
// toolkit's fitted text guesses a line count from the width and cuts long messages short: an
// alert's message.
class WordWrappingLabel final : public juce::Label {
public:
    void paint(juce::Graphics& g) override;
    // The height the whole text takes at `width`.
    int heightForWidth(int width) const;

private:
    juce::TextLayout layout(int width) const;
};

} // namespace ostrel
