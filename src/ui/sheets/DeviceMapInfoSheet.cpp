/*
 * Shows the verdict on the device map, an optional reason and then boxes of label and value lines.
 * The headings and lines are painted directly, while the reason and the Done button are child
 * components. resized() measures the reason and stores its height, and paint() skips that height,
 * so both must cut the same margins and header from the bounds.
 */
#include "ui/sheets/DeviceMapInfoSheet.h"

#include "editor/controls/PCM91Palette.h"
#include "ui/controls/PCM91Theme.h"

namespace ostrel {

namespace {

const juce::Colour sheetBackground = PCM91Theme::colour(PCM91Palette::backgroundPanel);
const juce::Colour secondary = juce::Colours::white.withAlpha(0.6f);

juce::String text(const std::string& utf8)
{
    return juce::String::fromUTF8(utf8.data(), int(utf8.size()));
}

} // namespace

DeviceMapInfoSheet::DeviceMapInfoSheet(DeviceMapInfoContent content, std::function<void()> dismiss)
    : content_(std::move(content)), dismiss_(std::move(dismiss))
{
    done_.onClick = [this] { dismiss_(); };
    done_.addShortcut(juce::KeyPress(juce::KeyPress::escapeKey));
    addAndMakeVisible(done_);
    if (content_.reason) {
        // Selectable, so the reason can go into a support mail.
        reason_.setReadOnly(true);
        reason_.setMultiLine(true);
        reason_.setScrollbarsShown(true);
        // A text editor colours text as it is put in: the colour comes first.
        reason_.setColour(juce::TextEditor::textColourId, juce::Colours::orange);
        reason_.setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        reason_.setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        reason_.setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
        reason_.setText(text(*content_.reason), false);
        addAndMakeVisible(reason_);
    }
    // Comes last because it triggers resized(), which measures the reason's text and so needs it
    // in place.
    setSize(620, 560);
}

void DeviceMapInfoSheet::paint(juce::Graphics& g)
{
    g.fillAll(sheetBackground);
    auto area = getLocalBounds().reduced(20);
    g.setFont(juce::Font(20.0f, juce::Font::bold));
    g.setColour(content_.verified ? juce::Colours::green : juce::Colours::orange);
    g.drawText(juce::String::fromUTF8(content_.verified ? "\xe2\x9c\x93 " : "\xe2\x9a\xa0 ") + text(content_.header),
               area.removeFromTop(30), juce::Justification::centredLeft);
    // Leaves out the strip that resized() gave to the reason box, plus a gap of 4, so the painted
    // boxes begin below it.
    if (content_.reason)
        area.removeFromTop(reasonHeight_ + 4);
    // Each call cuts its rows off the shared area, so the order of the calls is the order on the
    // sheet. A box with three lines uses 14 + 18 + 3 * 18 = 86 pixels; an empty one uses none and
    // shows no title.
    const auto box = [&](const std::string& title, const std::vector<DeviceMapInfoContent::Line>& lines) {
        if (lines.empty())
            return;
        area.removeFromTop(14);
        g.setColour(juce::Colours::white);
        g.setFont(juce::Font(13.0f, juce::Font::bold));
        g.drawText(text(title), area.removeFromTop(18), juce::Justification::centredLeft);
        g.setFont(13.0f);
        for (const auto& line : lines) {
            auto row = area.removeFromTop(18);
            // A divider takes a full row of 18 pixels, with a line one pixel high across its
            // middle.
            if (line.isDivider) {
                g.setColour(juce::Colours::white.withAlpha(0.2f));
                g.fillRect(row.withSizeKeepingCentre(row.getWidth(), 1));
                continue;
            }
            g.setColour(juce::Colours::white);
            g.drawText(text(line.label), row, juce::Justification::centredLeft);
            g.setColour(secondary);
            // Label and value share one rectangle and are told apart only by their alignment to
            // opposite edges.
            g.drawText(text(line.value), row, juce::Justification::centredRight);
        }
    };
    box("Coverage", content_.coverage);
    box("Deduplication checks", content_.dedup);
    if (!content_.dedup.empty()) {
        g.setFont(PCM91Theme::captionFont(false));
        g.setColour(secondary);
        g.drawFittedText(DeviceMapInfoContent::dedupNote, area.removeFromTop(30), juce::Justification::topLeft, 2);
    }
    box("Provenance", content_.provenance);
    // Each source takes three rows of 15 pixels, 45 in all, directly below the provenance lines.
    for (const auto& source : content_.sources) {
        g.setFont(PCM91Theme::captionFont(true));
        g.setColour(juce::Colours::white);
        g.drawText(text(source.role), area.removeFromTop(15), juce::Justification::centredLeft);
        g.setFont(PCM91Theme::captionFont(false));
        g.drawText(text(source.path), area.removeFromTop(15), juce::Justification::centredLeft);
        g.setFont(PCM91Theme::monospacedBodyFont().withHeight(10.0f));
        g.setColour(secondary);
        g.drawText(text(source.sha256), area.removeFromTop(15), juce::Justification::centredLeft);
    }
}

void DeviceMapInfoSheet::resized()
{
    auto area = getLocalBounds().reduced(20);
    auto header = area.removeFromTop(30);
    done_.setBounds(header.removeFromRight(70).withSizeKeepingCentre(70, 26));
    if (content_.reason) {
        // Without the map's boxes below it the reason may take the whole sheet; with them, a few
        // lines, and it scrolls.
        const int room = content_.coverage.empty() ? area.getHeight() : 96;
        // The text wraps to the editor's width, so the editor gets its full width before its
        // height is read.
        reason_.setBounds(area.withHeight(room));
        // With 96 pixels of room, a text 40 high gets 48, while one 120 high would need 128 and is
        // held to 96.
        reasonHeight_ = std::min(room, reason_.getTextHeight() + 8);
        reason_.setBounds(area.removeFromTop(reasonHeight_));
    }
}

} // namespace ostrel
