#pragma once

#include "ui/commands/PCM91SnapshotKeyEntryHUD.h"
#include "ui/controls/LayoutRegion.h"
#include "ui/controls/Ostrel91AutomationMarker.h"
#include "ui/controls/OptionClickResetArea.h"
#include "ui/controls/PCM91Theme.h"
#include "ui/controls/WrappedLabel.h"
#include "ui/edit/EffectEditorView.h"
#include "ui/main/ContentView.h"
#include "ui/main/PCM91PluginCommandStrip.h"
#include "ui/parameters/ProPagesView.h"
#include "ui/window/PCM91ZoomCornerControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cxxabi.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace ostrel::test {

// A component as a reader of a failure finds it: its ID, else its name, else its class.
inline std::string describe(const juce::Component& c)
{
    if (c.getComponentID().isNotEmpty())
        return c.getComponentID().toStdString();
    if (c.getName().isNotEmpty())
        return "'" + c.getName().toStdString() + "'";
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(c).name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 ? name.get() : typeid(c).name();
}

inline bool isDrawn(const juce::Component& c)
{
    return c.isVisible() && !c.getBounds().isEmpty() && c.getAlpha() > 0.0f;
}

// Every pair of drawn siblings under `root` whose frames intersect, unless `mayOverlap` allows the
// pair (an overlay over what it covers, a layer stacked on purpose).
inline std::vector<std::string> overlappingSiblings(
    juce::Component& root, const std::function<bool(const juce::Component&, const juce::Component&)>& mayOverlap)
{
    std::vector<std::string> found;
    std::function<void(juce::Component&)> walk = [&](juce::Component& parent) {
        std::vector<juce::Component*> drawn;
        for (auto* child : parent.getChildren())
            if (isDrawn(*child))
                drawn.push_back(child);
        for (size_t i = 0; i < drawn.size(); ++i)
            for (size_t j = i + 1; j < drawn.size(); ++j) {
                const auto common = drawn[i]->getBounds().getIntersection(drawn[j]->getBounds());
                // Frames that only share an edge pixel of rounding do not cover each other.
                if (common.getWidth() > 1 && common.getHeight() > 1 && !mayOverlap(*drawn[i], *drawn[j]) &&
                    !mayOverlap(*drawn[j], *drawn[i]))
                    found.push_back(describe(parent) + ": " + describe(*drawn[i]) + " " +
                                    drawn[i]->getBounds().toString().toStdString() + " overlaps " +
                                    describe(*drawn[j]) + " " + drawn[j]->getBounds().toString().toStdString());
            }
        for (auto* child : drawn)
            walk(*child);
    };
    walk(root);
    return found;
}

// Whether `text` fitted into `area` as a look fits it shows whole: every character stands (no
// ellipsis took its place) and a line breaks only where the text has a space or a dash.
inline bool fittedTextShowsWhole(const juce::Font& font, const juce::String& text, juce::Rectangle<int> area,
                                 juce::Justification justification, int lines, float minimumHorizontalScale)
{
    if (text.trim().isEmpty())
        return true;
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText(font, text, float(area.getX()), float(area.getY()), float(area.getWidth()),
                         float(area.getHeight()), justification, lines, minimumHorizontalScale);
    struct Character {
        juce::juce_wchar c;
        bool mayBreakBefore;
    };
    std::vector<Character> expected;
    bool afterBreakable = true;
    for (auto p = text.getCharPointer(); !p.isEmpty();) {
        const auto c = p.getAndAdvance();
        if (juce::CharacterFunctions::isWhitespace(c)) {
            afterBreakable = true;
            continue;
        }
        expected.push_back({c, afterBreakable});
        afterBreakable = c == '-' || c == '/' || c == 0x2013 || c == 0x2014;
    }
    size_t at = 0;
    float lineBaseline = 0.0f;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i) {
        const auto& glyph = glyphs.getGlyph(i);
        if (glyph.isWhitespace())
            continue;
        if (at >= expected.size() || glyph.getCharacter() != expected[at].c)
            return false;
        if (at > 0 && std::abs(glyph.getBaselineY() - lineBaseline) > 0.5f && !expected[at].mayBreakBefore)
            return false;
        lineBaseline = glyph.getBaselineY();
        ++at;
    }
    return at == expected.size();
}

// Whether the label draws its whole text, laid out the way the look draws a label.
inline bool labelShowsWholeText(juce::Label& label)
{
    if (label.isBeingEdited())
        return true;
    auto& look = label.getLookAndFeel();
    const auto font = look.getLabelFont(label);
    const auto area = look.getLabelBorderSize(label).subtractedFrom(label.getLocalBounds());
    const int lines = std::max(1, int(float(area.getHeight()) / font.getHeight()));
    return fittedTextShowsWhole(font, label.getText(), area, label.getJustificationType(), lines,
                                label.getMinimumHorizontalScale());
}

// Whether the text button draws its whole text on its one line, laid out the way the look draws it.
inline bool buttonShowsWholeText(juce::TextButton& button)
{
    const auto font = button.getLookAndFeel().getTextButtonFont(button, button.getHeight());
    const auto justification = PCM91Theme::leadingSymbol(button) == PCM91Theme::LeadingSymbol::none
                                   ? juce::Justification::centred
                                   : juce::Justification::centredLeft;
    return fittedTextShowsWhole(font, button.getButtonText(), PCM91Theme::panelButtonTextArea(button, font),
                                justification, 1, 0.0f);
}

// The showing labels and text buttons under `root` that cut their text, each with its text.
inline std::vector<std::string> cutLabels(juce::Component& root)
{
    std::vector<std::string> found;
    std::function<void(juce::Component&)> walk = [&](juce::Component& c) {
        if (!isDrawn(c))
            return;
        // A message that wraps by words (an alert's) shows whole when its lines fit its height.
        if (auto* wrapping = dynamic_cast<WordWrappingLabel*>(&c)) {
            if (c.isShowing() && wrapping->heightForWidth(c.getWidth()) > c.getHeight())
                found.push_back(describe(c) + " \"" + wrapping->getText().toStdString() + "\" needs " +
                                std::to_string(wrapping->heightForWidth(c.getWidth())) + " in " +
                                c.getBounds().toString().toStdString());
        } else if (auto* label = dynamic_cast<juce::Label*>(&c);
                   label && c.isShowing() && !labelShowsWholeText(*label))
            found.push_back(describe(c) + " \"" + label->getText().toStdString() + "\" in " +
                            c.getBounds().toString().toStdString());
        if (auto* button = dynamic_cast<juce::TextButton*>(&c);
            button && c.isShowing() && !buttonShowsWholeText(*button))
            found.push_back(describe(c) + " \"" + button->getButtonText().toStdString() + "\" in " +
                            c.getBounds().toString().toStdString());
        for (auto* child : c.getChildren())
            walk(*child);
    };
    walk(root);
    return found;
}

// The drawn components under `root` that reach past their parent's edge, where the parent cuts
// them off.
inline std::vector<std::string> cutByTheirParent(juce::Component& root)
{
    std::vector<std::string> found;
    std::function<void(juce::Component&)> walk = [&](juce::Component& parent) {
        for (auto* child : parent.getChildren()) {
            if (!isDrawn(*child))
                continue;
            if (!parent.getLocalBounds().contains(child->getBounds()))
                found.push_back(describe(*child) + " " + child->getBounds().toString().toStdString() + " leaves " +
                                describe(parent) + " " + parent.getLocalBounds().toString().toStdString());
            walk(*child);
        }
    };
    walk(root);
    return found;
}

// The drawn components without children of their own under `root` that show inside `area` (the
// root's coordinates), clipped by the components around them: what an overlay there would cover.
inline std::vector<std::string> leavesUnder(juce::Component& root, juce::Rectangle<int> area,
                                            const juce::Component* except,
                                            const std::function<bool(const juce::Component&)>& isBackdrop)
{
    std::vector<std::string> found;
    std::function<void(juce::Component&, juce::Rectangle<int>)> walk = [&](juce::Component& c,
                                                                           juce::Rectangle<int> clip) {
        if (&c == except || !isDrawn(c) || isBackdrop(c))
            return;
        const auto frame = root.getLocalArea(&c, c.getLocalBounds()).getIntersection(clip);
        if (frame.isEmpty())
            return;
        bool hasDrawnChild = false;
        for (auto* child : c.getChildren())
            if (isDrawn(*child)) {
                hasDrawnChild = true;
                walk(*child, frame);
            }
        // A leaf that fills much of the window (a page's placeholder) is the ground, not a part.
        const bool isGround = frame.getWidth() * 2 > root.getWidth() && frame.getHeight() * 2 > root.getHeight();
        if (!hasDrawnChild && !isGround && frame.intersects(area))
            found.push_back(describe(c) + " " + frame.toString().toStdString());
    };
    for (auto* child : root.getChildren())
        walk(*child, root.getLocalBounds());
    return found;
}

// The parts of the Edit page's Go or Pro content (whichever shows) that leave the page's side
// insets or lie under its scroll bar.
inline std::vector<std::string> contentOutsideInsets(EffectEditorView& page)
{
    constexpr int inset = 12;
    juce::Viewport* viewport = &page.goViewport();
    if (auto* pro = page.proPages(); pro && pro->isVisible() && pro->getAlpha() > 0.0f)
        viewport = &pro->viewport();
    std::vector<std::string> found;
    auto* content = viewport->getViewedComponent();
    if (!content)
        return {"no content"};
    int right = page.getWidth() - inset;
    if (viewport->getVerticalScrollBar().isVisible())
        right = std::min(right, page.getLocalArea(viewport, viewport->getVerticalScrollBar().getBounds()).getX() - 2);
    std::function<void(juce::Component&, int)> walk = [&](juce::Component& c, int depth) {
        for (auto* child : c.getChildren()) {
            if (!isDrawn(*child))
                continue;
            const auto frame = page.getLocalArea(child, child->getLocalBounds());
            if (frame.getX() < inset || frame.getRight() > right)
                found.push_back(describe(*child) + " " + frame.toString().toStdString() +
                                " outside " + juce::String(inset).toStdString() + "…" + std::to_string(right));
            else if (depth < 1)
                walk(*child, depth + 1);
        }
    };
    walk(*content, 0);
    return found;
}

inline std::string lines(const std::vector<std::string>& found)
{
    std::string text;
    for (const auto& line : found)
        text += "\n  " + line;
    return text;
}

// What lies over or under others on purpose and draws nothing there: the layout measurements'
// regions, the key-entry display's transparent layer, the Alt-click areas behind a card's parts,
// the plug-in's automation markers, a bare component that only marks an area.
inline bool isBackdrop(const juce::Component& c)
{
    // A bare area may carry the plug-in's automation marker, an invisible tag of the area.
    const auto onlyBackdrops = [&] {
        for (auto* child : c.getChildren())
            if (!isBackdrop(*child))
                return false;
        return true;
    };
    return (typeid(c) == typeid(juce::Component) && onlyBackdrops()) ||
           dynamic_cast<const Ostrel91AutomationMarker*>(&c) ||
           describe(c).ends_with("ResetOverlay") || dynamic_cast<const LayoutRegion*>(&c) ||
           dynamic_cast<const PCM91SnapshotKeyEntryHUD*>(&c) || dynamic_cast<const OptionClickResetArea*>(&c);
}

// The window's content keeps its parts apart (the zoom corner lies over the page, backdrops under
// everything), its labels show their whole texts and the zoom corner covers nothing: each fault
// found on a line of its own, empty when none.
inline std::string layoutFaults(ContentView& content)
{
    const auto mayOverlap = [](const juce::Component& a, const juce::Component&) {
        // The plug-in's history buttons stand in room the top strip keeps for them (checked below).
        // Sheets and alerts lie over the whole window on purpose.
        return dynamic_cast<const PCM91ZoomCornerControl*>(&a) != nullptr || isBackdrop(a) ||
               describe(a).ends_with("SheetHost") || describe(a).ends_with("AlertOverlay") ||
               dynamic_cast<const PCM91PluginCommandStrip*>(&a) != nullptr;
    };
    auto faults = overlappingSiblings(content, mayOverlap);
    const auto cut = cutLabels(content);
    faults.insert(faults.end(), cut.begin(), cut.end());
    auto& corner = content.zoomCorner();
    if (corner.isVisible())
        for (const auto& covered : leavesUnder(content, corner.getBounds(), &corner, isBackdrop))
            faults.push_back("under the zoom corner: " + covered);
    if (auto* commands = content.pluginCommands())
        for (const auto& covered : leavesUnder(content, commands->getBounds(), commands, isBackdrop))
            faults.push_back("under the history buttons: " + covered);
    return lines(faults);
}

} // namespace ostrel::test
