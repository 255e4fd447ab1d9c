/*
 * Fills the row from both ends and gives the title what is left between. update reads state_ and
 * sets which controls show and what they say, but moves nothing; positions change in resized,
 * which skips hidden controls. After an update that shows or hides something, a layout has to
 * follow. The connection state and the badge are held by plain pointer and not owned, so they must
 * outlive their use here.
 */
#include "ui/main/TopStrip.h"

#include "editor/presentation/ContentViewState.h"
#include "ui/controls/LabelText.h"
#include "ui/controls/PCM91Theme.h"
#include "ui/controls/WindowChromeColours.h"
#include "ui/device/PCM91CompactConnectionState.h"
#include "ui/main/PCM91UpdateBadgeView.h"
#include "ui/main/Sidebar.h"

namespace ostrel {

TopStrip::TopStrip(ContentViewState& state, PCM91ToolbarFileMenus::Actions fileActions)
    : state_(state), fileMenus_(std::move(fileActions))
{
    // It fills its whole bounds with an opaque colour: nothing under it needs painting.
    setOpaque(true);
    addAndMakeVisible(fileMenus_);
    sectionMenu_.setTooltip("Open Edit, Library, or another editor section");
    sectionMenu_.setComponentID("compact.section-control");
    sectionMenu_.onClick = [this] { openSectionMenu(); };
    // Added hidden; update decides whether it shows.
    addChildComponent(sectionMenu_);
    sidebarButton_.onClick = [this] { state_.toggleSidebar(); };
    addChildComponent(sidebarButton_);
    title_.setJustificationType(juce::Justification::centredLeft);
    title_.setFont(juce::Font(15.0f, juce::Font::bold));
    addAndMakeVisible(title_);
}

void TopStrip::update(bool compact, const std::string& title)
{
    compact_ = compact;
    const bool sidebarHidden = state_.sidebar.get().visibility == PCM91SidebarVisibility::detailOnly;
    // A compact window has this menu even while the sidebar is open.
    sectionMenu_.setVisible(compact || sidebarHidden);
    setComponentID(compact ? "compact.navigation" : "");
    sidebarButton_.setVisible(compact);
    // Null until placeConnectionState is called, so update may run first.
    if (connectionState_)
        connectionState_->setVisible(compact);
    const auto section = labelText(rawValue(state_.visibleSection()));
    if (sectionMenu_.getButtonText() != section)
        sectionMenu_.setButtonText(section);
    // Its label leads with the section's symbol, as the sidebar row and the menu's item do.
    if (const auto symbol = Sidebar::sectionSymbol(state_.visibleSection());
        PCM91Theme::leadingSymbol(sectionMenu_) != symbol)
        PCM91Theme::setLeadingSymbol(sectionMenu_, symbol);
    // Names what the click will do, not the present state.
    const auto toggleText = sidebarHidden ? juce::String("Show Sidebar") : juce::String("Hide Sidebar");
    sidebarButton_.setTooltip(toggleText);
    sidebarButton_.setTitle(toggleText);
    sidebarButton_.setButtonText(juce::String::fromUTF8("\xe2\x97\xa7")); // a panel beside a page
    setLabelTextIfChanged(title_, title);
}

void TopStrip::placeConnectionState(PCM91CompactConnectionState& state)
{
    connectionState_ = &state;
    addChildComponent(state);
}

void TopStrip::place(juce::Component* badge)
{
    // Must be a PCM91UpdateBadgeView, as resized casts it without a check; null takes the badge
    // out of the layout. It is not made a child here.
    badge_ = badge;
    resized();
}

void TopStrip::paint(juce::Graphics& g)
{
    g.fillAll(compact_ ? chrome::windowBackground : chrome::detailBackground);
    g.setColour(chrome::separatorBlue.withAlpha(0.45f));
    g.fillRect(0, getHeight() - 1, getWidth(), 1);
}

void TopStrip::resized()
{
    // The lowest pixel belongs to the line that paint draws.
    auto area = getLocalBounds().withTrimmedBottom(1).reduced(8, 5);
    if (sectionMenu_.isVisible()) {
        sectionMenu_.setBounds(area.removeFromLeft(90));
        area.removeFromLeft(6);
    }
    if (sidebarButton_.isVisible()) {
        sidebarButton_.setBounds(area.removeFromLeft(26).withSizeKeepingCentre(26, 26));
        area.removeFromLeft(6);
    }
    if (connectionState_ && connectionState_->isVisible()) {
        connectionState_->setBounds(area.removeFromLeft(connectionState_->preferredWidth()));
        area.removeFromLeft(10);
    }
    // Taken before the reserved room and the badge, so both stand to its left. In a strip 1000
    // wide the menus get 646 to 992, and a reserved width of 200 gets 440 to 640.
    fileMenus_.setBounds(area.removeFromRight(fileMenus_.preferredWidth()));
    area.removeFromRight(6);
    // Cleared first, so reservedArea is empty when no width is reserved.
    reserved_ = {};
    if (reservedWidth_ > 0) {
        reserved_ = area.removeFromRight(reservedWidth_);
        area.removeFromRight(6);
    }
    if (badge_ != nullptr && badge_->isVisible()) {
        auto* view = static_cast<PCM91UpdateBadgeView*>(badge_);
        const auto width = view->preferredWidth();
        // placeInTitleArea sets the height itself, so the badge may be taller than the room given.
        view->placeInTitleArea(area.removeFromRight(width));
        area.removeFromRight(6);
    }
    title_.setBounds(area);
}

void TopStrip::reserveBesideFileMenus(int width)
{
    // The same width again costs no layout.
    if (reservedWidth_ != width) {
        reservedWidth_ = width;
        resized();
    }
}

juce::PopupMenu TopStrip::sectionMenu()
{
    juce::PopupMenu menu;
    // The window's theme draws the symbols; a menu draws with the default look unless told.
    menu.setLookAndFeel(&getLookAndFeel());
    juce::PopupMenu::Item sidebar(labelText(state_.sectionMenuSidebarTitle()));
    sidebar.setImage(PCM91Theme::menuSymbol(PCM91Theme::LeadingSymbol::sidebarLeft));
    sidebar.setAction([this] { state_.sectionMenuSidebarChosen(); });
    menu.addItem(std::move(sidebar));
    menu.addSeparator();
    for (const auto section : allAppSections) {
        juce::PopupMenu::Item item(labelText(rawValue(section)));
        // The tick is fixed when the menu is built, so each opening needs a new menu.
        item.setTicked(state_.visibleSection() == section);
        item.setImage(PCM91Theme::menuSymbol(Sidebar::sectionSymbol(section)));
        item.setAction([this, section] { state_.select(section); });
        menu.addItem(std::move(item));
    }
    return menu;
}

void TopStrip::openSectionMenu()
{
    // Built first, because the minimum width is measured from its items.
    auto menu = sectionMenu();
    menu.showMenuAsync(juce::PopupMenu::Options()
                           .withTargetComponent(&sectionMenu_)
                           .withMinimumWidth(PCM91Theme::widthOfMenuWithSymbols(getLookAndFeel(), menu)));
}

} // namespace ostrel
