/*
 * Shows one parameter as a card and turns edits into calls on actions_. setInputs stores the state
 * and calls apply, which sets the children from it; the card keeps no edited value of its own, so
 * an edit shows once new inputs bring it back. The exception is a slider preview, which replaces
 * the shown value until the slider ends it. A card has one of three faces: slider with exact and
 * display fields, tempo fraction, or read-only reason. apply picks the face by visibility, and
 * resized follows it.
 */
#include "ui/parameters/ExpertParameterCardView.h"

#include <cmath>

#include "editor/catalog/ParameterHelp.h"
#include "editor/catalog/ParameterUnitValueMatch.h"
#include "editor/controls/PCM91Palette.h"
#include "editor/session/EditorSessionView.h"
#include "platform/UnicodeText.h"
#include "ui/controls/PCM91Slider.h"
#include "ui/controls/PCM91Theme.h"
#include "ui/controls/WrappedLabel.h"

namespace ostrel {
namespace {

namespace text = expert_card_text;

const juce::Colour secondary = juce::Colours::white.withAlpha(0.55f);
const juce::Colour green = PCM91Theme::colour(PCM91Palette::confirmedGreen);
const juce::Colour yellow = PCM91Theme::colour(PCM91Palette::pendingYellow);
const juce::Colour tint = PCM91Theme::colour(PCM91Palette::accentCyan);

constexpr int padding = 10;
constexpr int headerHeight = 24;
constexpr int rowGap = 9;
constexpr int captionHeight = 14;
// Used by both getHeightForWidth and resized, so the height asked for fits the controls.
constexpr int controlsHeight = captionHeight + 2 + ExpertValueField::height;
constexpr int statusHeight = 16;

void caption(juce::Label& label, const char* text)
{
    label.setText(text, juce::dontSendNotification);
    label.setFont(PCM91Theme::captionFont(false));
    label.setColour(juce::Label::textColourId, secondary);
    label.setBorderSize({});
    // Clicks pass through to the card, so a right click on a caption opens the card's menu.
    label.setInterceptsMouseClicks(false, false);
}

void setTextIfChanged(juce::Label& label, const std::string& text)
{
    const auto value = juce::String::fromUTF8(text.c_str());
    if (label.getText() != value)
        label.setText(value, juce::dontSendNotification);
}

// Splits a raw value into low byte and high byte: 1000 gives 232 and 3, as 3 * 256 + 232 = 1000.
// The value must lie in 0 to 65535, or the casts drop the upper part.
PCMParameterValue plain(int64_t raw)
{
    return PCMParameterValue{false, uint8_t(raw % 256), uint8_t(raw / 256)};
}

// The card reads as one element: the parameter's name, its value text, and that it is a group.
class CardAccessibility final : public juce::AccessibilityHandler {
public:
    explicit CardAccessibility(ExpertParameterCardView& card)
        : juce::AccessibilityHandler(card, juce::AccessibilityRole::group, {}, {std::make_unique<Value>(card)})
    {
    }
    juce::String getTitle() const override
    {
        return juce::String::fromUTF8(static_cast<const ExpertParameterCardView&>(getComponent()).nameText().c_str());
    }

private:
    class Value final : public juce::AccessibilityTextValueInterface {
    public:
        explicit Value(ExpertParameterCardView& card) : card_(card) {}
        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override
        {
            return juce::String::fromUTF8(card_.valueText().c_str());
        }
        void setValueAsString(const juce::String&) override {}

    private:
        ExpertParameterCardView& card_;
    };
};

} // namespace

ExpertParameterCardView::ExpertParameterCardView(EditorSessionView& session,
                                                 std::shared_ptr<TempoPlainScalarMemory> tempoMemory, Actions actions)
    : session_(session), tempoMemory_(std::move(tempoMemory)), actions_(std::move(actions))
{
    name_.setFont(juce::Font(14.0f, juce::Font::bold));
    name_.setBorderSize({});
    name_.setInterceptsMouseClicks(false, false);
    value_.setJustificationType(juce::Justification::centredRight);
    value_.setInterceptsMouseClicks(false, false);
    PCM91Theme::setLCDLook(value_, true);
    badge_.setSymbol(PCM91SymbolMark::Symbol::checkmarkSeal, green);
    caption(exactCaption_, "Exact");
    caption(displayCaption_, "Display");
    caption(numeratorCaption_, "Numerator");
    caption(denominatorCaption_, "Denominator");
    pendingMark_.setSymbol(PCM91SymbolMark::Symbol::exclamationCircle, yellow);
    pendingMark_.setTooltip(text::displayPendingHelp);
    tempoLinked_.setText("Tempo linked", juce::dontSendNotification);
    tempoLinked_.setFont(PCM91Theme::captionFont(false));
    tempoLinked_.setColour(juce::Label::textColourId, tint);
    tempoLinked_.setBorderSize({});
    pendingStatus_.setText(juce::String::fromUTF8("! ") + text::displayPendingLabel, juce::dontSendNotification);
    pendingStatus_.setFont(PCM91Theme::captionFont(false));
    pendingStatus_.setColour(juce::Label::textColourId, yellow);
    pendingStatus_.setTooltip(text::displayPendingStatusHelp);
    pendingStatus_.setJustificationType(juce::Justification::centredRight);
    lock_.setFont(PCM91Theme::captionFont(false));
    lock_.setColour(juce::Label::textColourId, secondary);
    lock_.setJustificationType(juce::Justification::centredRight);
    tempo_.onClick = [this] { tempoToggled(); };

    // All start hidden, since which ones show depends on inputs that have not come yet; the name
    // and the value show from the start.
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &name_, &value_, &badge_, &tempo_, &exactCaption_, &exact_, &displayCaption_, &display_, &pendingMark_,
             &tempoLinked_, &numeratorCaption_, &numerator_, &denominatorCaption_, &denominator_, &pendingStatus_,
             &lock_})
        addChildComponent(c);
    name_.setVisible(true);
    value_.setVisible(true);

    // The field reports that editing starts or ends, and the inputs say in editingComponent which
    // field is open. As that holds one component, apply opens at most one field.
    const auto bindField = [this](ExpertValueField& field, ExpertExactComponent component) {
        field.onBeginEditing = [this, component] { actions_.beginEditing(component); };
        field.onEndEditing = [this, component] { actions_.endEditing(component); };
    };
    bindField(exact_, ExpertExactComponent::absolute);
    bindField(display_, ExpertExactComponent::unitValue);
    bindField(numerator_, ExpertExactComponent::numerator);
    bindField(denominator_, ExpertExactComponent::denominator);
    // The bounds given here are those of 16 bits, because the parameter's own maximum can change
    // with each setInputs and is read only at commit. With a maximum of 100, a typed 500 is
    // written as 100.
    exact_.commit = ExpertValueField::integerCommit(
        [this] { return exact_.isEditable(); }, {0, 65535},
        [this](int64_t n) {
            // The typed number is pulled into the parameter's own range before it is written.
            actions_.update(plain(std::clamp<int64_t>(n, 0, inputs_.state.metadata.maximumValue)));
        });
    display_.commit = [this](const std::string& typed) { return commitDisplay(typed); };
    const auto tempoPart = [this](bool numerator) {
        return ExpertValueField::integerCommit([] { return true; }, {1, 24},
                                               [this, numerator](int64_t n) {
                                                   // Starts from the whole current value, so the other
                                                   // half of the fraction is kept.
                                                   auto value = inputs_.state.value;
                                                   if (numerator)
                                                       value.setNumerator(uint8_t(n));
                                                   else
                                                       value.setDenominator(uint8_t(n));
                                                   actions_.update(value);
                                               });
    };
    numerator_.commit = tempoPart(true);
    denominator_.commit = tempoPart(false);

    // Takes the events of nested children as well, so the pointer on a field still counts as on
    // the card.
    addMouseListener(this, true);
}

ExpertParameterCardView::~ExpertParameterCardView()
{
    removeMouseListener(this);
}

void ExpertParameterCardView::setInputs(const Inputs& inputs)
{
    // The first call must get through even when it equals the default inputs, since nothing has
    // been applied before.
    if (hasInputs_ && inputs == inputs_)
        return;
    // Forgets the last observation, so the next one is remembered even if it looks the same. Only
    // the key is compared here; the algorithm ID is part of the observation itself.
    const bool algorithmOrKeyChanged = hasInputs_ && (inputs.state.metadata.key != inputs_.state.metadata.key);
    if (algorithmOrKeyChanged)
        lastObservation_.reset();
    inputs_ = inputs;
    hasInputs_ = true;
    apply();
}

std::string ExpertParameterCardView::nameText() const
{
    return inputs_.state.metadata.parameterName;
}

std::optional<std::string> ExpertParameterCardView::statusText() const
{
    return inputs_.state.readOnlyReason();
}

uint16_t ExpertParameterCardView::shownRawValue() const
{
    return previewAbsoluteValue_ ? *previewAbsoluteValue_ : inputs_.state.rawValue();
}

// Makes a new slider only when the maximum differs, so one in use survives other input changes.
// Its callbacks read inputs_ when they run, and so serve whichever parameter the card shows then.
void ExpertParameterCardView::rebuildSlider()
{
    const auto& state = inputs_.state;
    if (slider_ && sliderMaximum_ == state.sliderMaximum)
        return;
    sliderMaximum_ = state.sliderMaximum;
    PCM91SliderController::Transaction transaction;
    transaction.begin = [this] { return actions_.beginSliderGesture(); };
    transaction.preview = [this](const UUID& gesture, double position) {
        actions_.previewSlider(inputs_.state.metadata.rawValue(position), gesture);
    };
    transaction.commit = [this](const UUID& gesture, double position) {
        actions_.commitSlider(inputs_.state.metadata.rawValue(position), gesture);
    };
    // A drag given up puts back what it previewed on the device: the stored value is written again.
    transaction.cancel = [this](const UUID& gesture, bool restore) { actions_.cancelSliderGesture(gesture, restore); };
    // Called by the slider itself. apply goes back into rebuildSlider, but the maximum has not
    // changed, so the calling slider is not replaced while its callback runs.
    transaction.showPreviewValue = [this](std::optional<double> position) {
        if (position)
            previewAbsoluteValue_ = inputs_.state.metadata.rawValue(*position);
        else
            previewAbsoluteValue_.reset();
        apply();
    };
    transaction.apply = [this](double position) {
        if (inputs_.state.sliderIsEnabled())
            actions_.update(plain(inputs_.state.metadata.rawValue(position)));
    };
    if (slider_)
        removeChildComponent(slider_.get());
    slider_ = std::make_unique<PCM91Slider>(state.metadata.sliderPosition(state.rawValue()), 0.0, state.sliderMaximum,
                                            1.0, std::move(transaction));
    slider_->setTitle(juce::String::fromUTF8(state.metadata.parameterName.c_str()));
    addChildComponent(*slider_);
}

// Picks the value text in two steps. The candidate is the state's text or, during a preview, the
// session's text for the previewed value; then presentedDisplayText weighs it against the last
// verified text for the same algorithm and key. apply needs shownValue_ and dimmed_ from here.
void ExpertParameterCardView::showValueText()
{
    const auto& state = inputs_.state;
    const auto& key = state.metadata.key;
    std::string candidate = state.displayValue;
    bool verified = state.displayIsVerified;
    if (previewAbsoluteValue_) {
        const auto device = session_.deviceDisplayText(PCMParameterType(key.type), key.offset,
                                                       PCMParameterValue::fromAbsoluteValue(*previewAbsoluteValue_));
        // No text for this value: a dash stands in and counts as unverified.
        candidate = device.value_or("—");
        verified = device.has_value();
    }
    const ParameterDisplayObservation observation{{state.algorithmID, key}, candidate, verified};
    if (observation != lastObservation_) {
        lastVerified_.remember(observation);
        lastObservation_ = observation;
    }
    std::optional<std::string> last;
    // Looked up by identity, so a text remembered for another parameter is not used here.
    if (const auto found = lastVerified_.texts.find(observation.identity); found != lastVerified_.texts.end())
        last = found->second;
    const auto shown = presentedDisplayText(candidate, verified, last);
    shownValue_ = shown.text;
    dimmed_ = shown.isProvisional;
    setTextIfChanged(value_, shownValue_);
    value_.setAlpha(dimmed_ ? 0.62f : 1.0f);
}

// Brings the children in line with inputs_. The order counts: showValueText sets the text and
// dimming used further down, rebuildSlider makes sure slider_ exists, and the layout at the end
// depends on the visibility set before it.
void ExpertParameterCardView::apply()
{
    const auto& state = inputs_.state;
    const auto& metadata = state.metadata;
    const bool editable = state.isEditable();
    const bool tempoMode = state.value.tempoMode;
    // A maximum of 0 leaves nothing to choose, so the slider and both fields are locked.
    const bool sliderEnabled = state.sliderIsEnabled() && metadata.maximumValue > 0;
    const auto editing = inputs_.editingComponent;

    setTextIfChanged(name_, metadata.parameterName);
    showValueText();

    const auto provenance = state.provenanceHelp();
    badge_.setVisible(provenance.has_value());
    badge_.setTooltip(juce::String(provenance.value_or("")));

    tempo_.setVisible(editable && state.isTempoLinkable());
    tempo_.setToggleState(tempoMode, juce::dontSendNotification);

    rebuildSlider();
    slider_->setVisible(editable && !tempoMode);
    slider_->setEnabled(sliderEnabled);
    slider_->setValue(metadata.sliderPosition(state.rawValue()));
    slider_->setMarks(state.differsFromLoaded, state.differsFromFoundOrigin, !state.links.empty());

    const bool plainControls = editable && !tempoMode;
    for (juce::Component* c :
         std::initializer_list<juce::Component*>{&exactCaption_, &exact_, &displayCaption_, &display_})
        c->setVisible(plainControls);
    exact_.setDisplayValue(decimalText(shownRawValue()));
    exact_.setEditable(sliderEnabled);
    exact_.setTooltip(sliderEnabled ? text::clickToEnter : "");
    exact_.setEditing(editing == ExpertExactComponent::absolute);

    display_.setDisplayValue(trimmingWhitespaceAndNewlines(shownValue_));
    display_.setStale(dimmed_);
    display_.setTabStop(PCM91DisplayFieldID{PCM91DisplayFieldScope::pro, metadata.key});
    // Typing needs the offline texts, because commitDisplay can only match against those.
    display_.setEditable(sliderEnabled && inputs_.offlineTexts.has_value());
    const juce::String displayHelp =
        inputs_.offlineTexts ? juce::String(text::displayHelp) : juce::String(inputs_.unitEntryExplanation);
    display_.setTooltip(displayHelp);
    displayCaption_.setTooltip(displayHelp);
    display_.setEditing(editing == ExpertExactComponent::unitValue);
    // A provisional text is told in different places: by this mark beside the plain controls, by
    // pendingStatus_ on a read-only card, and in tempo mode by the dimmed value alone.
    pendingMark_.setVisible(plainControls && dimmed_);

    const bool tempoControls = editable && tempoMode;
    for (juce::Component* c : std::initializer_list<juce::Component*>{&tempoLinked_, &numeratorCaption_, &numerator_,
                                                                      &denominatorCaption_, &denominator_})
        c->setVisible(tempoControls);
    const uint16_t raw = shownRawValue();
    // The tempo fraction is packed with the denominator in the low five bits and the numerator
    // above: 3/4 is 3 * 32 + 4 = 100, and 100 gives back 3 and 4.
    numerator_.setDisplayValue(decimalText((raw >> 5) & 0xFF));
    denominator_.setDisplayValue(decimalText(raw & 0x1F));
    numerator_.setEditable(true);
    denominator_.setEditable(true);
    numerator_.setEditing(editing == ExpertExactComponent::numerator);
    denominator_.setEditing(editing == ExpertExactComponent::denominator);

    pendingStatus_.setVisible(!editable && dimmed_);
    lock_.setVisible(!editable);
    setTextIfChanged(lock_, state.readOnlyReason() ? *state.readOnlyReason() : std::string());

    ParameterHelp::TooltipRequest help;
    help.title = metadata.parameterName;
    help.parameterName = metadata.parameterName;
    help.rowName = metadata.sectionTitle();
    help.rangeText = metadata.rangeDescription();
    help.linkedNames = state.links;
    if (sliderEnabled && !inputs_.offlineTexts)
        help.displayText = inputs_.unitEntryExplanation;
    setTooltip(juce::String::fromUTF8(ParameterHelp::tooltip(help).c_str()));
    setTitle(juce::String::fromUTF8(metadata.parameterName.c_str()));

    // Showing and hiding children does not change the card's size, so the layout would not run by
    // itself.
    resized();
    repaint();
}

void ExpertParameterCardView::tempoToggled()
{
    const auto& key = inputs_.state.metadata.key;
    // Read before the button is set back below: at this point it holds what the user asked for.
    const bool wanted = tempo_.getToggleState();
    const auto value = tempoMemory_->value(wanted, inputs_.state.value, inputs_.tempoContext, key);
    // The button shows the stored mode again until new inputs confirm the change.
    tempo_.setToggleState(inputs_.state.value.tempoMode, juce::dontSendNotification);
    if (value)
        actions_.update(*value);
    else
        actions_.revert();
}

// Turns typed text into a raw value through the offline texts. No match, or no texts at all,
// writes nothing, puts the rejection in the read status and returns nullopt; a match returns its
// own text, which can differ from what was typed.
std::optional<std::string> ExpertParameterCardView::commitDisplay(const std::string& typed)
{
    const auto match =
        inputs_.offlineTexts ? ParameterUnitValueMatch::match(typed, *inputs_.offlineTexts) : std::nullopt;
    if (!match) {
        session_.setReadStatus(std::string(text::displayRejected));
        return std::nullopt;
    }
    actions_.update(plain(match->rawValue));
    session_.setReadStatus(displayValueStatus(match->displayText, match->snapped));
    return match->displayText;
}

// An editable card is 69 pixels plus the field height: 10 + 24 + 9 + 14 + 2 + 10 around the field.
// A read-only card whose reason needs 16 or less is 69. The reason is measured from lock_, so
// setInputs must come first.
int ExpertParameterCardView::getHeightForWidth(int width) const
{
    const bool editable = inputs_.state.isEditable();
    // Why a card is read-only is a sentence the user needs: it takes the lines it needs.
    const int status = editable ? 0
                                : std::max(statusHeight, wrappedLabelHeight(const_cast<juce::Label&>(lock_),
                                                                            lockWidth(width - 2 * padding)));
    return padding + headerHeight + rowGap + (editable ? controlsHeight : status) + padding;
}

// Shared by measuring and layout, so the reason wraps alike in both. On a card 400 wide the status
// line has 380: 300 for the reason, 80 for the pending note.
int ExpertParameterCardView::lockWidth(int statusWidth)
{
    return std::min(statusWidth, 300);
}

void ExpertParameterCardView::resized()
{
    auto area = getLocalBounds().reduced(padding);
    auto header = area.removeFromTop(headerHeight);
    // Half the header at most: 100 of 200, but 132 of 380.
    const int valueWidth = std::min(header.getWidth() / 2, 132);
    value_.setBounds(header.removeFromRight(valueWidth));
    if (badge_.isVisible())
        badge_.setBounds(header.removeFromRight(18).withSizeKeepingCentre(14, 14));
    name_.setBounds(header);
    area.removeFromTop(rowGap);

    if (lock_.isVisible()) {
        auto status = area.removeFromTop(std::max(statusHeight, area.getHeight()));
        lock_.setBounds(status.removeFromRight(lockWidth(status.getWidth())));
        pendingStatus_.setBounds(status);
        return;
    }
    auto row = area.removeFromTop(controlsHeight);
    const auto captioned = [](juce::Rectangle<int> column, juce::Label& label, juce::Component& field) {
        label.setBounds(column.removeFromTop(captionHeight));
        column.removeFromTop(2);
        field.setBounds(column.removeFromTop(ExpertValueField::height));
    };
    if (tempoLinked_.isVisible()) {
        // Leaves 132 at the right: 62 for the numerator, a gap of 4, and 66 for the denominator.
        auto left = row.removeFromLeft(row.getWidth() - 2 * 66);
        tempo_.setBounds(left.removeFromTop(captionHeight + 2));
        tempoLinked_.setBounds(left.removeFromTop(ExpertValueField::height));
        captioned(row.removeFromLeft(62), numeratorCaption_, numerator_);
        row.removeFromLeft(4);
        captioned(row, denominatorCaption_, denominator_);
        return;
    }
    // In a row of 380, display gets 112, exact 64, and the slider 184 after two gaps of 10. In a
    // narrow row each field takes at most a third of what is left at its turn.
    auto display = row.removeFromRight(std::min(112, row.getWidth() / 3));
    row.removeFromRight(10);
    auto exact = row.removeFromRight(std::min(64, row.getWidth() / 3));
    row.removeFromRight(10);
    captioned(display, displayCaption_, display_);
    // The pending mark follows the caption's text; the caption ends where its text does.
    {
        auto& look = displayCaption_.getLookAndFeel();
        const int textWidth =
            int(std::ceil(look.getLabelFont(displayCaption_).getStringWidthFloat(displayCaption_.getText()))) +
            look.getLabelBorderSize(displayCaption_).getLeftAndRight() + 1;
        // Starts from the bounds captioned has just set. The width stops at least 12 short of the
        // column's end, which leaves room for the mark beside the text.
        const auto caption = displayCaption_.getBounds();
        displayCaption_.setBounds(caption.withWidth(std::min(caption.getWidth() - 12, textWidth)));
        pendingMark_.setBounds(displayCaption_.getRight(), display.getY(), 12, captionHeight);
    }
    captioned(exact, exactCaption_, exact_);
    tempo_.setBounds(row.removeFromTop(captionHeight + 2));
    // Null until the first setInputs, and a layout can come earlier.
    if (slider_)
        slider_->setBounds(row.removeFromTop(ExpertValueField::height));
}

void ExpertParameterCardView::paint(juce::Graphics& g)
{
    const auto box = getLocalBounds().toFloat().reduced(0.5f);
    g.setColour(juce::Colours::white.withAlpha(0.05f));
    g.fillRoundedRectangle(box, 7.0f);
    g.setColour(juce::Colours::white.withAlpha(0.12f));
    g.drawRoundedRectangle(box, 7.0f, 1.0f);
}

void ExpertParameterCardView::mouseEnter(const juce::MouseEvent&)
{
    // A read-only card never becomes the target of Alt-click.
    actions_.hoverChanged(key(), inputs_.state.isEditable());
}

void ExpertParameterCardView::mouseExit(const juce::MouseEvent&)
{
    // Moving from the card onto one of its children is also an exit; hover ends only when the
    // pointer has left them all.
    if (!isMouseOver(true))
        actions_.hoverChanged(key(), false);
}

void ExpertParameterCardView::mouseDown(const juce::MouseEvent& event)
{
    // Events of children arrive here too, and a right click on a field does not open the card's
    // menu.
    if (event.eventComponent == this && event.mods.isPopupMenu())
        contextMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this));
}

juce::PopupMenu ExpertParameterCardView::contextMenu()
{
    juce::PopupMenu menu;
    // The menu is shown without waiting, so the card can be gone when the item is chosen; the safe
    // pointer is then null.
    menu.addItem(restoreItem, inputs_.state.isEditable(), false, [safe = juce::Component::SafePointer(this)] {
        if (safe)
            safe->actions_.revert();
    });
    return menu;
}

std::unique_ptr<juce::AccessibilityHandler> ExpertParameterCardView::createAccessibilityHandler()
{
    return std::make_unique<CardAccessibility>(*this);
}

} // namespace ostrel
