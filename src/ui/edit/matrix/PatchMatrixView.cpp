/*
 * Keeps a scrolling column of patch cards in step with the session's effect. refresh() works out
 * which group and index pairs to show, drops and creates cards to match, stores the order and lays
 * everything out again. It runs once at construction, on a click of the toggle, and through
 * refresh_ when the session announces a change. Layout measures the stack first and places it
 * second, both with stackCards().
 */
#include "ui/edit/matrix/PatchMatrixView.h"

#include "editor/presentation/PatchMatrixModel.h"
#include "editor/session/EditorSessionView.h"
#include "platform/UserDefaults.h"
#include "ui/controls/ScrollBarWidth.h"
#include "ui/edit/matrix/PatchCard.h"
#include "ui/window/PCM91ZoomCornerControl.h"

namespace ostrel {
namespace {

constexpr int cardSpacing = 14;
constexpr int columnPadding = 20;

} // namespace

PatchMatrixView::PatchMatrixView(EditorSessionView& session, UserDefaults& defaults, MainQueue& queue)
    : session_(session), defaults_(defaults), refresh_(queue, [this] { refresh(); })
{
    auto& showUnused = band_.toggle();
    showUnused.setToggleState(defaults_.boolValue(patch_card::showUnusedKey, false), juce::dontSendNotification);
    showUnused.onClick = [this] {
        defaults_.set(patch_card::showUnusedKey, band_.toggle().getToggleState());
        refresh();
    };
    // The column is a member, so the viewport must not delete it; false leaves the ownership here.
    viewport_.setViewedComponent(&column_, false);
    viewport_.setScrollBarsShown(true, false);
    column_.addChildComponent(empty_);
    addChildComponent(noEffect_);
    addChildComponent(band_);
    addChildComponent(viewport_);

    refresh_.observe(session_.objectWillChange());
    refresh_.observe(session_.metadataWillChange());
    refresh();
}

// Defined here, where PatchCard is a complete type, because the header only declares it and the
// map's unique_ptrs need the full type to delete the cards.
PatchMatrixView::~PatchMatrixView() = default;

std::vector<PatchCard*> PatchMatrixView::cards() const
{
    std::vector<PatchCard*> shown;
    for (const auto& key : order_)
        shown.push_back(cards_.at(key).get());
    return shown;
}

// Finds the patch in either group; nullptr means it isn't listed, for instance an unused patch
// while the toggle is off.
PatchCard* PatchMatrixView::card(int index) const
{
    for (const auto& key : order_)
        if (key.second == index)
            return cards_.at(key).get();
    return nullptr;
}

bool PatchMatrixView::listsAsConnected(int index) const
{
    return std::find(order_.begin(), order_.end(), std::pair{true, index}) != order_.end();
}

// With patch 2 connected, patch 5 unused and the toggle on, the order is {true, 2}, {false, 5}.
// Once patch 5 is connected its key becomes {true, 5}, so the old card is erased and a new one
// made. Without an effect the order is empty and all cards go.
void PatchMatrixView::refresh()
{
    const auto& effect = session_.effect();
    noEffect_.setVisible(!effect);
    band_.setVisible(effect.has_value());
    viewport_.setVisible(effect.has_value());
    const bool showUnused = band_.toggle().getToggleState();
    std::vector<std::pair<bool, int>> order;
    if (effect) {
        band_.setSubtitle("Dynamic MIDI routes inside " + effect->name);
        const auto indices = PatchMatrixIndices::of(*effect);
        for (const int i : indices.connected)
            order.emplace_back(true, i);
        if (showUnused)
            for (const int i : indices.unused)
                order.emplace_back(false, i);
        empty_.setVisible(indices.showsEmptyState(showUnused));
    }
    // Cards that left their group go; the others stay with their state.
    for (auto it = cards_.begin(); it != cards_.end();)
        if (std::find(order.begin(), order.end(), it->first) == order.end())
            it = cards_.erase(it);
        else
            ++it;
    for (const auto& key : order) {
        // operator[] adds an empty pointer for a new key, and that is how the next line tells a
        // new card from a kept one.
        auto& card = cards_[key];
        if (!card) {
            card = std::make_unique<PatchCard>(session_, key.second);
            card->onLayoutChanged = [this] { resized(); };
            column_.addAndMakeVisible(*card);
        } else {
            card->refresh();
        }
    }
    // Set before resized(), since the layout walks order_ to find the cards.
    order_ = std::move(order);
    resized();
}

void PatchMatrixView::layOutCards()
{
    // The first pass only measures, as the height depends on the width and the width on whether a
    // scroll bar is needed.
    const auto size = contentSizeBesideScrollBar(viewport_, [this](int width) { return stackCards(width, false); });
    stackCards(size.x, true);
    column_.setSize(size.x, size.y);
}

// Both passes run the same sums, so the measured and the placed heights agree. Two cards of 100
// take y from 20 to 134 to 248; the return swaps the last spacing for the bottom padding and gives
// 254.
int PatchMatrixView::stackCards(int width, bool place)
{
    int y = columnPadding;
    // A width below the two paddings would turn negative, so it stops at 0.
    const int cardWidth = std::max(0, width - 2 * columnPadding);
    for (const auto& key : order_) {
        auto& card = *cards_.at(key);
        const int height = card.getHeightForWidth(cardWidth);
        if (place)
            card.setBounds(columnPadding, y, cardWidth, height);
        y += height + cardSpacing;
    }
    if (empty_.isVisible()) {
        if (place)
            empty_.setBounds(columnPadding, y, cardWidth, 160);
        y += 160 + cardSpacing;
    }
    return y - cardSpacing + columnPadding;
}

void PatchMatrixView::resized()
{
    noEffect_.setBounds(getLocalBounds());
    auto area = getLocalBounds();
    band_.setBounds(area.removeFromTop(PageTitleBand::height));
    // The cards scroll above the window's zoom corner, which stands over the bottom right.
    viewport_.setBounds(area.withBottom(std::max(area.getY(), getHeight() - PCM91ZoomCornerControl::side - 8)));
    layOutCards();
}

} // namespace ostrel
