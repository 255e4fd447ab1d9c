/*
 * Shows one of three pages inside a scroll view, picked by a row of radio buttons and remembered
 * in the user defaults. Session notifications and showPage both lead to refresh(), which builds or
 * updates the matrix (pages 0 and 1) or the inspector (page 2), claims or releases the navigator's
 * scope, and ends in layoutContent(). Layout runs stackContent() first to measure and then to
 * place, so the scroll height and the positions come from the same arithmetic. The tempo memory is
 * shared by the observer, the matrix and the inspector.
 */
#include "ui/parameters/ProPagesView.h"

#include "editor/controls/PCM91Palette.h"
#include "editor/presentation/PCM91DisplayFieldNavigator.h"
#include "editor/session/EditorSessionView.h"
#include "platform/UserDefaults.h"
#include "ui/controls/ScrollBarWidth.h"
#include "ui/controls/PCM91Theme.h"
#include "ui/controls/TempoPlainScalarObserver.h"
#include "ui/parameters/ParameterSectionsView.h"
#include "ui/parameters/RawParameterInspectorView.h"

#include <algorithm>

namespace ostrel {
namespace {

constexpr int pickerHeight = 30;
// The same side margins as the Go page's, so that switching Go and Pro keeps the content in place.
constexpr int margin = 12;
// The index is the page number, so the order here must match the tests on page_ and the stored
// default; the button loop and the clamps to 0-2 count on exactly three entries.
const char* const pageTitles[] = {"Effect", "Tempo & modulation", "Raw data"};

} // namespace

// What the scroll view scrolls: the page's matrix or inspector, and the page's caption.
class ProPagesView::Content final : public juce::Component {
public:
    explicit Content(ProPagesView& owner) : owner_(owner) {}
    void resized() override { owner_.layoutContent(); }

private:
    // The page owns this component through content_, so the reference stays valid for as long as
    // the component lives.
    ProPagesView& owner_;
};

// The stored page is clamped because the defaults can hold any number: a stored 7 opens page 2. It
// is read through the member, since the argument has already been moved from, and that relies on
// defaults_ being declared before page_ in the class.
ProPagesView::ProPagesView(std::shared_ptr<EditorSessionView> session, std::shared_ptr<UserDefaults> defaults,
                           MainQueue& queue, std::shared_ptr<TempoPlainScalarMemory> tempoMemory)
    : session_(std::move(session)), defaults_(std::move(defaults)), queue_(queue),
      tempoMemory_(tempoMemory ? std::move(tempoMemory) : std::make_shared<TempoPlainScalarMemory>()),
      page_(int(std::clamp<int64_t>(defaults_->integerValue(pageKey, 0), 0, 2))), refresh_(queue, [this] { refresh(); })
{
    // It fills its whole bounds with an opaque colour: nothing under it needs painting.
    setOpaque(true);
    for (int i = 0; i < 3; ++i) {
        auto button = std::make_unique<juce::TextButton>(pageTitles[i]);
        button->setClickingTogglesState(true);
        button->setRadioGroupId(24);
        button->onClick = [this, i] { showPage(i); };
        addAndMakeVisible(*button);
        pageButtons_.push_back(std::move(button));
    }
    // The content must exist before the labels below are added to it. Passing false leaves
    // ownership with content_, so the viewport does not delete it as well.
    content_ = std::make_unique<Content>(*this);
    viewport_.setViewedComponent(content_.get(), false);
    viewport_.setScrollBarsShown(true, false);
    addAndMakeVisible(viewport_);
    caption_.setText(tempoCaption, juce::dontSendNotification);
    caption_.setFont(PCM91Theme::captionFont(false));
    caption_.setColour(juce::Label::textColourId, juce::Colours::white.withAlpha(0.55f));
    // Added hidden: refresh() decides for each page whether the two labels show, and
    // stackContent() gives a hidden one no room.
    content_->addChildComponent(caption_);
    offlineNote_.setText(offlineNoteText, juce::dontSendNotification);
    offlineNote_.setFont(PCM91Theme::captionFont(false));
    offlineNote_.setColour(juce::Label::textColourId, juce::Colours::white.withAlpha(0.55f));
    offlineNote_.setJustificationType(juce::Justification::topLeft);
    content_->addChildComponent(offlineNote_);
    // The observer gets the same memory object that the matrix and the inspector are built with,
    // so what it keeps up to date is what their tempo switches read.
    tempoObserver_ = std::make_unique<TempoPlainScalarObserver>(
        *this, queue_, std::make_shared<EditorSessionTempoSource>(session_), tempoMemory_);
    refresh_.observe(session_->objectWillChange());
    refresh_.observe(session_->metadataWillChange());
    refresh_.observe(session_->parameterDisplayWillChange());
    // The navigator is looked up by the session's command key and is not owned here, so the
    // callback holds a SafePointer and does nothing once the page is gone. On the raw page there
    // is no matrix, and it returns early too.
    PCM91DisplayFieldNavigator::of(session_->commandKey()).scrollers[PCM91DisplayFieldScope::pro] =
        [safe = juce::Component::SafePointer<ProPagesView>(this)](const std::string& scrollID) {
            if (!safe || !safe->sections_)
                return;
            for (auto* card : safe->sections_->cards())
                if (card->key().label() == scrollID) {
                    // The card sits inside nested components, so its origin is converted to
                    // content coordinates first. A card at y 300 scrolls the view to 288, which
                    // leaves the usual margin above it.
                    const auto at = safe->content_->getLocalPoint(card, juce::Point<int>());
                    safe->viewport_.setViewPosition(0, std::max(0, at.y - margin));
                }
        };
    // Comes last because it needs the buttons, the content and the viewport. It also writes the
    // clamped page number back to the defaults.
    showPage(page_);
}

ProPagesView::~ProPagesView()
{
    // The scope is cleared just when it is this page's own, so that closing the page does not take
    // the navigation away from another view that has claimed it.
    auto& navigator = PCM91DisplayFieldNavigator::of(session_->commandKey());
    navigator.scrollers.erase(PCM91DisplayFieldScope::pro);
    if (navigator.activeScope == PCM91DisplayFieldScope::pro)
        navigator.activeScope.reset();
}

void ProPagesView::showPage(int page)
{
    page_ = std::clamp(page, 0, 2);
    defaults_->set(pageKey, int64_t(page_));
    // Without a notification, so that selecting the button from code does not call onClick and
    // enter showPage() again.
    pageButtons_[size_t(page_)]->setToggleState(true, juce::dontSendNotification);
    // Dropping both views forces refresh() to build the new page from nothing, even when the same
    // page is chosen again. The scroll position is reset afterwards, once the content has its new
    // height.
    sections_.reset();
    inspector_.reset();
    refresh();
    viewport_.setViewPosition(0, 0);
}

void ProPagesView::setShowsPagePicker(bool shows)
{
    showsPagePicker_ = shows;
    for (auto& button : pageButtons_)
        button->setVisible(shows);
    resized();
}

void ProPagesView::setAccessories(Accessory aboveEffectPage, Accessory belowEveryPage)
{
    // The components are held as plain pointers and stay the caller's, so they must outlive their
    // use here. A component must come with its height function, because stackContent() calls it
    // and an empty std::function throws.
    above_ = std::move(aboveEffectPage);
    below_ = std::move(belowEveryPage);
    for (auto* accessory : {above_.component, below_.component})
        if (accessory)
            content_->addAndMakeVisible(*accessory);
    layoutContent();
}

std::vector<EditorParameterMetadata> ProPagesView::pageParameters() const
{
    const auto type = page_ == 0 ? PCMParameterType::patchable : PCMParameterType::nonPatchable;
    std::vector<EditorParameterMetadata> result;
    for (auto& m : EditorParameterMetadata::activeParameters(session_->editorMetadata()))
        if (m.key.type == uint8_t(type))
            result.push_back(std::move(m));
    return result;
}

void ProPagesView::refresh()
{
    caption_.setVisible(page_ == 1);
    if (page_ == 2) {
        if (!inspector_) {
            inspector_ = std::make_unique<RawParameterInspectorView>(*session_, tempoMemory_);
            content_->addAndMakeVisible(*inspector_);
        }
        inspector_->refresh();
    } else {
        auto parameters = pageParameters();
        auto layout = page_ == 0 ? session_->pcmMatrixLayout() : std::nullopt;
        // A rebuild loses the matrix's own state, such as an open editor, so it happens just when
        // the parameters or the layout differ from those last built. A mere change of values takes
        // the other branch and updates the existing cards.
        if (!sections_ || parameters != sectionsParameters_ || layout != sectionsLayout_) {
            // The old matrix is destroyed before its successor is constructed; assigning directly
            // would let both exist for a moment.
            sections_.reset();
            std::optional<std::vector<PCMMatrixLayout::Row>> rows;
            if (layout)
                rows = layout->rows;
            sections_ =
                std::make_unique<ParameterSectionsView>(*session_, *defaults_, queue_, tempoMemory_, parameters, rows);
            // Set after construction, so cells built by the constructor do not trigger a layout;
            // the call at the end of refresh() covers them.
            sections_->onCellsChanged = [this] { layoutContent(); };
            content_->addAndMakeVisible(*sections_);
            // Moved only now because the constructor above still needed the list. The two stored
            // values are what the next refresh compares against.
            sectionsParameters_ = std::move(parameters);
            sectionsLayout_ = std::move(layout);
        } else {
            sections_->refresh();
        }
    }
    // Runs after the branch above, so on pages 0 and 1 the list tested is the current one. On page
    // 2 it may be left over from an earlier page, which is why the page number is tested first.
    offlineNote_.setVisible(page_ != 2 && sectionsParameters_.empty() && session_->effect() && session_->offlineMode());
    updateNavigatorScope();
    layoutContent();
}

void ProPagesView::updateNavigatorScope()
{
    auto& navigator = PCM91DisplayFieldNavigator::of(session_->commandKey());
    if (isShowing() && page_ != 2 && session_->effect())
        navigator.activeScope = PCM91DisplayFieldScope::pro;
    else if (navigator.activeScope == PCM91DisplayFieldScope::pro)
        navigator.activeScope.reset();
}

void ProPagesView::visibilityChanged()
{
    updateNavigatorScope();
}

void ProPagesView::layoutContent()
{
    // Visibility has to be settled before measuring, since stackContent() skips a hidden accessory
    // and would otherwise return the wrong height.
    if (above_.component)
        above_.component->setVisible(page_ == 0 && session_->effect());
    // The scroll bar takes its place beside the page whenever the page is taller than the view, so
    // that the grid keeps its right margin beside it; the width is decided before the viewport
    // shows or hides the bar, which does not lay the page out again.
    const auto size = contentSizeBesideScrollBar(viewport_, [this](int width) { return stackContent(width, false); });
    stackContent(size.x, true);
    // Resizing the content calls layoutContent() again through Content::resized(). That inner pass
    // finds the size already right and stops there.
    if (content_->getWidth() != size.x || content_->getHeight() != size.y)
        content_->setSize(size.x, size.y);
}

int ProPagesView::stackContent(int contentWidth, bool place)
{
    // At least 1, so that a view not yet given a size does not pass a zero or negative width to
    // the height functions. A content width of 600 gives 576.
    const int width = std::max(1, contentWidth - 2 * margin);
    const auto put = [place](juce::Component& c, juce::Rectangle<int> bounds) {
        if (place)
            c.setBounds(bounds);
    };
    // y is the top of the next part. With an accessory 100 high and a matrix 400 high, they start
    // at 12 and 118, y reaches 518, and the returned height is 530 with the bottom margin.
    int y = margin;
    if (above_.component && above_.component->isVisible()) {
        const int h = above_.height(width);
        put(*above_.component, {margin, y, width, h});
        y += h + 6;
    }
    if (sections_) {
        const int h = sections_->getHeightForWidth(width);
        put(*sections_, {margin, y, width, h});
        y += h;
    }
    if (offlineNote_.isVisible()) {
        put(offlineNote_, {margin, y, width, 36});
        y += 36;
    }
    if (inspector_) {
        const int h = inspector_->getHeightForWidth(width);
        put(*inspector_, {margin, y, width, h});
        y += h;
    }
    if (caption_.isVisible()) {
        y += 8;
        put(caption_, {margin, y, width, 18});
        y += 18;
    }
    if (below_.component) {
        // Leaves 9 pixels above the lower accessory and 4 below it. Its visibility is not tested,
        // so its room is kept on each page.
        y += 4 + 1 + 4;
        const int h = below_.height(width);
        put(*below_.component, {margin, y, width, h});
        y += h + 4;
    }
    return y + margin;
}

void ProPagesView::resized()
{
    // A hidden picker gives its 42 pixels to the viewport. The buttons are still given bounds, so
    // they are in place when shown again.
    const int pickerSpace = showsPagePicker_ ? pickerHeight + 12 : 0;
    auto area = getLocalBounds().reduced(margin, 0);
    auto picker =
        area.removeFromTop(pickerHeight + 12).withSizeKeepingCentre(std::min(area.getWidth(), 420), pickerHeight);
    // The picker is at most 420 wide and centred: a view 600 wide gives three slots of 140, and
    // one 300 wide gives slots of 92.
    const int w = picker.getWidth() / 3;
    for (auto& button : pageButtons_)
        button->setBounds(picker.removeFromLeft(w).reduced(2, 2));
    viewport_.setBounds(getLocalBounds().withTrimmedTop(pickerSpace));
    // Resizing the viewport does not resize its content, so the content is fitted to the new width
    // here.
    layoutContent();
}

void ProPagesView::paint(juce::Graphics& g)
{
    g.fillAll(PCM91Theme::colour(PCM91Palette::backgroundPanel));
}

} // namespace ostrel
