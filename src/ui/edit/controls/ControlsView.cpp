/*
 * Shows the session's effect as a column of cards and brings it up to date after session changes,
 * header changes and clicks on the toggle. Each of these ends in refresh(), which works out the
 * card indices, drops and creates cards to match, hands each one its control and lays out the
 * page. cards_ owns the cards by index while order_ gives their sequence on screen, so every index
 * in order_ needs an entry in cards_. Without an effect, a placeholder replaces the header, title
 * bar and cards.
 */
#include "ui/edit/controls/ControlsView.h"

#include "editor/presentation/ControlsPageModel.h"
#include "editor/session/EditorSessionView.h"
#include "platform/UserDefaults.h"
#include "ui/controls/ScrollBarWidth.h"
#include "ui/edit/PCM91HeaderView.h"
#include "ui/edit/controls/ControlCard.h"
#include "ui/window/PCM91ZoomCornerControl.h"

namespace ostrel {
namespace {

constexpr int headerInset = 12;
constexpr int cardSpacing = 14;
constexpr int columnPadding = 20;

} // namespace

ControlsView::ControlsView(EditorSessionView& session, UserDefaults& defaults, MainQueue& queue)
    : session_(session), defaults_(defaults), refresh_(queue, [this] { refresh(); })
{
    band_.setSubtitle(subtitle);
    auto& showUnused = band_.toggle();
    showUnused.setToggleState(defaults_.boolValue(controls_page::showUnusedKey, false), juce::dontSendNotification);
    showUnused.onClick = [this] {
        defaults_.set(controls_page::showUnusedKey, band_.toggle().getToggleState());
        refresh();
    };
    // The column is a member of this page, so the viewport is told not to own it; otherwise it
    // would delete it.
    viewport_.setViewedComponent(&column_, false);
    viewport_.setScrollBarsShown(true, false);
    addChildComponent(noEffect_);
    addChildComponent(band_);
    addChildComponent(viewport_);
    refresh_.observe(session_.objectWillChange());
    // The same header as the Edit page's, sized and collapsed apart from it.
    auto header = std::make_unique<PCM91HeaderView>(PCM91HeaderView::writesFor(
        session_, defaults_, controls_page::headerHeightKey, controls_page::headerCollapsedKey,
        [this] { refresh_.schedule(); }));
    // setHeader() clears presetHeader_ and refreshes without it. The pointer is therefore taken
    // before the move and stored afterwards, and a second refresh lays the page out with the
    // header's preferred height.
    auto* presetHeader = header.get();
    setHeader(std::move(header));
    presetHeader_ = presetHeader;
    refresh();
}

ControlsView::~ControlsView() = default;

void ControlsView::setHeader(std::unique_ptr<juce::Component> header)
{
    if (header_)
        removeChildComponent(header_.get());
    // The assignment below destroys the old header, so the raw pointer to it is dropped first.
    presetHeader_ = nullptr;
    header_ = std::move(header);
    if (header_)
        addChildComponent(*header_);
    refresh();
}

std::vector<ControlCard*> ControlsView::cards() const
{
    std::vector<ControlCard*> shown;
    for (const int index : order_)
        shown.push_back(cards_.at(index).get());
    return shown;
}

void ControlsView::refresh()
{
    const auto& effect = session_.effect();
    noEffect_.setVisible(!effect);
    band_.setVisible(effect.has_value());
    viewport_.setVisible(effect.has_value());
    if (header_)
        header_->setVisible(effect.has_value());
    if (presetHeader_ && effect) {
        const auto inputs = PCM91HeaderView::inputsFor(session_, defaults_, controls_page::headerHeightKey,
                                                       controls_page::headerCollapsedKey);
        if (inputs != presetHeader_->inputs())
            presetHeader_->setInputs(inputs);
    }
    std::vector<int> order;
    if (effect)
        order = controls_page::cardIndices(*effect, band_.toggle().getToggleState());
    for (auto it = cards_.begin(); it != cards_.end();)
        if (std::find(order.begin(), order.end(), it->first) == order.end())
            it = cards_.erase(it);
        else
            ++it;
    for (const int index : order) {
        // ADJUST lives outside customControls, so its index must not be used as a position in that
        // list.
        const auto& control = index == PCMCustomControl::adjustID ? effect->adjust : effect->customControls[size_t(index)];
        // A new index gives an empty entry, filled below; a card that stays on the page is reused.
        auto& card = cards_[index];
        if (!card) {
            card = std::make_unique<ControlCard>(session_, index);
            card->onLayoutChanged = [this] { layOutCards(); };
            column_.addAndMakeVisible(*card);
        }
        card->setControl(control);
    }
    order_ = std::move(order);
    // Called directly because the header's height or visibility can change while the page's own
    // size stays the same.
    resized();
}

void ControlsView::layOutCards()
{
    const auto size = contentSizeBesideScrollBar(viewport_, [this](int width) { return stackCards(width, false); });
    stackCards(size.x, true);
    column_.setSize(size.x, size.y);
}

// Cards 100 and 60 high start at 20 and 134 and leave y at 208; removing the last gap of 14 and
// adding the bottom padding of 20 returns 214.
int ControlsView::stackCards(int width, bool place)
{
    const int cardWidth = std::max(0, width - 2 * columnPadding);
    int y = columnPadding;
    for (const int index : order_) {
        auto& card = *cards_.at(index);
        const int height = card.getHeightForWidth(cardWidth);
        if (place)
            card.setBounds(columnPadding, y, cardWidth, height);
        y += height + cardSpacing;
    }
    return y - cardSpacing + columnPadding;
}

void ControlsView::resized()
{
    noEffect_.setBounds(getLocalBounds());
    auto area = getLocalBounds();
    if (header_ && header_->isVisible()) {
        const int height = presetHeader_ ? presetHeader_->preferredHeight() : header_->getHeight();
        auto top = area.removeFromTop(headerInset + height).withTrimmedTop(headerInset);
        header_->setBounds(top.reduced(headerInset, 0));
    }
    band_.setBounds(area.removeFromTop(PageTitleBand::height));
    // The cards scroll above the window's zoom corner, which stands over the bottom right.
    viewport_.setBounds(area.withBottom(std::max(area.getY(), getHeight() - PCM91ZoomCornerControl::side - 8)));
    // Comes last because the cards are measured against the viewport's new bounds.
    layOutCards();
}

} // namespace ostrel
