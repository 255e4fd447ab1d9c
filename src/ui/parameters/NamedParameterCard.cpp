/*
 * Shows one parameter as a card and sends edits of it to the session. Session signals and new
 * inputs lead to refresh(), which reads the value afresh, picks the value row or the tempo row,
 * fills every child and lays the card out. Number, text and tempo edits go through write(), which
 * drops them while active_ is false; a slider drag uses the session's gesture calls instead.
 * During a drag previewAbsoluteValue_ takes the place of the session's value in shown(), so the
 * fields follow the thumb. The children hold no state of their own that refresh() depends on.
 */
#include "ui/parameters/NamedParameterCard.h"

#include "editor/catalog/ParameterHelp.h"
#include "editor/controls/PCM91Palette.h"
#include "editor/presentation/ExpertParameterCardState.h"
#include "editor/session/EditorSessionView.h"
#include "platform/UnicodeText.h"
#include "ui/controls/PCM91Slider.h"
#include "ui/controls/PCM91Theme.h"

namespace ostrel {
namespace {

namespace text = expert_card_text;
using Symbol = PCM91SymbolMark::Symbol;

const juce::Colour secondary = juce::Colours::white.withAlpha(0.55f);
const juce::Colour green = PCM91Theme::colour(PCM91Palette::actionGreen);
const juce::Colour orange = PCM91Theme::colour(PCM91Palette::lockOrange);
const juce::Colour cyan = PCM91Theme::colour(PCM91Palette::accentCyan);

constexpr int padding = 10;
constexpr int headerHeight = 24;
constexpr int rowGap = 7;
constexpr int itemGap = 8;
constexpr int captionHeight = 16;
// Caption, a 2 px gap and the field: resized() cuts its columns in these same steps, so a change
// here has to be made there too.
constexpr int rowHeight = captionHeight + 2 + IntegerField::height;
constexpr int markSize = 14;

void caption(juce::Label& label, const char* words)
{
    label.setText(words, juce::dontSendNotification);
    label.setFont(PCM91Theme::captionFont(false));
    label.setColour(juce::Label::textColourId, secondary);
    label.setBorderSize({});
    label.setInterceptsMouseClicks(false, false);
}

// refresh() runs often, and an equal text leaves the label untouched. The conversion matters
// because texts such as "—" aren't ASCII, which juce::String expects from a bare char pointer.
void setTextIfChanged(juce::Label& label, const std::string& words)
{
    const auto value = juce::String::fromUTF8(words.c_str());
    if (label.getText() != value)
        label.setText(value, juce::dontSendNotification);
}

// Splits a raw number into low byte, then high byte, with the leading flag off: 300 is 0x012C and
// gives 0x2C and 0x01.
PCMParameterValue plain(uint16_t raw)
{
    return PCMParameterValue{false, uint8_t(raw & 0xFF), uint8_t(raw >> 8)};
}

class CardAccessibility final : public juce::AccessibilityHandler {
public:
    explicit CardAccessibility(NamedParameterCard& card)
        : juce::AccessibilityHandler(card, juce::AccessibilityRole::group, {}, {std::make_unique<Value>(card)})
    {
    }
    // Asked of the card on each call, so a title override or a new parameter is read out without
    // the handler being rebuilt.
    juce::String getTitle() const override
    {
        return juce::String::fromUTF8(static_cast<const NamedParameterCard&>(getComponent()).titleText().c_str());
    }

private:
    class Value final : public juce::AccessibilityTextValueInterface {
    public:
        explicit Value(NamedParameterCard& card) : card_(card) {}
        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override
        {
            return juce::String::fromUTF8(card_.valueText().c_str());
        }
        void setValueAsString(const juce::String&) override {}

    private:
        NamedParameterCard& card_;
    };
};

} // namespace

// A plain button showing the padlock mark.
class NamedParameterCard::LockButton final : public juce::Button {
public:
    // The mark belongs to the card, whose refresh() changes its symbol; the button holds a
    // reference and stretches the mark over its bounds.
    explicit LockButton(PCM91SymbolMark& mark) : juce::Button("Controls Mix lock"), mark_(mark)
    {
        addAndMakeVisible(mark_);
    }
    void resized() override { mark_.setBounds(getLocalBounds()); }
    void paintButton(juce::Graphics& g, bool highlighted, bool down) override
    {
        if (highlighted || down) {
            g.setColour(juce::Colours::white.withAlpha(down ? 0.16f : 0.08f));
            g.fillRoundedRectangle(getLocalBounds().toFloat(), 4.0f);
        }
    }

private:
    PCM91SymbolMark& mark_;
};

// The field callbacks reach back into the card and run on user input, after construction. The
// exact field's range of 0 to 0 is a placeholder until the refresh() at the end sets the
// parameter's real maximum.
NamedParameterCard::NamedParameterCard(EditorSessionView& session, MainQueue& queue, Inputs inputs,
                                       std::shared_ptr<TempoPlainScalarMemory> tempoMemory)
    : session_(session), inputs_(std::move(inputs)), tempoMemory_(std::move(tempoMemory)),
      refresh_(queue, [this] { refresh(); }),
      exact_("Exact", {0, 0}, false, [this](int64_t n) { write(plain(uint16_t(n))); }),
      display_(
          "Display", false, [this] { session_.setReadStatus(std::string(text::displayRejected)); },
          [this](const ParameterUnitValueMatch& match) {
              // What is written is the raw value that matched the typed text; the status line then
              // names the matched text and whether it was snapped.
              write(plain(match.rawValue));
              session_.setReadStatus(displayValueStatus(match.displayText, match.snapped));
          }),
      numerator_("Numerator", {1, 24}, false,
                 [this](int64_t n) {
                     auto value = shown();
                     // Starts from the whole shown value and replaces one part, so the denominator
                     // and the tempo mode survive the write.
                     value.setNumerator(uint8_t(n));
                     write(value);
                 }),
      denominator_("Denominator", {1, 24}, false,
                   [this](int64_t n) {
                       auto value = shown();
                       value.setDenominator(uint8_t(n));
                       write(value);
                   }),
      resetArea_([this] {
          // Tested when the reset is asked for, as the parameter may have become inactive since
          // the card was set up.
          if (active_)
              session_.revertParameterToBaseline(PCMParameterType(inputs_.metadata.key.type), inputs_.metadata.key.offset);
      })
{
    title_.setFont(juce::Font(15.0f, juce::Font::bold));
    title_.setBorderSize({});
    // A scale of 1 stops JUCE from squeezing long text; it ends in an ellipsis instead.
    title_.setMinimumHorizontalScale(1.0f);
    // The mouse passes through the title and the value to the card, which carries the help
    // tooltip.
    title_.setInterceptsMouseClicks(false, false);
    value_.setJustificationType(juce::Justification::centredRight);
    value_.setMinimumHorizontalScale(1.0f);
    value_.setInterceptsMouseClicks(false, false);
    PCM91Theme::setLCDLook(value_, true);
    lock_ = std::make_unique<LockButton>(lockMark_);
    // Changes the session alone; the padlock's symbol and texts follow when refresh() reads the
    // state back.
    lock_->onClick = [this] { session_.setControlsMixRandomizationLocked(!session_.controlsMixRandomizationLocked()); };
    caption(exactCaption_, "Exact");
    exactCaption_.setTooltip("Exact value (raw)");
    exact_.setTooltip("Exact value (raw)");
    caption(displayCaption_, "Display");
    pendingMark_.setTooltip(pendingHelp);
    tempoLinked_.setText("Tempo linked", juce::dontSendNotification);
    tempoLinked_.setFont(PCM91Theme::captionFont(false));
    tempoLinked_.setColour(juce::Label::textColourId, cyan);
    tempoLinked_.setBorderSize({});
    tempoLinked_.setMinimumHorizontalScale(1.0f);
    numerator_.setTooltip("Tempo numerator");
    denominator_.setTooltip("Tempo denominator");
    tempo_.setTitle("Tempo");
    tempo_.setTooltip("Tempo");
    tempo_.onClick = [this] { tempoToggled(); };

    // Added hidden, since refresh() decides which of them the current state needs. The title and
    // the value are the exceptions and stay visible.
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &title_, lock_.get(), &confirmedMark_, &provenanceMark_, &value_, &tempo_, &exactCaption_, &exact_,
             &displayCaption_, &display_, &pendingMark_, &metronome_, &tempoLinked_, &numerator_, &denominator_})
        addChildComponent(c);
    title_.setVisible(true);
    value_.setVisible(true);

    refresh_.observe(session_.objectWillChange());
    refresh_.observe(session_.parameterDisplayWillChange());
    // Called directly to create the slider and fill the card, without waiting for the session's
    // first signal.
    refresh();
}

// Defaulted here, where LockButton is a complete type; lock_ couldn't delete it otherwise.
NamedParameterCard::~NamedParameterCard() = default;

juce::Button& NamedParameterCard::lockButton()
{
    return *lock_;
}

void NamedParameterCard::setInputs(Inputs inputs)
{
    if (inputs == inputs_)
        return;
    // A preview is a bare raw number of the old parameter and would be shown as the new one's
    // value if it were kept.
    if (inputs.metadata.key != inputs_.metadata.key)
        previewAbsoluteValue_.reset();
    inputs_ = std::move(inputs);
    refresh();
}

std::string NamedParameterCard::titleText() const
{
    return inputs_.titleOverride.value_or(inputs_.metadata.parameterName);
}

// The value the fields display and tempo edits start from: the dragged one first, then the
// session's, then a default value when the session has none.
PCMParameterValue NamedParameterCard::shown() const
{
    if (previewAbsoluteValue_)
        return plain(*previewAbsoluteValue_);
    return current_.value_or(PCMParameterValue{});
}

void NamedParameterCard::write(const PCMParameterValue& value)
{
    if (!active_)
        return;
    const auto& key = inputs_.metadata.key;
    // The two types have separate setters in the session; a key of another type writes nothing.
    if (PCMParameterType(key.type) == PCMParameterType::patchable)
        session_.setType1Value(key.offset, value);
    else if (PCMParameterType(key.type) == PCMParameterType::nonPatchable)
        session_.setType2Value(key.offset, value);
}

void NamedParameterCard::tempoToggled()
{
    // JUCE has already flipped the button when onClick runs, so this is the state the user asks
    // for.
    const bool wanted = tempo_.getToggleState();
    // The row it sits in was built with a plain value (value row) or the tempo value (tempo row).
    auto builtWith = shown();
    if (!tempoShown_)
        builtWith.tempoMode = false;
    // Puts the button back to what the session holds. It changes for good when refresh() sees the
    // new value, so an edit that doesn't take effect leaves no false tick.
    tempo_.setToggleState(tempoShown_, juce::dontSendNotification);
    const auto& key = inputs_.metadata.key;
    // The memory supplies the value for the wanted mode; when it has none, the parameter returns
    // to its baseline instead.
    if (const auto value = tempoMemory_->value(wanted, builtWith, inputs_.tempoContext, key))
        write(*value);
    else
        session_.revertParameterToBaseline(PCMParameterType(key.type), key.offset);
}

void NamedParameterCard::rebuildSlider()
{
    const double maximum = inputs_.metadata.sliderMaximum();
    // refresh() gets here in the middle of a drag too, through showPreviewValue. Keeping the
    // slider while its maximum is unchanged keeps the component being dragged alive.
    if (slider_ && sliderMaximum_ == maximum)
        return;
    sliderMaximum_ = maximum;
    const auto type = PCMParameterType(inputs_.metadata.key.type);
    PCM91SliderController::Transaction transaction;
    transaction.begin = [this, type] { return session_.beginExpertParameterGesture(type, inputs_.metadata.key.offset); };
    transaction.preview = [this, type](const UUID& gesture, double position) {
        session_.previewExpertParameter(type, inputs_.metadata.key.offset,
                                        plain(inputs_.metadata.rawValue(position)), gesture);
    };
    transaction.commit = [this, type](const UUID& gesture, double position) {
        session_.commitExpertParameterDrag(type, inputs_.metadata.key.offset,
                                           plain(inputs_.metadata.rawValue(position)), gesture);
    };
    transaction.cancel = [this](const UUID& gesture, bool commit) {
        session_.endExpertParameterGesture(gesture, commit);
    };
    // An empty position ends the preview, and shown() falls back to the session's value. The
    // refresh is needed here because the preview is the card's own state.
    transaction.showPreviewValue = [this](std::optional<double> position) {
        if (position)
            previewAbsoluteValue_ = inputs_.metadata.rawValue(*position);
        else
            previewAbsoluteValue_.reset();
        refresh();
    };
    // Unlike the three gesture calls this carries no gesture ID, so it goes through write() and
    // its active_ check.
    transaction.apply = [this](double position) { write(plain(inputs_.metadata.rawValue(position))); };
    if (slider_)
        removeChildComponent(slider_.get());
    // Positions run from 0 to the maximum in steps of 1; the metadata turns a position into a raw
    // value and back.
    slider_ = std::make_unique<PCM91Slider>(0.0, 0.0, maximum, 1.0, std::move(transaction));
    addChildComponent(*slider_);
}

// The order matters: the value and the flags derived from it come first, then texts and
// visibility, and the layout last, because resized() reads active_, tempoShown_ and the children's
// visibility.
void NamedParameterCard::refresh()
{
    const auto& metadata = inputs_.metadata;
    const auto& key = metadata.key;
    const auto type = PCMParameterType(key.type);

    current_ = session_.parameterValue(type, key.offset);
    // Stands in for a missing value so that the text lookup and the tempo test need no case of
    // their own; current_ itself stays empty.
    const auto currentOrZero = current_.value_or(PCMParameterValue{});
    const auto displayText = session_.parameterDisplayText(key, currentOrZero);
    active_ = metadata.isEditableLive();
    // A drag works with plain values, so while one is previewed the value row stays, whatever mode
    // the session's value has.
    tempoShown_ = !previewAbsoluteValue_ && currentOrZero.tempoMode;
    const bool editable = active_ && !tempoShown_;

    // Whether the device itself has given a text for the value on show. Without a session value or
    // a preview it stays false.
    bool verified = false;
    std::string candidate = displayText;
    if (previewAbsoluteValue_) {
        const auto device = session_.deviceDisplayText(type, key.offset, plain(*previewAbsoluteValue_));
        // The text of the session's value would be wrong for the dragged position, so without a
        // device text for this very number the candidate is a dash.
        candidate = device.value_or("—");
        verified = device.has_value();
    } else if (current_) {
        verified = session_.deviceDisplayText(type, key.offset, *current_).has_value();
    }
    offlineTable_ = session_.offlineValueTexts(key);

    const auto& effect = session_.effect();
    // The algorithm is part of the identity, so a text remembered for this key under one effect
    // isn't offered under another.
    const ParameterDisplayIdentity identity{effect ? std::make_optional(effect->algorithmID) : std::nullopt, key};
    const ParameterDisplayObservation observation{identity, displayText, verified};
    // Unrelated session changes also end up here; an observation equal to the last one isn't
    // recorded again.
    if (observation != lastObservation_) {
        lastVerifiedDisplayMemory_.remember(observation);
        lastObservation_ = observation;
    }
    std::optional<std::string> lastVerified;
    if (const auto found = lastVerifiedDisplayMemory_.texts.find(identity);
        found != lastVerifiedDisplayMemory_.texts.end())
        lastVerified = found->second;
    const auto presented = presentedDisplayText(candidate, verified, lastVerified);
    headerText_ = presented.text;
    // One flag drives all signs of an unconfirmed text: the dimmed header, the stale Display field
    // and the pending mark.
    pending_ = presented.isProvisional;

    // Header.
    setTextIfChanged(title_, titleText());
    setTextIfChanged(value_, headerText_);
    value_.setAlpha(pending_ ? 0.62f : 1.0f);
    lock_->setVisible(inputs_.showsControlsMixRandomizationLock);
    if (inputs_.showsControlsMixRandomizationLock) {
        const bool locked = session_.controlsMixRandomizationLocked();
        lockMark_.setSymbol(locked ? Symbol::lockFill : Symbol::lockOpen, locked ? orange : cyan);
        lock_->setTitle(locked ? lockedLabel : unlockedLabel);
        lock_->setTooltip(locked ? lockedHelp : unlockedHelp);
    }
    const auto marks = provenanceMarks();
    // provenanceMarks() returns one or two entries. With two, the first is the confirmation and
    // the last the provenance, so the last one always feeds provenanceMark_.
    confirmedMark_.setVisible(inputs_.showsPresentationDetails && marks.size() == 2);
    provenanceMark_.setVisible(inputs_.showsPresentationDetails && !marks.empty());
    if (!marks.empty()) {
        const auto& [symbol, help] = marks.back();
        provenanceMark_.setSymbol(symbol, symbol == Symbol::checkmarkSeal ? green : secondary);
        provenanceMark_.setTooltip(juce::String::fromUTF8(help.c_str()));
        confirmedMark_.setTooltip(confirmedLabelHelp);
    }

    // Value row or tempo row.
    const bool tempoLinkable = active_ && (metadata.flags & EditorParameterMetadata::tempoLinkableFlag) != 0;
    // The toggle needs the metadata flag, whereas the tempo fields follow the value's own mode: a
    // tempo value without the flag shows its fields but no toggle.
    tempo_.setVisible(tempoLinkable);
    tempo_.setToggleState(tempoShown_, juce::dontSendNotification);
    rebuildSlider();
    const auto shownValue = shown();
    slider_->setVisible(editable);
    // Takes the session's value, or 0 without one; the preview goes to the number fields through
    // shownValue.
    slider_->setValue(metadata.sliderPosition(current_ ? current_->absoluteValue() : 0));
    slider_->setMarks(session_.parameterDiffersFromBaseline(type, key.offset),
                      session_.canRevertParameterToBaseline(type, key.offset),
                      !session_.displayInfluencerKeys(type, key.offset).empty());
    slider_->setTitle(juce::String::fromUTF8(titleText().c_str()));

    const bool details = inputs_.showsPresentationDetails;
    // The Exact column appears only with presentation details, and resized() gives its width to
    // the slider when it is hidden.
    exactCaption_.setVisible(editable && details);
    exact_.setVisible(editable && details);
    exact_.setRange({0, metadata.maximumValue});
    exact_.setValue(shownValue.absoluteValue());
    displayCaption_.setVisible(editable);
    display_.setVisible(editable);
    display_.setValue(headerText_);
    display_.setMeasuredTexts(offlineTable_);
    display_.setStale(pending_);
    // The key in the ID ties the tab stop to the parameter, so it has to be set again whenever the
    // inputs change.
    display_.setTabStop(PCM91DisplayFieldID{PCM91DisplayFieldScope::go, key});
    const auto explanation = session_.unitEntryExplanation(type, key.offset);
    // With a measured table the general help applies; without one the tooltip carries the
    // session's explanation for this parameter.
    const juce::String displayHelp = offlineTable_ ? juce::String(text::displayHelp) : juce::String(explanation);
    displayCaption_.setTooltip(displayHelp);
    pendingMark_.setVisible(editable && details && pending_);

    for (juce::Component* c : std::initializer_list<juce::Component*>{&metronome_, &tempoLinked_, &numerator_,
                                                                      &denominator_})
        c->setVisible(active_ && tempoShown_);
    numerator_.setValue(shownValue.numerator());
    denominator_.setValue(shownValue.denominator());

    ParameterHelp::TooltipRequest help;
    help.title = titleText();
    help.parameterName = metadata.parameterName;
    help.rowName = metadata.sectionTitle();
    help.rangeText = metadata.rangeDescription();
    for (const auto& [_, name] : session_.displayInfluencerKeys(type, key.offset))
        help.linkedNames.push_back(name);
    // Added to the card's own tooltip only where the Display field is shown and has no measured
    // texts.
    if (!offlineTable_ && editable)
        help.displayText = explanation;
    setTooltip(juce::String::fromUTF8(ParameterHelp::tooltip(help).c_str()));
    setTitle(juce::String::fromUTF8(titleText().c_str()));
    resetArea_.setRestoreEnabled(active_);

    // JUCE lays out on a change of size, but here the visible children or the width of the value
    // text may have changed within the same bounds.
    resized();
    repaint();
}

std::vector<std::pair<PCM91SymbolMark::Symbol, std::string>> NamedParameterCard::provenanceMarks() const
{
    const auto& m = inputs_.metadata;
    std::vector<std::pair<Symbol, std::string>> marks;
    // Added first, and only for an inactive parameter, where it accompanies the lock that one of
    // the branches below adds.
    if (inputs_.deviceConfirmed && !active_)
        marks.emplace_back(Symbol::checkmarkSeal, confirmedLabelHelp);
    // Tested before cameFromDevice, so an active parameter with a mapped range gets the seal even
    // if that flag is false. The last branch is left for a range from the device on an inactive
    // slot.
    if (m.cameFromDeviceMap && active_)
        marks.emplace_back(Symbol::checkmarkSeal, text::rangeFromDeviceMap);
    else if (!m.cameFromDevice)
        marks.emplace_back(Symbol::lock, text::rangeUnavailableReason(session_.offlineMode()));
    else if (active_)
        marks.emplace_back(Symbol::checkmarkSeal, text::rangeFromDevice);
    else
        marks.emplace_back(Symbol::lock, text::inactiveSlot);
    return marks;
}

int NamedParameterCard::getHeightForWidth(int) const
{
    // Depends on active_ from the last refresh, not on the width. An inactive card is 10 + 24 + 10
    // = 44 high; an active one adds the gap and one row.
    return padding + headerHeight + (active_ ? rowGap + rowHeight : 0) + padding;
}

void NamedParameterCard::resized()
{
    auto area = getLocalBounds().reduced(padding);
    auto header = area.removeFromTop(headerHeight);
    // Text width plus 28, at most half the header and at least 40: in a header of 200, a text of
    // 50 gets 78, one of 120 gets 100 and an empty one 40.
    const int valueWidth = std::min(header.getWidth() / 2,
                                    juce::roundToInt(value_.getFont().getStringWidthFloat(value_.getText())) + 28);
    value_.setBounds(header.removeFromRight(std::max(valueWidth, 40)));
    // Marks are placed from right to left, and a hidden one takes no room. Each visible one uses 6
    // + 18 = 24 px, and the title gets what is left.
    const auto markSlot = [&header](juce::Component& c) {
        if (!c.isVisible())
            return;
        header.removeFromRight(6);
        c.setBounds(header.removeFromRight(markSize + 4).withSizeKeepingCentre(markSize + 4, markSize + 4));
    };
    markSlot(provenanceMark_);
    markSlot(confirmedMark_);
    markSlot(*lock_);
    title_.setBounds(header);

    if (!active_) {
        // Needed on this early return as well, so that the reset area follows the size of an
        // inactive card.
        resetArea_.cover(*this);
        return;
    }
    area.removeFromTop(rowGap);
    auto row = area.removeFromTop(rowHeight);
    // Takes the column by value, so the caller's rectangle keeps its full height after the cuts.
    const auto captioned = [](juce::Rectangle<int> column, juce::Component& top, juce::Component& field) {
        top.setBounds(column.removeFromTop(captionHeight));
        column.removeFromTop(2);
        field.setBounds(column.removeFromTop(IntegerField::height));
    };
    if (tempoShown_) {
        auto right = row.removeFromRight(2 * 56 + itemGap);
        // Skips the caption line and its gap, which puts both number boxes level with the "Tempo
        // linked" text on the left.
        auto fields = right.withTrimmedTop(captionHeight + 2).withHeight(IntegerField::height);
        numerator_.setBounds(fields.removeFromLeft(56));
        fields.removeFromLeft(itemGap);
        denominator_.setBounds(fields.removeFromLeft(56));
        row.removeFromRight(itemGap);
        tempo_.setBounds(row.removeFromTop(captionHeight).withWidth(std::min(row.getWidth(), 90)));
        row.removeFromTop(2);
        auto linked = row.removeFromTop(IntegerField::height);
        metronome_.setBounds(linked.removeFromLeft(markSize + 2).withSizeKeepingCentre(markSize, markSize));
        linked.removeFromLeft(4);
        tempoLinked_.setBounds(linked);
    } else {
        auto display = row.removeFromRight(std::clamp(row.getWidth() / 3, UnitValueField::minimumBoxWidth,
                                                      UnitValueField::maximumBoxWidth));
        row.removeFromRight(itemGap);
        captioned(display, displayCaption_, display_);
        // display is still uncut, so its top is the caption line and the mark lands beside the
        // caption, not over the field.
        pendingMark_.setBounds(display.getX() + 48, display.getY() + 1, markSize, markSize);
        // Relies on refresh() having set the visibility before it calls for the layout.
        if (exact_.isVisible()) {
            auto exact = row.removeFromRight(IntegerField::maximumBoxWidth);
            row.removeFromRight(itemGap);
            captioned(exact, exactCaption_, exact_);
        }
        // The toggle has the caption line above the slider to itself, so hiding it doesn't move
        // the slider.
        tempo_.setBounds(row.removeFromTop(captionHeight).withWidth(std::min(row.getWidth(), 90)));
        row.removeFromTop(2);
        if (slider_)
            slider_->setBounds(row.removeFromTop(IntegerField::height));
    }
    resetArea_.cover(*this);
}

void NamedParameterCard::paint(juce::Graphics& g)
{
    const auto box = getLocalBounds().toFloat().reduced(0.5f);
    g.setColour(juce::Colours::white.withAlpha(0.05f));
    g.fillRoundedRectangle(box, 7.0f);
    g.setColour(juce::Colours::white.withAlpha(0.12f));
    g.drawRoundedRectangle(box, 7.0f, 1.0f);
}

std::unique_ptr<juce::AccessibilityHandler> NamedParameterCard::createAccessibilityHandler()
{
    return std::make_unique<CardAccessibility>(*this);
}

} // namespace ostrel
