/*
 * Builds a page of cards, one per Soft Row slot, from the session and keeps it current. Change
 * signals from the session and its Soft Row presentation feed one coalesced refresh, which
 * recomputes the slots and card models, rebuilds the cards when the models differ and otherwise
 * updates the existing cards in place. Each refresh ends by laying the page out again. A single
 * layout routine both measures and places, so the height reported to a parent and the final
 * positions come from the same arithmetic. The cards hold a reference to the page and reach the
 * session, queue and options through it, so they must not outlive it.
 */
#include "ui/edit/SimpleSoftRowView.h"

#include "editor/controls/PCM91Palette.h"
#include "editor/presentation/AdaptiveGridLayout.h"
#include "editor/presentation/PCM91DisplayFieldNavigator.h"
#include "editor/session/EditorSessionView.h"
#include "editor/session/presentation/EditorSoftRowPresentationState.h"
#include "platform/UnicodeText.h"
#include "ui/controls/Ostrel91AutomationMarker.h"
#include "ui/controls/PCM91SubParameterStar.h"
#include "ui/controls/PCM91SymbolMark.h"
#include "ui/controls/PCM91Theme.h"
#include "ui/edit/ComparisonSnapshotsView.h"
#include "ui/edit/SoftRowControlCard.h"
#include "ui/parameters/NamedParameterCard.h"
#include "ui/controls/WrappedLabel.h"

namespace ostrel {
namespace {

using Kind = SimpleSoftRowModel::CardKind;
const AdaptiveGridLayout entryGrid{270, 1.0e9, 10};
constexpr int spacing = 12;
// The page's own side margins, the same as the Pro pages' so that Go and Pro line up; the
// viewport's scroll bar stands outside them.
constexpr int sideInset = 12;
// A captioned card puts its content at headerHeight + 4 = 18 below its top. heightForWidth,
// resized and the frame offset chosen in layout each repeat that sum, so a change to the gap of 4
// has to be made in all three.
constexpr int headerHeight = 14;
constexpr const char* unresolvedHelp =
    "PCM confirmed that this preset slot is occupied, but its 0x24 name is unavailable";
constexpr const char* exactLabelHelp = "Exact Soft Row label read from VOR 91";

juce::Colour palette(const PCM91Colour& colour)
{
    return PCM91Theme::colour(colour);
}

// Controls Mix carries the lock that keeps it out of recalls and the Random modes.
bool isControlsMix(const PCMParameterKey& key)
{
    return key == PCMParameterKey{uint8_t(PCMParameterType::patchable), 0};
}

// Card texts contain characters outside ASCII, such as the middle dot in the headers, and
// juce::String's plain char constructor expects ASCII. Going through fromUTF8 keeps them intact.
juce::String utf8(const std::string& text)
{
    return juce::String::fromUTF8(text.c_str());
}

void caption(juce::Label& label, juce::Colour colour)
{
    label.setFont(PCM91Theme::captionFont(false));
    label.setColour(juce::Label::textColourId, colour);
    label.setBorderSize({});
    label.setMinimumHorizontalScale(1.0f);
}

void header(juce::Label& label, const std::string& text)
{
    label.setText(utf8(text), juce::dontSendNotification);
    label.setFont(juce::Font(10.0f, juce::Font::bold).withExtraKerningFactor(0.1f));
    label.setColour(juce::Label::textColourId, palette(PCM91Palette::mutedSteel));
    label.setBorderSize({});
}

} // namespace

// The card of one slot: a Custom Control, a parameter (with the others of its matrix cell behind a
// star), or an entry that only explains itself and leads to Pro.
class SimpleSoftRowView::EntryCard final : public juce::Component {
public:
    // Creates only the children that the card's kind needs. The pointers left null then tell
    // paint, resized, heightForWidth and refresh which form the card has: open_ marks a framed
    // card, control_ or parameter_ a captioned one. The kind is fixed for the card's lifetime; a
    // changed model reaches the page as a new card.
    EntryCard(SimpleSoftRowView& page, const SoftRowSlot& slot, const SimpleSoftRowModel::Card& card)
        : page_(page), slot_(slot), card_(card)
    {
        auto& session = page.session_;
        const bool details = page.options_.showsPresentationDetails;
        addAndMakeVisible(header_);
        switch (card.kind) {
        case Kind::unresolved:
        case Kind::groupShortcut: {
            const bool unresolved = card.kind == Kind::unresolved;
            ostrel::header(header_, unresolved ? SimpleSoftRowModel::unresolvedHeader(slot, details)
                                               : SimpleSoftRowModel::entryHeader(slot) + " · GROUP SHORTCUT");
            title_.setText(utf8(unresolved ? SoftRowSlot::positionName(slot.assignment, slot.displayName,
                                                                       slot.labelIsDeviceConfirmed, details)
                                           : slot.displayName),
                           juce::dontSendNotification);
            title_.setFont(juce::Font(15.0f, juce::Font::bold));
            title_.setBorderSize({});
            addAndMakeVisible(title_);
            // An unresolved slot without details gets an empty explanation. heightForWidth and
            // resized both test for the empty text and then leave out the label together with its
            // gap of 9, so the two tests must stay alike.
            const std::string text =
                unresolved ? (details ? SimpleSoftRowModel::unresolvedExplanation(slot) : std::string())
                           : "This PCM Soft entry opens a parameter group; it is not a single adjustable value.";
            explanation_.setText(utf8(text), juce::dontSendNotification);
            caption(explanation_, juce::Colours::white.withAlpha(0.55f));
            explanation_.setJustificationType(juce::Justification::topLeft);
            addAndMakeVisible(explanation_);
            // With the details on, the header ends in what is known of the label: a warning that
            // the device's name for the slot is missing, or the seal of a label it gave exactly.
            if (details) {
                mark_ = unresolved ? std::make_unique<PCM91SymbolMark>(PCM91SymbolMark::Symbol::exclamationTriangle,
                                                                       juce::Colours::orange)
                                   : std::make_unique<PCM91SymbolMark>(PCM91SymbolMark::Symbol::checkmarkSeal,
                                                                       palette(PCM91Palette::signalGreen));
                mark_->setTooltip(unresolved ? unresolvedHelp : exactLabelHelp);
                mark_->setInterceptsMouseClicks(true, false); // for its tooltip
                addAndMakeVisible(*mark_);
            }
            open_ = std::make_unique<juce::TextButton>(unresolved ? "Open Pro" : "Open parameter group in Expert");
            open_->onClick = [this] { page_.openExpert_(); };
            addAndMakeVisible(*open_);
            break;
        }
        case Kind::customControl: {
            const int index = card.customIndex;
            // The effect is read without a check, so a custom control card may be built only while
            // the session has one. The index counts from zero and the header shows it plus one:
            // index 0 reads CUSTOM 1.
            const auto& control = session.effect()->customControls[size_t(index)];
            ostrel::header(header_, SimpleSoftRowModel::entryHeader(slot) + " · CUSTOM " + std::to_string(index + 1));
            SoftRowControlCard::Inputs inputs;
            inputs.position = slot.id;
            inputs.model = {index, control, false, std::nullopt};
            // A name the user gave the control wins over the slot's label. The title then counts
            // as confirmed only if the device confirmed the label and the label, trimmed, is that
            // same name: with the user name Depth, a confirmed label of Depth followed by spaces
            // passes, while DEPTH does not. Without a user name the label is the title and its own
            // confirmation applies.
            if (const auto user = customControlUserName(control, index)) {
                inputs.model.titleOverride = *user;
                inputs.deviceConfirmed =
                    slot.labelIsDeviceConfirmed && trimmingWhitespaceAndNewlines(slot.displayName) == *user;
            } else {
                inputs.model.titleOverride = slot.displayName;
                inputs.deviceConfirmed = slot.labelIsDeviceConfirmed;
            }
            inputs.showsPresentationDetails = details;
            control_ = std::make_unique<SoftRowControlCard>(session, inputs);
            addAndMakeVisible(*control_);
            break;
        }
        case Kind::parameter:
        case Kind::groupedParameter: {
            const bool grouped = card.kind == Kind::groupedParameter;
            ostrel::header(header_, grouped ? SimpleSoftRowModel::entryHeader(slot) + " · " + slot.displayName
                                            : SimpleSoftRowModel::entryHeader(slot));
            // The first parameter is the one shown on the card, so the list must not be empty. In
            // a grouped card the slot's name already stands in the header and the parameter keeps
            // its own title; a single parameter takes the slot's name as its title instead.
            parameter_ = makeParameterCard(card.parameters.front(),
                                           grouped ? std::nullopt : std::make_optional(slot.displayName));
            addAndMakeVisible(*parameter_);
            if (grouped) {
                std::vector<EditorParameterMetadata> others(card.parameters.begin() + 1, card.parameters.end());
                std::vector<std::string> names;
                for (const auto& other : others)
                    names.push_back(other.parameterName);
                // The callback captures its own copy of the others. Moving the vector into others_
                // afterwards therefore takes nothing from it, and refresh still has the list to
                // compare against.
                star_ = std::make_unique<PCM91SubParameterStar>(page.queue_, slot.displayName, names,
                                                                PCM91SubParameterStar::othersDiffer(session, others),
                                                                [this, others] { return starContent(others); });
                others_ = std::move(others);
                addAndMakeVisible(*star_);
            }
            break;
        }
        }
        if (page.options_.carriesAutomationMarkers)
            marker_ = Ostrel91AutomationMarker::attach(*this, PCM91PluginAutomationTarget::softRow(slot.id));
    }

    const SimpleSoftRowModel::Card& card() const { return card_; }
    SoftRowControlCard* control() { return control_.get(); }
    NamedParameterCard* parameter() { return parameter_.get(); }
    juce::Button* openButton() { return open_.get(); }
    PCM91SubParameterStar* star() { return star_.get(); }
    PCM91SymbolMark* mark() { return mark_.get(); }

    // Updates the children in place, without creating or deleting any. Metadata and title override
    // are carried over from each card's present inputs, while the tempo context and options are
    // read afresh, so new metadata reaches a parameter card only through a rebuild.
    void refresh()
    {
        if (control_)
            control_->refresh();
        if (parameter_)
            parameter_->setInputs(inputsFor(parameter_->inputs().metadata, parameter_->inputs().titleOverride));
        std::erase_if(starCards_, [](const auto& c) { return c == nullptr; });
        for (auto& c : starCards_)
            c->setInputs(inputsFor(c->inputs().metadata, std::nullopt));
        // An edit, an Undo or a restore of a hidden parameter changes the mark.
        if (star_)
            star_->setMarksChange(PCM91SubParameterStar::othersDiffer(page_.session_, others_));
    }

    // A control's or parameter's card has its caption above it; the other cards frame theirs.
    bool captionsAbove() const { return open_ == nullptr; }
    // Beside a card with its caption above, a framed card starts its frame where that card does:
    // the row's cards then start level.
    void setFrameTop(int top)
    {
        // layout calls this on measuring passes too. Without the early return each height query
        // would lay out and repaint the card even though nothing had moved.
        if (frameTop_ == top)
            return;
        frameTop_ = top;
        resized();
        repaint();
    }
    // The result is in the card's own coordinates; entryCardFrame adds the card's position to turn
    // it into page coordinates.
    juce::Rectangle<int> frame() const
    {
        if (control_)
            return control_->getBounds();
        if (parameter_)
            return parameter_->getBounds();
        return getLocalBounds().withTrimmedTop(frameTop_);
    }

    int heightForWidth(int width) const
    {
        int h = headerHeight + 4;
        if (control_)
            return h + control_->preferredHeight();
        if (parameter_)
            return h + parameter_->getHeightForWidth(width);
        // With no explanation and a frameTop_ of 0 this is 16 + 18 + 20 + 9 + 26 + 16 = 105. A
        // frameTop_ of 18 raises it to 123, so the frame drawn below that offset keeps its 105. An
        // explanation 30 high adds 39, its gap included.
        return frameTop_ + 16 + h + 20 + 9 + (explanation_.getText().isEmpty() ? 0 : explanationHeight(width) + 9) +
               26 + 16;
    }

    void paint(juce::Graphics& g) override
    {
        if (!open_)
            return;
        // The half pixel inset puts the centre of the 1 pixel outline inside the bounds, so that
        // the stroke is not clipped at the card's edge.
        const auto bounds = frame().toFloat().reduced(0.5f);
        g.setColour(palette(PCM91Palette::surfaceLow));
        g.fillRoundedRectangle(bounds, 8.0f);
        g.setColour(palette(PCM91Palette::borderBlue).withAlpha(0.4f));
        g.drawRoundedRectangle(bounds, 8.0f, 1.0f);
    }

    void resized() override
    {
        auto area = getLocalBounds();
        if (open_) {
            area = frame().reduced(12, 8);
            auto top = area.removeFromTop(headerHeight);
            // The mark is cut from the right end first and the header label gets what remains, so
            // the two cannot overlap. The star below is handled the same way.
            if (mark_)
                mark_->setBounds(top.removeFromRight(headerHeight + 2));
            header_.setBounds(top);
            area.removeFromTop(9);
            title_.setBounds(area.removeFromTop(20));
            area.removeFromTop(9);
            if (!explanation_.getText().isEmpty()) {
                // The full card width is passed here, not the inset area's, because
                // explanationHeight takes the side insets off itself. This is also what
                // heightForWidth passes, so the measured and the placed height agree.
                explanation_.setBounds(area.removeFromTop(explanationHeight(getWidth())));
                area.removeFromTop(9);
            }
            // The button is as wide as its text asks for plus 12, but a narrow card limits it to
            // the width inside the frame.
            open_->setBounds(area.removeFromTop(26).removeFromLeft(
                std::min(area.getWidth(), open_->getBestWidthForHeight(26) + 12)));
            return;
        }
        auto top = area.removeFromTop(headerHeight);
        if (star_)
            star_->setBounds(top.removeFromRight(28));
        header_.setBounds(top);
        area.removeFromTop(4);
        if (control_)
            control_->setBounds(area);
        if (parameter_)
            parameter_->setBounds(area);
    }

private:
    // The explanation is read whole, in as many lines as the card's width needs.
    int explanationHeight(int cardWidth) const
    {
        // The 24 is the inset of 12 that resized takes off each side: a card 300 wide wraps its
        // explanation at 276. If that inset changes, this number has to follow, or lines will be
        // cut or space left over.
        return wrappedLabelHeight(explanation_, cardWidth - 24);
    }

    // The first build, each refresh and the cards behind the star all take their inputs from here,
    // so a new input field added in this one place reaches all three. The confirmation flag is the
    // slot's, whichever parameter the metadata describes.
    NamedParameterCard::Inputs inputsFor(const EditorParameterMetadata& metadata,
                                         std::optional<std::string> titleOverride) const
    {
        NamedParameterCard::Inputs inputs;
        inputs.metadata = metadata;
        inputs.titleOverride = std::move(titleOverride);
        inputs.deviceConfirmed = slot_.labelIsDeviceConfirmed;
        inputs.showsControlsMixRandomizationLock = isControlsMix(metadata.key);
        inputs.tempoContext = page_.session_.tempoPlainScalarContext();
        inputs.showsPresentationDetails = page_.options_.showsPresentationDetails;
        return inputs;
    }

    std::unique_ptr<NamedParameterCard> makeParameterCard(const EditorParameterMetadata& metadata,
                                                          std::optional<std::string> titleOverride)
    {
        return std::make_unique<NamedParameterCard>(page_.session_, page_.queue_,
                                                    inputsFor(metadata, std::move(titleOverride)), page_.tempoMemory_);
    }

    // Stacks the hidden parameters' cards under a title, in a column 300 wide. The first card
    // starts at 26 and each next one follows after the card's height plus 8: two cards 100 high
    // stand at 26 and 134, and the content becomes 242 high.
    std::unique_ptr<juce::Component> starContent(const std::vector<EditorParameterMetadata>& others)
    {
        auto content = std::make_unique<juce::Component>();
        int y = 0;
        auto* title = new juce::Label({}, utf8(slot_.displayName + " ✱"));
        title->setColour(juce::Label::textColourId, palette(PCM91Palette::accentCyan));
        title->setFont(juce::Font(11.0f, juce::Font::bold));
        title->setBounds(0, 0, 300, 18);
        content->addAndMakeVisible(title);
        // A juce::Component does not delete its children, so the returned content only refers to
        // the title and cards. This EntryCard owns them through ownedTitles_ and ownedStarCards_.
        ownedTitles_.emplace_back(title);
        y += 26;
        for (const auto& other : others) {
            auto card = makeParameterCard(other, std::nullopt);
            const int h = card->getHeightForWidth(300);
            card->setBounds(0, y, 300, h);
            y += h + 8;
            starCards_.emplace_back(card.get());
            content->addAndMakeVisible(*card);
            ownedStarCards_.push_back(std::move(card));
        }
        content->setSize(300, y);
        return content;
    }

    SimpleSoftRowView& page_;
    SoftRowSlot slot_;
    SimpleSoftRowModel::Card card_;
    juce::Label header_;
    juce::Label title_;
    mutable juce::Label explanation_; // measured from const height queries
    std::unique_ptr<juce::TextButton> open_;
    std::unique_ptr<SoftRowControlCard> control_;
    std::unique_ptr<NamedParameterCard> parameter_;
    std::unique_ptr<PCM91SubParameterStar> star_;
    std::vector<EditorParameterMetadata> others_;
    std::unique_ptr<PCM91SymbolMark> mark_;
    // Lets refresh reach the star's cards without owning them. A SafePointer turns null when its
    // component is deleted, and refresh drops such entries before it uses the list.
    std::vector<juce::Component::SafePointer<NamedParameterCard>> starCards_;
    std::vector<std::unique_ptr<NamedParameterCard>> ownedStarCards_;
    std::vector<std::unique_ptr<juce::Label>> ownedTitles_;
    std::unique_ptr<Ostrel91AutomationMarker> marker_;
    int frameTop_ = 0;
};

SimpleSoftRowView::SimpleSoftRowView(EditorSessionView& session, UserDefaults& defaults, MainQueue& queue,
                                     std::shared_ptr<TempoPlainScalarMemory> tempoMemory,
                                     std::function<void()> openExpert, ContentHost* host)
    : session_(session), defaults_(defaults), queue_(queue), tempoMemory_(std::move(tempoMemory)),
      openExpert_(std::move(openExpert)), refresh_(queue, [this] { refresh(); })
{
    for (auto* region : {&adjustRegion_, &softRowTitleRegion_, &gridRegion_})
        addChildComponent(*region);
    adjustTitle_.setText("ADJUST", juce::dontSendNotification);
    adjustTitle_.setFont(juce::Font(17.0f, juce::Font::bold));
    adjustTitle_.setBorderSize({});
    addAndMakeVisible(adjustTitle_);
    adjustCaption_.setText("Front-panel performance control", juce::dontSendNotification);
    caption(adjustCaption_, juce::Colours::white.withAlpha(0.55f));
    addAndMakeVisible(adjustCaption_);
    title_.setText("PCM Soft Row", juce::dontSendNotification);
    title_.setFont(juce::Font(17.0f, juce::Font::bold));
    title_.setBorderSize({});
    addAndMakeVisible(title_);
    subtitle_.setText("The same Go-mode controls, in the same order, as Edit on the VOR 91.",
                      juce::dontSendNotification);
    caption(subtitle_, juce::Colours::white.withAlpha(0.55f));
    addAndMakeVisible(subtitle_);
    counts_.setFont(juce::Font(juce::Font::getDefaultMonospacedFontName(), 11.0f, juce::Font::plain));
    counts_.setColour(juce::Label::textColourId, palette(PCM91Palette::accentCyan));
    counts_.setJustificationType(juce::Justification::centredRight);
    counts_.setBorderSize({});
    // The counts, source and catalogue lines start hidden. refresh decides whether each one shows,
    // and layout gives the source and catalogue lines space only while they are visible.
    addChildComponent(counts_);
    caption(source_, juce::Colours::white.withAlpha(0.55f));
    source_.setComponentID("simple.soft-row-source");
    addChildComponent(source_);
    addChildComponent(catalogue_);
    // refresh uses snapshots_ without a null check, so this view has to exist before the first
    // refresh at the end of the constructor.
    snapshots_ = std::make_unique<ComparisonSnapshotsView>(session_, defaults_, queue_, host);
    snapshots_->setComponentID("simple.quick-snapshots");
    addAndMakeVisible(*snapshots_);

    refresh_.observe(session_.objectWillChange());
    refresh_.observe(session_.metadataWillChange());
    refresh_.observe(session_.parameterDisplayWillChange());
    refresh_.observe(session_.softRowPresentation().objectWillChange());
    // The first refresh is called directly, not through the queue, so the cards are already there
    // when the constructor returns.
    refresh();
}

SimpleSoftRowView::~SimpleSoftRowView()
{
    // The provider is found again by scope and owner, so both must match what registerNavigation
    // used.
    PCM91DisplayFieldNavigator::of(session_.commandKey())
        .unregisterProvider(PCM91DisplayFieldScope::go, tabNavigationOwner_);
}

// Tab and Shift-Tab on the Go page: the fields are read when a key asks for them, and a field is
// opened by asking it to take the keyboard focus.
void SimpleSoftRowView::registerNavigation()
{
    // refresh calls this each time it runs, always with the same owner, which is also the one the
    // destructor unregisters.
    PCM91DisplayFieldNavigator::Provider provider;
    provider.owner = tabNavigationOwner_;
    // The navigator keeps these callbacks beyond this call, so they hold a SafePointer instead of
    // this. Once the view is deleted, fields returns an empty list and activate does nothing.
    provider.fields = [safe = juce::Component::SafePointer<SimpleSoftRowView>(this)] {
        if (!safe)
            return std::vector<PCM91DisplayField>{};
        return SimpleSoftRowModel::navigationFields(safe->session_, SimpleSoftRowModel::slots(safe->session_),
                                                    safe->session_.pcmMatrixLayout());
    };
    provider.activate = [safe =
                             juce::Component::SafePointer<SimpleSoftRowView>(this)](const PCM91DisplayFieldID& field) {
        if (safe)
            PCM91DisplayFieldNavigator::of(safe->session_.commandKey()).requestFocus(field);
    };
    PCM91DisplayFieldNavigator::of(session_.commandKey())
        .registerProvider(PCM91DisplayFieldScope::go, std::move(provider));
}

// Headers, marks and automation markers are chosen when a card is constructed, so a changed option
// needs new cards and not just a refresh. Clearing shownCards_ makes the comparison in refresh
// fail whenever there are slots; with no slots there is nothing to rebuild.
void SimpleSoftRowView::setOptions(const Options& options)
{
    if (options == options_)
        return;
    options_ = options;
    shownCards_.clear(); // the cards show details or not: build them again
    refresh();
}

// This and the lookups below return null for an index past the end, and the ones for a card's
// parts also when its kind lacks that part. The components belong to the cards and are deleted at
// the next rebuild, so a caller must not keep the pointer across a refresh.
juce::Component* SimpleSoftRowView::entryCard(size_t index)
{
    return index < cards_.size() ? cards_[index].get() : nullptr;
}

juce::Rectangle<int> SimpleSoftRowView::entryCardFrame(size_t index)
{
    if (index >= cards_.size())
        return {};
    return cards_[index]->frame() + cards_[index]->getPosition();
}

SoftRowControlCard* SimpleSoftRowView::controlCard(size_t index)
{
    return index < cards_.size() ? cards_[index]->control() : nullptr;
}

NamedParameterCard* SimpleSoftRowView::parameterCard(size_t index)
{
    return index < cards_.size() ? cards_[index]->parameter() : nullptr;
}

juce::Button* SimpleSoftRowView::openProButton(size_t index)
{
    return index < cards_.size() ? cards_[index]->openButton() : nullptr;
}

PCM91SubParameterStar* SimpleSoftRowView::subParameterStar(size_t index)
{
    return index < cards_.size() ? cards_[index]->star() : nullptr;
}

PCM91SymbolMark* SimpleSoftRowView::entryMark(size_t index)
{
    return index < cards_.size() ? cards_[index]->mark() : nullptr;
}

void SimpleSoftRowView::refresh()
{
    const auto& effect = session_.effect();
    const bool details = options_.showsPresentationDetails;
    if (effect) {
        SoftRowControlCard::Inputs inputs{std::nullopt, {4, effect->adjust, true, std::nullopt}, false, details};
        // The Adjust card is created once and then fed new inputs, so it survives rebuilds of the
        // slot cards. It is dropped only when the session has no effect.
        if (!adjust_) {
            adjust_ = std::make_unique<SoftRowControlCard>(session_, inputs);
            addAndMakeVisible(*adjust_);
        } else {
            adjust_->setInputs(inputs);
        }
        if (options_.carriesAutomationMarkers && !adjustMarker_)
            adjustMarker_ = Ostrel91AutomationMarker::attach(*adjust_, PCM91PluginAutomationTarget::adjust());
        else if (!options_.carriesAutomationMarkers)
            adjustMarker_.reset();
    } else if (adjust_) {
        // The marker is attached to the Adjust card, so it is released before the card it refers
        // to.
        adjustMarker_.reset();
        removeChildComponent(adjust_.get());
        adjust_.reset();
    }
    snapshots_->setCarriesAutomationMarker(options_.carriesAutomationMarkers);
    adjustTitle_.setVisible(effect.has_value());
    adjustCaption_.setVisible(effect.has_value());
    // The compact form hides both labels, and layout then reserves 28 for the header instead of 20
    // + 3 + 14 = 37. Visibility here and spacing there depend on the same option.
    title_.setVisible(!options_.preservesCompactHeaderFootprint);
    subtitle_.setVisible(!options_.preservesCompactHeaderFootprint);

    slots_ = SimpleSoftRowModel::slots(session_);
    const auto layout = session_.pcmMatrixLayout();
    const auto lookup = [this](const SoftRowSlot& slot) { return SimpleSoftRowModel::slotMetadata(session_, slot); };
    const auto c = SoftRowSlot::counts(slots_, layout, lookup);
    counts_.setText(utf8(SimpleSoftRowModel::countsLine(c.total, c.direct, c.groups, c.unverified)),
                    juce::dontSendNotification);
    counts_.setVisible(details);

    const auto record = session_.loadedFactoryPresetForCurrentAlgorithm();
    const auto source = SimpleSoftRowModel::sourceLine(record.has_value(), session_.isOfflineSound(),
                                                       session_.offlineSoundUsesMap(),
                                                       session_.presetFacts().activeFactoryBasePreset.has_value());
    source_.setVisible(details && source);
    if (source)
        source_.setText(utf8(source->text), juce::dontSendNotification);
    auto& softRow = session_.softRowPresentation();
    const bool showsCatalogue = details && !record && softRow.catalog.get().empty() && effect;
    catalogue_.setVisible(showsCatalogue);
    if (showsCatalogue) {
        const auto line = SimpleSoftRowModel::catalogueLine(softRow.catalogState.get());
        catalogue_.setText(utf8(line.text), juce::dontSendNotification);
        caption(catalogue_, line.colour == SimpleSoftRowModel::Colour::cyan ? palette(PCM91Palette::accentCyan)
                                                                            : juce::Colours::orange);
    }

    std::vector<SimpleSoftRowModel::Card> wanted;
    for (const auto& slot : slots_)
        wanted.push_back(SimpleSoftRowModel::card(session_, slot, layout));
    // Equal models keep the existing components, and with them any keyboard focus inside a card,
    // which deleting the card would lose. Only a real difference in the models or in their number
    // pays for a rebuild.
    if (wanted != shownCards_ || cards_.size() != slots_.size()) {
        // rebuildCards reads shownCards_ and slots_ side by side by index, so the new models have
        // to be stored before it runs.
        shownCards_ = std::move(wanted);
        rebuildCards();
    } else {
        for (auto& card : cards_)
            card->refresh();
    }
    snapshots_->refresh();
    registerNavigation();
    // Called directly because the page's own bounds may be unchanged, in which case JUCE would not
    // call it, although lines may have appeared or vanished and card heights may differ.
    resized();
}

void SimpleSoftRowView::rebuildCards()
{
    // Each card is detached from the page before clear deletes it. The new cards are made in slot
    // order, so an index into cards_ is also an index into slots_ and shownCards_.
    for (auto& card : cards_)
        removeChildComponent(card.get());
    cards_.clear();
    for (size_t i = 0; i < slots_.size(); ++i) {
        cards_.push_back(std::make_unique<EntryCard>(*this, slots_[i], shownCards_[i]));
        cards_.back()->setComponentID("simple.soft-row-card." + juce::String(slots_[i].id));
        addAndMakeVisible(*cards_.back());
    }
}

// Walks down the page with a running y and returns the total height. With place false no child
// gets bounds, but dividers_ and the cards' frame tops are still recomputed for the given width. A
// fullWidth of 624 leaves 600 between the side insets, and the width never falls below 1.
int SimpleSoftRowView::layout(int fullWidth, bool place)
{
    dividers_.clear();
    const int width = std::max(1, fullWidth - 2 * sideInset);
    int y = 4;
    // The helper captures y by reference and places at its current value, so each call must come
    // before y is advanced past that item.
    const auto put = [&](juce::Component& c, int x, int w, int h) {
        if (place)
            c.setBounds(sideInset + x, y, w, h);
    };
    juce::Rectangle<int> adjustFrame;
    if (adjust_) {
        const int top = y;
        put(adjustTitle_, 0, 80, 22);
        if (place)
            adjustCaption_.setBounds(sideInset + 84, y + 6, std::max(0, width - 84), 14);
        y += 22 + 6;
        const int h = adjust_->preferredHeight();
        put(*adjust_, 0, width, h);
        adjustFrame = {sideInset, top, width, y + h - top};
        y += h + spacing;
        // The divider lies in the middle of the gap just added: an Adjust card 100 high runs from
        // 32 to 132, y becomes 144 and the line is drawn at 138.
        dividers_.push_back(y - spacing / 2);
    }
    const int titleTop = y;
    if (options_.preservesCompactHeaderFootprint) {
        if (place)
            counts_.setBounds(sideInset + width / 2, y + 8, width / 2, 16);
        y += 28;
    } else {
        put(title_, 0, width / 2, 20);
        if (place)
            counts_.setBounds(sideInset + width / 2, y + 4, width / 2, 16);
        y += 20 + 3;
        put(subtitle_, 0, width, 14);
        y += 14;
    }
    const juce::Rectangle<int> titleFrame(sideInset, titleTop, width, y - titleTop);
    y += spacing;
    if (source_.isVisible()) {
        put(source_, 0, width, 14);
        y += 14 + spacing;
    }
    if (catalogue_.isVisible()) {
        put(catalogue_, 0, width, 14);
        y += 14 + spacing;
    }
    juce::Rectangle<int> gridFrame;
    if (!cards_.empty()) {
        const auto wanted = [this](size_t i, double w) { return double(cards_[i]->heightForWidth(int(w))); };
        // The cards of one row take the row's height, so that their tops and bottoms line up.
        const auto columns = size_t(std::max<int64_t>(1, entryGrid.itemWidth(double(width)).count));
        // i - i % columns is the first card of the row: with 3 columns and 8 cards, card 7 belongs
        // to the row from 6 up to 8. A framed card gets the offset of 18 only if a captioned card
        // shares that row. This must precede the grid's measuring, because heightForWidth includes
        // the offset.
        for (size_t i = 0; i < cards_.size(); ++i) {
            const size_t start = i - i % columns;
            const size_t end = std::min(cards_.size(), start + columns);
            const bool captioned = std::any_of(cards_.begin() + long(start), cards_.begin() + long(end),
                                               [](const auto& card) { return card->captionsAbove(); });
            cards_[i]->setFrameTop(captioned && !cards_[i]->captionsAbove() ? headerHeight + 4 : 0);
        }
        const auto height = [&](size_t i, double w) {
            return AdaptiveGridLayout::rowHeight(i - i % columns, int64_t(columns), cards_.size(), w, wanted);
        };
        if (place) {
            const auto frames = entryGrid.place(sideInset, y, width, cards_.size(), height);
            for (size_t i = 0; i < frames.size(); ++i)
                cards_[i]->setBounds(
                    juce::Rectangle<double>(frames[i].x, frames[i].y, frames[i].width, frames[i].height)
                        .toNearestInt());
        }
        // Rounding up keeps a fractional grid height from letting the next section start on the
        // last row's bottom pixels.
        const int h = int(std::ceil(entryGrid.measure(double(width), cards_.size(), height).height));
        gridFrame = {sideInset, y, width, h};
        y += h + spacing;
    }
    y += 4;
    // The extra 4 goes above the line only: after a grid the divider comes 10 below the cards and
    // 6 above the snapshots.
    dividers_.push_back(y - spacing / 2);
    const int h = snapshots_->getHeightForWidth(width);
    put(*snapshots_, 0, width, h);
    y += h + 4;
    if (place) {
        // Without an Adjust card or without slot cards the matching frame is still the default
        // empty rectangle, and that is what its region receives.
        adjustRegion_.place(adjustFrame);
        softRowTitleRegion_.place(titleFrame);
        gridRegion_.place(gridFrame);
    }
    return y;
}

int SimpleSoftRowView::getHeightForWidth(int width) const
{
    // layout is not const because it also rewrites dividers_ and the cards' frame tops, hence the
    // cast. resized computes both again for the page's actual width.
    return const_cast<SimpleSoftRowView*>(this)->layout(width, false);
}

void SimpleSoftRowView::paint(juce::Graphics& g)
{
    g.setColour(juce::Colours::white.withAlpha(0.12f));
    // The positions come from the latest layout pass and are in page coordinates, so painting
    // needs no measuring of its own.
    for (int y : dividers_)
        g.fillRect(sideInset, y, getWidth() - 2 * sideInset, 1);
}

void SimpleSoftRowView::resized()
{
    layout(getWidth(), true);
}

} // namespace ostrel
