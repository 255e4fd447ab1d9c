/*
 * Shows the loaded effect for editing: a header and a row of actions above either the Go page or
 * the Pro pages. Changes in the session, the presentation, the page's own state and the window
 * lead to refresh(), which reads them all anew, sets texts and visibility and ends in resized(),
 * whose layout depends on what is visible. The mode and page buttons, Quick Library and Effect
 * Info only change the state, and the next refresh() carries that out. The Pro pages are built on
 * first need and then kept.
 */
#include "ui/edit/EffectEditorView.h"
#include "ui/window/PCM91ZoomCornerControl.h"

#include "editor/controls/PCM91Palette.h"
#include "editor/presentation/CantorelKeyHooks.h"
#include "editor/presentation/CantorelPresentationModel.h"
#include "editor/presentation/ContentViewDocuments.h"
#include "editor/presentation/ContentViewState.h"
#include "editor/presentation/PCM91DisplayFieldNavigator.h"
#include "editor/presentation/PCM91PresetHeaderModel.h"
#include "editor/session/EditorSessionView.h"
#include "platform/UserDefaults.h"
#include "ui/controls/ScrollBarWidth.h"
#include "ui/controls/OptionClickResetArea.h"
#include "ui/controls/Ostrel91AutomationMarker.h"
#include "ui/controls/PCM91Theme.h"
#include "ui/controls/TempoPlainScalarObserver.h"
#include "ui/edit/ComparisonSnapshotsView.h"
#include "ui/edit/CreativeRandomControls.h"
#include "ui/edit/PCM91EffectInfoPopover.h"
#include "ui/edit/PCM91HeaderView.h"
#include "ui/edit/PCM91MetadataStatusStrip.h"
#include "ui/edit/SimpleSoftRowView.h"
#include "ui/edit/SoftRowControlCard.h"
#include "ui/window/ContentHost.h"
#include "ui/commands/PCM91NativePresetMenu.h"
#include "ui/device/PCM91ReadProgressBar.h"
#include "ui/device/PCM91ReadStateDot.h"
#include "ui/parameters/ProPagesView.h"

#include <algorithm>
#include <iterator>

namespace ostrel {
namespace {

using Model = PCM91PresetHeaderModel;
constexpr int inset = 12;
constexpr int rowHeight = 28;
constexpr int compactRowHeight = 40;
constexpr int lineGap = 8;
// Shared by Go and Pro in equal halves, 95 each.
constexpr int modesWidth = 190;
// Narrower than this the metadata status breaks into too many short lines to be read at a glance.
constexpr int statusReadableWidth = 150;
constexpr const char* quickLibraryHelp = "Quickly search and load PCM or Native Presets without leaving Edit "
                                         "(Ctrl+L; ↑ ↓ choose, Return loads, Esc closes)";

juce::Colour palette(const PCM91Colour& colour)
{
    return PCM91Theme::colour(colour);
}

// The char pointer constructor of juce::String is meant for ASCII, so text that may hold other
// characters has to go through here.
juce::String utf8(const std::string& text)
{
    return juce::String::fromUTF8(text.c_str());
}

// Works on whichever component holds the keyboard focus, even one outside this page; with none
// focused it does nothing.
void resignFocus()
{
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
        focused->giveAwayKeyboardFocus();
}

} // namespace

// ADJUST above the "Effect" page's matrix, with the parameters the preset patches to it.
class EffectEditorView::ProAdjustBlock final : public juce::Component {
public:
    // The card starts with an empty ADJUST. update() passes the same inputs again with the
    // effect's own ADJUST in that place, so the two sets must be kept alike.
    explicit ProAdjustBlock(EditorSessionView& session)
        : card_(session, SoftRowControlCard::Inputs{std::nullopt, {4, {}, true, std::nullopt}, false, true})
    {
        addAndMakeVisible(card_);
        summary_.setFont(PCM91Theme::captionFont(false));
        summary_.setColour(juce::Label::textColourId, palette(PCM91Palette::mutedSteel));
        summary_.setJustificationType(juce::Justification::topLeft);
        // Keeps the label from squeezing its text to fit. Together with the missing border below,
        // this makes the measurement in summaryHeight() hold: the text has the full width and its
        // natural size.
        summary_.setMinimumHorizontalScale(1.0f);
        summary_.setBorderSize({});
        summary_.setTooltip("The parameters a patch connects to ADJUST in this preset. Turning ADJUST moves them; "
                            "the PCM then shows their patched value.");
        addAndMakeVisible(summary_);
    }

    SoftRowControlCard& card() { return card_; }
    std::string summary() const { return summary_.getText().toStdString(); }

    void update(const PCMEffect& effect, const std::string& summary)
    {
        card_.setInputs({std::nullopt, {4, effect.adjust, true, std::nullopt}, false, true});
        // The label's height depends on its text, so a new text needs a new layout even when the
        // block keeps its size. An unchanged text costs neither.
        if (summary_.getText() != utf8(summary)) {
            summary_.setText(utf8(summary), juce::dontSendNotification);
            resized();
        }
    }

    // Must add up the same pieces as resized(). A card of 80 with a text line of 13 gives 80 + 4 +
    // 13 = 97, or 110 when the summary takes two lines.
    int heightForWidth(int width) const { return card_.preferredHeight() + spacing + summaryHeight(width); }

    void resized() override
    {
        auto area = getLocalBounds();
        card_.setBounds(area.removeFromTop(card_.preferredHeight()));
        area.removeFromTop(spacing);
        summary_.setBounds(area.removeFromTop(summaryHeight(getWidth())));
    }

private:
    static constexpr int spacing = 4;

    // One line, or two when the destinations do not fit in one; never more.
    int summaryHeight(int width) const
    {
        // The text is measured as a single line. At a width of 200, a text of 300 gets two lines,
        // and so does one of 700; an empty text still gets one, so the block does not collapse.
        // The lower bound of 1 covers a block that has no width yet.
        const auto font = summary_.getFont();
        const int lineHeight = int(std::ceil(font.getHeight()));
        const bool wraps = font.getStringWidthFloat(summary_.getText()) > float(std::max(1, width));
        return lineHeight * (wraps ? 2 : 1);
    }

    SoftRowControlCard card_;
    juce::Label summary_;
};

// While Effect Info is open, a press anywhere else in its window closes it, as a popover does. The
// window's menu bar is left out: its Effect Info item toggles the popover, and a press that opened
// the menu must not close what the item would then open again. Menus are windows of their own.
class EffectEditorView::OutsideClickCloser final : public juce::MouseListener {
public:
    OutsideClickCloser(juce::Component& popover, std::function<void()> close)
        : popover_(&popover), close_(std::move(close))
    {
        // A global listener hears presses on every component of the application, hence the tests
        // in mouseDown(). The destructor has to take it off again, or the desktop would call an
        // object that is gone.
        juce::Desktop::getInstance().addGlobalMouseListener(this);
    }
    ~OutsideClickCloser() override { juce::Desktop::getInstance().removeGlobalMouseListener(this); }

    void mouseDown(const juce::MouseEvent& event) override
    {
        auto* target = event.eventComponent;
        if (!popover_ || target == nullptr || target == popover_.getComponent() || popover_->isParentOf(target))
            return;
        // A press in another window of the same process, such as a second editor, leaves this
        // popover open.
        if (target->getTopLevelComponent() != popover_->getTopLevelComponent())
            return;
        // The press may land on a child of the menu bar, so the search goes up through all
        // parents.
        for (auto* c = target; c != nullptr; c = c->getParentComponent())
            if (dynamic_cast<juce::MenuBarComponent*>(c) != nullptr)
                return;
        // Only asks the state to close Effect Info; showEffectInfo(false) later destroys the
        // popover and this listener together.
        close_();
    }

private:
    // Becomes null when the popover is deleted, so a press that arrives afterwards is ignored.
    juce::Component::SafePointer<juce::Component> popover_;
    std::function<void()> close_;
};

// The session, defaults, presentation and main queue are dereferenced without a test and must be
// set. The window and the host may be null, and a missing tempo memory is replaced by a new one.
// Children are added hidden; the refresh() at the end decides which of them show.
EffectEditorView::EffectEditorView(Services services)
    : services_(std::move(services)),
      tempoMemory_(services_.tempoMemory ? services_.tempoMemory : std::make_shared<TempoPlainScalarMemory>()),
      refresh_(*services_.mainQueue, [this] { refresh(); })
{
    // It fills its whole bounds with an opaque colour: nothing under it needs painting.
    setOpaque(true);
    auto& session = *services_.session;
    auto& defaults = *services_.defaults;
    state_ = std::make_unique<EffectEditorState>(defaults, *services_.presentation);
    // Taken before the first refresh(), so that the mode the page starts in does not count as a
    // switch and take the keyboard focus away.
    wasProModeActive_ = state_->isProModeActive();
    addChildComponent(actionsRegion_);

    addChildComponent(noEffect_);
    placeholderDot_ = std::make_unique<PCM91ReadStateDot>();
    addChildComponent(*placeholderDot_);
    placeholderProgress_ = std::make_unique<PCM91ReadProgressBar>();
    addChildComponent(*placeholderProgress_);

    // The header stores its height and collapsed state under this page's own keys. The defaults
    // are not among the observed objects, so the callback has to schedule the refresh that moves
    // everything below the header.
    header_ = std::make_unique<PCM91HeaderView>(
        PCM91HeaderView::writesFor(session, defaults, EffectEditorState::headerHeightKey,
                                   EffectEditorState::headerCollapsedKey, [this] { refresh_.schedule(); }));
    header_->setComponentID("chrome.preset");
    addChildComponent(*header_);
    dot_ = std::make_unique<PCM91ReadStateDot>();
    addChildComponent(*dot_);
    strip_ = std::make_unique<PCM91MetadataStatusStrip>(session.metadataDiscoveryPresentation(), *services_.mainQueue);
    addChildComponent(*strip_);
    creative_ = std::make_unique<CreativeRandomControls>(session, defaults);
    creative_->setComponentID("chrome.creative-random");
    addChildComponent(*creative_);
    quickLibrary_.setTooltip(juce::String::fromUTF8(quickLibraryHelp));
    quickLibrary_.setTitle("Quick Library");
    quickLibrary_.onClick = [this] {
        // The popover may have closed by itself while the state still counts it as open. Toggling
        // then would only turn the state off, and the click would seem to do nothing; settling
        // first makes the toggle open it.
        settleQuickLibrary();
        state_->toggleQuickLibrary();
    };
    addChildComponent(quickLibrary_);
    nativePresets_.setButtonText(juce::String::fromUTF8("♫"));
    nativePresets_.setColour(juce::TextButton::textColourOffId, PCM91Theme::colour(PCM91Palette::actionGreen));
    nativePresets_.setTitle("Native Presets");
    nativePresets_.setTooltip(juce::String::fromUTF8("NATIVE PRESETS · Open a file, load a saved preset directly, save "
                                                     "the current sound, or show the presets folder."));
    // The items are gathered at each click, so the menu lists the files the session knows at that
    // moment.
    nativePresets_.onClick = [this] {
        pcm91NativePresetMenu(nativePresetMenuItems())
            .showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&nativePresets_));
    };
    addChildComponent(nativePresets_);
    const auto modeHelp = "Go shows ADJUST and the Soft Row, like Go mode on the VOR 91. Pro shows the complete "
                          "parameter matrix, like Pro mode.";
    for (auto* button : {&goButton_, &proButton_}) {
        button->setClickingTogglesState(true);
        // Go and Pro have a group of their own, apart from the page buttons' group 26. All five
        // share one parent, so with a single group choosing a page would release Go or Pro.
        button->setRadioGroupId(25);
        button->setTooltip(modeHelp);
        addChildComponent(*button);
    }
    // The click only records the choice. Which page shows, and which button looks pressed, follows
    // from the state in refresh().
    goButton_.onClick = [this] { state_->selectMode(CantorelDetailMode::simple); };
    proButton_.onClick = [this] { state_->selectMode(CantorelDetailMode::expert); };
    for (int i = 0; i < 3; ++i) {
        auto button = std::make_unique<juce::TextButton>(EffectEditorState::pageTitles[i]);
        button->setClickingTogglesState(true);
        button->setRadioGroupId(26);
        button->onClick = [this, i] { state_->selectPage(i); };
        addChildComponent(*button);
        pageButtons_.push_back(std::move(button));
    }
    refreshLabels_.setButtonText(juce::String::fromUTF8("⟳"));
    refreshLabels_.setTitle("Refresh labels");
    refreshLabels_.setTooltip("Refresh parameter labels from VOR 91");
    refreshLabels_.onClick = [this] { services_.session->refreshParameterMetadata(); };
    addChildComponent(refreshLabels_);
    compactTitle_.setFont(juce::Font(12.0f, juce::Font::bold));
    // Without a border the label needs just the width of its text, which is what resized()
    // measures to set the mark right behind it.
    compactTitle_.setBorderSize({});
    addChildComponent(compactTitle_);
    compactMark_.setText("*", juce::dontSendNotification);
    // resized() measures the mark with the title's font, so the two must stay the same.
    compactMark_.setFont(compactTitle_.getFont());
    compactMark_.setBorderSize({});
    addChildComponent(compactMark_);
    compactDescription_.setFont(juce::Font(10.0f));
    compactDescription_.setColour(juce::Label::textColourId, juce::Colours::white.withAlpha(0.55f));
    // A long description is cut rather than squeezed; its tooltip carries the whole text.
    compactDescription_.setMinimumHorizontalScale(1.0f);
    compactDescription_.setBorderSize({});
    addChildComponent(compactDescription_);

    go_ = std::make_unique<SimpleSoftRowView>(session, defaults, *services_.mainQueue, tempoMemory_,
                                              [this] { state_->openExpert(); }, services_.host);
    go_->setComponentID("content");
    // The Go page's tempo switches return to the plain values of the sound now shown.
    goTempoObserver_ = std::make_unique<TempoPlainScalarObserver>(
        *go_, *services_.mainQueue, std::make_shared<EditorSessionTempoSource>(services_.session), tempoMemory_);
    goViewport_.setComponentID("viewport");
    // False leaves the ownership with go_; otherwise the viewport would delete the page as well.
    goViewport_.setViewedComponent(go_.get(), false);
    // Only a vertical bar: layoutGo() fits the page's width to the view, so there is nothing to
    // scroll sideways.
    goViewport_.setScrollBarsShown(true, false);
    addChildComponent(goViewport_);

    // Whatever the page shows from a source not observed here needs a refresh scheduled by hand,
    // as the header does.
    refresh_.observe(session.objectWillChange());
    refresh_.observe(services_.presentation->objectWillChange());
    refresh_.observe(state_->objectWillChange());
    if (services_.window)
        refresh_.observe(services_.window->objectWillChange());
    // The navigator is found by the session's command key and is not owned here, so the entry
    // guards itself with a SafePointer and the destructor erases it.
    PCM91DisplayFieldNavigator::of(services_.session->commandKey()).scrollers[PCM91DisplayFieldScope::go] =
        [safe = juce::Component::SafePointer<EffectEditorView>(this)](const std::string& scrollID) {
            if (!safe)
                return;
            // The scroll id is a slot's id written as text; an unknown one leaves the view where
            // it is. The card is placed 12 below the top edge: a card at 200 scrolls to 188, one
            // at 5 to 0 and not to -7.
            const auto& slots = safe->go_->slots();
            for (size_t i = 0; i < slots.size(); ++i)
                if (std::to_string(slots[i].id) == scrollID)
                    if (auto* card = safe->go_->entryCard(i))
                        safe->goViewport_.setViewPosition(0, std::max(0, card->getY() - inset));
        };
    // Sets up the first state without waiting for a change to be announced.
    refresh();
}

EffectEditorView::~EffectEditorView()
{
    // The popover lies in a parent outside this view and its callbacks use this object, so it must
    // be taken down while the view still exists.
    showEffectInfo(false);
    // The hooks and the navigator are reached through the session's command key, not owned by the
    // view, so what it registered there has to be cleared.
    auto& hooks = CantorelKeyHooks::of(services_.session->commandKey());
    hooks.editPageEscape = {};
    auto& navigator = PCM91DisplayFieldNavigator::of(services_.session->commandKey());
    navigator.scrollers.erase(PCM91DisplayFieldScope::go);
    navigator.activeScope.reset();
}

// Without a window the answer is no.
bool EffectEditorView::carriesAutomationMarkers() const
{
    return services_.window && services_.window->flavor == EditorFlavor::plugin;
}

// Null until materializePro() has run.
SoftRowControlCard* EffectEditorView::proAdjustCard()
{
    return proAdjust_ ? &proAdjust_->card() : nullptr;
}

std::string EffectEditorView::proAdjustSummary() const
{
    return proAdjust_ ? proAdjust_->summary() : std::string();
}

juce::Button& EffectEditorView::modeButton(CantorelDetailMode mode)
{
    return mode == CantorelDetailMode::simple ? goButton_ : proButton_;
}

bool EffectEditorView::isCompactChromeShown() const
{
    return services_.presentation->zoomTier.get() == CantorelZoomTier::compact;
}

std::string EffectEditorView::compactTitle() const
{
    return compactTitle_.getText().toStdString();
}

std::string EffectEditorView::compactTooltip() const
{
    return compactTooltip_;
}

// The page can come into sight in two ways, by being made visible or by being put into a parent
// that already is. Both callbacks therefore lead to appeared(), which does its work only once.
void EffectEditorView::visibilityChanged()
{
    if (isShowing())
        appeared();
}

void EffectEditorView::parentHierarchyChanged()
{
    if (isShowing())
        appeared();
}

void EffectEditorView::appeared()
{
    if (appeared_)
        return;
    appeared_ = true;
    // Answers false once the view is gone, so that a late Escape counts as not handled here.
    CantorelKeyHooks::of(services_.session->commandKey()).editPageEscape = [safe = juce::Component::SafePointer<EffectEditorView>(this)] {
        return safe && safe->handleEscape();
    };
    // A request made before the page existed is served once it does.
    services_.mainQueue->async([safe = juce::Component::SafePointer<EffectEditorView>(this)] {
        if (safe)
            safe->handleViewRequest();
    });
    // Quick Library and the navigator's scope depend on isShowing(), so an earlier refresh, made
    // before the page was on screen, could not settle them.
    refresh();
}

// Can be called more than once for the same request, from the queue and from refresh(): the first
// call clears it and later ones find nothing to do.
void EffectEditorView::handleViewRequest()
{
    if (!services_.window)
        return;
    const auto request = services_.window->editorViewRequest.get();
    if (!request)
        return;
    // Cleared before it is served, so that a refresh caused by serving it does not serve it again.
    // The copy taken above is what makes this possible.
    services_.window->editorViewRequest = std::nullopt;
    // The state should judge the request knowing whether the library is really still open.
    settleQuickLibrary();
    state_->serve(*request, services_.session->effect().has_value());
}

bool EffectEditorView::handleEscape()
{
    // Otherwise the state could take this Escape for a library that has already gone.
    settleQuickLibrary();
    return state_->handleEscape();
}

// The window hosts the Quick Library over all of its content; the page asks for it and takes it
// back. The popover can also go by itself (its own Esc, a click on its close button), which the
// page learns of when it next looks.
void EffectEditorView::settleQuickLibrary()
{
    // Concerns only a library this page opened; one opened by another route is left alone. A
    // missing host counts as closed.
    auto* content = services_.host;
    if (quickLibraryOpenedHere_ && (!content || !content->isQuickLibraryShown())) {
        quickLibraryOpenedHere_ = false;
        // Writing only when needed keeps refresh(), which calls this each time, from touching a
        // state it observes.
        if (state_->showingQuickLibrary.get())
            state_->showingQuickLibrary = false;
    }
}

// Reads the session's present context and effect, so it belongs after a load has taken effect.
// That is why the callers here run it from a load's callback and not right after asking for the
// load.
void EffectEditorView::resetTempoMemory()
{
    tempoMemory_->reset(services_.session->tempoPlainScalarContext(), services_.session->effect());
}

// A preset loaded from here stays on the Edit page; opening a file or saving goes through the
// window's documents like the toolbar's menu does.
PCM91NativePresetMenuItems EffectEditorView::nativePresetMenuItems()
{
    auto& session = *services_.session;
    PCM91NativePresetMenuItems items;
    items.files = session.nativePresetFiles();
    items.downloading = session.nativePresetsDownloading();
    items.hasEffect = session.effect().has_value();
    // Without a host the commands keep their default value; the file list and loading do not
    // depend on it.
    if (auto* content = services_.host)
        items.commands = content->documents().nativePresetCommands();
    items.load = [safe = juce::Component::SafePointer<EffectEditorView>(this)](const NativePresetLibraryItem& item) {
        if (!safe)
            return;
        // The view can disappear between the choice in the menu and the end of the load, so both
        // closures test their own SafePointer.
        safe->services_.session->openNativePreset(item.document.preset, [safe] {
            if (safe)
                safe->resetTempoMemory();
        });
    };
    return items;
}

// Brings the popover in line with what is wanted, and may be called at every refresh: when it is
// already as asked, neither branch runs.
void EffectEditorView::showQuickLibrary(bool show)
{
    auto* content = services_.host;
    if (!content)
        return;
    if (show && !content->isQuickLibraryShown()) {
        quickLibraryOpenedHere_ = true;
        const auto safe = juce::Component::SafePointer<EffectEditorView>(this);
        content->showQuickLibrary(
            [safe] {
                if (!safe)
                    return;
                safe->resetTempoMemory();
                safe->state_->showingQuickLibrary = false;
            },
            [safe](std::function<void()> then) {
                // Hands on work that has to wait until the library has closed.
                if (safe)
                    safe->closeQuickLibrary(std::move(then));
            });
    } else if (!show && quickLibraryOpenedHere_) {
        quickLibraryOpenedHere_ = false;
        content->closeQuickLibrary();
    }
}

// The delayed closure holds only the follow-up and not the view, so it runs even if the page has
// gone by then. An empty function is allowed.
void EffectEditorView::closeQuickLibrary(std::function<void()> then)
{
    state_->showingQuickLibrary = false;
    // The popover goes with the refresh this change schedules; the sheet follows once it has.
    services_.mainQueue->asyncAfter(quickLibraryCloseDelay, [then = std::move(then)] {
        if (then)
            then();
    });
}

// Does its work once; later calls return at once. The pages are then kept when the user goes back
// to Go.
void EffectEditorView::materializePro()
{
    if (pro_)
        return;
    auto& session = *services_.session;
    pro_ = std::make_unique<ProPagesView>(services_.session, services_.defaults, *services_.mainQueue, tempoMemory_);
    // The page buttons in this view's own row take the picker's place.
    pro_->setShowsPagePicker(false);
    proAdjust_ = std::make_unique<ProAdjustBlock>(session);
    proSnapshots_ =
        std::make_unique<ComparisonSnapshotsView>(session, *services_.defaults, *services_.mainQueue, services_.host);
    if (carriesAutomationMarkers()) {
        // Markers are attached only for the plug-in window. The decision is made here once, when
        // the pages are built.
        proAdjustMarker_ = Ostrel91AutomationMarker::attach(proAdjust_->card(), PCM91PluginAutomationTarget::adjust());
        proSnapshots_->setCarriesAutomationMarker(true);
    }
    // Both accessories must exist by now, since plain pointers are passed and this view goes on
    // owning them. Their heights are given as functions because they depend on the width the pages
    // have to offer.
    pro_->setAccessories({proAdjust_.get(), [this](int w) { return proAdjust_->heightForWidth(w); }},
                         {proSnapshots_.get(), [this](int w) { return proSnapshots_->getHeightForWidth(w); }});
    addChildComponent(*pro_);
}

// Safe to repeat at any time, as it compares or sets values without counting on what changed. The
// visibility set here must be complete before resized() runs, because the layout skips what is
// hidden.
void EffectEditorView::refresh()
{
    auto& session = *services_.session;
    const auto& presentation = *services_.presentation;
    const auto& effect = session.effect();
    const bool expertView = presentation.effectiveViewMode.get() == CantorelViewMode::expert;
    const bool compact = isCompactChromeShown();
    // Must come before the next line. After the library closed by its own Esc, the state still
    // says open, and showQuickLibrary(true) would bring it straight back.
    settleQuickLibrary();
    // Losing the effect or hiding the page closes the library, even while the state still asks for
    // it.
    showQuickLibrary(state_->showingQuickLibrary.get() && effect.has_value() && isShowing());
    const bool pro = state_->isProModeActive();

    // Before the page has appeared the request is left pending, and appeared() sees to it.
    if (services_.window && services_.window->editorViewRequest.get() && appeared_)
        handleViewRequest();
    // Focus is given up only at a real change of mode. Refreshes also come while the user types,
    // and those must not interrupt the typing.
    if (pro != wasProModeActive_) {
        resignFocus();
        wasProModeActive_ = pro;
    }
    if (state_->page.get() != shownPage_) {
        // A negative value means that no page was shown yet, so the first page is not taken for a
        // switch.
        if (shownPage_ >= 0)
            resignFocus();
        shownPage_ = state_->page.get();
    }
    // A hidden page must not claim the scope, which others with the same command key may be using.
    if (isShowing())
        PCM91DisplayFieldNavigator::of(services_.session->commandKey()).activeScope = state_->navigatorScope(effect.has_value());

    // Without an effect a placeholder stands in for the page; its dot shows only while the current
    // buffer is being read, and the progress bar in addition needs full zoom and the expert view.
    noEffect_.setVisible(!effect);
    placeholderDot_->setVisible(!effect && session.isReadingCurrentBuffer());
    placeholderDot_->setReading(true);
    placeholderProgress_->setVisible(placeholderDot_->isVisible()
                                     && presentation.zoomTier.get() == CantorelZoomTier::full && expertView);

    const auto facts = session.presetFacts();
    const auto location = Model::presetLocation(facts);
    bool compactMarkShown = false;
    // Without an effect the old texts stay in place, which does not show because everything
    // carrying them is hidden below.
    if (effect) {
        const auto inputs = PCM91HeaderView::inputsFor(session, *services_.defaults, EffectEditorState::headerHeightKey,
                                                       EffectEditorState::headerCollapsedKey);
        // Unchanged inputs are not set again, since most refreshes have nothing to do with the
        // header.
        if (inputs != header_->inputs())
            header_->setInputs(inputs);

        const auto title = Model::compactTitle(location, effect->name);
        const auto mark = Model::modificationMark(facts.modification);
        const auto titleColour = facts.isEditingRegisterPreset ? palette(PCM91Palette::modifiedViolet)
                                                               : palette(PCM91Palette::accentCyan);
        compactTitle_.setText(utf8(title), juce::dontSendNotification);
        compactTitle_.setColour(juce::Label::textColourId, titleColour);
        compactTooltip_ = title + mark.tooltipSuffix;
        compactTitle_.setTooltip(utf8(compactTooltip_));
        if (mark.mark)
            compactMark_.setColour(juce::Label::textColourId, PCM91HeaderView::colourOf(*mark.mark, titleColour));
        compactMark_.setTooltip(utf8(compactTooltip_));
        compactMarkShown = mark.mark.has_value();
        compactDescription_.setText(utf8(facts.factoryPresetDescription), juce::dontSendNotification);
        compactDescription_.setTooltip(utf8(facts.factoryPresetDescription));
    }
    // Compact swaps the header, status strip and switches for a title with mark, a description and
    // the ♫ button. The dot, the Creative buttons and Quick Library show in both forms, and
    // without an effect none of them do.
    header_->setVisible(effect && !compact);
    dot_->setVisible(effect.has_value());
    dot_->setReading(session.isReadingCurrentBuffer());
    strip_->setVisible(effect && !compact && expertView);
    strip_->setReading(session.isReadingCurrentBuffer(),
                       presentation.zoomTier.get() == CantorelZoomTier::full && expertView);
    creative_->setVisible(effect.has_value());
    creative_->refresh();
    quickLibrary_.setVisible(effect.has_value());
    // Compact, the button is a magnifying glass alone; its title still names it.
    quickLibrary_.setButtonText(compact ? juce::String() : "Quick Library");
    PCM91Theme::setLeadingSymbol(quickLibrary_, compact ? PCM91Theme::LeadingSymbol::magnifyingGlass
                                                        : PCM91Theme::LeadingSymbol::none);
    nativePresets_.setVisible(effect && compact);
    goButton_.setVisible(effect && !compact && expertView);
    proButton_.setVisible(effect && !compact && expertView);
    // The buttons show the preferred mode, while the page shown below follows isProModeActive().
    // Setting them without notification keeps onClick from writing the choice back into the state.
    const auto mode = state_->preferredEditMode();
    goButton_.setToggleState(mode == CantorelDetailMode::simple, juce::dontSendNotification);
    proButton_.setToggleState(mode == CantorelDetailMode::expert, juce::dontSendNotification);
    for (int i = 0; i < 3; ++i) {
        pageButtons_[size_t(i)]->setVisible(effect && !compact && expertView && pro);
        pageButtons_[size_t(i)]->setToggleState(state_->page.get() == i, juce::dontSendNotification);
    }
    refreshLabels_.setVisible(effect && !compact && expertView);
    compactTitle_.setVisible(effect && compact);
    compactMark_.setVisible(effect && compact && compactMarkShown);
    compactDescription_.setVisible(effect && compact);

    go_->setOptions({expertView, compact, carriesAutomationMarkers()});
    goViewport_.setVisible(effect && !pro);
    // Only the shown page's cards take Alt-click; the other page stays alive behind it.
    OptionClickResetArea::setSubtreeArmed(goViewport_, !pro);
    // Pro is built when it is first shown, or ahead of that when the state says it has been
    // materialized; in either case only with an effect loaded.
    if (effect && (state_->expertHasMaterialized.get() || pro))
        materializePro();
    // From here on Pro may exist without an effect, so the ADJUST block is updated only when there
    // is one.
    if (pro_) {
        if (pro_->page() != state_->page.get())
            pro_->showPage(state_->page.get());
        if (effect)
            proAdjust_->update(*effect, facts.adjustPatchSummary);
        proSnapshots_->refresh();
        pro_->setVisible(effect && pro);
        OptionClickResetArea::setSubtreeArmed(*pro_, pro);
    }
    // The effect has to be part of the condition, as showEffectInfo(true) reads it without a test.
    showEffectInfo(state_->showingEffectInfo.get() && effect.has_value());
    // Called directly because JUCE calls resized() only when the size changes, while here
    // visibility, texts or the header's height may have.
    resized();
}

juce::Rectangle<int> EffectEditorView::effectInfoAnchor()
{
    return isCompactChromeShown() ? compactTitle_.getBounds().getUnion(compactDescription_.getBounds())
                                  : header_->getBounds();
}

// Opens, updates and places the popover, so it can be called again while it is open. Showing
// requires an effect.
void EffectEditorView::showEffectInfo(bool show)
{
    if (!show) {
        if (effectInfo_) {
            // The listener goes first, so that no press is watched for a popover that is being
            // taken down.
            effectInfoCloser_.reset();
            if (effectInfoParent_)
                effectInfoParent_->removeChildComponent(effectInfo_.get());
            effectInfo_.reset();
        }
        return;
    }
    auto& session = *services_.session;
    const auto& effect = session.effect();
    const auto facts = session.presetFacts();
    const PCM91EffectInfoPopover::Inputs inputs{effect->name, Model::presetLocation(facts),
                                                 Model::algorithmLine(facts, *effect), facts.factoryPresetDescription,
                                                 facts.factoryPresetAdjustDescription};
    if (!effectInfo_) {
        // Over the window's content, so that it lies above every page and the plug-in places it too.
        juce::Component* parent = services_.host ? &services_.host->overlayParent() : nullptr;
        // With no parent at all, getTopLevelComponent() gives the view itself, so there is always
        // something to hold the popover.
        if (!parent)
            parent = getTopLevelComponent();
        effectInfo_ = std::make_unique<PCM91EffectInfoPopover>(inputs, [this] { state_->closeEffectInfo(); });
        effectInfoParent_ = parent;
        parent->addAndMakeVisible(*effectInfo_);
        effectInfoCloser_ = std::make_unique<OutsideClickCloser>(*effectInfo_, [this] { state_->closeEffectInfo(); });
    } else if (effectInfo_->inputs() != inputs) {
        effectInfo_->setInputs(inputs);
    }
    if (effectInfoParent_) {
        // Anchor and popover have different parents, so the anchor is converted first. One
        // reaching from 12 to 812 with its bottom at 100 centres the popover on 412 with its top
        // at 106. Near an edge constrainedWithin() pushes it back inside, and shrinks it if it is
        // larger than the parent.
        const auto anchor = effectInfoParent_->getLocalArea(this, effectInfoAnchor());
        auto bounds = juce::Rectangle<int>(anchor.getCentreX() - PCM91EffectInfoPopover::width / 2,
                                           anchor.getBottom() + 6, PCM91EffectInfoPopover::width,
                                           effectInfo_->preferredHeight());
        bounds = bounds.constrainedWithin(effectInfoParent_->getLocalBounds());
        effectInfo_->setBounds(bounds);
        // False brings it to the front without taking the keyboard focus.
        effectInfo_->toFront(false);
    }
}

void EffectEditorView::layoutGo()
{
    // The scroll bar takes its place beside the page whenever the page is taller than the view, so
    // that nothing lies under it; the width is decided before the viewport shows the bar.
    const auto [width, height] =
        contentSizeBesideScrollBar(goViewport_, [this](int width) { return go_->getHeightForWidth(width); });
    // Setting an unchanged size would not lay out the page, yet its cards may have changed, so
    // resized() is then called by hand.
    if (go_->getWidth() != width || go_->getHeight() != height)
        go_->setSize(width, height);
    else
        go_->resized();
}

// With titles needing 70, 90 and 110 the result is 330. The narrowest form is used to decide
// whether the row wraps, the comfortable one once the pages have a line of their own.
int EffectEditorView::pagesWidth(bool narrowest)
{
    // Three equal buttons, each as wide as the longest title needs.
    int widest = 0;
    for (const auto& button : pageButtons_)
        widest = std::max(widest, narrowest ? PCM91Theme::narrowestTextButtonWidth(*button)
                                            : button->getBestWidthForHeight(rowHeight));
    return 3 * widest;
}

// Has to match the widths and gaps resized() takes away, and counts only visible groups. Pages
// needing 80 each give 38 + 250 + 200 = 488.
int EffectEditorView::switchesWidth()
{
    int width = 0;
    if (refreshLabels_.isVisible())
        width += 28 + 10;
    if (pageButtons_.front()->isVisible())
        width += pagesWidth(true) + 10;
    if (goButton_.isVisible())
        width += modesWidth + 10;
    return width;
}

// Quick Library takes 110. With Creative buttons of 300 and a visible status this gives 110 + 10 +
// 300 + 10 + 150 = 580; together with switches of 488 that is 1068, so a row of 1000 wraps and one
// of 1100 does not.
int EffectEditorView::actionsWidth()
{
    const int status = strip_->isVisible() ? statusReadableWidth : 0;
    return 110 + 10 + creative_->idealWidth() + 10 + status;
}

void EffectEditorView::resized()
{
    auto area = getLocalBounds().reduced(inset);
    // Nothing but the placeholder is laid out without an effect. The early return also keeps the
    // last lines from placing Effect Info when there is no effect to read.
    if (!services_.session->effect()) {
        noEffect_.setBounds(getLocalBounds());
        placeholderDot_->setBounds(inset, inset, 12, 12);
        placeholderProgress_->setBounds(inset + 12 + 10, inset - 4, PCM91ReadProgressBar::width, 20);
        actionsRegion_.place({});
        return;
    }
    juce::Rectangle<int> actionsFrame;
    if (isCompactChromeShown()) {
        auto row = area.removeFromTop(compactRowHeight).withTrimmedRight(38);
        // Cut from the right end inwards, so the buttons keep their size and the title gets what
        // is left. In a row 40 high a button of 26 has 7 above and below.
        quickLibrary_.setBounds(row.removeFromRight(32).withSizeKeepingCentre(32, 26));
        row.removeFromRight(10);
        nativePresets_.setBounds(row.removeFromRight(32).withSizeKeepingCentre(32, 26));
        row.removeFromRight(10);
        const int creativeWidth = creative_->idealWidth();
        creative_->setBounds(row.removeFromRight(creativeWidth).withSizeKeepingCentre(creativeWidth, 26));
        row.removeFromRight(10);
        // The row of 40 is split into 22 for the title and 18 for the description.
        auto title = row.removeFromTop(row.getHeight() / 2 + 2);
        dot_->setBounds(title.removeFromLeft(12));
        title.removeFromLeft(6);
        // The mark follows the title's text directly, in its own colour.
        const auto font = compactTitle_.getFont();
        const int markWidth = compactMark_.isVisible() ? int(std::ceil(font.getStringWidthFloat("*"))) + 2 : 0;
        // The mark's room is set aside first, so a long title is cut and the mark stays visible.
        // With 200 available and a mark of 8, a text of 250 gets 192; one of 100 gets 101, and the
        // mark follows right there.
        const int titleWidth = std::min(title.getWidth() - markWidth,
                                        int(std::ceil(font.getStringWidthFloat(compactTitle_.getText()))) + 1);
        compactTitle_.setBounds(title.removeFromLeft(titleWidth));
        compactMark_.setBounds(title.removeFromLeft(markWidth));
        compactDescription_.setBounds(row);
    } else {
        header_->setBounds(area.removeFromTop(header_->preferredHeight()));
        area.removeFromTop(inset);
        auto row = area.removeFromTop(rowHeight);
        actionsFrame = row;
        dot_->setBounds(row.removeFromLeft(12));
        row.removeFromLeft(10);
        // The switches (Go/Pro, the Pro pages, the labels' refresh) end the row. Where the row is
        // too short for them beside the actions and a status that can still be read, they take a
        // line of their own under it, so that no button has to cut its text.
        const bool wraps = switchesWidth() + actionsWidth() > row.getWidth();
        // Unless they wrap, the switches are cut from the right end of the row itself, and what
        // remains is handed back to the row further down. When they wrap, the row keeps its full
        // width.
        auto switches = row;
        if (wraps) {
            // The second line moves the pages down by 8 + 28 = 36.
            area.removeFromTop(lineGap);
            switches = area.removeFromTop(rowHeight);
            actionsFrame = actionsFrame.getUnion(switches);
        }
        // Taken from the right in the order refresh, pages, modes, so on screen they read the
        // other way round. A hidden group takes neither width nor gap.
        if (refreshLabels_.isVisible()) {
            refreshLabels_.setBounds(switches.removeFromRight(28));
            switches.removeFromRight(10);
        }
        if (pageButtons_.front()->isVisible()) {
            // On a line of their own the pages have room for their titles at ease.
            const int fitting = std::min(420, switches.getWidth() / 3);
            // With 900 left, the pages get min(420, 300) = 300, or 100 each; with 1500 they stop
            // at 420. On their own line they get at least what their titles comfortably need.
            auto pages = switches.removeFromRight(wraps ? std::max(fitting, pagesWidth(false)) : fitting);
            const int w = pages.getWidth() / 3;
            for (auto& button : pageButtons_)
                button->setBounds(pages.removeFromLeft(w));
            switches.removeFromRight(10);
        }
        if (goButton_.isVisible()) {
            auto modes = switches.removeFromRight(modesWidth);
            goButton_.setBounds(modes.removeFromLeft(modesWidth / 2));
            proButton_.setBounds(modes);
            switches.removeFromRight(10);
        }
        if (!wraps)
            row = switches;
        quickLibrary_.setBounds(row.removeFromRight(110));
        row.removeFromRight(10);
        const int creativeWidth = std::min(creative_->idealWidth(), row.getWidth());
        creative_->setBounds(row.removeFromRight(creativeWidth));
        row.removeFromRight(10);
        // The status comes last and takes what is left between the dot and the Creative buttons,
        // up to its ideal width.
        if (strip_->isVisible())
            strip_->setBounds(row.removeFromLeft(std::min(row.getWidth(), strip_->idealWidth())));
    }
    // Empty in the compact form, where no frame was set.
    actionsRegion_.place(actionsFrame);
    // The negative trims below undo the inset at the sides, so the pages span the whole view: from
    // 12 to 988 back to 0 to 1000.
    area.removeFromTop(inset);
    // The pages scroll above the window's zoom corner, which stands over the bottom right.
    goViewport_.setBounds(area.withTrimmedLeft(-inset)
                              .withTrimmedRight(-inset)
                              .withBottom(getHeight() - PCM91ZoomCornerControl::side - 8));
    // Needs the viewport's new bounds, from which the page's width follows.
    layoutGo();
    // Both pages take the same place; refresh() shows one of them at a time.
    if (pro_)
        pro_->setBounds(goViewport_.getBounds());
    // The anchor moves with the layout, so the popover is placed again at the end.
    // showEffectInfo() does not call back into this method, so this cannot loop.
    if (effectInfo_)
        showEffectInfo(true);
}

// The constructor declares the view opaque, so this must cover every pixel.
void EffectEditorView::paint(juce::Graphics& g)
{
    g.fillAll(palette(PCM91Palette::backgroundPanel));
}

} // namespace ostrel
