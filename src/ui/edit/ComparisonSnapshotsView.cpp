#include "ui/edit/ComparisonSnapshotsView.h"

#include "ui/controls/Ostrel91AutomationMarker.h"

#include "editor/controls/PCM91Palette.h"
#include "editor/presentation/AdaptiveGridLayout.h"
#include "editor/presentation/CantorelCommand.h"
#include "editor/session/EditorSessionView.h"
#include "platform/UserDefaults.h"
#include "ui/controls/CachedTextLayout.h"
#include "ui/controls/KeptShapes.h"
#include "ui/controls/PCM91Theme.h"
#include "ui/edit/SnapshotRenameSheet.h"
#include "ui/window/ContentHost.h"

namespace ostrel {
namespace {

const AdaptiveGridLayout grid{132, 190, 8};
constexpr int cardHeight = 66;
constexpr int headerRow = 36;
constexpr int footerRow = 16;
constexpr int controlsWidth = 100 + 10 + 170 + 10 + 90 + 10 + 90;

juce::Colour palette(const PCM91Colour& colour)
{
    return PCM91Theme::colour(colour);
}

juce::String utf8(const std::string& text)
{
    return juce::String::fromUTF8(text.c_str());
}

int textWidth(const juce::Label& label)
{
    return label.getFont().getStringWidth(label.getText()) + 8;
}

} // namespace

// One position: number, state symbol and active dot, name and base lines, in the colours of its
// starting preset.
class ComparisonSnapshotsView::Card final : public juce::Button {
public:
    Card(ComparisonSnapshotsView& owner, int position) : juce::Button(juce::String()), owner_(owner), position_(position)
    {
    }

    // The strip refreshes at every change of the session: a card whose position did not change
    // neither repaints nor tells assistive technology anything.
    void setModel(const ComparisonSnapshotCardModel& model, SnapshotFadeDuration fade)
    {
        const auto tooltip = utf8(model.tooltip(fade));
        if (tooltip != getTooltip())
            setTooltip(tooltip);
        if (hasModel_ && model == model_)
            return;
        hasModel_ = true;
        model_ = model;
        setTitle(utf8("Snapshot " + model.number()));
        repaint();
    }

    void clicked() override { owner_.click(position_); }

    void mouseDown(const juce::MouseEvent& event) override
    {
        if (event.mods.isPopupMenu()) {
            owner_.contextMenu(position_).showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this));
            return;
        }
        juce::Button::mouseDown(event);
    }

    // The state symbol's box in the top row, right-aligned.
    juce::Rectangle<float> symbolBounds() const
    {
        const auto top = getLocalBounds().reduced(9).removeFromTop(14).toFloat();
        return {top.getRight() - 11.0f, top.getCentreY() - 5.5f, 11.0f, 11.0f};
    }

    void paintButton(juce::Graphics& g, bool highlighted, bool) override
    {
        // A card that takes no click is drawn dimmed as a whole.
        if (!isEnabled())
            g.beginTransparencyLayer(0.45f);
        paintCard(g, highlighted);
        if (!isEnabled())
            g.endTransparencyLayer();
    }

    void paintCard(juce::Graphics& g, bool highlighted)
    {
        using Fill = ComparisonSnapshotCardModel::Fill;
        const auto bounds = getLocalBounds().toFloat().reduced(1.0f);
        const auto orange = juce::Colours::orange;
        const auto cyan = palette(PCM91Palette::accentCyan);
        const auto accent = model_.fill() == Fill::differentBase ? orange : cyan;
        juce::Colour fill;
        switch (model_.fill()) {
        case Fill::empty: fill = palette(PCM91Palette::surfaceHigh).withAlpha(0.62f); break;
        case Fill::differentBase: fill = orange.withAlpha(0.72f); break;
        case Fill::currentBase: fill = palette(PCM91Palette::accentBlueDeep).withAlpha(0.88f); break;
        }
        g.setColour(highlighted && isEnabled() ? fill.brighter(0.15f) : fill);
        shape_.fill(g, bounds, 8.0f);
        if (model_.active) {
            g.setColour(palette(PCM91Palette::signalGreen));
            shape_.stroke(g, bounds, 8.0f, 2.0f);
        } else {
            g.setColour(accent.withAlpha(model_.isEmpty() ? 0.22f : 0.80f));
            shape_.stroke(g, bounds, 8.0f, 1.0f);
        }

        const auto foreground = model_.isEmpty() ? juce::Colours::white.withAlpha(0.55f) : juce::Colours::white;
        auto area = getLocalBounds().reduced(9);
        auto top = area.removeFromTop(14);
        g.setColour(foreground);
        g.setFont(juce::Font(juce::Font::getDefaultMonospacedFontName(), 10.0f, juce::Font::bold));
        numberText_.drawLine(g, utf8(model_.number()), top.toFloat(), juce::Justification::centredLeft, true);
        const auto symbol = symbolBounds();
        g.fillPath(symbol_.path(model_.isEmpty() ? PCM91Theme::LeadingSymbol::cameraWithEllipsis
                                                  : PCM91Theme::LeadingSymbol::playFill,
                                symbol));
        if (model_.active) {
            g.setColour(palette(PCM91Palette::signalGreen));
            g.fillEllipse(symbol.getX() - 6.0f - 7.0f, float(top.getCentreY()) - 3.5f, 7.0f, 7.0f);
        }
        area.removeFromTop(5);
        g.setColour(foreground);
        g.setFont(juce::Font(12.0f, juce::Font::bold));
        nameText_.drawLine(g, utf8(model_.nameLine()), area.removeFromTop(16).toFloat(),
                           juce::Justification::centredLeft, true);
        area.removeFromTop(5);
        g.setColour(model_.isEmpty() ? juce::Colours::white.withAlpha(0.55f) : juce::Colours::white.withAlpha(0.72f));
        g.setFont(juce::Font(10.0f));
        baseText_.drawLine(g, utf8(model_.baseLine()), area.removeFromTop(14).toFloat(),
                           juce::Justification::centredLeft, true);
    }

    const ComparisonSnapshotCardModel& model() const { return model_; }

private:
    ComparisonSnapshotsView& owner_;
    int position_;
    ComparisonSnapshotCardModel model_;
    bool hasModel_ = false;
    CachedTextLayout numberText_, nameText_, baseText_;
    // The card's shapes at its size: in a live resize every card is drawn in every frame.
    KeptRoundedRectangle shape_;
    KeptSymbol symbol_;
};

ComparisonSnapshotsView::ComparisonSnapshotsView(EditorSessionView& session, UserDefaults& defaults, MainQueue& queue,
                                                 ContentHost* host)
    : session_(session), defaults_(defaults), host_(host), refresh_(std::make_unique<CoalescedRefresh>(queue, [this] { refresh(); }))
{
    gridArea_.setInterceptsMouseClicks(false, false);
    gridArea_.setAccessible(false);
    addAndMakeVisible(gridArea_);
    fadeChanged_ = defaults_.onChange([this](const std::string& key) {
        if (key == SnapshotFadeDuration::defaultsKey)
            refresh_->schedule();
    });
    title_.setText(ComparisonSnapshotCardModel::title, juce::dontSendNotification);
    title_.setFont(juce::Font(17.0f, juce::Font::bold));
    title_.setBorderSize({});
    addAndMakeVisible(title_);
    subtitle_.setText(utf8(ComparisonSnapshotCardModel::subtitle), juce::dontSendNotification);
    subtitle_.setFont(PCM91Theme::captionFont(false));
    subtitle_.setColour(juce::Label::textColourId, juce::Colours::white.withAlpha(0.55f));
    subtitle_.setBorderSize({});
    subtitle_.setMinimumHorizontalScale(1.0f);
    addAndMakeVisible(subtitle_);
    addAndMakeVisible(headerControls_);

    fade_.setTooltip(ComparisonSnapshotCardModel::fadeTooltip);
    fade_.setTitle("Snapshot Fade");
    fade_.onClick = [this] { fadeMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&fade_)); };
    headerControls_.addAndMakeVisible(fade_);

    setName_.setTextToShowWhenEmpty("Snapshot set name", juce::Colours::white.withAlpha(0.4f));
    setName_.setTooltip("Name of the complete 24-position Snapshot set");
    setName_.onTextChange = [this] {
        const auto text = setName_.getText().toStdString();
        if (text != session_.comparisonSnapshotSetName())
            session_.setComparisonSnapshotSetName(text);
    };
    headerControls_.addAndMakeVisible(setName_);

    // The strip's buttons are the window's Open and Save Snapshot Set commands: one panel, one
    // folder and one way of reporting a file that cannot be read, whichever the user takes.
    openSet_.onClick = [this] {
        if (const auto key = session_.commandKey())
            CantorelCommand::plain(CantorelCommand::Kind::openSnapshotSet)->post(key);
    };
    headerControls_.addAndMakeVisible(openSet_);
    PCM91Theme::setProminent(saveSet_, true);
    saveSet_.onClick = [this] {
        if (const auto key = session_.commandKey())
            CantorelCommand::plain(CantorelCommand::Kind::saveSnapshotSet)->post(key);
    };
    headerControls_.addAndMakeVisible(saveSet_);

    for (int p = 0; p < int(PCM91ComparisonSnapshot::slotCount); ++p) {
        cards_.push_back(std::make_unique<Card>(*this, p));
        addAndMakeVisible(*cards_.back());
    }

    const auto legend = [this](juce::Label& label, const char* text, juce::Colour colour) {
        label.setText(juce::String::fromUTF8("● ") + text, juce::dontSendNotification);
        label.setFont(PCM91Theme::captionFont(false));
        label.setColour(juce::Label::textColourId, colour);
        label.setBorderSize({});
        addAndMakeVisible(label);
    };
    legend(currentLegend_, "Current starting preset", palette(PCM91Palette::accentCyan));
    legend(differentLegend_, "Different starting preset", juce::Colours::orange);
    hint_.setText(utf8(ComparisonSnapshotCardModel::hint), juce::dontSendNotification);
    hint_.setTooltip(utf8(ComparisonSnapshotCardModel::hint));
    hint_.setFont(PCM91Theme::captionFont(false));
    hint_.setColour(juce::Label::textColourId, juce::Colours::white.withAlpha(0.55f));
    hint_.setMinimumHorizontalScale(1.0f);
    hint_.setBorderSize({});
    addAndMakeVisible(hint_);
    refresh();
}

ComparisonSnapshotsView::~ComparisonSnapshotsView() = default;

SnapshotFadeDuration ComparisonSnapshotsView::fadeChoice() const
{
    return SnapshotFadeDuration::current(defaults_);
}

ComparisonSnapshotCardModel ComparisonSnapshotsView::cardModel(int position) const
{
    const auto& snapshots = session_.comparisonSnapshots();
    ComparisonSnapshotCardModel model{position, std::nullopt, false,
                                      session_.activeComparisonSnapshotSlot() == position,
                                      session_.canCaptureComparisonSnapshot()};
    // A shorter list than 24 leaves the missing positions empty.
    if (position < int(snapshots.size()) && snapshots[size_t(position)]) {
        model.snapshot = snapshots[size_t(position)];
        model.differentBase = session_.snapshotRecallRequiresBaseChange(*model.snapshot);
    }
    return model;
}

void ComparisonSnapshotsView::refresh()
{
    const auto fade = fadeChoice();
    const auto label = utf8(ComparisonSnapshotCardModel::fadeLabel(fade));
    if (fade_.getButtonText() != label)
        fade_.setButtonText(label);
    fade_.setDescription(utf8(ComparisonSnapshotCardModel::fadeMenuTitle(fade)));
    const auto name = utf8(session_.comparisonSnapshotSetName());
    if (!setName_.hasKeyboardFocus(true) && setName_.getText() != name)
        setName_.setText(name, juce::dontSendNotification);
    int captured = 0;
    for (const auto& snapshot : session_.comparisonSnapshots())
        captured += snapshot ? 1 : 0;
    saveSet_.setEnabled(captured > 0);
    const bool busy = session_.isCreativeRandomBusy();
    const bool canCapture = session_.canCaptureComparisonSnapshot();
    for (int p = 0; p < int(cards_.size()); ++p) {
        const auto model = cardModel(p);
        cards_[size_t(p)]->setModel(model, fade);
        cards_[size_t(p)]->setEnabled(model.isEnabled(busy, canCapture));
    }
}

juce::Button& ComparisonSnapshotsView::card(int position)
{
    return *cards_.at(size_t(position));
}

juce::Rectangle<float> ComparisonSnapshotsView::cardSymbolBounds(int position) const
{
    return cards_.at(size_t(position))->symbolBounds();
}

void ComparisonSnapshotsView::click(int position)
{
    const auto model = cardModel(position);
    if (!model.isEnabled(session_.isCreativeRandomBusy(), session_.canCaptureComparisonSnapshot()))
        return;
    if (model.isEmpty())
        session_.captureComparisonSnapshot(position);
    else
        session_.recallComparisonSnapshot(position, fadeChoice().seconds());
}

juce::PopupMenu ComparisonSnapshotsView::contextMenu(int position)
{
    juce::PopupMenu menu;
    const auto model = cardModel(position);
    const bool canCapture = session_.canCaptureComparisonSnapshot();
    const bool busy = session_.isCreativeRandomBusy();
    juce::Component::SafePointer<ComparisonSnapshotsView> safe(this);
    const auto run = [safe](std::function<void(ComparisonSnapshotsView&)> action) {
        return [safe, action] {
            if (safe)
                action(*safe);
        };
    };
    if (model.isEmpty()) {
        menu.addItem("Capture Current", canCapture, false,
                     run([position](auto& v) { v.session_.captureComparisonSnapshot(position); }));
        return menu;
    }
    menu.addItem(utf8("Recall " + model.snapshot->name), !busy, false, run([position](auto& v) {
                     v.session_.recallComparisonSnapshot(position, v.fadeChoice().seconds());
                 }));
    menu.addItem("Overwrite with Current", canCapture, false,
                 run([position](auto& v) { v.session_.captureComparisonSnapshot(position); }));
    menu.addItem(juce::String::fromUTF8("Rename…"), !busy, false, run([position](auto& v) { v.rename(position); }));
    menu.addSeparator();
    menu.addItem("Clear Snapshot", !busy, false,
                 run([position](auto& v) { v.session_.clearComparisonSnapshot(position); }));
    return menu;
}

juce::PopupMenu ComparisonSnapshotsView::fadeMenu()
{
    juce::PopupMenu menu;
    const auto current = fadeChoice();
    juce::Component::SafePointer<ComparisonSnapshotsView> safe(this);
    for (const auto fade : SnapshotFadeDuration::allCases)
        menu.addItem(utf8(ComparisonSnapshotCardModel::fadeMenuTitle(fade)), true, fade == current, [safe, fade] {
            if (!safe)
                return;
            safe->defaults_.set(SnapshotFadeDuration::defaultsKey, fade.seconds());
            safe->refresh();
        });
    return menu;
}

void ComparisonSnapshotsView::rename(int position)
{
    const auto model = cardModel(position);
    auto* content = host_;
    if (!model.snapshot || !content)
        return;
    juce::Component::SafePointer<ComparisonSnapshotsView> safe(this);
    content->presentSheet(std::make_unique<SnapshotRenameSheet>(
        SnapshotRenameTarget{position, model.snapshot->name},
        [safe, position](const std::string& name) {
            if (safe)
                safe->session_.renameComparisonSnapshot(position, name);
        },
        [content] { content->closeSheet(); }));
}

bool ComparisonSnapshotsView::headerFits(int width) const
{
    return width >= std::max(textWidth(title_), textWidth(subtitle_)) + 8 + controlsWidth;
}

bool ComparisonSnapshotsView::footerFits(int width) const
{
    return width >= textWidth(currentLegend_) + 14 + textWidth(differentLegend_) + 8 + textWidth(hint_);
}

int ComparisonSnapshotsView::getHeightForWidth(int width) const
{
    const int header = headerFits(width) ? headerRow : headerRow + 7 + 26;
    const auto size = grid.measure(double(width), cards_.size(), [](size_t, double) { return double(cardHeight); });
    const int footer = footerFits(width) ? footerRow : footerRow * 2 + 4;
    return header + 10 + int(std::ceil(size.height)) + 10 + footer;
}

void ComparisonSnapshotsView::setCarriesAutomationMarker(bool carries)
{
    if (carries && !marker_)
        marker_ = Ostrel91AutomationMarker::attach(gridArea_, PCM91PluginAutomationTarget::snapshot());
    else if (!carries)
        marker_.reset();
}

void ComparisonSnapshotsView::resized()
{
    auto area = getLocalBounds();
    const bool wide = headerFits(getWidth());
    auto header = area.removeFromTop(wide ? headerRow : headerRow + 7 + 26);
    auto titleBlock = wide ? header.removeFromLeft(header.getWidth() - controlsWidth - 8) : header.removeFromTop(headerRow);
    title_.setBounds(titleBlock.removeFromTop(20));
    subtitle_.setBounds(titleBlock.removeFromTop(14));
    if (!wide)
        header.removeFromTop(7);
    const int controlsSpan = std::min(header.getWidth(), controlsWidth);
    const auto controlsFrame = header.removeFromRight(controlsSpan).withSizeKeepingCentre(controlsSpan, 26);
    headerControls_.setBounds(controlsFrame);
    auto controls = controlsFrame.withZeroOrigin();
    fade_.setBounds(controls.removeFromLeft(100));
    controls.removeFromLeft(10);
    setName_.setBounds(controls.removeFromLeft(170));
    controls.removeFromLeft(10);
    openSet_.setBounds(controls.removeFromLeft(90));
    controls.removeFromLeft(10);
    saveSet_.setBounds(controls.removeFromLeft(90));

    area.removeFromTop(10);
    const auto frames = grid.place(area.getX(), area.getY(), area.getWidth(), cards_.size(),
                                   [](size_t, double) { return double(cardHeight); });
    int bottom = area.getY();
    for (size_t i = 0; i < cards_.size() && i < frames.size(); ++i) {
        const auto& f = frames[i];
        cards_[i]->setBounds(juce::Rectangle<double>(f.x, f.y, f.width, f.height).toNearestInt());
        bottom = std::max(bottom, cards_[i]->getBottom());
    }
    gridArea_.setBounds(area.withBottom(bottom));
    area.setTop(bottom + 10);
    auto legendRow = area.removeFromTop(footerRow);
    currentLegend_.setBounds(legendRow.removeFromLeft(textWidth(currentLegend_)));
    legendRow.removeFromLeft(14);
    differentLegend_.setBounds(legendRow.removeFromLeft(textWidth(differentLegend_)));
    if (footerFits(getWidth())) {
        legendRow.removeFromLeft(8);
        hint_.setBounds(legendRow.removeFromRight(std::min(legendRow.getWidth(), textWidth(hint_))));
    } else {
        area.removeFromTop(4);
        hint_.setBounds(area.removeFromTop(footerRow));
    }
}

} // namespace ostrel
