/*
 * Shows the undo history as a scrolling list of buttons, one for each position, and moves the
 * session to the one clicked. Session changes arrive through refresh_, which runs refresh(): it
 * rebuilds the row data, reuses the existing buttons, lays them out and scrolls to the current
 * position. A click only asks the session to move; the list itself changes when the session
 * announces the result.
 */
#include "ui/sheets/PCM91UndoHistorySheet.h"

#include <algorithm>
#include <cmath>

#include "editor/controls/PCM91Palette.h"
#include "editor/session/EditorSessionView.h"
#include "ui/controls/PCM91Theme.h"

#include <chrono>
#include <ctime>

namespace ostrel {

namespace {

const juce::Colour sheetBackground = PCM91Theme::colour(PCM91Palette::backgroundPanel);
const juce::Colour accent = PCM91Theme::colour(PCM91Palette::accentBlue);
const juce::Colour secondary = juce::Colours::white.withAlpha(0.6f);
constexpr int rowHeight = 26;

juce::String utf8Text(const std::string& utf8)
{
    return juce::String::fromUTF8(utf8.data(), int(utf8.size()));
}

// The step's time of day in the user's time style, without the date.
std::string timeOfDay(TimePoint time)
{
    // Cut to whole seconds first, as these convert implicitly to the system clock's own time
    // point, whatever the resolution of TimePoint.
    const auto seconds = std::chrono::system_clock::to_time_t(std::chrono::time_point_cast<std::chrono::seconds>(time));
    std::tm local{};
    localtime_r(&seconds, &local);
    char buffer[64];
    // strftime() returns 0 when the text does not fit the buffer, whose contents are then
    // unspecified, so the result is an empty string.
    return std::strftime(buffer, sizeof buffer, "%X", &local) > 0 ? std::string(buffer) : std::string();
}

} // namespace

// One position of the history: a flat button drawn as the row.
class PCM91UndoHistorySheet::Row final : public juce::Button {
public:
    Row() : juce::Button({}) {}
    // Buttons are reused for other positions, so everything that depends on the row is replaced
    // here.
    void set(const PCM91UndoHistoryRows::Row& row)
    {
        row_ = row;
        setTooltip(utf8Text(row.tooltip));
        setButtonText(utf8Text(row.title));
        setEnabled(row.isEnabled);
        repaint();
    }
    int position() const { return row_.position; }
    void paintButton(juce::Graphics& g, bool over, bool) override
    {
        if (row_.isCurrent)
            g.fillAll(accent.withAlpha(0.22f));
        else if (over && isEnabled())
            g.fillAll(juce::Colours::white.withAlpha(0.05f));
        auto area = getLocalBounds().reduced(6, 0);
        auto marker = area.removeFromLeft(12).toFloat();
        if (row_.isCurrent) {
            juce::Path triangle;
            const auto c = marker.getCentre();
            triangle.addTriangle(c.x - 3.5f, c.y - 4.5f, c.x - 3.5f, c.y + 4.5f, c.x + 4.5f, c.y);
            g.setColour(accent.brighter(0.6f));
            g.fillPath(triangle);
        } else {
            g.setColour(secondary);
            g.fillEllipse(marker.withSizeKeepingCentre(4.0f, 4.0f));
        }
        area.removeFromLeft(8);
        g.setColour(secondary);
        g.setFont(PCM91Theme::captionFont(false));
        // The subtitle takes the width its text needs, up to half the row; the title the rest.
        const auto subtitle = utf8Text(row_.subtitle);
        // In an area 300 wide, a subtitle measuring 80.2 gets 81 + 2 = 83 pixels, while one
        // measuring 200 is held to 150 and squeezed or shortened to fit.
        const int subtitleWidth = std::min(area.getWidth() / 2,
                                           int(std::ceil(g.getCurrentFont().getStringWidthFloat(subtitle))) + 2);
        g.drawFittedText(subtitle, area.removeFromRight(subtitleWidth), juce::Justification::centredRight, 1, 0.8f);
        area.removeFromRight(8);
        // Bold marks the current position, plain the steps that are done and italic those that are
        // undone.
        juce::Font font(14.0f, row_.isCurrent ? juce::Font::bold : (row_.isDone ? juce::Font::plain : juce::Font::italic));
        g.setFont(font);
        g.setColour(row_.isDone ? juce::Colours::white : secondary);
        // Has to follow setColour(), which would otherwise overwrite the dimming of a disabled
        // row.
        g.setOpacity(isEnabled() ? 1.0f : 0.45f);
        g.drawText(getButtonText(), area, juce::Justification::centredLeft);
    }

private:
    PCM91UndoHistoryRows::Row row_;
};

PCM91UndoHistorySheet::PCM91UndoHistorySheet(std::shared_ptr<EditorSessionView> session, MainQueue& queue,
                                             std::function<void()> onDone)
    : session_(std::move(session)), onDone_(std::move(onDone)), refresh_(queue, [this] { refresh(); })
{
    title_.setText(PCM91UndoHistoryRows::title, juce::dontSendNotification);
    title_.setFont(juce::Font(15.0f, juce::Font::bold));
    addAndMakeVisible(title_);
    // The viewport must not delete the list, which is a member of the sheet.
    viewport_.setViewedComponent(&list_, false);
    viewport_.setScrollBarsShown(true, false);
    addAndMakeVisible(viewport_);
    footer_.setFont(PCM91Theme::captionFont(false));
    footer_.setColour(juce::Label::textColourId, secondary);
    footer_.setJustificationType(juce::Justification::topLeft);
    addAndMakeVisible(footer_);
    done_.onClick = [this] { onDone_(); };
    done_.addShortcut(juce::KeyPress(juce::KeyPress::escapeKey));
    addAndMakeVisible(done_);
    setWantsKeyboardFocus(true);
    setSize(380, 460);
    // This covers later changes only; the direct call below fills the list for the first time.
    refresh_.observe(session_->objectWillChange());
    refresh();
}

// Row is complete only in this file, and destroying the row buttons needs its full type.
PCM91UndoHistorySheet::~PCM91UndoHistorySheet() = default;

juce::Button* PCM91UndoHistorySheet::rowButton(int position)
{
    for (auto& row : rowViews_)
        if (row->position() == position)
            return row.get();
    return nullptr;
}

void PCM91UndoHistorySheet::refresh()
{
    const int before = rows_.currentPosition;
    rows_ = PCM91UndoHistoryRows::of(*session_, timeOfDay);
    // Surplus buttons go from the end and missing ones are added there, so the others keep their
    // place and their click handler.
    while (rowViews_.size() > rows_.rows.size())
        rowViews_.pop_back();
    while (rowViews_.size() < rows_.rows.size()) {
        auto row = std::make_unique<Row>();
        // The raw pointer cannot dangle, since the button owns this handler. The position is read
        // at the time of the click, because set() may have changed it since.
        row->onClick = [this, raw = row.get()] {
            // The session counts the distance and applies the steps; the current row asks nothing.
            if (raw->position() != rows_.currentPosition)
                session_->moveToHistoryPosition(raw->position());
        };
        list_.addAndMakeVisible(*row);
        rowViews_.push_back(std::move(row));
    }
    for (size_t i = 0; i < rows_.rows.size(); ++i)
        rowViews_[i]->set(rows_.rows[i]);
    footer_.setText(utf8Text(rows_.footer), juce::dontSendNotification);
    // Called by hand, because a new number of rows does not resize the sheet. The list needs its
    // new height before the scrolling below, as the viewport limits the position to its content.
    // With a viewport 350 high, position 20 scrolls to 520 - 175 + 13 = 358, while position 3
    // would give -84 and stays at 0.
    resized();
    // The editor's place stays in the middle of the list.
    if (before != rows_.currentPosition || rowViews_.size() == rows_.rows.size())
        viewport_.setViewPosition(0, std::max(0, rows_.currentPosition * rowHeight - viewport_.getHeight() / 2 +
                                                     rowHeight / 2));
}

bool PCM91UndoHistorySheet::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey) {
        onDone_();
        return true;
    }
    return false;
}

void PCM91UndoHistorySheet::paint(juce::Graphics& g)
{
    g.fillAll(sheetBackground);
    g.setColour(juce::Colours::white.withAlpha(0.2f));
    g.drawRect(getLocalBounds());
}

void PCM91UndoHistorySheet::resized()
{
    auto area = getLocalBounds().reduced(16);
    title_.setBounds(area.removeFromTop(22));
    area.removeFromTop(10);
    auto footer = area.removeFromBottom(36);
    area.removeFromBottom(10);
    viewport_.setBounds(area);
    // The scroll bar's width is left free even when no bar shows, so it cannot cover the subtitles
    // at the right edge.
    list_.setSize(std::max(1, area.getWidth() - viewport_.getScrollBarThickness()),
                  int(rowViews_.size()) * rowHeight);
    for (size_t i = 0; i < rowViews_.size(); ++i)
        rowViews_[i]->setBounds(0, int(i) * rowHeight, list_.getWidth(), rowHeight);
    // At a width of 380 the margins leave 348: 270 for the text, 70 for the button and 8 between
    // them.
    footer_.setBounds(footer.removeFromLeft(270));
    done_.setBounds(footer.removeFromRight(70).withSizeKeepingCentre(70, 26));
}

} // namespace ostrel
