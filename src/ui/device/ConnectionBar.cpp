/*
 * Shows the session's connection state in a bar and passes clicks on to the session or to the
 * caller's actions. Changes signalled by the session or its transport lead to refresh, which takes
 * a new PCM91ConnectionBarState and writes it into the controls. The layout depends on that state
 * as well, so refresh calls resized when a MIDI problem appears or goes. The controls after the
 * status text live in one group component, trailing_, which resized places from the right edge.
 */
#include "ui/device/ConnectionBar.h"

#include "editor/controls/PCM91Palette.h"
#include "editor/session/EditorSessionLibraryView.h"
#include "editor/session/EditorSessionView.h"
#include "midi/AnyPCM91Transport.h"
#include "ui/controls/PCM91Theme.h"
#include "ui/library/OfflineRegisterSendButton.h"

#include <utility>
#include <vector>

namespace ostrel {

namespace {

const juce::Colour switchCyan = PCM91Theme::colour(PCM91Palette::accentCyan);

juce::String text(const std::string& utf8)
{
    return juce::String::fromUTF8(utf8.data(), int(utf8.size()));
}

void setEnabledIfChanged(juce::Component& component, bool enabled)
{
    if (component.isEnabled() != enabled)
        component.setEnabled(enabled);
}

} // namespace

const juce::Colour ConnectionBar::onlineGreen = PCM91Theme::colour(PCM91Palette::onlineGreen);
const juce::Colour ConnectionBar::offlineAmber = PCM91Theme::colour(PCM91Palette::offlineAmber);

ConnectionBar::ConnectionBar(std::shared_ptr<EditorSessionView> session, MainQueue& queue, Actions actions)
    : session_(std::move(session)), actions_(std::move(actions)), dot_(std::make_unique<PCM91ConnectionReadStateDot>()),
      refresh_(queue, [this] { refresh(); })
{
    // It fills its whole bounds with an opaque colour: nothing under it needs painting.
    setOpaque(true);
    addAndMakeVisible(*dot_);
    // A scale of 1 keeps the label from squeezing its letters to fit a long status.
    status_.setMinimumHorizontalScale(1.0f);
    status_.setColour(juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible(status_);
    addAndMakeVisible(trailing_);

    // The mode is read at the click and reversed; the button's title and colour follow in refresh.
    online_.onClick = [this] { session_->setOfflineMode(!session_->offlineMode()); };
    trailing_.addAndMakeVisible(online_);
    // Made only when sheets can be presented and the session offers a library view, so other code
    // must test the pointer. It is added hidden, and resized decides whether it shows.
    if (actions_.presentSheet && EditorSessionLibraryView::of(*session_)) {
        offlineSend_ = std::make_unique<OfflineRegisterSendButton>(session_, queue, actions_.presentSheet,
                                                                   actions_.closeSheet);
        trailing_.addChildComponent(*offlineSend_);
    }
    for (auto* toggle : {&live_, &follow_}) {
        toggle->setColour(juce::ToggleButton::tickColourId, switchCyan);
        toggle->setColour(juce::ToggleButton::textColourId, juce::Colours::white);
        trailing_.addAndMakeVisible(*toggle);
    }
    live_.setTitle("Live edits");
    live_.onClick = [this] { session_->setOnlineEditing(live_.getToggleState()); };
    follow_.setTitle("Follow PCM");
    follow_.setTooltip(juce::String::fromUTF8(PCM91ConnectionBarState::followHelp));
    follow_.onClick = [this] { session_->setFollowHardwareChanges(follow_.getToggleState()); };
    read_.setTitle("Read PCM");
    read_.setTooltip("Read the VOR 91 Current Edit Buffer");
    read_.onClick = [this] { session_->readPCM(); };
    trailing_.addAndMakeVisible(read_);
    send_.setTitle("Send to PCM");
    send_.setTooltip("Send the current edited effect to the VOR 91");
    PCM91Theme::setProminent(send_, true);
    send_.onClick = [this] { session_->sendToPCM(); };
    trailing_.addAndMakeVisible(send_);
    store_.setTitle("Save or Store preset");
    store_.setTooltip("Overwrite the current R0/R1 register, save a Native Preset, or Store in R0/R1");
    store_.onClick = [this] { storeMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&store_)); };
    trailing_.addAndMakeVisible(store_);

    // The transport has a signal of its own, so both are observed. The direct call afterwards
    // gives the controls their first state without waiting for a change.
    refresh_.observe(session_->objectWillChange());
    refresh_.observe(session_->transport().objectWillChange());
    refresh();
}

ConnectionBar::~ConnectionBar() = default;

// Reads the session afresh instead of using state_. The actions are optional: an entry whose
// action is empty does nothing when chosen.
juce::PopupMenu ConnectionBar::storeMenu()
{
    // The entries' states are those of the moment the menu opens.
    const auto s = PCM91ConnectionBarState::of(*session_);
    juce::PopupMenu menu;
    menu.addItem("Overwrite Current R0/R1 Register", s.overwriteEnabled, false, [this] {
        if (actions_.saveBack)
            actions_.saveBack();
    });
    menu.addItem(juce::String::fromUTF8("Save Native Preset\xe2\x80\xa6"), s.saveNativeEnabled, false, [this] {
        if (actions_.saveNative)
            actions_.saveNative();
    });
    menu.addSeparator();
    menu.addItem(text(s.storeTitle), s.storeEnabled, false, [this] {
        if (actions_.showStore)
            actions_.showStore();
    });
    return menu;
}

void ConnectionBar::refresh()
{
    // Must be read before state_ is replaced, or the appearance or end of a problem could not be
    // told from no change.
    const bool hadProblem = state_.systemMIDIProblem.has_value();
    state_ = PCM91ConnectionBarState::of(*session_);
    const auto& s = state_;
    const bool problem = s.systemMIDIProblem.has_value();
    dot_->set(s.outputIsSelected, s.isReading, problem);
    if (status_.getText() != text(s.statusText) || problem != hadProblem) {
        status_.setText(text(s.statusText), juce::dontSendNotification);
        status_.setTooltip(text(problem ? *s.systemMIDIProblem : s.statusText));
        // The system's failure gets the bar's free width and two lines, so it is read whole.
        status_.setFont(problem ? juce::Font(12.0f) : juce::Font(15.0f));
        status_.setColour(juce::Label::textColourId,
                          problem ? PCM91ConnectionReadStateDot::problemRed : juce::Colours::white);
    }
    const auto onlineTitle = juce::String::fromUTF8("\xe2\x97\x8f ") + text(s.onlineTitle);
    if (online_.getButtonText() != onlineTitle || problem != hadProblem) {
        online_.setButtonText(onlineTitle);
        online_.setTitle(text(s.onlineAccessibility));
        online_.setTooltip(text(s.onlineHelp));
        // Offline comes before a problem: amber when offline even if there is one, red for a
        // problem while online, green otherwise.
        online_.setColour(juce::TextButton::textColourOffId,
                          s.offline ? offlineAmber : problem ? PCM91ConnectionReadStateDot::problemRed : onlineGreen);
    }
    // resized reads the problem from state_, so this has to follow the assignment above. Only its
    // presence affects the layout, not its wording.
    if (problem != hadProblem)
        resized();
    // Without dontSendNotification, setting the toggles here would run their click handlers and
    // write the value back to the session.
    live_.setToggleState(s.liveEdit, juce::dontSendNotification);
    live_.setTooltip(text(s.liveEditHelp));
    follow_.setToggleState(s.follow, juce::dontSendNotification);
    setEnabledIfChanged(live_, s.liveEditEnabled);
    setEnabledIfChanged(follow_, s.followEnabled);
    setEnabledIfChanged(read_, s.readEnabled);
    setEnabledIfChanged(send_, s.sendEnabled);
}

void ConnectionBar::paint(juce::Graphics& g)
{
    // The gradient is tied to the bar's full width, not to the area being repainted, so a partial
    // repaint gives the same colours as a whole one.
    g.setGradientFill(juce::ColourGradient::horizontal(PCM91Theme::colour(PCM91Palette::backgroundDeep), 0.0f,
                                                       PCM91Theme::colour(PCM91Palette::surfaceLow),
                                                       float(getWidth())));
    g.fillAll();
}

void ConnectionBar::resized()
{
    auto row = getLocalBounds().reduced(12, 6);
    dot_->setBounds(row.removeFromLeft(12));
    row.removeFromLeft(12);
    const auto statusArea = row.removeFromLeft(190);
    // From the trailing edge back, the flexible space taking what is left; the controls stand in
    // the group that spans them, so their frames in it stay as the bar's width changes.
    auto free = row.withZeroOrigin();
    // Frames are gathered in the row's own coordinates first, because the group's left edge is
    // known only once the last one is placed. In a bar 900 wide the row starts at 226 and is 662
    // wide; without the offline send button, store_ takes 558 to 662 and online_ ends up at 126 to
    // 210.
    std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> placed;
    const auto place = [&](juce::Component& c, int width) {
        placed.emplace_back(&c, free.removeFromRight(width));
        free.removeFromRight(12);
    };
    place(store_, 104);
    place(send_, 64);
    place(read_, 64);
    place(follow_, 72);
    place(live_, 88);
    if (offlineSend_) {
        offlineSend_->setVisible(offlineSend_->isShown());
        if (offlineSend_->isShown())
            place(*offlineSend_, offlineSend_->preferredWidth());
    }
    place(online_, 84);
    // online_ is placed last and so stands leftmost; a control placed after it would move the
    // group's edge. In the example the group starts at 226 + 126 = 352, and online_ sits at 0
    // inside it.
    const int groupLeft = placed.back().second.getX();
    trailing_.setBounds(row.withTrimmedLeft(groupLeft));
    for (const auto& [component, frame] : placed)
        component->setBounds(frame.translated(-groupLeft, 0));
    // What is left of `free` ends one gap before the group: 114 wide in the example, so with a
    // problem the status runs from 36 to 340 instead of to 226. The max keeps it from falling
    // below its usual width in a narrow bar.
    row.setWidth(free.getWidth());
    // The system's failure gets the bar's free width and two lines, so it is read whole.
    status_.setBounds(state_.systemMIDIProblem ? statusArea.withRight(std::max(statusArea.getRight(), row.getRight()))
                                               : statusArea);
}

} // namespace ostrel
