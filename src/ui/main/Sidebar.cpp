/*
 * Draws the section list and passes clicks on to the choose callback. A click does not move the
 * highlight: that follows setSelected alone, so the owner decides what is shown as chosen. Rows
 * are made once, in the order of allAppSections, and the lookups take rows_[i] to stand for
 * allAppSections[i]; the two must keep the same order and length.
 */
#include "ui/main/Sidebar.h"

#include "ui/controls/LabelText.h"
#include "ui/controls/WindowChromeColours.h"

namespace ostrel {

// A right press opens the row's menu, if it has one, and never acts as a click, so it does not
// change the section.
struct Sidebar::Row final : juce::TextButton {
    using juce::TextButton::TextButton;
    std::function<juce::PopupMenu()> contextMenu;
    void mouseDown(const juce::MouseEvent& event) override
    {
        if (event.mods.isPopupMenu()) {
            if (contextMenu)
                contextMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this));
            return;
        }
        juce::TextButton::mouseDown(event);
    }
    void mouseUp(const juce::MouseEvent& event) override
    {
        // The button never saw the right press, so its release is kept from it too.
        if (!event.mods.isPopupMenu())
            juce::TextButton::mouseUp(event);
    }
};

PCM91Theme::LeadingSymbol Sidebar::sectionSymbol(AppSection section)
{
    using Symbol = PCM91Theme::LeadingSymbol;
    // There is no default case, so a compiler can warn when a new section has no symbol; a value
    // outside the cases ends at none.
    switch (section) {
    case AppSection::edit: return Symbol::slidersHorizontal;
    case AppSection::library: return Symbol::layerStack;
    case AppSection::controls: return Symbol::dial;
    case AppSection::patch: return Symbol::connectedPoints;
    case AppSection::device: return Symbol::cableConnector;
    }
    return Symbol::none;
}

Sidebar::Sidebar(std::function<void(AppSection)> choose, std::function<void()> openOfflinePreset)
    : openOfflinePreset_(std::move(openOfflinePreset))
{
    // It fills its whole bounds with an opaque colour: nothing under it needs painting.
    setOpaque(true);
    title_.setText("VOR 91", juce::dontSendNotification);
    title_.setFont(PCM91Theme::captionFont(true));
    title_.setColour(juce::Label::textColourId, juce::Colours::white.withAlpha(0.6f));
    addAndMakeVisible(title_);
    for (const auto section : allAppSections) {
        auto row = std::make_unique<Row>(labelText(rawValue(section)));
        PCM91Theme::setLeadingSymbol(*row, sectionSymbol(section));
        // Only the Library row has a context menu.
        if (section == AppSection::library)
            row->contextMenu = [this] {
                juce::PopupMenu menu;
                menu.addItem(juce::String::fromUTF8("Open Offline Preset\xe2\x80\xa6"), openOfflinePreset_);
                return menu;
            };
        // The toggle state means chosen, and only setSelected changes it.
        row->setClickingTogglesState(false);
        row->setColour(juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        row->setColour(juce::TextButton::buttonOnColourId, chrome::accentBlue);
        row->onClick = [choose, section] { choose(section); };
        addAndMakeVisible(*row);
        rows_.push_back(std::move(row));
    }
}

Sidebar::~Sidebar() = default;

void Sidebar::setSelected(std::optional<AppSection> selected)
{
    for (size_t i = 0; i < rows_.size(); ++i) {
        // An empty selection equals no section, so it clears every row.
        const bool on = selected == allAppSections[i];
        // No notification, or setting the highlight could run onClick and choose the section
        // again.
        if (rows_[i]->getToggleState() != on)
            rows_[i]->setToggleState(on, juce::dontSendNotification);
    }
}

juce::Button* Sidebar::row(AppSection section) const
{
    for (size_t i = 0; i < rows_.size(); ++i)
        if (allAppSections[i] == section)
            return rows_[i].get();
    return nullptr;
}

std::vector<std::string> Sidebar::titles() const
{
    std::vector<std::string> list;
    for (const auto& row : rows_)
        list.push_back(row->getButtonText().toStdString());
    return list;
}

void Sidebar::paint(juce::Graphics& g)
{
    g.fillAll(chrome::windowBackground);
    g.setColour(chrome::separatorBlue.withAlpha(0.42f));
    // One pixel at the right edge, the one resized trims from the rows.
    g.fillRect(getWidth() - 1, 0, 1, getHeight());
}

void Sidebar::resized()
{
    auto area = getLocalBounds().reduced(8, 8).withTrimmedRight(1);
    title_.setBounds(area.removeFromTop(22));
    area.removeFromTop(4);
    // Rows start at 8 + 22 + 4 = 34 and follow every 30 pixels, so the third is at 94.
    for (auto& row : rows_) {
        row->setBounds(area.removeFromTop(28));
        area.removeFromTop(2);
    }
}

juce::PopupMenu Sidebar::contextMenu(AppSection section) const
{
    // Builds a new menu each time; a section without one gives an empty menu.
    for (size_t i = 0; i < rows_.size(); ++i)
        if (allAppSections[i] == section && rows_[i]->contextMenu)
            return rows_[i]->contextMenu();
    return {};
}

} // namespace ostrel
