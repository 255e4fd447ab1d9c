/*
 * Shows one control as a card with a knob, an exact value and a disclosure for its stored texts.
 * control_ is a copy handed in by the owner, while effect and preset facts are read from the
 * session; refresh() merges them into state_. Labels, layout and height then follow state_ and the
 * disclosure's toggle, so the height is right only after a refresh. Edits go straight to the
 * session under index_, and the card shows them once it is refreshed or given the new control.
 */
#include "ui/edit/controls/ControlCard.h"

#include "editor/catalog/ParameterHelp.h"
#include "editor/controls/PCM91Palette.h"
#include "editor/session/EditorSessionView.h"
#include "ui/controls/PCM91Knob.h"
#include "ui/controls/PCM91Theme.h"

#include <cmath>

namespace ostrel {
namespace {

const juce::Colour secondary = juce::Colours::white.withAlpha(0.55f);
const juce::Colour greyBlue = PCM91Theme::colour(PCM91Palette::mutedSteel);
const juce::Colour cyan = PCM91Theme::colour(PCM91Palette::accentCyan);

constexpr int padding = 14;
constexpr int spacing = 12;
// Caption, gap and name, as resized() stacks them.
constexpr int titleHeight = 14 + 2 + 24;
constexpr int knobSize = 86;
constexpr int disclosureHeight = 22;
constexpr int fieldHeight = 24;
constexpr int captionHeight = 14;

juce::String utf8(const std::string& text)
{
    return juce::String::fromUTF8(text.c_str());
}

void setTextIfChanged(juce::Label& label, const std::string& text)
{
    if (label.getText() != utf8(text))
        label.setText(utf8(text), juce::dontSendNotification);
}

// Shared look of the card's small labels. They let the mouse through to what lies behind them, and
// a scale of 1 makes long text end in an ellipsis instead of being squeezed.
void small(juce::Label& label, const juce::Font& font, juce::Colour colour)
{
    label.setFont(font);
    label.setColour(juce::Label::textColourId, colour);
    label.setBorderSize({});
    label.setMinimumHorizontalScale(1.0f);
    label.setInterceptsMouseClicks(false, false);
}

juce::Font monospacedCaption()
{
    return juce::Font(juce::Font::getDefaultMonospacedFontName(), 12.0f, juce::Font::plain);
}

} // namespace

// The exact field starts with the full byte range; the refresh() at the end replaces it with the
// range of the control. The reset handler captures this but runs only on a user's action, after
// construction.
ControlCard::ControlCard(EditorSessionView& session, int index)
    : session_(session), index_(index), exact_("Exact value", {0, 255}, true, [this](int64_t n) { commitValue(int(n)); }),
      resetArea_([this] { restoreLoadedValue(); })
{
    small(caption_, PCM91Theme::captionFont(false), secondary);
    small(name_, juce::Font(18.0f, juce::Font::bold), juce::Colours::white);
    lcd_.setJustificationType(juce::Justification::centredRight);
    lcd_.setInterceptsMouseClicks(false, false);
    PCM91Theme::setLCDLook(lcd_, true);
    small(turn_, PCM91Theme::captionFont(true).withExtraKerningFactor(0.1f), greyBlue);
    turn_.setText("TURN / DRAG", juce::dontSendNotification);
    small(range_, monospacedCaption(), cyan);
    small(role_, PCM91Theme::captionFont(false), secondary);

    disclosure_.setClickingTogglesState(true);
    // The accessible title stays the same while the button text changes its arrow.
    disclosure_.setTitle(disclosureTitle);
    disclosure_.setButtonText(juce::String::fromUTF8("\xe2\x96\xb8 ") + disclosureTitle);
    // JUCE has flipped the toggle before onClick runs, so getToggleState() is the new state.
    // refresh() shows or hides the contents first; the owner is told afterwards, so that it can
    // ask for the new height.
    disclosure_.onClick = [this] {
        disclosure_.setButtonText(juce::String::fromUTF8(disclosure_.getToggleState() ? "\xe2\x96\xbe " : "\xe2\x96\xb8 ") +
                                  disclosureTitle);
        refresh();
        if (onLayoutChanged)
            onLayoutChanged();
    };
    small(note_, PCM91Theme::captionFont(false), secondary);
    note_.setText(disclosureNote, juce::dontSendNotification);
    note_.setJustificationType(juce::Justification::topLeft);
    small(limitsCaption_, PCM91Theme::captionFont(false), secondary);
    limitsCaption_.setText("PCM limits", juce::dontSendNotification);
    small(limits_, monospacedCaption(), juce::Colours::white);
    small(placeholders_, PCM91Theme::captionFont(false), secondary);
    placeholders_.setText(placeholderNote, juce::dontSendNotification);

    // The order is also the layout: resized() gives entry 0 a row of its own and puts entries 1 to
    // 5 side by side. The member pointers let one handler and one refresh loop serve all six
    // texts.
    const std::array<std::pair<const char*, std::string PCMCustomControl::*>, 6> fields{{
        {"Stored name", &PCMCustomControl::name},
        {"Low", &PCMCustomControl::lowLabel},
        {"Low range", &PCMCustomControl::lowRangeLabel},
        {"Mid", &PCMCustomControl::midLabel},
        {"High range", &PCMCustomControl::highRangeLabel},
        {"High", &PCMCustomControl::highLabel},
    }};
    for (size_t i = 0; i < fields.size(); ++i) {
        auto& field = texts_[i];
        field.member = fields[i].second;
        small(field.caption, PCM91Theme::captionFont(false), secondary);
        field.caption.setText(fields[i].first, juce::dontSendNotification);
        field.editor = std::make_unique<juce::TextEditor>(fields[i].first);
        field.editor->setTitle(fields[i].first);
        field.editor->setTextToShowWhenEmpty(fields[i].first, secondary);
        field.editor->setIndents(4, 4);
        // Every change goes to the session as typed; it stores it and sends the texts once typing stops.
        field.editor->onTextChange = [this, i] {
            session_.setControlText(index_, texts_[i].member, texts_[i].editor->getText().toStdString());
        };
        addChildComponent(field.caption);
        addChildComponent(*field.editor);
    }

    for (juce::Component* c : std::initializer_list<juce::Component*>{&caption_, &name_, &lcd_, &disclosure_})
        addAndMakeVisible(c);
    // These start hidden, and refresh() decides: the control row's parts follow state_, the others
    // follow the disclosure.
    for (juce::Component* c : std::initializer_list<juce::Component*>{&turn_, &range_, &exact_, &role_, &note_,
                                                                      &limitsCaption_, &limits_, &placeholders_})
        addChildComponent(c);
    // Takes the first copy of the control from the effect. An index past the end of customControls
    // gives a blank control, and without an effect control_ stays as it was default-built.
    const auto& effect = session_.effect();
    if (effect)
        control_ = index == PCMCustomControl::adjustID ? effect->adjust
                   : index < int(effect->customControls.size()) ? effect->customControls[size_t(index)]
                                                                : PCMCustomControl{};
    refresh();
}

ControlCard::~ControlCard() = default;

// The way to bring in a changed control: refresh() reads control_ but does not fetch it again from
// the session.
void ControlCard::setControl(const PCMCustomControl& control)
{
    control_ = control;
    refresh();
}

// Clamps before narrowing to a byte: 300 becomes 255, where a bare cast would wrap it to 44, and
// -5 becomes 0. The session gets the value before the live message goes out.
void ControlCard::commitValue(int value)
{
    const auto byte = uint8_t(std::clamp(value, 0, 255));
    session_.setControlValue(index_, byte);
    session_.sendControlValueLive(index_, byte);
}

void ControlCard::restoreLoadedValue()
{
    // Nothing is changed when editing is refused or when the loaded baseline has no value for this
    // control.
    if (!session_.canEditParameters())
        return;
    const auto value = loadedControlValue(session_.loadedEffectBaseline(), index_);
    if (!value)
        return;
    session_.setControlValue(index_, *value);
    if (session_.hasMIDIDestination())
        session_.sendControlValueLive(index_, *value);
}

// Replaces the knob only when its bounds differ from those it was built with. Turning it edits the
// session, and a refresh that follows must not delete the knob in mid-drag.
void ControlCard::rebuildKnob()
{
    const double lower = state_.lo(), upper = state_.knobUpper();
    if (knob_ && lower == knobLower_ && upper == knobUpper_)
        return;
    knobLower_ = lower;
    knobUpper_ = upper;
    if (knob_)
        removeChildComponent(knob_.get());
    // The value is cut to a whole number, so 63.9 commits 63.
    knob_ = std::make_unique<PCM91Knob>(knobValue_, lower, upper, 1.0,
                                        [this](double value) { commitValue(int(std::trunc(value))); });
    knob_->setTitle(utf8(state_.caption()));
    addChildComponent(*knob_);
    // The new knob was added on top of its siblings, so the reset area is raised again to stay
    // above it. False keeps the keyboard focus where it is.
    resetArea_.toFront(false);
}

// Computes state_ once and fills everything from it, so the parts cannot disagree with each other.
// rebuildKnob() needs the new state_ for its bounds and must run before knob_ is used, since on
// the first call there is no knob yet.
void ControlCard::refresh()
{
    const auto facts = session_.presetFacts();
    state_ = ControlCardState::make(
        index_, control_, session_.effect(),
        ControlCardState::adjustTargetOf(facts.factoryPresetAdjustDescription, facts.adjustPatchDestinations));
    setTextIfChanged(caption_, state_.caption());
    setTextIfChanged(name_, state_.nameText());
    setTextIfChanged(lcd_, state_.lcdText());

    const bool controls = state_.showsControlRow();
    rebuildKnob();
    knobValue_ = double(state_.currentValue);
    knob_->setEnabled(state_.knobEnabled());
    for (juce::Component* c : std::initializer_list<juce::Component*>{knob_.get(), &turn_, &range_, &exact_, &role_})
        c->setVisible(controls);
    setTextIfChanged(range_, state_.rangeText());
    setTextIfChanged(role_, state_.roleCaption());
    exact_.setRange(state_.exactRange());
    exact_.setValue(state_.currentValue);

    const bool open = disclosure_.getToggleState();
    for (juce::Component* c :
         std::initializer_list<juce::Component*>{&note_, &limitsCaption_, &limits_, &placeholders_})
        c->setVisible(open);
    setTextIfChanged(limits_, state_.limitsText());
    for (auto& field : texts_) {
        field.caption.setVisible(open);
        field.editor->setVisible(open);
        // The user's typing wins while the field has the focus.
        const auto text = utf8(control_.*field.member);
        // The text is set without a notification; otherwise onTextChange would send the stored
        // text back to the session as if it had been typed.
        if (!field.editor->hasKeyboardFocus(true) && field.editor->getText() != text)
            field.editor->setText(text, juce::dontSendNotification);
    }

    ParameterHelp::TooltipRequest help;
    help.title = state_.title();
    help.parameterName = state_.displayName;
    help.rangeText = state_.rangeText();
    setTooltip(utf8(ParameterHelp::tooltip(help)));
    setTitle(utf8(state_.title()));
    // Called directly because the card's own size may be unchanged while the LCD text, the control
    // row or the disclosure needs other bounds.
    resized();
    repaint();
}

// The width plays no part, as no row wraps. It has to add up to what resized() cuts off: a closed
// card with its control row is 14 + 40 + 12 + 86 + 12 + 22 + 14 = 200, without the row 102, and
// opening the disclosure adds 178.
int ControlCard::getHeightForWidth(int) const
{
    int height = padding + titleHeight;
    if (state_.showsControlRow())
        height += spacing + knobSize;
    height += spacing + disclosureHeight;
    if (disclosure_.getToggleState())
        height += 8 + 30 + 8 + 16 + 8 + captionHeight + fieldHeight + 8 + captionHeight + fieldHeight + 8 + 16;
    return height + padding;
}

void ControlCard::resized()
{
    auto area = getLocalBounds().reduced(padding);
    auto title = area.removeFromTop(titleHeight);
    // The LCD is as wide as its text plus 36, at most half the title row and at least 48. In a row
    // of 300, a text of 40 gives 76, one of 200 is held to 150, and an empty one gets 48. The text
    // must therefore be set before the layout runs.
    const int lcdWidth = std::min(title.getWidth() / 2,
                                  juce::roundToInt(lcd_.getFont().getStringWidthFloat(lcd_.getText())) + 36);
    lcd_.setBounds(title.removeFromRight(std::max(lcdWidth, 48)).withSizeKeepingCentre(std::max(lcdWidth, 48), 30));
    caption_.setBounds(title.removeFromTop(14));
    title.removeFromTop(2);
    name_.setBounds(title);

    if (state_.showsControlRow()) {
        area.removeFromTop(spacing);
        auto row = area.removeFromTop(knobSize);
        if (knob_)
            knob_->setBounds(row.removeFromLeft(knobSize));
        row.removeFromLeft(16);
        // The other lines and gaps of this column take 59 of the 86 pixels, which leaves 27 for
        // the exact field; a taller field would cut into the role line.
        auto column = row.removeFromLeft(std::min(row.getWidth(), 320));
        turn_.setBounds(column.removeFromTop(14));
        column.removeFromTop(5);
        range_.setBounds(column.removeFromTop(16));
        column.removeFromTop(5);
        exact_.setBounds(column.removeFromTop(IntegerField::height).withWidth(std::min(column.getWidth(), exact_.idealWidth())));
        column.removeFromTop(5);
        role_.setBounds(column.removeFromTop(14));
    }
    area.removeFromTop(spacing);
    disclosure_.setBounds(area.removeFromTop(disclosureHeight).withWidth(std::min(area.getWidth(), 280)));
    if (disclosure_.getToggleState()) {
        area.removeFromTop(8);
        note_.setBounds(area.removeFromTop(30));
        area.removeFromTop(8);
        auto limits = area.removeFromTop(16);
        limitsCaption_.setBounds(limits.removeFromLeft(80));
        limits_.setBounds(limits);
        area.removeFromTop(8);
        texts_[0].caption.setBounds(area.removeFromTop(captionHeight));
        texts_[0].editor->setBounds(area.removeFromTop(fieldHeight).withWidth(std::min(area.getWidth(), 260)));
        area.removeFromTop(8);
        auto captions = area.removeFromTop(captionHeight);
        auto fields = area.removeFromTop(fieldHeight);
        // Five columns with four gaps of 8 between them. At a width of 500 that is 468 / 5 = 93,
        // and the 3 pixels lost to integer division stay free at the right.
        const int width = (fields.getWidth() - 4 * 8) / 5;
        // Captions and fields are cut in step, so each caption stands exactly above its field.
        for (size_t i = 1; i < texts_.size(); ++i) {
            texts_[i].caption.setBounds(captions.removeFromLeft(width));
            texts_[i].editor->setBounds(fields.removeFromLeft(width));
            captions.removeFromLeft(8);
            fields.removeFromLeft(8);
        }
        area.removeFromTop(8);
        placeholders_.setBounds(area.removeFromTop(16));
    }
    // Comes after the other bounds are set and, through refresh(), after any change of knob.
    resetArea_.cover(*this);
}

void ControlCard::paint(juce::Graphics& g)
{
    const auto box = getLocalBounds().toFloat().reduced(0.5f);
    g.setColour(juce::Colours::white.withAlpha(0.05f));
    g.fillRoundedRectangle(box, 8.0f);
    g.setColour(PCM91Theme::colour(PCM91Palette::borderBlue.withOpacity(0.52)));
    g.drawRoundedRectangle(box, 8.0f, 1.0f);
}

} // namespace ostrel
