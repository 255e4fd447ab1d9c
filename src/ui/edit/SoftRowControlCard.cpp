/*
 * Shows one control of the session's effect and turns slider moves, typed values and resets into
 * session edits. State comes in through refresh(), which asks inputs_.model for title, value and
 * range, fills the labels, replaces the slider if its ends moved and lays the card out again.
 * Edits go out through commitValue() or restoreLoadedValue(). Neither calls refresh(), so the card
 * catches up when its owner does.
 */
#include "ui/edit/SoftRowControlCard.h"

#include "editor/controls/PCM91Palette.h"
#include "editor/session/EditorSessionView.h"
#include "ui/controls/PCM91Slider.h"
#include "ui/controls/PCM91Theme.h"

namespace ostrel {
namespace {

constexpr int padding = 10;

juce::Colour palette(const PCM91Colour& colour)
{
    return PCM91Theme::colour(colour);
}

// Leaves a label with the same text untouched, so that frequent refreshes cause no needless
// repaints.
void setText(juce::Label& label, const std::string& text)
{
    const auto value = juce::String::fromUTF8(text.c_str());
    if (label.getText() != value)
        label.setText(value, juce::dontSendNotification);
}

} // namespace

SoftRowControlCard::SoftRowControlCard(EditorSessionView& session, Inputs inputs)
    : session_(session), inputs_(std::move(inputs)), resetArea_([this] { restoreLoadedValue(); })
{
    caption_.setText(juce::String::fromUTF8("FRONT PANEL · ADJUST"), juce::dontSendNotification);
    caption_.setFont(juce::Font(10.0f, juce::Font::bold).withExtraKerningFactor(0.1f));
    caption_.setColour(juce::Label::textColourId, palette(PCM91Palette::mutedSteel));
    caption_.setBorderSize({});
    addChildComponent(caption_);
    title_.setFont(juce::Font(15.0f, juce::Font::bold));
    title_.setColour(juce::Label::textColourId, juce::Colours::white);
    title_.setBorderSize({});
    // A scale of 1 keeps JUCE from squeezing the letters; a title that is too long is cut with an
    // ellipsis.
    title_.setMinimumHorizontalScale(1.0f);
    addAndMakeVisible(title_);
    seal_.setSymbol(PCM91SymbolMark::Symbol::checkmarkSeal, palette(PCM91Palette::signalGreen));
    seal_.setTooltip("Exact Soft Row label read from VOR 91");
    seal_.setInterceptsMouseClicks(true, false); // for its tooltip
    addChildComponent(seal_);
    PCM91Theme::setLCDLook(lcd_, true);
    lcd_.setJustificationType(juce::Justification::centredRight);
    addAndMakeVisible(lcd_);
    range_.setFont(juce::Font(juce::Font::getDefaultMonospacedFontName(), 11.0f, juce::Font::plain));
    range_.setColour(juce::Label::textColourId, palette(PCM91Palette::accentCyan));
    addAndMakeVisible(range_);
    exactCaption_.setText("Exact", juce::dontSendNotification);
    exactCaption_.setFont(PCM91Theme::captionFont(false));
    exactCaption_.setColour(juce::Label::textColourId, juce::Colours::white.withAlpha(0.55f));
    addChildComponent(exactCaption_);
    exact_.onBeginEditing = [this] { exact_.setEditing(true); };
    exact_.onEndEditing = [this] { exact_.setEditing(false); };
    addChildComponent(exact_);
    addAndMakeVisible(resetArea_);
    // Creates the slider too, so slider_ is set from here on.
    refresh();
}

// Defined here because the header only forward-declares PCM91Slider, and the unique_ptr needs the
// full type to delete it.
SoftRowControlCard::~SoftRowControlCard() = default;

void SoftRowControlCard::setInputs(Inputs inputs)
{
    inputs_ = std::move(inputs);
    refresh();
}

// The order matters: rebuildSlider() has to come before the calls on slider_, and the visibility
// of seal, caption and exact field has to be settled before resized() shares out the room.
void SoftRowControlCard::refresh()
{
    const auto& effect = session_.effect();
    const auto& model = inputs_.model;
    const auto range = model.range(effect);
    const auto lower = model.lower(effect), upper = model.upper(effect);
    const auto value = model.currentValue(effect);
    const auto title = model.title(session_.presetFacts().factoryPresetAdjustDescription);

    caption_.setVisible(!inputs_.position);
    setText(title_, title);
    seal_.setVisible(inputs_.deviceConfirmed && inputs_.showsPresentationDetails);
    setText(lcd_, model.lcdText(effect));
    const auto rangeText = SoftRowControlCardModel::rangeText(range);
    setText(range_, rangeText);
    // The label gets just 84 pixels in resized(), so the tooltip carries the whole text.
    range_.setTooltip(juce::String::fromUTF8(rangeText.c_str()));
    setTooltip(juce::String::fromUTF8(SoftRowControlCardModel::tooltip(title, rangeText).c_str()));

    rebuildSlider(lower, upper);
    slider_->setValue(value);
    // A range with equal ends leaves nothing to choose; the slider is still drawn but cannot be
    // moved.
    slider_->setEnabled(range.low != range.high);
    slider_->setMarks(session_.controlDiffersFromBaseline(model.isAdjust ? 4 : model.index), false, false);

    // Every card shows Exact with the details on; without them only ADJUST keeps a bare field.
    exactShown_ = inputs_.showsPresentationDetails || model.isAdjust;
    exact_.setVisible(exactShown_);
    exactCaption_.setVisible(inputs_.showsPresentationDetails);
    exact_.setTooltip(inputs_.showsPresentationDetails ? "Exact value (raw)" : "Set the ADJUST value");
    exact_.setDisplayValue(std::to_string(int(value)));
    exact_.setEditable(true);
    // Only whether there is a loaded value to go back to: asking the session's edit gate here
    // would report a refusal on every refresh.
    resetArea_.setRestoreEnabled(model.loadedValue(session_.loadedEffectBaseline()).has_value());
    // Made anew on each refresh because the accepted bounds are fixed when the commit function is
    // built and would otherwise stay those of the previous range.
    exact_.commit = ExpertValueField::integerCommit([] { return true; }, {lower, upper},
                                                   [this](int64_t typed) { commitValue(double(typed)); });
    resized();
}

// Keeps the existing slider while its ends are unchanged. A drag edits the session at each step,
// and a refresh in answer to that must not delete the slider under the mouse.
void SoftRowControlCard::rebuildSlider(uint8_t lower, uint8_t upper)
{
    // A control whose ends are equal still needs a span to draw.
    const int top = upper == lower ? lower + 1 : upper;
    if (slider_ && sliderRange_ == std::make_pair(int(lower), top))
        return;
    sliderRange_ = std::make_pair(int(lower), top);
    if (slider_)
        removeChildComponent(slider_.get());
    // Preview, commit and apply all end in commitValue(), so the session follows the drag and not
    // just its end. The UUIDs are not used for anything here.
    PCM91SliderController::Transaction transaction;
    transaction.begin = [] { return std::make_optional(UUID::random()); };
    transaction.preview = [this](const UUID&, double v) { commitValue(v); };
    transaction.commit = [this](const UUID&, double v) { commitValue(v); };
    transaction.cancel = [](const UUID&, bool) {};
    transaction.showPreviewValue = [](std::optional<double>) {};
    transaction.apply = [this](double v) { commitValue(v); };
    // Starts at the lower end; refresh() sets the real value right afterwards.
    slider_ = std::make_unique<PCM91Slider>(double(lower), double(lower), double(top), 1.0, std::move(transaction));
    addAndMakeVisible(*slider_);
}

// Takes the slider's or field's number, which the model turns into the byte to store. The session
// is edited even with no MIDI output; only the live message depends on one. ADJUST goes by index
// 4, the custom controls by their own index.
void SoftRowControlCard::commitValue(double value)
{
    const auto& model = inputs_.model;
    const uint8_t byte = model.committedValue(value, session_.effect());
    const int index = model.isAdjust ? 4 : model.index;
    session_.setControlValue(index, byte);
    if (session_.hasMIDIDestination())
        session_.sendControlValueLive(index, byte);
}

void SoftRowControlCard::restoreLoadedValue()
{
    // The edit gate is asked here, when a reset is really wanted, and a refusal leaves the value
    // alone. So does a baseline that holds no value for this control.
    if (!session_.canEditParameters())
        return;
    const auto value = inputs_.model.loadedValue(session_.loadedEffectBaseline());
    if (!value)
        return;
    const int index = inputs_.model.isAdjust ? 4 : inputs_.model.index;
    session_.setControlValue(index, *value);
    if (session_.hasMIDIDestination())
        session_.sendControlValueLive(index, *value);
}

int SoftRowControlCard::preferredHeight() const
{
    // Mirrors the rows of resized(): 20 of padding, title 22, gap 7 and slider row 26 make 75, and
    // the caption on a card without a position brings it to 89.
    return padding * 2 + (inputs_.position ? 0 : 14) + 22 + 7 + 26;
}

void SoftRowControlCard::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat().reduced(0.5f);
    g.setColour(palette(PCM91Palette::surfaceLow));
    g.fillRoundedRectangle(bounds, 8.0f);
    g.setColour(palette(PCM91Palette::borderBlue).withAlpha(0.5f));
    g.drawRoundedRectangle(bounds, 8.0f, 1.0f);
}

void SoftRowControlCard::resized()
{
    // Each piece is cut from what the ones before it left, so the order of the cuts is the layout.
    // On a card 300 wide with details on, 280 remain inside the padding: the exact value takes
    // 100, the range 84 and two gaps 16, which leaves the slider 80.
    auto area = getLocalBounds().reduced(padding);
    auto header = area.removeFromTop((inputs_.position ? 0 : 14) + 22);
    auto lcd = header.removeFromRight(std::min(160, header.getWidth() / 2));
    lcd_.setBounds(lcd.withSizeKeepingCentre(lcd.getWidth(), 22));
    if (seal_.isVisible())
        seal_.setBounds(header.removeFromRight(20));
    if (!inputs_.position)
        caption_.setBounds(header.removeFromTop(14));
    title_.setBounds(header);
    area.removeFromTop(7);
    auto row = area.removeFromTop(26);
    if (exactShown_) {
        auto exact = row.removeFromRight(inputs_.showsPresentationDetails ? 100 : 56);
        if (exactCaption_.isVisible())
            exactCaption_.setBounds(exact.removeFromLeft(40));
        exact_.setBounds(exact.withSizeKeepingCentre(exact.getWidth(), ExpertValueField::height));
        row.removeFromRight(8);
    }
    range_.setBounds(row.removeFromRight(84));
    row.removeFromRight(8);
    if (slider_)
        slider_->setBounds(row.withSizeKeepingCentre(row.getWidth(), 18));
    // Comes last, when the card has its final size and the parts beneath are in place.
    resetArea_.cover(*this);
}

} // namespace ostrel
