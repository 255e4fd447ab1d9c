/*
 * Shows the stored values of one parameter type as a paged grid of cards that can be edited. The
 * model holds the chosen type, the page and the open field; the controls change the model and then
 * call refresh(), which brings the header up to date and hands each card its data through
 * setCard(). Edits go the other way: a card writes to the session and leaves its own copy alone,
 * so the new value appears with the next refresh. Cards are reused from page to page, so their
 * callbacks read the current card_ when they run.
 */
#include "ui/parameters/RawParameterInspectorView.h"

#include "editor/controls/PCM91Palette.h"
#include "editor/session/EditorSessionView.h"
#include "ui/controls/PCM91Theme.h"

namespace ostrel {
namespace {

const juce::Colour cyan = PCM91Theme::colour(PCM91Palette::accentCyan);
const juce::Colour secondary = juce::Colours::white.withAlpha(0.55f);
// These heights are used both for measuring in getHeightForWidth() and for placing in resized();
// the two must add up alike or the last row of cards is cut off.
constexpr int noteHeight = 16;
constexpr int headerHeight = 28;
constexpr int gap = 12;

} // namespace

RawParameterInspectorView::Card::Card(RawParameterInspectorView& page, EditorSessionView& session,
                                      TempoPlainScalarMemory& tempoMemory)
    : page_(page), session_(session), tempoMemory_(tempoMemory)
{
    tempo_.onClick = [this] { tempoToggled(); };
    status_.setFont(PCM91Theme::captionFont(false));
    status_.setColour(juce::Label::textColourId, secondary);
    status_.setBorderSize({});
    // Added hidden, because which fields show depends on the card's data, which arrives with the
    // first setCard().
    for (juce::Component* c :
         std::initializer_list<juce::Component*>{&tempo_, &raw_, &numerator_, &denominator_, &status_})
        addChildComponent(c);
    // A field does not open or close by itself here: the model records the change, and the refresh
    // passes it back to the cards, where setCard() sets the editing state. The index is read when
    // the callback fires, so a reused card reports the parameter it shows now.
    const auto bind = [this](ExpertValueField& field, ExpertExactComponent component) {
        field.onBeginEditing = [this, component] {
            page_.model_.beginEditing(card_.index, component);
            page_.refresh();
        };
        field.onEndEditing = [this, component] {
            page_.model_.endEditing(card_.index, component);
            page_.refresh();
        };
    };
    bind(raw_, ExpertExactComponent::absolute);
    bind(numerator_, ExpertExactComponent::numerator);
    bind(denominator_, ExpertExactComponent::denominator);
    raw_.commit = ExpertValueField::integerCommit(
        [this] { return card_.isEditable(); }, {0, 65535},
        [this](int64_t n) {
            // The limits above span a whole 16-bit value; the parameter's own maximum is applied
            // here. With a maximum of 100, an entry of 300 is sent as 100.
            update(PCMParameterValue::fromAbsoluteValue(uint16_t(std::min<int64_t>(n, card_.maximum()))));
        });
    const auto tempoPart = [this](bool isNumerator) {
        return ExpertValueField::integerCommit([this] { return card_.isEditable(); }, {0, 255},
                                               [this, isNumerator](int64_t n) {
                                                   // Works on a copy of the whole value, so the other
                                                   // half and the tempo mode go back unchanged: with
                                                   // 3/4 stored, entering 8 as the denominator sends
                                                   // 3/8. The limit of 255 keeps the casts to eight
                                                   // bits exact.
                                                   auto value = card_.value;
                                                   if (isNumerator)
                                                       value.setNumerator(uint8_t(n));
                                                   else
                                                       value.setDenominator(uint8_t(n));
                                                   update(value);
                                               });
    };
    numerator_.commit = tempoPart(true);
    denominator_.commit = tempoPart(false);
}

void RawParameterInspectorView::Card::setCard(const RawParameterInspectorModel::Card& card,
                                              const TempoPlainScalarContext& context)
{
    // Stored before the early return, because the context can change while the card stays equal,
    // and tempoToggled() needs the latest one.
    context_ = context;
    // Skips the work for an unchanged card. hasCard_ lets the first call through even when the
    // card equals the default one.
    if (hasCard_ && card == card_)
        return;
    card_ = card;
    hasCard_ = true;
    setTitle(juce::String::fromUTF8(card_.title().c_str()));
    // The flag counts for type 1 alone. It swaps the single raw field for the numerator and
    // denominator pair; all three still receive their texts, so the hidden ones are current when
    // they appear.
    const bool tempoMode = card_.group == 1 && card_.value.tempoMode;
    tempo_.setVisible(card_.showsTempoSwitch());
    tempo_.setToggleState(tempoMode, juce::dontSendNotification);
    raw_.setVisible(!tempoMode);
    numerator_.setVisible(tempoMode);
    denominator_.setVisible(tempoMode);
    raw_.setDisplayValue(decimalText(card_.value.absoluteValue()));
    numerator_.setDisplayValue(decimalText(card_.value.numerator()));
    denominator_.setDisplayValue(decimalText(card_.value.denominator()));
    for (auto* field : {&raw_, &numerator_, &denominator_})
        field->setEditable(card_.isEditable());
    raw_.setEditing(card_.editingComponent == ExpertExactComponent::absolute);
    numerator_.setEditing(card_.editingComponent == ExpertExactComponent::numerator);
    denominator_.setEditing(card_.editingComponent == ExpertExactComponent::denominator);
    const auto status = card_.statusText();
    status_.setVisible(status.has_value());
    status_.setText(juce::String(status.value_or("")), juce::dontSendNotification);
    // The switch gets bounds only while it is visible, so one that has just appeared would have
    // none without this pass.
    resized();
    repaint();
}

void RawParameterInspectorView::Card::update(const PCMParameterValue& value)
{
    // Type 1 takes the value with its tempo mode and both halves. For the other type the value is
    // rebuilt from its absolute number, so no tempo mode is passed on.
    if (card_.group == 1)
        session_.setType1Value(card_.index, value);
    else
        session_.setType2Value(card_.index, PCMParameterValue::fromAbsoluteValue(value.absoluteValue()));
}

void RawParameterInspectorView::Card::tempoToggled()
{
    const PCMParameterKey key{uint8_t(card_.group), card_.index};
    // The clicked state has to be read before the next line puts the switch back. The memory then
    // works out the value to store from that state, the current value and the context.
    const auto value = tempoMemory_.value(tempo_.getToggleState(), card_.value, context_, key);
    // The switch shows what the session holds, not the click. If the write leaves the value as it
    // was, setCard() returns early for the equal card, and a switch left in its clicked state
    // would stay wrong.
    tempo_.setToggleState(card_.value.tempoMode, juce::dontSendNotification);
    if (value)
        update(*value);
    else
        session_.revertParameterToBaseline(PCMParameterType(card_.group), card_.index);
}

void RawParameterInspectorView::Card::paint(juce::Graphics& g)
{
    // Half a pixel inwards puts the one-pixel outline on pixel centres, so it is drawn sharp and
    // not cut off at the edges.
    auto box = getLocalBounds().toFloat().reduced(0.5f);
    g.setColour(juce::Colours::white.withAlpha(0.05f));
    g.fillRoundedRectangle(box, 7.0f);
    g.setColour(juce::Colours::white.withAlpha(0.12f));
    g.drawRoundedRectangle(box, 7.0f, 1.0f);
    g.setColour(juce::Colours::white.withAlpha(0.85f));
    g.setFont(PCM91Theme::captionFont(true));
    g.drawText(juce::String::fromUTF8(card_.title().c_str()), getLocalBounds().reduced(10, 6).removeFromTop(16),
               juce::Justification::centredLeft, true);
}

void RawParameterInspectorView::Card::resized()
{
    auto area = getLocalBounds().reduced(10, 6);
    area.removeFromTop(20);
    if (tempo_.isVisible())
        tempo_.setBounds(area.removeFromTop(20));
    else
        area.removeFromTop(20);
    auto fields = area.removeFromTop(ExpertValueField::height);
    // The raw field and the pair share one area, which works because setCard() shows one or the
    // other. In a card 200 wide, the raw field gets 180 and each half 86.
    raw_.setBounds(fields);
    numerator_.setBounds(fields.removeFromLeft(fields.getWidth() / 2).reduced(2, 0));
    denominator_.setBounds(fields.reduced(2, 0));
    area.removeFromTop(4);
    status_.setBounds(area.removeFromTop(16));
}

RawParameterInspectorView::RawParameterInspectorView(EditorSessionView& session,
                                                     std::shared_ptr<TempoPlainScalarMemory> tempoMemory)
    : session_(session), tempoMemory_(std::move(tempoMemory))
{
    note_.setText(juce::String::fromUTF8(RawParameterInspectorModel::note), juce::dontSendNotification);
    note_.setFont(PCM91Theme::captionFont(false));
    note_.setColour(juce::Label::textColourId, secondary);
    note_.setBorderSize({});
    addAndMakeVisible(note_);
    type1_.setButtonText(juce::String::fromUTF8(RawParameterInspectorModel::type1Segment));
    type2_.setButtonText(juce::String::fromUTF8(RawParameterInspectorModel::type2Segment));
    for (auto* segment : {&type1_, &type2_}) {
        segment->setClickingTogglesState(true);
        segment->setRadioGroupId(91);
        segment->setTitle("Raw parameter type");
        addAndMakeVisible(*segment);
    }
    // Selected silently, since a notification could start a refresh before the remaining controls
    // are set up.
    type1_.setToggleState(true, juce::dontSendNotification);
    type1_.onClick = [this] {
        model_.setGroup(1);
        refresh();
    };
    type2_.onClick = [this] {
        model_.setGroup(2);
        refresh();
    };
    range_.setColour(juce::Label::textColourId, cyan);
    range_.setFont(PCM91Theme::monospacedBodyFont().withHeight(12.0f));
    range_.setJustificationType(juce::Justification::centredRight);
    addAndMakeVisible(range_);
    previous_.setButtonText(juce::String::fromUTF8("‹"));
    previous_.setTitle("Previous raw page");
    previous_.setTooltip("Previous raw parameter page");
    previous_.onClick = [this] {
        // The model does not keep the session's values, so the count is passed in at the moment of
        // the click, as it can differ between effects and types.
        model_.previousPage(valueCount());
        refresh();
    };
    next_.setButtonText(juce::String::fromUTF8("›"));
    next_.setTitle("Next raw page");
    next_.setTooltip("Next raw parameter page");
    next_.onClick = [this] {
        model_.nextPage(valueCount());
        refresh();
    };
    pageMenu_.setTitle("Raw parameter page");
    pageMenu_.setTooltip("Choose a raw parameter page");
    pageMenu_.onChange = [this] {
        // The index is -1 when nothing is selected, which is not a page.
        if (pageMenu_.getSelectedItemIndex() >= 0) {
            model_.setPage(pageMenu_.getSelectedItemIndex());
            refresh();
        }
    };
    for (juce::Component* c : std::initializer_list<juce::Component*>{&previous_, &pageMenu_, &next_})
        addAndMakeVisible(c);
    // Fills the menu, the range text and the cards, so the view is complete before its owner
    // measures it.
    refresh();
}

RawParameterInspectorView::~RawParameterInspectorView() = default;

int RawParameterInspectorView::valueCount() const
{
    return RawParameterInspectorModel::valueCount(session_.effect(), model_.group());
}

void RawParameterInspectorView::refresh()
{
    const int count = valueCount();
    // Comes before the range, the menu and the cards are read from the model, so that they are all
    // worked out after it has taken in the new count.
    model_.valueCountChanged(count);
    range_.setText(juce::String::fromUTF8(model_.rangeText(count).c_str()), juce::dontSendNotification);
    juce::StringArray items;
    for (int i = 0; i < RawParameterInspectorModel::pageCount(count); ++i)
        items.add(juce::String::fromUTF8(RawParameterInspectorModel::pageItemText(i, count).c_str()));
    // Refreshes are frequent while the page list seldom changes, so the texts are compared first
    // and the menu is refilled only on a difference.
    bool same = pageMenu_.getNumItems() == items.size();
    for (int i = 0; same && i < items.size(); ++i)
        same = pageMenu_.getItemText(i) == items[i];
    if (!same) {
        pageMenu_.clear(juce::dontSendNotification);
        // Item ids start at 1 because the combo box reserves 0 for no selection.
        pageMenu_.addItemList(items, 1);
    }
    // Needed after a refill, which clears the selection, and after the page buttons. It is silent
    // because onChange would call refresh() again.
    pageMenu_.setSelectedItemIndex(model_.currentPage(count), juce::dontSendNotification);
    (model_.group() == 1 ? type1_ : type2_).setToggleState(true, juce::dontSendNotification);
    rebuildCards();
}

void RawParameterInspectorView::rebuildCards()
{
    auto shown = model_.cards(session_.effect(), session_.editorMetadata());
    // The offline state comes from the session, not from the model's cards, so it is filled in
    // before the cards are handed over.
    for (auto& card : shown)
        card.offline = session_.offlineMode();
    // The list is adjusted at its end and the remaining cards are reused: going from 16 cards to 5
    // deletes the last 11, and the first 5 just receive new data.
    while (cards_.size() > shown.size()) {
        removeChildComponent(cards_.back().get());
        cards_.pop_back();
    }
    while (cards_.size() < shown.size()) {
        cards_.push_back(std::make_unique<Card>(*this, session_, *tempoMemory_));
        addAndMakeVisible(*cards_.back());
    }
    // Read once, so that all cards of this pass work from the same context.
    const auto context = session_.tempoPlainScalarContext();
    for (size_t i = 0; i < shown.size(); ++i)
        cards_[i]->setCard(shown[i], context);
    // Cards just added have no bounds yet, and this view's own size may not change, so the layout
    // is run by hand.
    resized();
}

std::vector<RawParameterInspectorView::Card*> RawParameterInspectorView::cards() const
{
    // The pointers are borrowed. A later refresh that shows fewer cards deletes those at the end,
    // so callers should not keep them.
    std::vector<Card*> result;
    for (const auto& card : cards_)
        result.push_back(card.get());
    return result;
}

int RawParameterInspectorView::getHeightForWidth(int width) const
{
    const auto size = grid.measure(double(width), cards_.size(), [](size_t, double) { return double(Card::height); });
    // The fixed parts add up to 68 pixels. The grid's height is rounded up so that a fraction does
    // not clip the last row.
    return noteHeight + gap + headerHeight + gap + int(std::ceil(size.height));
}

void RawParameterInspectorView::resized()
{
    auto area = getLocalBounds();
    note_.setBounds(area.removeFromTop(noteHeight));
    area.removeFromTop(gap);
    auto header = area.removeFromTop(headerHeight);
    type1_.setBounds(header.removeFromLeft(150).reduced(0, 2));
    type2_.setBounds(header.removeFromLeft(170).reduced(0, 2));
    // Taken from the right edge inwards, so the controls read previous, menu, next from left to
    // right.
    next_.setBounds(header.removeFromRight(28).reduced(0, 2));
    header.removeFromRight(6);
    pageMenu_.setBounds(header.removeFromRight(90).reduced(0, 2));
    header.removeFromRight(6);
    previous_.setBounds(header.removeFromRight(28).reduced(0, 2));
    header.removeFromRight(12);
    // The other controls and gaps use 490 pixels. A width of 700 leaves 210, so the text gets its
    // full 140; a width of 600 leaves it 110.
    range_.setBounds(header.removeFromRight(std::min(header.getWidth(), 140)));
    area.removeFromTop(gap);
    // Uses the same card height as getHeightForWidth(), so the rows end where the measured height
    // says.
    const auto frames = grid.place(area.getX(), area.getY(), area.getWidth(), cards_.size(),
                                   [](size_t, double) { return double(Card::height); });
    for (size_t i = 0; i < cards_.size(); ++i)
        cards_[i]->setBounds(
            juce::Rectangle<double>(frames[i].x, frames[i].y, frames[i].width, frames[i].height).toNearestInt());
}

} // namespace ostrel
