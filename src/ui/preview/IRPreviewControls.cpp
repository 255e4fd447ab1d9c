/*
 * Lays out one row of preview controls: a switch, a dry/wet slider with its percentage, a sample
 * menu and a problem mark. The model holds the state. User actions call into it, and the player's
 * change announcements trigger an asynchronous update, while refresh copies the model back into
 * the controls without sending notifications. Choosing a sample can lead from the menu to a modal
 * file panel and on to an alert if the file is refused. Those steps finish later, so their
 * callbacks hold safe pointers to the controls.
 */
#include "ui/preview/IRPreviewControls.h"

#include <cmath>

namespace ostrel {

namespace {

// Used both for drawing the labels and for measuring them in preferredWidth and resized, so the
// reserved widths fit the text.
juce::Font captionFont()
{
    return juce::Font(11.0f);
}

} // namespace

// A borderless button that draws a small symbol: the sample menu's waveform.
class IRPreviewControls::SymbolButton final : public juce::Button {
public:
    // Stays out of keyboard focus, as the switch and the slider do, so using the row does not take
    // focus from a text box being edited.
    SymbolButton() : juce::Button(IRPreviewControlsModel::sampleSymbol) { setWantsKeyboardFocus(false); }

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override
    {
        // Borrows the label text colour, so the symbol follows the look of the captions beside it.
        auto colour = findColour(juce::Label::textColourId);
        if (!isEnabled())
            colour = colour.withMultipliedAlpha(0.4f);
        else if (down || highlighted)
            colour = colour.brighter(0.3f);
        g.setColour(colour);
        // Bars of a waveform, tallest in the middle.
        const auto area = getLocalBounds().toFloat().reduced(3.0f);
        const float heights[] = {0.35f, 0.7f, 1.0f, 0.55f, 0.85f, 0.4f};
        // Each bar fills the middle half of its step. A button of 18 by 18 leaves an area of 12 by
        // 12, so the step is 2, the bars are 1 wide with 1 between them, and the first is 12 *
        // 0.35 = 4.2 high, centred vertically.
        const float step = area.getWidth() / float(std::size(heights));
        for (size_t i = 0; i < std::size(heights); ++i) {
            const float h = area.getHeight() * heights[i];
            g.fillRoundedRectangle(area.getX() + step * float(i) + step * 0.25f, area.getCentreY() - h / 2, step * 0.5f,
                                   h, step * 0.25f);
        }
    }
};

// The compact form's problem mark: an orange warning triangle whose help text is the problem.
class IRPreviewControls::ProblemIcon final : public juce::Component, public juce::SettableTooltipClient {
public:
    ProblemIcon() { setName(IRPreviewControlsModel::problemSymbol); }

    void paint(juce::Graphics& g) override
    {
        const auto area = getLocalBounds().toFloat().reduced(2.0f);
        juce::Path triangle;
        triangle.addTriangle(area.getCentreX(), area.getY(), area.getRight(), area.getBottom(), area.getX(),
                             area.getBottom());
        g.setColour(juce::Colours::orange);
        g.fillPath(triangle);
        g.setColour(juce::Colours::black);
        g.setFont(juce::Font(area.getHeight() * 0.7f, juce::Font::bold));
        // The top quarter is left out because the triangle is too narrow there; the mark sits in
        // the wider part below.
        g.drawText("!", area.withTrimmedTop(area.getHeight() * 0.25f), juce::Justification::centred);
    }
};

// The file browser of the sample panel, whose button says "Choose".
class IRPreviewControls::ChooseBrowser final : public juce::FileBrowserComponent {
public:
    using juce::FileBrowserComponent::FileBrowserComponent;
    juce::String getActionVerb() const override { return IRPreviewControlsModel::panelPrompt; }
};

IRPreviewControls::IRPreviewControls(std::shared_ptr<IRPreviewPlayer> preview, bool compact,
                                     std::function<void()> onUse)
    : model_(std::move(preview), compact, std::move(onUse)), menuButton_(std::make_unique<SymbolButton>()),
      problemIcon_(std::make_unique<ProblemIcon>())
{
    switch_.setButtonText(IRPreviewControlsModel::previewTitle);
    switch_.setTooltip(IRPreviewControlsModel::previewHelp);
    switch_.setWantsKeyboardFocus(false);
    // Passes on the state the button has just toggled to. refresh sets the same button without
    // notification, so it does not come back through here.
    switch_.onClick = [this] { model_.setEnabled(switch_.getToggleState()); };
    addAndMakeVisible(switch_);

    for (auto* label : {&dry_, &wet_, &percent_}) {
        label->setFont(captionFont());
        label->setTooltip(IRPreviewControlsModel::mixHelp);
        label->setBorderSize({});
        addAndMakeVisible(*label);
    }
    dry_.setText(IRPreviewControlsModel::dryLabel, juce::dontSendNotification);
    wet_.setText(IRPreviewControlsModel::wetLabel, juce::dontSendNotification);
    // Digits of one width, so the percentage does not jitter while dragging.
    percent_.setFont(juce::Font(juce::Font::getDefaultMonospacedFontName(), 11.0f, juce::Font::plain));
    percent_.setJustificationType(juce::Justification::centredRight);

    slider_.setSliderStyle(juce::Slider::LinearHorizontal);
    slider_.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    // An interval of 0 makes the slider continuous instead of snapping to steps.
    slider_.setRange(0.0, 1.0, 0.0);
    slider_.setWantsKeyboardFocus(false);
    slider_.setTooltip(IRPreviewControlsModel::mixHelp);
    slider_.onValueChange = [this] {
        // Writes only a real difference, so a position the model already holds is not set again.
        if (slider_.getValue() != model_.wetMix())
            model_.setWetMix(slider_.getValue());
    };
    // The model gets each value during the drag and is told separately when the drag ends.
    slider_.onDragEnd = [this] { model_.endWetMixDrag(); };
    addAndMakeVisible(slider_);

    menuButton_->onClick = [this] {
        // The menu is shown asynchronously and the controls may be gone when it closes, hence the
        // safe pointer. An id of 0 means it was dismissed without a choice.
        sampleMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(menuButton_.get()),
                                   [safe = juce::Component::SafePointer<IRPreviewControls>(this)](int id) {
                                       if (safe && id > 0)
                                           safe->chooseMenuItem(id);
                                   });
    };
    addAndMakeVisible(*menuButton_);

    problemText_.setFont(captionFont());
    problemText_.setColour(juce::Label::textColourId, juce::Colours::orange);
    problemText_.setMinimumHorizontalScale(1.0f);
    problemText_.setBorderSize({});
    addChildComponent(problemText_);
    addChildComponent(*problemIcon_);

    // Several announcements before the message loop runs merge into a single update.
    playerChanges_ = model_.preview().objectWillChange().connect([this] {
        // Announced before the change: show it once it has happened.
        triggerAsyncUpdate();
    });
    // Fills the controls before the size is taken, since the first state is not announced by the
    // player.
    refresh();
    setSize(preferredWidth(), rowHeight);
}

IRPreviewControls::~IRPreviewControls()
{
    // Unsubscribes first, so that no late announcement can queue another update after the pending
    // one has been cancelled.
    playerChanges_.reset();
    cancelPendingUpdate();
}

juce::Button& IRPreviewControls::sampleMenuButton()
{
    return *menuButton_;
}

// Returns the mark that suits the form, whether or not a problem is showing at the moment.
juce::Component& IRPreviewControls::problemIndicator()
{
    if (model_.isCompact())
        return *problemIcon_;
    return problemText_;
}

void IRPreviewControls::refresh()
{
    const auto unavailable = model_.switchUnavailableReason();
    // A switch that is unavailable shows as off even if the model still counts the preview as
    // enabled, and its tooltip then gives the reason instead of the usual help.
    const bool on = model_.isEnabled() && !unavailable;
    switch_.setToggleState(on, juce::dontSendNotification);
    switch_.setEnabled(!unavailable);
    switch_.setTooltip(unavailable ? juce::String(*unavailable) : juce::String(IRPreviewControlsModel::previewHelp));
    // The model's mix is pulled into the slider's range, and no notification is sent, so a refresh
    // does not write the mix back to the model.
    slider_.setValue(std::clamp(model_.wetMix(), 0.0, 1.0), juce::dontSendNotification);
    percent_.setText(model_.percentText(), juce::dontSendNotification);

    const auto text = getLookAndFeel().findColour(juce::Label::textColourId);
    for (juce::Component* part : {static_cast<juce::Component*>(&dry_), static_cast<juce::Component*>(&slider_),
                                  static_cast<juce::Component*>(&wet_), static_cast<juce::Component*>(&percent_)}) {
        part->setEnabled(model_.controlsEnabled());
        part->setAlpha(on ? 1.0f : 0.5f); // the secondary colour while off
    }
    for (auto* label : {&dry_, &wet_, &percent_})
        label->setColour(juce::Label::textColourId, text);
    menuButton_->setEnabled(model_.controlsEnabled());
    menuButton_->setTooltip(model_.sampleMenuHelp());

    // Both marks receive the text, but at most one is visible: the icon in the compact form, the
    // label otherwise. Without a problem both are hidden.
    const auto problem = model_.shownProblem();
    problemText_.setText(problem.value_or(""), juce::dontSendNotification);
    problemText_.setTooltip(problem.value_or(""));
    problemIcon_->setTooltip(problem.value_or(""));
    problemText_.setVisible(problem && !model_.isCompact());
    problemIcon_->setVisible(problem && model_.isCompact());
    resized();
}

juce::PopupMenu IRPreviewControls::sampleMenu() const
{
    juce::PopupMenu menu;
    const auto items = model_.menuItems();
    for (size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        // Separators use up a number too, so an id is always the item's index plus one. With an
        // item, a separator and another item, the last one has id 3. Numbering starts at 1 because
        // 0 stands for a dismissed menu.
        if (item.kind == IRPreviewControlsModel::MenuItem::Kind::separator)
            menu.addSeparator();
        else
            menu.addItem(int(i) + 1, item.title, true, item.checked);
    }
    return menu;
}

void IRPreviewControls::chooseMenuItem(int id)
{
    // The list is fetched again rather than kept from when the menu opened, so the id is checked
    // against its present size. Id 3 picks items[2].
    const auto items = model_.menuItems();
    if (id < 1 || size_t(id) > items.size())
        return;
    // The callback is handed to the model, which decides whether this choice needs the file panel.
    model_.choose(items[size_t(id) - 1], [safe = juce::Component::SafePointer<IRPreviewControls>(this)] {
        // After the menu has closed.
        juce::MessageManager::callAsync([safe] {
            if (safe)
                safe->openFilePanel();
        });
    });
}

void IRPreviewControls::openFilePanel()
{
    // One panel at a time: panel_ stays set until the deferred cleanup in finishFilePanel has run.
    if (panel_)
        return;
    // Filter, browser and dialog are created in this order because each later one refers to the
    // one before without owning it. The members must therefore outlive this call.
    const auto folder = model_.panelFolder();
    // The audio files the preview's reader opens.
    audioFiles_ =
        std::make_unique<juce::WildcardFileFilter>("*.wav;*.wave;*.aif;*.aiff;*.aifc;*.caf;*.mp3", "*", "Audio files");
    browser_ = std::make_unique<ChooseBrowser>(
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
        folder ? juce::File(folder->string()) : juce::File(), audioFiles_.get(), nullptr);
    panel_ = std::make_unique<juce::FileChooserDialogBox>(
        IRPreviewControlsModel::panelTitle, juce::String(), *browser_, false,
        getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
    // A window of its own: it takes the look of the window it was opened from.
    panel_->setLookAndFeel(&getLookAndFeel());
    panel_->centreWithDefaultSize(getTopLevelComponent());
    panel_->setAlwaysOnTop(true);
    // Returns at once; the result arrives in the callback, where 0 means the panel was cancelled.
    panel_->enterModalState(true, juce::ModalCallbackFunction::create(
                                      [safe = juce::Component::SafePointer<IRPreviewControls>(this)](int result) {
                                          if (safe)
                                              safe->finishFilePanel(result != 0);
                                      }));
}

// Runs for a cancelled panel as well. The file then stays empty and the model is still told, so it
// learns that the choice is over.
void IRPreviewControls::finishFilePanel(bool confirmed)
{
    std::optional<std::filesystem::path> file;
    // The path is copied out now, while the browser still exists.
    if (confirmed && browser_ && browser_->getNumSelectedFiles() > 0)
        file = std::filesystem::path(browser_->getSelectedFile(0).getFullPathName().toStdString());
    // The panel goes once its own callback is over.
    juce::MessageManager::callAsync([safe = juce::Component::SafePointer<IRPreviewControls>(this)] {
        if (safe) {
            // Released in the reverse of the order of creation: the dialog refers to the browser,
            // and the browser to the filter.
            safe->panel_.reset();
            safe->browser_.reset();
            safe->audioFiles_.reset();
        }
    });
    // The alert takes the look of the window these controls are in.
    model_.finishChoosingFile(file, [owner = juce::Component::SafePointer<juce::Component>(this)](
                                        const std::string& reason, std::function<void()> done) {
        // The alert does not block. done is handed to its callback and runs when the alert is
        // closed, whatever the result.
        juce::AlertWindow::showAsync(juce::MessageBoxOptions()
                                         .withAssociatedComponent(owner.getComponent())
                                         .withIconType(juce::MessageBoxIconType::WarningIcon)
                                         .withTitle(IRPreviewControlsModel::refusedSampleMessage)
                                         .withMessage(reason)
                                         .withButton("OK"),
                                     [done = std::move(done)](int) { done(); });
    });
}

// Adds up the same parts in the same order as resized, so a change to one must be made in the
// other. The result grows while a problem is shown, so a parent that sizes the row by it has to
// ask again when that changes.
int IRPreviewControls::preferredWidth() const
{
    const int spacing = int(model_.itemSpacing());
    const int group = int(IRPreviewControlsModel::mixGroupSpacing);
    const auto font = captionFont();
    // Text width plus 32 for the tick box and margins, but at least 60: a title 20 wide gives 60,
    // one 50 wide gives 82.
    int width = juce::jmax(
        60, juce::roundToInt(juce::Font(14.0f).getStringWidthFloat(IRPreviewControlsModel::previewTitle)) + 32);
    width += spacing + font.getStringWidth(IRPreviewControlsModel::dryLabel) + group + int(model_.sliderWidth()) +
             group + font.getStringWidth(IRPreviewControlsModel::wetLabel) + group +
             int(IRPreviewControlsModel::percentBoxWidth);
    width += spacing + rowHeight;
    // The icon takes a square of the row's height, the text its own width plus 4 spare pixels.
    if (const auto problem = model_.shownProblem())
        width += spacing + (model_.isCompact() ? rowHeight : font.getStringWidth(*problem) + 4);
    return width;
}

// Cuts the parts off the left edge one after another, so each position depends on all the widths
// before it. In a row that is too narrow, the last parts shrink or get no room.
void IRPreviewControls::resized()
{
    const int spacing = int(model_.itemSpacing());
    const int group = int(IRPreviewControlsModel::mixGroupSpacing);
    const auto font = captionFont();
    auto row = getLocalBounds();
    const int h = row.getHeight();

    switch_.setBounds(row.removeFromLeft(juce::jmax(
        60, juce::roundToInt(juce::Font(14.0f).getStringWidthFloat(IRPreviewControlsModel::previewTitle)) + 32)));
    row.removeFromLeft(spacing);
    dry_.setBounds(row.removeFromLeft(font.getStringWidth(IRPreviewControlsModel::dryLabel)));
    row.removeFromLeft(group);
    slider_.setBounds(row.removeFromLeft(int(model_.sliderWidth())));
    row.removeFromLeft(group);
    wet_.setBounds(row.removeFromLeft(font.getStringWidth(IRPreviewControlsModel::wetLabel)));
    row.removeFromLeft(group);
    percent_.setBounds(row.removeFromLeft(int(IRPreviewControlsModel::percentBoxWidth)));
    row.removeFromLeft(spacing);
    // A square cell as wide as the row is high, with the button 4 pixels smaller and centred in
    // it.
    menuButton_->setBounds(row.removeFromLeft(h).withSizeKeepingCentre(h - 4, h - 4));
    row.removeFromLeft(spacing);
    // Icon and text start from the same remaining space, which works because refresh shows at most
    // one of them.
    problemIcon_->setBounds(row.withWidth(h).withSizeKeepingCentre(h - 6, h - 6));
    problemText_.setBounds(row);
}

} // namespace ostrel
