/*
 * Shows one group of parameters at a time as a grid of cells holding cards, with a menu to choose
 * the group. The choice is kept in the user defaults and resolved to a row by the model;
 * buildCells recreates the cells for that row, while refresh feeds new session state to the cards
 * that exist and rebuilds just when the stored group is no longer the shown one. Edits run from
 * the cards to the session, and the open editor is tracked in the model. An overlay above the
 * cells handles Alt-clicks and context clicks, and refresh also registers the page's fields for
 * Tab navigation.
 */
#include "ui/parameters/ParameterSectionsView.h"

#include "editor/controls/PCM91Palette.h"
#include "editor/presentation/PCM91DisplayFieldNavigator.h"
#include "editor/session/EditorSessionView.h"
#include "platform/MainQueue.h"
#include "platform/UserDefaults.h"
#include "ui/controls/OptionClickResetArea.h"
#include "ui/controls/PCM91SubParameterStar.h"
#include "ui/controls/PCM91Theme.h"
#include "ui/parameters/ParameterCardBinding.h"

#include <fmt/format.h>

namespace ostrel {
namespace {

const juce::Colour cyan = PCM91Theme::colour(PCM91Palette::accentCyan);
const juce::Colour slate = PCM91Theme::colour(PCM91Palette::mutedSteel);
const juce::Colour secondary = juce::Colours::white.withAlpha(0.55f);

constexpr int headerHeight = 28;
constexpr int stackGap = 12;
constexpr int titleHeight = 16;

} // namespace

// One cell of the grid: a matrix cell's title line (with the star of its further parameters) and
// its first card, or the cards of a cell without a position.
class ParameterSectionsView::Cell final : public juce::Component {
public:
    // Null for a cell without a position; the star exists just where a titled cell has more than
    // one parameter.
    std::unique_ptr<juce::Label> title;
    std::unique_ptr<PCM91SubParameterStar> star;
    std::vector<EditorParameterMetadata> others; // what the star unfolds
    std::vector<std::unique_ptr<ExpertParameterCardView>> cards;

    // Must add up to what resized hands out. A title and one card 100 high give 16 + 4 + 100 =
    // 120; two untitled cards of 50 and 60 give 50 + 4 + 60 = 114, with the gap counted between
    // cards and not after the last.
    int getHeightForWidth(int width) const
    {
        int height = title ? titleHeight + 4 : 0;
        for (size_t i = 0; i < cards.size(); ++i)
            height += cards[i]->getHeightForWidth(width) + (i > 0 ? 4 : 0);
        return height;
    }

    void resized() override
    {
        auto area = getLocalBounds();
        if (title) {
            auto line = area.removeFromTop(titleHeight);
            if (star)
                star->setBounds(line.removeFromRight(PCM91SubParameterStar::size)
                                    .withSizeKeepingCentre(PCM91SubParameterStar::size, PCM91SubParameterStar::size));
            title->setBounds(line);
            area.removeFromTop(4);
        }
        for (auto& card : cards) {
            card->setBounds(area.removeFromTop(card->getHeightForWidth(getWidth())));
            area.removeFromTop(4);
        }
    }
};

// Over the whole page, taking no pointer of its own: only an Alt-click on an editable card, or a
// context click on any card, lands here instead of on the control under the pointer.
class ParameterSectionsView::ResetOverlay final : public juce::Component {
public:
    explicit ResetOverlay(ParameterSectionsView& page) : page_(page) { setAlwaysOnTop(true); }

    // Returning false lets the pointer through to the control below. The point arrives relative to
    // the overlay, so the overlay's own position is added before cardAt, which expects page
    // coordinates.
    bool hitTest(int x, int y) override
    {
        const auto mods = juce::ModifierKeys::currentModifiers;
        auto* card = page_.cardAt(getPosition() + juce::Point<int>(x, y));
        // A page kept alive behind the one shown lets every click through.
        if (card == nullptr || !OptionClickResetArea::isArmed(*this))
            return false;
        // Tested before the Alt rule, so a card that can't be edited still gets its context menu.
        if (mods.isPopupMenu())
            return true;
        return mods.isAltDown() && mods.isLeftButtonDown() && card->inputs().state.isEditable();
    }

    void mouseDown(const juce::MouseEvent& event) override
    {
        // Looked up again because hitTest keeps no record of the card it found.
        auto* card = page_.cardAt(event.getEventRelativeTo(&page_).getPosition());
        if (card == nullptr)
            return;
        if (event.mods.isPopupMenu()) {
            card->contextMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(card));
            return;
        }
        if (event.mods.isAltDown() && card->inputs().state.isEditable())
            page_.revert(card->key());
    }

private:
    ParameterSectionsView& page_;
};

ParameterSectionsView::ParameterSectionsView(EditorSessionView& session, UserDefaults& defaults, MainQueue& queue,
                                             std::shared_ptr<TempoPlainScalarMemory> tempoMemory,
                                             const std::vector<EditorParameterMetadata>& parameters,
                                             const std::optional<std::vector<PCMMatrixLayout::Row>>& matrixRows)
    : session_(session), defaults_(defaults), queue_(queue), tempoMemory_(std::move(tempoMemory)),
      model_(parameters, matrixRows)
{
    caption_.setText(groupCaption, juce::dontSendNotification);
    caption_.setFont(PCM91Theme::captionFont(true));
    caption_.setColour(juce::Label::textColourId, secondary);
    addAndMakeVisible(caption_);
    menu_.setTitle(groupCaption);
    // JUCE reserves item ID 0 for "nothing selected", so the IDs start at 1. The handler below
    // works with the zero-based index instead and relies on rowNames and rows having the same
    // order.
    int id = 1;
    for (const auto& name : model_.rowNames())
        menu_.addItem(juce::String::fromUTF8(name.c_str()), id++);
    menu_.onChange = [this] {
        const int index = menu_.getSelectedItemIndex();
        if (index >= 0 && index < int(model_.rows().size()))
            chooseGroup(model_.rows()[size_t(index)].name);
    };
    addAndMakeVisible(menu_);
    count_.setFont(PCM91Theme::monospacedBodyFont().withHeight(12.0f));
    count_.setColour(juce::Label::textColourId, cyan);
    addAndMakeVisible(count_);
    // Must exist before buildCells, which raises it to the front and lays it out.
    overlay_ = std::make_unique<ResetOverlay>(*this);
    addAndMakeVisible(*overlay_);
    buildCells();
    refresh();
}

ParameterSectionsView::~ParameterSectionsView()
{
    PCM91DisplayFieldNavigator::of(session_.commandKey()).unregisterProvider(PCM91DisplayFieldScope::pro, owner_);
}

// Empty when the model finds no row for the stored name.
std::string ParameterSectionsView::selectedGroup() const
{
    const auto* row = model_.selectedRow(defaults_.stringValue(model_.groupDefaultsKey(), ""));
    return row ? row->name : std::string();
}

// The name has to be stored before buildCells runs, because buildCells takes the group from the
// defaults and not from an argument.
void ParameterSectionsView::chooseGroup(const std::string& name)
{
    model_.groupChosen();
    defaults_.set(model_.groupDefaultsKey(), name);
    buildCells();
    refresh();
}

// Starts from the session's callbacks and adds those that need the page. The key is captured by
// value since the callbacks run long after the metadata reference may have gone.
std::unique_ptr<ExpertParameterCardView> ParameterSectionsView::makeCard(const EditorParameterMetadata& metadata)
{
    const auto key = metadata.key;
    auto actions = parameterCardSessionActions(session_, key);
    actions.beginEditing = [this, key](ExpertExactComponent component) {
        model_.beginEditing(key, component);
        editingChanged();
    };
    actions.endEditing = [this, key](ExpertExactComponent component) {
        model_.endEditing(key, component);
        editingChanged();
    };
    actions.hoverChanged = [this](const PCMParameterKey& hovered, bool inside) {
        model_.hoverChanged(hovered, inside);
    };
    actions.revert = [this, key] { revert(key); };
    auto card = std::make_unique<ExpertParameterCardView>(session_, tempoMemory_, std::move(actions));
    card->setInputs(inputsFor(metadata));
    return card;
}

void ParameterSectionsView::buildCells()
{
    for (auto& cell : cells_)
        removeChildComponent(cell.get());
    cells_.clear();
    // Drops just the pointers; the cards themselves belong to the popover's content.
    popoverCards_.clear();
    const auto* row = model_.selectedRow(defaults_.stringValue(model_.groupDefaultsKey(), ""));
    shownGroup_ = row ? row->name : std::string();
    menu_.setVisible(true);
    if (row) {
        const auto names = model_.rowNames();
        const auto at = std::find(names.begin(), names.end(), row->name);
        // Sent silently, as a notification would reach onChange, then chooseGroup, and start
        // another rebuild from within this one.
        menu_.setSelectedItemIndex(int(at - names.begin()), juce::dontSendNotification);
        count_.setText(juce::String(ParameterSectionsModel::countText(row->parameterCount())),
                       juce::dontSendNotification);
    }
    count_.setVisible(row != nullptr);
    if (!row) {
        resized();
        return;
    }
    for (const auto& source : row->cells) {
        auto cell = std::make_unique<Cell>();
        // A positioned cell shows its first parameter and leaves the rest to the star: with three
        // parameters there is one card and a star for two others. Without a position, each
        // parameter gets its own card and there is no title.
        if (source.position && !source.parameters.empty()) {
            const auto heading = fmt::format("{} · {}", *source.position, source.label.value_or(""));
            cell->title = std::make_unique<juce::Label>();
            cell->title->setText(juce::String::fromUTF8(heading.c_str()), juce::dontSendNotification);
            cell->title->setFont(juce::Font(11.0f, juce::Font::bold).withExtraKerningFactor(0.08f));
            cell->title->setColour(juce::Label::textColourId, slate);
            cell->title->setBorderSize({});
            cell->addAndMakeVisible(*cell->title);
            cell->cards.push_back(makeCard(source.parameters.front()));
            if (source.parameters.size() > 1) {
                // Copied, so that the star's callback below can own its list instead of pointing
                // into the model's row.
                const std::vector<EditorParameterMetadata> others(source.parameters.begin() + 1,
                                                                  source.parameters.end());
                std::vector<std::string> names;
                for (const auto& other : others)
                    names.push_back(other.parameterName);
                cell->others = others;
                // The callback builds the unfolded content when it is called, with new cards for
                // the other parameters. They are noted in popoverCards_ because cards() walks just
                // the grid cells, and refresh would otherwise miss them.
                cell->star = std::make_unique<PCM91SubParameterStar>(
                    queue_, source.label.value_or(*source.position), names,
                    PCM91SubParameterStar::othersDiffer(session_, others), [this, others, heading] {
                        auto content = std::make_unique<Cell>();
                        content->title = std::make_unique<juce::Label>();
                        content->title->setText(juce::String::fromUTF8((heading + " ✱").c_str()),
                                                juce::dontSendNotification);
                        content->title->setColour(juce::Label::textColourId, cyan);
                        content->addAndMakeVisible(*content->title);
                        for (const auto& other : others) {
                            content->cards.push_back(makeCard(other));
                            popoverCards_.emplace_back(content->cards.back().get());
                            content->addAndMakeVisible(*content->cards.back());
                        }
                        content->setSize(300, content->getHeightForWidth(300));
                        return content;
                    });
                cell->addAndMakeVisible(*cell->star);
            }
        } else {
            for (const auto& parameter : source.parameters)
                cell->cards.push_back(makeCard(parameter));
        }
        for (auto& card : cell->cards)
            cell->addAndMakeVisible(*card);
        addAndMakeVisible(*cell);
        cells_.push_back(std::move(cell));
    }
    // The cells were added after the overlay, so it is raised again to keep receiving clicks;
    // false leaves the keyboard focus where it is.
    overlay_->toFront(false);
    resized();
    // Called last, so a holder that asks for the page's height gets that of the new cells.
    if (onCellsChanged)
        onCellsChanged();
}

// The open editor comes from the model and not from the card, so a card that is built anew shows
// the same field open.
ExpertParameterCardView::Inputs ParameterSectionsView::inputsFor(const EditorParameterMetadata& metadata)
{
    return parameterCardInputs(session_, metadata, model_.editingComponent(metadata.key));
}

void ParameterSectionsView::refresh()
{
    // Catches a stored group that changed by some way other than chooseGroup, which has already
    // rebuilt by the time it calls refresh.
    if (selectedGroup() != shownGroup_)
        buildCells();
    for (auto* card : cards())
        card->setInputs(inputsFor(card->inputs().state.metadata));
    // An edit, an Undo or a restore of a hidden parameter changes its cell's mark.
    for (auto& cell : cells_)
        if (cell->star)
            cell->star->setMarksChange(PCM91SubParameterStar::othersDiffer(session_, cell->others));
    // Entries turn null when their popover is gone, and have to be removed before the loop below
    // dereferences them.
    std::erase_if(popoverCards_, [](const auto& card) { return card == nullptr; });
    for (auto& card : popoverCards_)
        card->setInputs(inputsFor(card->inputs().state.metadata));
    registerProvider();
    resized();
}

// Found by the key of the cell's visible card. A key that is itself behind a star gives null, as
// does a cell with a single parameter.
PCM91SubParameterStar* ParameterSectionsView::subParameterStar(const PCMParameterKey& firstKey) const
{
    for (const auto& cell : cells_)
        if (cell->star && !cell->cards.empty() && cell->cards.front()->key() == firstKey)
            return cell->star.get();
    return nullptr;
}

void ParameterSectionsView::editingChanged()
{
    // The open editor moves at once, so that Tab's next field opens in the same turn.
    for (auto* card : cards()) {
        // Works on a copy of the present inputs and changes just the open component, so no values
        // are read from the session here.
        auto inputs = card->inputs();
        inputs.editingComponent = model_.editingComponent(card->key());
        card->setInputs(inputs);
    }
}

// Tab stops at a field that is editable live, has offline value texts and, if patchable, is not in
// tempo mode. A patchable parameter whose value is not known yet still counts as navigable.
bool ParameterSectionsView::isNavigable(const EditorParameterMetadata& metadata)
{
    if (!metadata.isEditableLive())
        return false;
    if (!session_.offlineValueTexts(metadata.key))
        return false;
    if (metadata.key.type == uint8_t(PCMParameterType::patchable)) {
        const auto value = session_.parameterValue(PCMParameterType::patchable, metadata.key.offset);
        if (value && value->tempoMode)
            return false;
    }
    return true;
}

void ParameterSectionsView::registerProvider()
{
    PCM91DisplayFieldNavigator::Provider provider;
    provider.owner = owner_;
    // The list is worked out when the navigator asks, so it follows the group and tempo modes of
    // that moment. The weak pointer guards against a call that comes after the page is destroyed.
    provider.fields = [this, alive = std::weak_ptr<int>(lifetime_)] {
        if (alive.expired())
            return std::vector<PCM91DisplayField>{};
        return model_.tabFields(defaults_.stringValue(model_.groupDefaultsKey(), ""),
                                [this](const EditorParameterMetadata& m) { return isNavigable(m); });
    };
    provider.activate = [this, alive = std::weak_ptr<int>(lifetime_)](const PCM91DisplayFieldID& field) {
        if (alive.expired())
            return;
        model_.beginEditing(field.key, ExpertExactComponent::unitValue);
        editingChanged();
    };
    PCM91DisplayFieldNavigator::of(session_.commandKey()).registerProvider(PCM91DisplayFieldScope::pro, std::move(provider));
}

void ParameterSectionsView::revert(const PCMParameterKey& key)
{
    // The work is queued, so the page may be gone when its turn comes; the expired weak pointer
    // then turns it into a no-op before the session member is touched.
    queue_.async([this, key, alive = std::weak_ptr<int>(lifetime_)] {
        if (!alive.expired())
            session_.revertParameterToBaseline(PCMParameterType(key.type), key.offset);
    });
}

// Grid cards in cell order, without those in popovers. The pointers last until the next
// buildCells, which destroys the cells that own them.
std::vector<ExpertParameterCardView*> ParameterSectionsView::cards() const
{
    std::vector<ExpertParameterCardView*> result;
    for (const auto& cell : cells_)
        for (const auto& card : cell->cards)
            result.push_back(card.get());
    return result;
}

ExpertParameterCardView* ParameterSectionsView::card(const PCMParameterKey& key) const
{
    for (auto* card : cards())
        if (card->key() == key)
            return card;
    return nullptr;
}

// A card's bounds are relative to its cell, so the cell's origin is added to reach page
// coordinates. A card at (0, 20) in a cell at (10, 40) is tested at (10, 60). Cards not showing on
// screen are passed over, and a point between cards gives null.
ExpertParameterCardView* ParameterSectionsView::cardAt(juce::Point<int> point) const
{
    for (auto* card : cards())
        if (card->getBoundsInParent()
                .translated(card->getParentComponent()->getX(), card->getParentComponent()->getY())
                .contains(point) &&
            card->isShowing())
            return card;
    return nullptr;
}

// Mirrors resized: a grid 300 high gives 4 + 28 + 12 + 300 + 4 = 348, and a page without cells is
// 36. The grid's height is rounded up so that a fractional last row is not cut off.
int ParameterSectionsView::getHeightForWidth(int width) const
{
    int height = 4 + headerHeight;
    if (!cells_.empty()) {
        const auto size = grid.measure(double(width), cells_.size(), [this](size_t i, double w) {
            return double(cells_[i]->getHeightForWidth(int(w)));
        });
        height += stackGap + int(std::ceil(size.height));
    }
    return height + 4;
}

void ParameterSectionsView::resized()
{
    auto area = getLocalBounds().reduced(0, 4);
    auto header = area.removeFromTop(headerHeight);
    caption_.setBounds(header.removeFromLeft(110));
    header.removeFromLeft(10);
    // The menu takes a third of what the caption leaves, within 190 to 300. On a page 800 wide,
    // 680 remain and the menu gets 226; at 500 wide, 380 / 3 = 126 is raised to 190.
    menu_.setBounds(header.removeFromLeft(std::clamp(header.getWidth() / 3, 190, 300)).reduced(0, 2));
    header.removeFromLeft(10);
    count_.setBounds(header.removeFromLeft(140));
    area.removeFromTop(stackGap);
    const auto frames = grid.place(area.getX(), area.getY(), area.getWidth(), cells_.size(),
                                   [this](size_t i, double w) { return double(cells_[i]->getHeightForWidth(int(w))); });
    // The grid works in fractions, so frames are rounded to whole pixels here.
    for (size_t i = 0; i < cells_.size(); ++i)
        cells_[i]->setBounds(
            juce::Rectangle<double>(frames[i].x, frames[i].y, frames[i].width, frames[i].height).toNearestInt());
    // Covers the full page, so a click over any cell is offered to the overlay's hitTest first.
    overlay_->setBounds(getLocalBounds());
}

} // namespace ostrel
