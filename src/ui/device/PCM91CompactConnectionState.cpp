/*
 * Shows the connection as a dot and one coloured word, both taken from one PCM91ConnectionBarState
 * snapshot. Session and transport notices lead through refresh_ to refresh(), which updates them
 * and asks the parent to lay out again. The parent can size this component with preferredWidth(),
 * whose parts resized() then hands out.
 */
#include "ui/device/PCM91CompactConnectionState.h"

#include "editor/session/EditorSessionView.h"
#include "midi/AnyPCM91Transport.h"
#include "ui/device/ConnectionBar.h"

#include <cmath>

namespace ostrel {

namespace {

constexpr int gap = 5;

juce::String text(const std::string& utf8)
{
    return juce::String::fromUTF8(utf8.data(), int(utf8.size()));
}

} // namespace

PCM91CompactConnectionState::PCM91CompactConnectionState(std::shared_ptr<EditorSessionView> session,
                                                         MainQueue& queue)
    : session_(std::move(session)), refresh_(queue, [this] { refresh(); })
{
    setComponentID("compact.connection-state");
    addAndMakeVisible(dot_);
    word_.setFont(juce::Font(13.0f, juce::Font::bold));
    word_.setBorderSize({});
    word_.setMinimumHorizontalScale(1.0f);
    addAndMakeVisible(word_);
    refresh_.observe(session_->objectWillChange());
    refresh_.observe(session_->transport().objectWillChange());
    refresh();
}

void PCM91CompactConnectionState::refresh()
{
    const auto s = PCM91ConnectionBarState::of(*session_);
    // The empty-word test lets the first call through even if the snapshot equals a default state.
    if (s == state_ && word_.getText().isNotEmpty())
        return;
    state_ = s;
    const bool problem = s.systemMIDIProblem.has_value();
    dot_.set(s.outputIsSelected, s.isReading, problem);
    word_.setText(text(s.onlineTitle), juce::dontSendNotification);
    // Offline outranks a MIDI problem in the colour, but the tooltip below puts the problem first:
    // with both, an amber word explains the problem.
    word_.setColour(juce::Label::textColourId, s.offline ? ConnectionBar::offlineAmber
                                               : problem ? PCM91ConnectionReadStateDot::problemRed
                                                         : ConnectionBar::onlineGreen);
    // What the bar's status line would say, which a compact window has no room for.
    const auto help = problem     ? *s.systemMIDIProblem
                      : s.offline ? std::string("OFFLINE \u00B7 Nothing is sent to the PCM. File \u25B8 Work Offline "
                                                "goes online again.")
                                  : "ONLINE \u00B7 " + s.statusText;
    word_.setTooltip(text(help));
    dot_.setTooltip(text(s.dotDescription + "\n" + help));
    word_.setTitle(text(s.onlineAccessibility));
    // A new word can change preferredWidth(). During the constructor's refresh there is no parent
    // yet.
    if (auto* parent = getParentComponent())
        parent->resized();
}

// A text 47.3 wide counts as 48 + 2 = 50, beside the dot and gap.
int PCM91CompactConnectionState::preferredWidth() const
{
    const int wordWidth = int(std::ceil(word_.getFont().getStringWidthFloat(word_.getText()))) + 2;
    return PCM91ConnectionReadStateDot::side + 2 + gap + wordWidth;
}

void PCM91CompactConnectionState::resized()
{
    auto area = getLocalBounds();
    dot_.setBounds(area.removeFromLeft(PCM91ConnectionReadStateDot::side + 2));
    area.removeFromLeft(gap);
    word_.setBounds(area);
}

} // namespace ostrel
