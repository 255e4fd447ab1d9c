#pragma once

#include "editor/controls/PCM91Colour.h"
#include "editor/controls/PCM91ConditionalShadow.h"
#include "editor/controls/PCM91PanelButtonStyle.h"

#include "ui/controls/CachedTextLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel {

// The editor's one dark, blue-on-black look: the palette as the toolkit's colours, panel buttons
// (normal and prominent), group boxes, the LCD read-out and popovers, each with the cheap form it
// draws while the window is live-resized (plain fills, no borders or shadows, same sizes).
//
// A window sets one theme on its content; the themed controls find it through their look-and-feel,
// which is how the window's live-resize state reaches them. Shapes with a shadow keep the room
// for it inside their component in both forms, so that a live resize changes no size.
class PCM91Theme : public juce::LookAndFeel_V4 {
public:
    PCM91Theme();

    static juce::Colour colour(const PCM91Colour& colour);

    // True while the user live-resizes the window. The window repaints its content after a change.
    void setLiveResizing(bool liveResizing) { liveResizing_ = liveResizing; }
    bool isLiveResizing() const { return liveResizing_; }
    // Whether the focused button, switch or picker shows the keyboard's focus mark: from the moment
    // the user moves the focus with the keyboard until the next click, as desktops show it. The
    // window's keyboard monitor sets it; the focused component repaints after a change.
    void setFocusMarksShown(bool shown) { focusMarksShown_ = shown; }
    bool focusMarksShown() const { return focusMarksShown_; }
    // Whether `component` draws the focus mark now: it has the keyboard focus and its look shows it.
    static bool showsFocusMark(juce::Component& component);
    // The mark, a ring in the accent cyan just inside `bounds`.
    static void drawFocusMark(juce::Graphics& g, juce::Rectangle<float> bounds, float cornerRadius);
    // The live-resize state of the theme that draws `component`; false under another look-and-feel.
    static bool isLiveResizing(juce::Component& component);

    // The main action of a group is drawn prominent.
    static void setProminent(juce::Button& button, bool prominent);
    static bool isProminent(const juce::Button& button);
    // A symbol drawn before a button's label, as a path in the label's colour and about as tall as
    // its capitals: the window's fonts have no glyph for these. A button with the symbol and no
    // text shows just the symbol, centred; its title stays its accessible name.
    enum class LeadingSymbol {
        none,
        arrowDownToLine,
        arrowUpToLine,
        magnifyingGlass,
        info,
        clockWithArrow,
        powerPlug,
        // A snapshot position: a camera with an ellipsis waits for a capture, a play triangle recalls.
        cameraWithEllipsis,
        playFill,
        // The editor's sections: sliders, a stack of layers, a dial, three connected points, a cable.
        slidersHorizontal,
        layerStack,
        dial,
        connectedPoints,
        cableConnector,
        // A window with its sidebar on the left.
        sidebarLeft,
        // A waveform's trace across a screen: a page with no sound to show.
        waveformInRectangle
    };
    // A menu item's image that draws a leading symbol: the look draws it in the item's text colour,
    // between the tick's place and the text, so that the current item keeps its tick.
    static std::unique_ptr<juce::Drawable> menuSymbol(LeadingSymbol symbol);
    // How wide a menu whose items carry such symbols must be for every item's text under `look`.
    static int widthOfMenuWithSymbols(juce::LookAndFeel& look, const juce::PopupMenu& menu);
    static void setLeadingSymbol(juce::Button& button, LeadingSymbol symbol);
    static LeadingSymbol leadingSymbol(const juce::Button& button);
    // A label led by its symbol, centred in `area`: the symbol a space before the text, standing on
    // the text's baseline as a glyph would. Without a symbol the text has the whole area; without
    // text the symbol stands in its middle.
    struct SymbolLabel {
        juce::Rectangle<float> symbol;
        juce::Rectangle<float> text;
    };
    static SymbolLabel layOutSymbolLabel(const juce::Font& font, const juce::String& text, LeadingSymbol symbol,
                                         juce::Rectangle<float> area);
    // The symbol's shape filling the square `box`, to fill in the current colour.
    static juce::Path symbolPath(LeadingSymbol symbol, juce::Rectangle<float> box);
    // Draws such a label in the current colour; with `layout`, its text laid out there once for
    // all the times it is drawn alike.
    static void drawSymbolLabel(juce::Graphics& g, const juce::Font& font, const juce::String& text,
                                LeadingSymbol symbol, juce::Rectangle<float> area,
                                CachedTextLayout* layout = nullptr);
    // Where a panel button's label goes: inside its shape, less the padding.
    static juce::Rectangle<float> panelButtonLabelArea(const juce::Button& button);
    // Where the look draws a text button's text with `font`: its label area, widened into the
    // padding for a text without a symbol that would not fit, less the symbol's room.
    static juce::Rectangle<int> panelButtonTextArea(const juce::Button& button, const juce::Font& font);
    // The narrowest a text button can be and still draw its whole text, the padding taken.
    static int narrowestTextButtonWidth(juce::TextButton& button);
    // A label with the LCD look.
    static void setLCDLook(juce::Label& label, bool lcd);
    static bool hasLCDLook(const juce::Label& label);

    // Where a group box's content goes: below the title, inside the padding.
    static juce::Rectangle<int> groupBoxContentBounds(juce::Rectangle<int> groupBounds);

    // Text styles: the small caption, and the monospaced body text of read-outs.
    static juce::Font captionFont(bool bold);
    static juce::Font monospacedBodyFont();

    // Drawing helpers shared by the themed controls.
    static void fillPath(juce::Graphics& g, const juce::Path& path, const PCM91Fill& fill);
    static void strokePath(juce::Graphics& g, const juce::Path& path, const PCM91Stroke& stroke);
    static void drawShadow(juce::Graphics& g, const juce::Path& path, const PCM91ConditionalShadow& shadow);
    // A shadow's blurred shape as last drawn and what it was drawn for: the same shape, blur,
    // offset and clip make the same mask, drawn in the shadow's colour of the moment.
    struct KeptShadow {
        juce::Path path;
        int radius = 0;
        juce::Point<int> offset;
        juce::Rectangle<int> area;
        juce::Image image;
    };
    // As drawShadow, the blur made again only when the shadow changed.
    static void drawShadow(juce::Graphics& g, const juce::Path& path, const PCM91ConditionalShadow& shadow,
                           KeptShadow& kept);
    // The bounds less the room a shadow (drawn or not) needs.
    static juce::Rectangle<float> insideShadow(juce::Rectangle<float> bounds, const PCM91ConditionalShadow& shadow);

    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour&, bool isHighlighted,
                              bool isDown) override;
    void drawButtonText(juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
    void drawPopupMenuItem(juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;

    juce::Font getTextButtonFont(juce::TextButton&, int buttonHeight) override;
    int getTextButtonWidthToFitText(juce::TextButton&, int buttonHeight) override;

    void drawGroupComponentOutline(juce::Graphics&, int width, int height, const juce::String& text,
                                   const juce::Justification&, juce::GroupComponent&) override;

    void drawTickBox(juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked, bool isEnabled,
                     bool isHighlighted, bool isDown) override;
    void drawToggleButton(juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
    void drawComboBox(juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox&) override;
    // A menu title underlines the letter that opens it with Alt.
    void drawMenuBarItem(juce::Graphics&, int width, int height, int itemIndex, const juce::String& itemText,
                         bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar, juce::MenuBarComponent&) override;
    void drawLabel(juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont(juce::Label&) override;
    juce::BorderSize<int> getLabelBorderSize(juce::Label&) override;

    void drawCallOutBoxBackground(juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override;

    // An alert shown for a component of the window is a window of its own: the toolkit asks the
    // component's look to make it, and this look then draws it too.
    juce::AlertWindow* createAlertWindow(const juce::String& title, const juce::String& message,
                                         const juce::String& button1, const juce::String& button2,
                                         const juce::String& button3, juce::MessageBoxIconType iconType, int numButtons,
                                         juce::Component* associatedComponent) override;

private:
    // A panel button's shadow, shape and border, drawn once for its size, look and pixel scale and
    // then copied: a window repaints its buttons unchanged at every frame of a resize, and the
    // shadow's blur is most of a button's cost. The most recently used last.
    struct ButtonBackground {
        int width = 0, height = 0;
        float scale = 1.0f;
        PCM91PanelButtonStyle::Appearance look;
        juce::Image image;
    };
    static constexpr size_t buttonBackgroundsKept = 96;
    const juce::Image& buttonBackground(int width, int height, float scale,
                                        const PCM91PanelButtonStyle::Appearance& look);

    // What a label drew last: its text's layout and its read-out's glow (a label made where a gone
    // one was finds them made again unless everything they depend on is the same, and then they
    // are too).
    struct LabelDrawing {
        CachedTextLayout text;
        KeptShadow glow;
    };
    LabelDrawing& labelDrawing(const juce::Label& label);
    static constexpr size_t labelDrawingsKept = 2048;
    // A text button's label as the look drew it last, kept in the same way.
    CachedTextLayout& buttonLabelLayout(const juce::Button& button);
    static constexpr size_t buttonLabelLayoutsKept = 2048;

    bool liveResizing_ = false;
    bool focusMarksShown_ = false;
    std::vector<ButtonBackground> buttonBackgrounds_;
    std::unordered_map<const juce::Label*, LabelDrawing> labelDrawings_;
    std::unordered_map<const juce::Button*, CachedTextLayout> buttonLabelLayouts_;
};

} // namespace ostrel
