/*
 * Shows the plug-in installer's model as a sheet with one row per format, a status text and two
 * buttons. Rows are built once in the constructor from what the model finds on disk. After that
 * the VST3 toggle and the install button act on the model, and the model's change notice leads
 * back to refresh(), which updates the status text, its colour and the install button.
 */
#include "ui/shell/PluginInstallerView.h"

#include "editor/controls/PCM91Palette.h"
#include "ui/controls/PCM91Theme.h"

namespace ostrel {

namespace {

const juce::Colour sheetBackground = PCM91Theme::colour(PCM91Palette::backgroundPanel);
const juce::Colour cyan = PCM91Theme::colour(PCM91Palette::accentCyan);
const juce::Colour secondary = juce::Colours::white.withAlpha(0.6f);
// The order here is the order of the rows from top to bottom.
constexpr PCM91PluginFormat formats[] = {PCM91PluginFormat::audioUnit, PCM91PluginFormat::vst3,
                                         PCM91PluginFormat::aax};

// Model texts are UTF-8 and may hold characters outside ASCII, such as the middle dot in the AAX
// row, so they are decoded explicitly.
juce::String text(const std::string& utf8)
{
    return juce::String::fromUTF8(utf8.data(), int(utf8.size()));
}

} // namespace

// Builds the rows, then sets the size, then connects to the model. The order matters: the layout
// needs finished rows, and the closing refresh() shows whatever status was set along the way.
PluginInstallerView::PluginInstallerView(std::unique_ptr<PCM91PluginInstaller> installer, MainQueue& queue,
                                         std::function<void()> dismiss)
    : installer_(std::move(installer)), dismiss_(std::move(dismiss)), refresh_(queue, [this] { refresh(); })
{
    title_.setText("Install Cantorel Plug-ins", juce::dontSendNotification);
    title_.setFont(juce::Font(20.0f, juce::Font::bold));
    vendor_.setText(juce::String::fromUTF8("Vendor: Cantorel \xc2\xb7 Total Recall editor for physical PCM 90/91"),
                    juce::dontSendNotification);
    vendor_.setColour(juce::Label::textColourId, secondary);
    info_.setText("The plug-in controls hardware over MIDI/SysEx. Audio must still be routed through a hardware "
                  "insert, I/O plug-in, External FX or AUX return.",
                  juce::dontSendNotification);
    info_.setColour(juce::Label::textColourId, secondary);
    info_.setJustificationType(juce::Justification::topLeft);
    status_.setFont(PCM91Theme::monospacedBodyFont());
    status_.setJustificationType(juce::Justification::topLeft);
    for (auto* label : {&title_, &vendor_, &info_, &status_})
        addAndMakeVisible(*label);
    for (const auto format : formats) {
        auto toggle = std::make_unique<juce::ToggleButton>(text(displayName(format)));
        // Asked once for each row. A bundle that appears or vanishes while the sheet is open does
        // not change the row's toggle or caption.
        const bool available = installer_->isAvailable(format);
        // A format whose bundle the application lacks cannot be chosen.
        toggle->setEnabled(available);
        // Without its bundle the VST3 row shows as off although the model's choice stays true.
        // That has no effect, because the install button is disabled in that case.
        toggle->setToggleState(format == PCM91PluginFormat::vst3 && installer_->installVST3.get() && available,
                               juce::dontSendNotification);
        // Only VST3 has a choice in the model, so the other toggles have no handler. The raw
        // pointer stays valid when the unique_ptr moves into toggles_, since the button itself
        // does not move.
        if (format == PCM91PluginFormat::vst3)
            toggle->onClick = [this, raw = toggle.get()] { installer_->installVST3 = raw->getToggleState(); };
        auto caption = std::make_unique<juce::Label>();
        caption->setFont(PCM91Theme::captionFont(false));
        caption->setText(text(available ? hostsLine(format) : PCM91PluginInstaller::unavailableText),
                         juce::dontSendNotification);
        caption->setColour(juce::Label::textColourId, available ? secondary : juce::Colours::orange);
        auto scope = std::make_unique<juce::Label>();
        scope->setFont(PCM91Theme::monospacedBodyFont().withPointHeight(10.0f));
        scope->setText(text(scopeLabel(format)), juce::dontSendNotification);
        scope->setColour(juce::Label::textColourId, secondary);
        scope->setJustificationType(juce::Justification::centredRight);
        addAndMakeVisible(*toggle);
        addAndMakeVisible(*caption);
        addAndMakeVisible(*scope);
        // The three lists grow together, so one index means the same row in each; resized() relies
        // on that.
        toggles_.push_back(std::move(toggle));
        captions_.push_back(std::move(caption));
        scopes_.push_back(std::move(scope));
    }
    // With no bundle beside the application the button could do nothing: it says why instead.
    if (!installer_->isAnyAvailable()) {
        // Set before the model is observed, so it reaches the label through the refresh() at the
        // end of the constructor. The text has no colon and therefore shows in cyan, not as a
        // failure.
        installer_->status = PCM91PluginInstaller::nothingToInstallText;
        install_.setTooltip(PCM91PluginInstaller::nothingToInstallText);
    }
    close_.onClick = [this] { dismiss_(); };
    close_.addShortcut(juce::KeyPress(juce::KeyPress::escapeKey));
    addAndMakeVisible(close_);
    PCM91Theme::setProminent(install_, true);
    // The call returns only when the work is done, so the sheet does not react to input in the
    // meantime.
    install_.onClick = [this] { installer_->install(); };
    addAndMakeVisible(install_);
    // Setting the size runs resized() at once, so the rows must already be in their lists or they
    // would get no bounds.
    setSize(650, 500);
    refresh_.observe(installer_->objectWillChange());
    // Observing reports only later changes; this call fills in the first state.
    refresh();
}

PluginInstallerView::~PluginInstallerView() = default;

// Takes everything from the model's present state, so it may run at any time and any number of
// times. The install button is off while an install runs and when no format has a bundle.
void PluginInstallerView::refresh()
{
    status_.setText(text(installer_->status.get()), juce::dontSendNotification);
    status_.setColour(juce::Label::textColourId, installer_->statusIsFailure() ? juce::Colours::orange : cyan);
    install_.setEnabled(installer_->isAnyAvailable() && !installer_->isInstalling.get());
}

void PluginInstallerView::paint(juce::Graphics& g)
{
    g.fillAll(sheetBackground);
    g.setColour(juce::Colours::white.withAlpha(0.2f));
    g.drawRect(getLocalBounds());
}

// Cuts the area from the top, then the buttons from the bottom, and the status text gets the rest.
// At 650 by 500 the margins leave 606 by 456. The heading takes 62, three rows of 42 with gaps of
// 12 take 162, and the info text with its gap 56, which leaves 176. The buttons and their gap take
// 46, so 130 remain for the status. A further row would take 54 of that.
void PluginInstallerView::resized()
{
    auto area = getLocalBounds().reduced(22);
    title_.setBounds(area.removeFromTop(26));
    vendor_.setBounds(area.removeFromTop(20));
    area.removeFromTop(16);
    for (size_t i = 0; i < toggles_.size(); ++i) {
        auto row = area.removeFromTop(42);
        // The scope label is cut off first over the full row height, so the toggle and the caption
        // share the remaining width and cannot run under it.
        scopes_[i]->setBounds(row.removeFromRight(110));
        toggles_[i]->setBounds(row.removeFromTop(24));
        // The caption gets the 18 pixels left below the toggle, indented by 28.
        captions_[i]->setBounds(row.withTrimmedLeft(28));
        area.removeFromTop(12);
    }
    info_.setBounds(area.removeFromTop(40));
    area.removeFromTop(16);
    auto buttons = area.removeFromBottom(30);
    close_.setBounds(buttons.removeFromLeft(90));
    install_.setBounds(buttons.removeFromRight(220));
    area.removeFromBottom(16);
    status_.setBounds(area);
}

} // namespace ostrel
