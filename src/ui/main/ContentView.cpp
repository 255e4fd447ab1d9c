#include "ui/main/ContentView.h"

#include "editor/catalog/TempoPlainScalarMemory.h"
#include "editor/controls/PCM91Palette.h"
#include "editor/presentation/CantorelKeyHooks.h"
#include "editor/presentation/CantorelMenuMnemonics.h"
#include "editor/presentation/ContentViewDocuments.h"
#include "editor/presentation/PCM91StartupRoutingCoordinator.h"
#include "editor/presentation/PCM91StartupSearch.h"
#include "editor/presentation/DeviceMapInfoContent.h"
#include "editor/presentation/PCMStateRecoveryAlert.h"
#include "editor/presentation/PendingDumpImport.h"
#include "devicemap/DeviceMap.h"
#include "platform/DesktopOpener.h"
#include "platform/FileIO.h"
#include "editor/shell/AppInfo.h"
#include "editor/shell/PCM91UpdateAlert.h"
#include "editor/session/EditorSessionLibraryView.h"
#include "platform/UserDefaults.h"
#include "ui/commands/CantorelKeyboardMonitor.h"
#include "ui/commands/PCM91SnapshotKeyEntryHUD.h"
#include "ui/controls/ApplicationIcon.h"
#include "ui/controls/PCM91Theme.h"
#include "ui/controls/WrappedLabel.h"
#include "ui/device/ConnectionBar.h"
#include "ui/device/PCM91CompactConnectionState.h"
#include "ui/device/DeviceView.h"
#include "ui/edit/EffectEditorView.h"
#include "ui/edit/controls/ControlsView.h"
#include "ui/edit/matrix/PatchMatrixView.h"
#include "ui/library/LibraryView.h"
#include "ui/library/QuickLibraryPopover.h"
#include "ui/main/PCM91PluginCommandStrip.h"
#include "ui/main/PCM91ToolbarFileMenus.h"
#include "ui/sheets/DeviceMapInfoSheet.h"
#include "ui/sheets/DumpImportSelectionSheet.h"
#include "ui/sheets/FilePanels.h"
#include "ui/sheets/PCM91UndoHistorySheet.h"
#include "ui/shell/PCM91UpdateBadgeView.h"
#include "ui/window/PCM91WindowPresentationBridge.h"
#include "ui/window/PCM91ZoomCornerControl.h"

#include <fmt/format.h>

#include <cmath>

namespace ostrel {

namespace {

const juce::Colour windowBackground = PCM91Theme::colour(PCM91Palette::backgroundDeep);
const juce::Colour detailBackground = PCM91Theme::colour(PCM91Palette::backgroundPanel);
const juce::Colour accentBlue = PCM91Theme::colour(PCM91Palette::accentBlue);
const juce::Colour separatorBlue = PCM91Theme::colour(PCM91Palette::borderBlue);

// The start-up layout is applied once per run, however often a window shows its content.
bool startupLayoutApplied = false;

juce::String text(std::string_view utf8)
{
    return juce::String::fromUTF8(utf8.data(), int(utf8.size()));
}

std::string sectionTitle(AppSection section)
{
    return std::string(rawValue(section));
}

// The effect's name as the device shows it, without the blanks that fill its twelve characters.
std::string trimmedName(const std::string& name)
{
    const auto end = name.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

void setTextIfChanged(juce::Label& label, const std::string& value)
{
    const auto next = text(value);
    if (label.getText() != next)
        label.setText(next, juce::dontSendNotification);
}

} // namespace

PCM91Theme::LeadingSymbol ContentView::sectionSymbol(AppSection section)
{
    using Symbol = PCM91Theme::LeadingSymbol;
    switch (section) {
    case AppSection::edit: return Symbol::slidersHorizontal;
    case AppSection::library: return Symbol::layerStack;
    case AppSection::controls: return Symbol::dial;
    case AppSection::patch: return Symbol::connectedPoints;
    case AppSection::device: return Symbol::cableConnector;
    }
    return Symbol::none;
}

// The sections, one row each with its symbol, the chosen one highlighted.
class ContentView::Sidebar final : public juce::Component {
public:
    Sidebar(std::function<void(AppSection)> choose, std::function<void()> openOfflinePreset)
        : openOfflinePreset_(std::move(openOfflinePreset))
    {
        // It fills its whole bounds with an opaque colour: nothing under it needs painting.
        setOpaque(true);
        title_.setText("VOR 91", juce::dontSendNotification);
        title_.setFont(PCM91Theme::captionFont(true));
        title_.setColour(juce::Label::textColourId, juce::Colours::white.withAlpha(0.6f));
        addAndMakeVisible(title_);
        for (const auto section : allAppSections) {
            auto row = std::make_unique<Row>(text(rawValue(section)));
            PCM91Theme::setLeadingSymbol(*row, sectionSymbol(section));
            // Only the Library row has a context menu.
            if (section == AppSection::library)
                row->contextMenu = [this] {
                    juce::PopupMenu menu;
                    menu.addItem(juce::String::fromUTF8("Open Offline Preset\xe2\x80\xa6"), openOfflinePreset_);
                    return menu;
                };
            row->setClickingTogglesState(false);
            row->setColour(juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
            row->setColour(juce::TextButton::buttonOnColourId, accentBlue);
            row->onClick = [choose, section] { choose(section); };
            addAndMakeVisible(*row);
            rows_.push_back(std::move(row));
        }
    }

    void setSelected(std::optional<AppSection> selected)
    {
        for (size_t i = 0; i < rows_.size(); ++i) {
            const bool on = selected == allAppSections[i];
            if (rows_[i]->getToggleState() != on)
                rows_[i]->setToggleState(on, juce::dontSendNotification);
        }
    }

    juce::Button* row(AppSection section) const
    {
        for (size_t i = 0; i < rows_.size(); ++i)
            if (allAppSections[i] == section)
                return rows_[i].get();
        return nullptr;
    }

    std::vector<std::string> titles() const
    {
        std::vector<std::string> list;
        for (const auto& row : rows_)
            list.push_back(row->getButtonText().toStdString());
        return list;
    }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(windowBackground);
        g.setColour(separatorBlue.withAlpha(0.42f));
        g.fillRect(getWidth() - 1, 0, 1, getHeight());
    }

    void resized() override
    {
        auto area = getLocalBounds().reduced(8, 8).withTrimmedRight(1);
        title_.setBounds(area.removeFromTop(22));
        area.removeFromTop(4);
        for (auto& row : rows_) {
            row->setBounds(area.removeFromTop(28));
            area.removeFromTop(2);
        }
    }

    // The Library row's context menu, as a right click shows it.
    juce::PopupMenu contextMenu(AppSection section) const
    {
        for (size_t i = 0; i < rows_.size(); ++i)
            if (allAppSections[i] == section && rows_[i]->contextMenu)
                return rows_[i]->contextMenu();
        return {};
    }

private:
    struct Row final : juce::TextButton {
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
            if (!event.mods.isPopupMenu())
                juce::TextButton::mouseUp(event);
        }
    };

    std::function<void()> openOfflinePreset_;
    juce::Label title_;
    std::vector<std::unique_ptr<Row>> rows_;
};

// The row at the top of the detail column: the section menu where the sidebar is hidden, the
// sidebar button in a compact window, the title area with the edited sound's name, the badge.
class ContentView::TopStrip final : public juce::Component {
public:
    TopStrip(ContentViewState& state, PCM91ToolbarFileMenus::Actions fileActions)
        : state_(state), fileMenus_(std::move(fileActions))
    {
        // It fills its whole bounds with an opaque colour: nothing under it needs painting.
        setOpaque(true);
        addAndMakeVisible(fileMenus_);
        sectionMenu_.setTooltip("Open Edit, Library, or another editor section");
        sectionMenu_.setComponentID("compact.section-control");
        sectionMenu_.onClick = [this] { openSectionMenu(); };
        addChildComponent(sectionMenu_);
        sidebarButton_.onClick = [this] { state_.toggleSidebar(); };
        addChildComponent(sidebarButton_);
        title_.setJustificationType(juce::Justification::centredLeft);
        title_.setFont(juce::Font(15.0f, juce::Font::bold));
        addAndMakeVisible(title_);
    }

    void update(bool compact, const std::string& title)
    {
        compact_ = compact;
        const bool sidebarHidden = state_.sidebar.get().visibility == PCM91SidebarVisibility::detailOnly;
        sectionMenu_.setVisible(compact || sidebarHidden);
        setComponentID(compact ? "compact.navigation" : "");
        sidebarButton_.setVisible(compact);
        if (connectionState_)
            connectionState_->setVisible(compact);
        const auto section = text(rawValue(state_.visibleSection()));
        if (sectionMenu_.getButtonText() != section)
            sectionMenu_.setButtonText(section);
        // Its label leads with the section's symbol, as the sidebar row and the menu's item do.
        if (const auto symbol = ContentView::sectionSymbol(state_.visibleSection());
            PCM91Theme::leadingSymbol(sectionMenu_) != symbol)
            PCM91Theme::setLeadingSymbol(sectionMenu_, symbol);
        const auto toggleText = sidebarHidden ? juce::String("Show Sidebar") : juce::String("Hide Sidebar");
        sidebarButton_.setTooltip(toggleText);
        sidebarButton_.setTitle(toggleText);
        sidebarButton_.setButtonText(juce::String::fromUTF8("\xe2\x97\xa7")); // a panel beside a page
        setTextIfChanged(title_, title);
    }

    // The session's connection state, shown only in a compact window, which has no connection bar.
    void placeConnectionState(PCM91CompactConnectionState& state)
    {
        connectionState_ = &state;
        addChildComponent(state);
    }

    void place(juce::Component* badge)
    {
        badge_ = badge;
        resized();
    }

    std::string title() const { return title_.getText().toStdString(); }

    PCM91ToolbarFileMenus& fileMenus() { return fileMenus_; }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(compact_ ? windowBackground : detailBackground);
        g.setColour(separatorBlue.withAlpha(0.45f));
        g.fillRect(0, getHeight() - 1, getWidth(), 1);
    }

    void resized() override
    {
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
        fileMenus_.setBounds(area.removeFromRight(fileMenus_.preferredWidth()));
        area.removeFromRight(6);
        reserved_ = {};
        if (reservedWidth_ > 0) {
            reserved_ = area.removeFromRight(reservedWidth_);
            area.removeFromRight(6);
        }
        if (badge_ != nullptr && badge_->isVisible()) {
            auto* view = static_cast<PCM91UpdateBadgeView*>(badge_);
            const auto width = view->preferredWidth();
            view->placeInTitleArea(area.removeFromRight(width));
            area.removeFromRight(6);
        }
        title_.setBounds(area);
    }

    // Keeps room of this width left of the file menus for what the window places there (the
    // plug-in's history buttons and command menu); the room is `reservedArea()` after a layout.
    void reserveBesideFileMenus(int width)
    {
        if (reservedWidth_ != width) {
            reservedWidth_ = width;
            resized();
        }
    }
    juce::Rectangle<int> reservedArea() const { return reserved_; }

    // The sidebar's entry, then the sections, each with the symbol of its sidebar row.
    juce::PopupMenu sectionMenu()
    {
        juce::PopupMenu menu;
        // The window's theme draws the symbols; a menu draws with the default look unless told.
        menu.setLookAndFeel(&getLookAndFeel());
        juce::PopupMenu::Item sidebar(text(state_.sectionMenuSidebarTitle()));
        sidebar.setImage(PCM91Theme::menuSymbol(PCM91Theme::LeadingSymbol::sidebarLeft));
        sidebar.setAction([this] { state_.sectionMenuSidebarChosen(); });
        menu.addItem(std::move(sidebar));
        menu.addSeparator();
        for (const auto section : allAppSections) {
            juce::PopupMenu::Item item(text(rawValue(section)));
            item.setTicked(state_.visibleSection() == section);
            item.setImage(PCM91Theme::menuSymbol(ContentView::sectionSymbol(section)));
            item.setAction([this, section] { state_.select(section); });
            menu.addItem(std::move(item));
        }
        return menu;
    }

private:
    void openSectionMenu()
    {
        auto menu = sectionMenu();
        menu.showMenuAsync(juce::PopupMenu::Options()
                               .withTargetComponent(&sectionMenu_)
                               .withMinimumWidth(PCM91Theme::widthOfMenuWithSymbols(getLookAndFeel(), menu)));
    }

    ContentViewState& state_;
    PCM91ToolbarFileMenus fileMenus_;
    juce::TextButton sectionMenu_;
    juce::TextButton sidebarButton_;
    juce::Label title_;
    juce::Component* badge_ = nullptr;
    PCM91CompactConnectionState* connectionState_ = nullptr;
    bool compact_ = false;
    int reservedWidth_ = 0;
    juce::Rectangle<int> reserved_;
};

// An alert over the dimmed window: a title, a message and its buttons, the first one the
// default (Return).
class ContentView::AlertOverlay final : public juce::Component {
public:
    struct Choice {
        std::string title;
        std::function<void()> action;
        bool isCancel = false; // Esc
    };

    AlertOverlay(const std::string& title, std::vector<Choice> choices)
    {
        title_.setText(text(title), juce::dontSendNotification);
        title_.setFont(juce::Font(16.0f, juce::Font::bold));
        title_.setJustificationType(juce::Justification::centred);
        addAndMakeVisible(title_);
        message_.setJustificationType(juce::Justification::centredTop);
        message_.setMinimumHorizontalScale(1.0f);
        addAndMakeVisible(message_);
        for (auto& choice : choices) {
            auto button = std::make_unique<juce::TextButton>(text(choice.title));
            button->onClick = std::move(choice.action);
            if (buttons_.empty()) {
                button->addShortcut(juce::KeyPress(juce::KeyPress::returnKey));
                PCM91Theme::setProminent(*button, true);
            }
            if (choice.isCancel)
                button->addShortcut(juce::KeyPress(juce::KeyPress::escapeKey));
            addAndMakeVisible(*button);
            buttons_.push_back(std::move(button));
        }
        setWantsKeyboardFocus(true);
        setFocusContainerType(FocusContainerType::keyboardFocusContainer);
    }

    // The panel's height follows the message: a new text lays the alert out again.
    void setMessage(const std::string& message)
    {
        if (message_.getText() == text(message))
            return;
        setTextIfChanged(message_, message);
        resized();
        repaint();
    }
    // A picture above the title: the application's icon in About.
    void setIcon(std::unique_ptr<juce::Drawable> icon)
    {
        icon_ = std::move(icon);
        resized();
        repaint();
    }
    bool hasIcon() const { return icon_ != nullptr; }
    juce::Rectangle<int> iconBounds() const
    {
        return icon_ ? panel().reduced(16).removeFromTop(iconSide).withSizeKeepingCentre(iconSide, iconSide)
                     : juce::Rectangle<int>();
    }
    void setTitle(const std::string& title) { setTextIfChanged(title_, title); }
    std::string title() const { return title_.getText().toStdString(); }
    std::string message() const { return message_.getText().toStdString(); }
    juce::Button* button(const std::string& title)
    {
        for (auto& button : buttons_)
            if (button->getButtonText() == text(title))
                return button.get();
        return nullptr;
    }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colours::black.withAlpha(0.45f));
        g.setColour(windowBackground);
        g.fillRoundedRectangle(panel().toFloat(), 8.0f);
        g.setColour(separatorBlue.withAlpha(0.7f));
        g.drawRoundedRectangle(panel().toFloat(), 8.0f, 1.0f);
        if (icon_)
            icon_->drawWithin(g, iconBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
    }

    void resized() override
    {
        auto area = panel().reduced(16);
        if (icon_)
            area.removeFromTop(iconSide + iconGap);
        title_.setBounds(area.removeFromTop(24));
        auto row = area.removeFromBottom(28);
        const int width = buttons_.empty() ? 0 : std::min(180, (row.getWidth() - 8 * int(buttons_.size() - 1)) /
                                                                   int(buttons_.size()));
        row = row.withSizeKeepingCentre(width * int(buttons_.size()) + 8 * int(buttons_.size() - 1), 28);
        for (auto& button : buttons_) {
            button->setBounds(row.removeFromLeft(width));
            row.removeFromLeft(8);
        }
        area.removeFromBottom(8);
        message_.setBounds(area);
    }

    // The alert is modal to its window: clicks beside it do nothing.
    void mouseDown(const juce::MouseEvent&) override {}

private:
    juce::Rectangle<int> panel() const
    {
        // As tall as the message needs (at least the usual 210), never taller than the window.
        const int width = std::min(getWidth(), buttons_.size() > 1 ? 640 : 380);
        const int needed =
            16 + (icon_ ? iconSide + iconGap : 0) + 24 + message_.heightForWidth(width - 32) + 8 + 28 + 16;
        return getLocalBounds().withSizeKeepingCentre(width, std::min(getHeight(), std::max(210, needed)));
    }

    static constexpr int iconSide = 64;
    static constexpr int iconGap = 8;
    juce::Label title_;
    WordWrappingLabel message_;
    std::vector<std::unique_ptr<juce::TextButton>> buttons_;
    std::unique_ptr<juce::Drawable> icon_;
};

// A sheet over the dimmed window.
class ContentView::SheetHost final : public juce::Component {
public:
    explicit SheetHost(std::unique_ptr<juce::Component> content) : content_(std::move(content))
    {
        addAndMakeVisible(*content_);
        // It holds the keys while it is up, and Tab moves among its own controls only.
        setWantsKeyboardFocus(true);
        setFocusContainerType(FocusContainerType::keyboardFocusContainer);
    }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black.withAlpha(0.45f)); }
    void resized() override
    {
        content_->setBounds(getLocalBounds().withSizeKeepingCentre(std::min(getWidth(), content_->getWidth()),
                                                                   std::min(getHeight(), content_->getHeight())));
    }
    void mouseDown(const juce::MouseEvent&) override {}

private:
    std::unique_ptr<juce::Component> content_;
};

ContentView::ContentView(Services services)
    : services_(std::move(services)), refresh_(*services_.mainQueue, [this] { refresh(); })
{
    auto& session = *services_.session;
    auto& presentation = *services_.presentation;
    auto& queue = *services_.mainQueue;
    addChildComponent(detailRegion_);
    addChildComponent(dividerRegion_);
    state_ = std::make_unique<ContentViewState>(services_.session, presentation, *services_.defaults);
    state_->flavor = services_.flavor;
    if (const auto stored = services_.defaults->stringValue(sectionKey))
        if (const auto section = appSection(*stored))
            state_->selection = *section;
    sessionPresentation_ = std::make_unique<ContentViewSessionPresentation>(services_.session, queue);

    if (const auto addressee = session.commandKey()) {
        router_ = std::make_unique<CantorelKeyboardRouter>(services_.session, queue,
                                                           services_.flavor == EditorFlavor::plugin
                                                               ? CantorelKeyboardRouter::Host::plugin
                                                               : CantorelKeyboardRouter::Host::application);
        receiver_ = std::make_unique<CantorelCommandReceiver>(
            addressee, [this](const CantorelCommand& command) { state_->execute(command); },
            [this] {
                return state_->acceptsCommands() &&
                       juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0;
            });
    }

    setOpaque(true);
    setWantsKeyboardFocus(true);
    if (services_.menuBar != nullptr) {
        menuBarComponent_ = std::make_unique<juce::MenuBarComponent>(services_.menuBar);
        addAndMakeVisible(*menuBarComponent_);
    }
    bridge_ = std::make_unique<PCM91WindowPresentationBridge>(services_.presentation);
    addAndMakeVisible(*bridge_);
    sidebar_ = std::make_unique<Sidebar>([this](AppSection section) { state_->select(section); },
                                         [this] { runDocumentCommand(*CantorelCommand::plain(
                                                      CantorelCommand::Kind::openOfflinePreset)); });
    addAndMakeVisible(*sidebar_);
    if (!services_.filePanels)
        services_.filePanels = std::make_shared<JuceFilePanels>();
    PCM91ToolbarFileMenus::Actions fileActions;
    fileActions.importDump = [this] { importDump(); };
    fileActions.exportEffect = [this] { exportCurrentEffectAsSysEx(); };
    // The backup panel waits for the next turn: the menu has closed by then.
    fileActions.openBackup = [this] { runDocumentCommand(*CantorelCommand::plain(CantorelCommand::Kind::openPCMBackup)); };
    fileActions.saveBackup = [this] { documents_->savePCMBackup(); };
    fileActions.snapshot = [this] { return sessionPresentation_->value.get(); };
    fileActions.nativePresets = [this] { return documents_->nativePresetMenuItems(); };
    topStrip_ = std::make_unique<TopStrip>(*state_, std::move(fileActions));
    addAndMakeVisible(*topStrip_);
    compactConnectionState_ = std::make_unique<PCM91CompactConnectionState>(services_.session, queue);
    topStrip_->placeConnectionState(*compactConnectionState_);
    if (services_.updateCheck) {
        badge_ = std::make_unique<PCM91UpdateBadgeView>(services_.updateCheck);
        topStrip_->addChildComponent(*badge_);
        topStrip_->place(badge_.get());
    }
    tempoMemory_ = std::make_shared<TempoPlainScalarMemory>();
    ContentViewDocuments::Hooks documentHooks;
    documentHooks.select = [this](AppSection section) { state_->select(section); };
    documentHooks.resetTempoMemory = [this] { resetTempoMemory(); };
    documentHooks.askToReplace = [this](const auto& file, auto replace) { askToReplace(file, std::move(replace)); };
    documentHooks.askToReload = [this](const std::string& informative, auto reload) {
        askToReload(informative, std::move(reload));
    };
    documentHooks.reveal = [](const std::filesystem::path& folder) -> std::optional<std::string> {
        const auto result = DesktopOpener::revealInFolder(folder);
        return result.opened ? std::nullopt : std::make_optional(result.error);
    };
    documents_ = std::make_unique<ContentViewDocuments>(services_.session, queue, services_.filePanels,
                                                        std::move(documentHooks));
    ConnectionBar::Actions barActions;
    barActions.saveNative = [this] { documents_->saveNativePreset(); };
    barActions.showStore = [this] { state_->execute(CantorelCommand::plain(CantorelCommand::Kind::storeInRegister).value()); };
    barActions.saveBack = [this] { storeBackToOpenedRegister(); };
    barActions.presentSheet = [this](std::unique_ptr<juce::Component> sheet) { presentSheet(std::move(sheet)); };
    barActions.closeSheet = [this] { closeSheetSoon(); };
    connectionBar_ = std::make_unique<ConnectionBar>(services_.session, queue, std::move(barActions));
    connectionBar_->setComponentID("chrome.connection");
    addAndMakeVisible(*connectionBar_);
    coordinator_ = std::make_shared<PCM91StartupRoutingCoordinator>(queue);
    search_ = std::make_unique<PCM91StartupSearch>(
        queue, services_.session, [this](AppSection section) { state_->select(section); },
        PCM91StartupSearch::Options{services_.startupSearchInterval, services_.flavor == EditorFlavor::application});
    recovery_ = std::make_unique<PCMStateRecoveryAlert>(
        queue, services_.session,
        [this](const std::string& name, const std::filesystem::path& folder, auto done) {
            const bool shown = services_.filePanels->show(
                {true, "Save Edited Sound as Native Preset", folder / name, "*.pcm91native"}, done);
            if (!shown)
                done(std::nullopt);
        });
    zoomCorner_ = std::make_unique<PCM91ZoomCornerControl>(services_.presentation);
    addAndMakeVisible(*zoomCorner_);
    if (services_.flavor == EditorFlavor::plugin) {
        PCM91PluginCommandStrip::Actions actions;
        actions.toggleHistory = [this] { toggleUndoHistory(); };
        actions.showHistory = [this] {
            if (!isSheetShown())
                showUndoHistory();
        };
        // Called directly: the plug-in's menu is this window's own.
        actions.perform = [this](const CantorelCommand& command) { state_->execute(command); };
        actions.openGuide = services_.openGuide;
        pluginCommands_ = std::make_unique<PCM91PluginCommandStrip>(session, std::move(actions));
        addAndMakeVisible(*pluginCommands_);
    }
    if (router_) {
        hud_ = std::make_unique<PCM91SnapshotKeyEntryHUD>(*router_);
        addAndMakeVisible(*hud_);
    }
    addMouseListener(this, true);

    state_->viewCommands = [this](const CantorelCommand& command) {
        return handleLibraryCommand(command) || runDocumentCommand(command);
    };
    refresh_.observe(sessionPresentation_->objectWillChange());
    refresh_.observe(state_->objectWillChange());
    refresh_.observe(presentation.objectWillChange());
    refresh_.observe(search_->objectWillChange());
    // The title area shows the edited sound's name, which the window's snapshot does not hold.
    refresh_.observe(session.objectWillChange());
    if (services_.updateCheck)
        refresh_.observe(services_.updateCheck->objectWillChange());

    // The sidebar follows the tier and an applied frame once they have changed.
    std::weak_ptr<int> alive = lifetime_;
    const auto afterChange = [this, alive, &queue](std::function<void(ContentViewState&)> handler) {
        queue.async([this, alive, handler] {
            if (!alive.expired())
                handler(*state_);
        });
    };
    subscriptions_.push_back(presentation.zoomTier.sink(
        [afterChange](const CantorelZoomTier&) { afterChange([](auto& s) { s.zoomTierChanged(); }); }));
    subscriptions_.push_back(presentation.effectiveViewMode.sink(
        [afterChange](const CantorelViewMode&) { afterChange([](auto& s) { s.zoomTierChanged(); }); }));
    subscriptions_.push_back(presentation.frameApplicationRevision.sink(
        [afterChange](const uint64_t&) { afterChange([](auto& s) { s.frameApplied(); }); }));
    // The section the window shows is kept for the next start.
    subscriptions_.push_back(state_->selection.sink([defaults = services_.defaults](const auto& section) {
        defaults->set(sectionKey, sectionTitle(section.value_or(AppSection::edit)));
    }));

    refresh();
}

SessionCommandKey ContentView::keyAddressee() const
{
    return services_.session ? services_.session->commandKey() : SessionCommandKey{};
}

ContentView::~ContentView()
{
    stop();
    search_->cancel();
}

void ContentView::start()
{
    state_->zoomTierChanged();
    if (!started_) {
        started_ = true;
        const bool application = services_.flavor == EditorFlavor::application;
        // Keys reach the router from anywhere in the window, also while the window itself holds
        // the focus.
        if (router_ && !monitor_) {
            monitor_ = std::make_unique<CantorelKeyboardMonitor>(*router_, *getTopLevelComponent(),
                                                                 services_.editorMenus);
            monitor_->showsSheet = [this] { return !state_->acceptsCommands(); };
            monitor_->windowKeys = [this](const juce::KeyPress& key) { return handleWindowKey(key); };
        }
        if (monitor_)
            monitor_->start();
        if (router_) {
            std::weak_ptr<int> alive = lifetime_;
            router_->keyHooks().contentEscape = [this, alive] {
                return !alive.expired() && state_->handleEscape();
            };
        }
        if (application)
            beginStartupLayout();
    }
    // The session reads once the route is proven; the search keeps the endpoint list fresh and
    // explains why the device was not read. The plug-in's search never asks whether to work
    // offline, but tells the same outcome.
    coordinator_->attach(services_.session, readPCMAutomaticallySetting(*services_.defaults));
    search_->run();
}

void ContentView::stop()
{
    if (!started_)
        return;
    started_ = false;
    if (monitor_)
        monitor_->stop();
    if (router_)
        router_->keyHooks().contentEscape = nullptr;
}

void ContentView::refresh()
{
    const auto& snapshot = sessionPresentation_->value.get();
    if (snapshot.errorText) {
        // The newest text of the session, else the one the snapshot saw.
        const auto& current = services_.session->errorText();
        showErrorAlert(current ? *current : *snapshot.errorText);
    } else {
        hideAlert(alert_);
    }
    if (snapshot.startupDecision)
        showDecisionAlert(*snapshot.startupDecision);
    else
        hideAlert(decisionAlert_);

    refreshQuestions();

    const auto section = state_->visibleSection();
    if (shownSection_ != section)
        showPage(section);
    if (auto* device = deviceView())
        device->setShowsReadStatus(services_.presentation->zoomTier.get() != CantorelZoomTier::compact);
    sidebar_->setSelected(state_->selection.get());
    const auto& effect = services_.session->effect();
    const bool compact = services_.presentation->zoomTier.get() == CantorelZoomTier::compact;
    topStrip_->update(compact, effect ? trimmedName(effect->name) : std::string());
    if (pluginCommands_)
        pluginCommands_->refresh();
    if (badge_) {
        const bool wasVisible = badge_->isVisible();
        topStrip_->place(badge_.get());
        if (wasVisible != badge_->isVisible())
            topStrip_->resized();
    }
    resized();
}

void ContentView::showPage(AppSection section)
{
    if (page_)
        removeChildComponent(page_.get());
    if (section == AppSection::device)
        page_ = std::make_unique<DeviceView>(services_.session, services_.defaults, *services_.mainQueue,
                                             services_.flavor == EditorFlavor::application);
    else if (section == AppSection::edit)
        page_ = std::make_unique<EffectEditorView>(EffectEditorView::Services{
            services_.session, services_.presentation, services_.defaults, services_.mainQueue, state_.get(),
            tempoMemory_});
    else if (section == AppSection::patch)
        page_ = std::make_unique<PatchMatrixView>(*services_.session, *services_.defaults, *services_.mainQueue);
    else if (section == AppSection::controls)
        page_ = std::make_unique<ControlsView>(*services_.session, *services_.defaults, *services_.mainQueue);
    else if (section == AppSection::library && EditorSessionLibraryView::of(*services_.session))
        page_ = makeLibraryView();
    else
        page_ = std::make_unique<juce::Component>(); // a stand-in session has no library to list
    addAndMakeVisible(*page_);
    page_->toBehind(zoomCorner_.get());
    shownSection_ = section;
    // A menu or the section menu that chose the page may still cover the top strip while the page
    // changes: the whole window paints again once it has gone, not only the new page.
    repaint();
    std::weak_ptr<int> alive = lifetime_;
    services_.mainQueue->async([this, alive] {
        if (!alive.expired())
            repaint();
    });
}

void ContentView::showErrorAlert(const std::string& message)
{
    if (!alert_) {
        alert_ = std::make_unique<AlertOverlay>("Ostrel 91", std::vector<AlertOverlay::Choice>{{"OK", [this] {
            // OK closes the alert: the session's error is answered.
            services_.session->setErrorText(std::nullopt);
            hideAlert(alert_);
        }}});
        showAlert(*alert_);
    }
    alert_->setMessage(message.empty() ? "Unknown error" : message);
}

void ContentView::showAboutAlert(const std::string& version)
{
    hideAlert(aboutAlert_);
    aboutAlert_ = std::make_unique<AlertOverlay>(
        "Ostrel 91", std::vector<AlertOverlay::Choice>{{"OK", [this] { hideAlert(aboutAlert_); }, true}});
    aboutAlert_->setIcon(makeApplicationIcon());
    aboutAlert_->setMessage("Version " + version + "\n\nCantorel\n\nIndependent editor/librarian for Lexicon VOR 91");
    showAlert(*aboutAlert_);
}

void ContentView::showUpdateAlert(const PCM91UpdateAlert& alert, std::function<void(bool download)> choose)
{
    hideAlert(updateAlert_);
    auto titles = alert.buttons.empty() ? std::vector<std::string>{"OK"} : alert.buttons;
    auto answer = std::make_shared<std::function<void(bool)>>(std::move(choose));
    std::vector<AlertOverlay::Choice> choices;
    for (size_t i = 0; i < titles.size(); ++i) {
        const bool download = titles.size() > 1 && i == 0;
        // The last button answers Esc: "Later", or the single "OK".
        choices.push_back({titles[i],
                           [this, answer, download] {
                               hideAlert(updateAlert_);
                               if (*answer)
                                   (*answer)(download);
                           },
                           i + 1 == titles.size()});
    }
    updateAlert_ = std::make_unique<AlertOverlay>(alert.messageText, std::move(choices));
    updateAlert_->setIcon(makeApplicationIcon());
    updateAlert_->setMessage(alert.informativeText);
    showAlert(*updateAlert_);
}

juce::Rectangle<int> ContentView::alertIconBounds() const
{
    const auto up = alertsUp();
    if (up.empty() || !up.front()->hasIcon())
        return {};
    return getLocalArea(up.front(), up.front()->iconBounds());
}

void ContentView::showDecisionAlert(const StartupCreativeRandomDecision& decision)
{
    if (decisionAlert_ && decisionID_ == decision.id)
        return;
    hideAlert(decisionAlert_);
    decisionID_ = decision.id;
    const auto resolve = [this](StartupCreativeRandomChoice choice) {
        return [this, choice] {
            hideAlert(decisionAlert_);
            services_.session->resolveStartupCreativeRandomDecision(choice);
        };
    };
    decisionAlert_ = std::make_unique<AlertOverlay>(
        decision.actionTitle.empty() ? std::string("Creative Random") : decision.actionTitle,
        std::vector<AlertOverlay::Choice>{
            {"Read State, Then Start", resolve(StartupCreativeRandomChoice::readStateThenStart)},
            {"Start Now Without Undo", resolve(StartupCreativeRandomChoice::startNowWithoutUndo)},
            {"Cancel", resolve(StartupCreativeRandomChoice::cancel)}});
    decisionAlert_->setMessage("Startup Read PCM was interrupted. Read the current PCM state first and then start "
                               "the effect to preserve the first Undo step, or start the effect now without it.");
    showAlert(*decisionAlert_);
}

void ContentView::refreshQuestions()
{
    if (search_->showingNoPCMPrompt.get())
        showNoPCMPrompt();
    else
        hideAlert(noPCMAlert_);
    // The plug-in's instance brings its own sound back to the device without asking.
    if (const auto recovery = recovery_->presented(); recovery && services_.flavor == EditorFlavor::application)
        showRecoveryAlert(*recovery);
    else
        hideAlert(recoveryAlert_);
}

void ContentView::showNoPCMPrompt()
{
    if (!noPCMAlert_) {
        noPCMAlert_ = std::make_unique<AlertOverlay>(
            PCM91StartupSearch::promptTitle,
            std::vector<AlertOverlay::Choice>{{"Work Offline", [this] { search_->workOffline(); }},
                                              {"Keep Searching", [this] { search_->keepSearching(); }, true}});
        showAlert(*noPCMAlert_);
    }
    noPCMAlert_->setMessage(search_->promptMessage());
}

void ContentView::showRecoveryAlert(const PCMStateRecovery& recovery)
{
    if (recoveryAlert_ && recoveryID_ == recovery.id)
        return;
    hideAlert(recoveryAlert_);
    recoveryID_ = recovery.id;
    std::vector<AlertOverlay::Choice> choices;
    for (const auto& button : recovery_->buttons(recovery))
        choices.push_back({button.title,
                           [this, recovery, title = button.title] {
                               hideAlert(recoveryAlert_);
                               recovery_->answer(recovery, title);
                           },
                           button.role == PCMStateRecoveryAlert::Role::cancel});
    recoveryAlert_ = std::make_unique<AlertOverlay>(PCMStateRecoveryAlert::title(recovery.reason), std::move(choices));
    recoveryAlert_->setMessage(PCMStateRecoveryAlert::message(recovery.reason));
    showAlert(*recoveryAlert_);
}

DeviceView* ContentView::deviceView()
{
    return shownSection_ == AppSection::device ? static_cast<DeviceView*>(page_.get()) : nullptr;
}

std::vector<ContentView::AlertOverlay*> ContentView::alertsUp() const
{
    std::vector<AlertOverlay*> up;
    for (auto* alert : {alert_.get(), aboutAlert_.get(), updateAlert_.get(), replaceAlert_.get(), reloadAlert_.get(),
                        decisionAlert_.get(), recoveryAlert_.get(), noPCMAlert_.get()})
        if (alert)
            up.push_back(alert);
    return up;
}

std::optional<std::string> ContentView::alertTitle() const
{
    const auto up = alertsUp();
    return up.empty() ? std::nullopt : std::make_optional(up.front()->title());
}

std::string ContentView::alertMessage() const
{
    const auto up = alertsUp();
    return up.empty() ? std::string() : up.front()->message();
}

juce::Button* ContentView::alertButton(const std::string& title)
{
    const auto up = alertsUp();
    return up.empty() ? nullptr : up.front()->button(title);
}

void ContentView::showAlert(AlertOverlay& alert)
{
    addAndMakeVisible(alert);
    state_->beginModal();
    resized();
    alert.grabKeyboardFocus();
}

void ContentView::hideAlert(std::unique_ptr<AlertOverlay>& alert)
{
    if (!alert)
        return;
    removeChildComponent(alert.get());
    // A button of the alert may be what runs this: the alert goes once its click is over.
    services_.mainQueue->async([gone = std::shared_ptr<AlertOverlay>(std::move(alert))] {});
    state_->endModal();
    takeFocusBack();
}

void ContentView::takeFocusBack()
{
    // The keys go to what is now in front: another alert, else the sheet, else the window.
    if (const auto up = alertsUp(); !up.empty())
        up.front()->grabKeyboardFocus();
    else if (sheet_)
        focusSheet();
    else if (isShowing() && !hasKeyboardFocus(true))
        grabKeyboardFocus();
}

void ContentView::focusSheet()
{
    if (sheet_->hasKeyboardFocus(true))
        return;
    // A sheet that takes the keys itself (Undo History answers Esc) gets them, else its host.
    auto* content = sheet_->getChildComponent(0);
    (content != nullptr && content->getWantsKeyboardFocus() ? content : sheet_.get())->grabKeyboardFocus();
}

void ContentView::presentSheet(std::unique_ptr<juce::Component> sheet)
{
    closeSheet();
    sheet_ = std::make_unique<SheetHost>(std::move(sheet));
    addAndMakeVisible(*sheet_);
    state_->beginModal();
    resized();
    // The keys go to the sheet, not to what had the focus on the page under it; an alert up
    // already keeps them until it closes.
    if (alertsUp().empty())
        focusSheet();
}

juce::Component* ContentView::sheet()
{
    return sheet_ ? sheet_->getChildComponent(0) : nullptr;
}

void ContentView::closeSheetSoon()
{
    // A sheet's own button is what closes it: the sheet goes once the click is over.
    std::weak_ptr<int> alive = lifetime_;
    services_.mainQueue->async([this, alive] {
        if (!alive.expired())
            closeSheet();
    });
}

void ContentView::importDump()
{
    // Dumps are the user's files: the panel starts in the documents folder, not wherever the
    // program was started from.
    const auto documents = services_.session->documentFolder(DocumentFolder::root).parent_path();
    const bool shown = services_.filePanels->show(
        {false, "Import PCM 90/91 SysEx or MIDI Dump", documents, "*.syx;*.mid;*.midi;*"},
        [this, alive = std::weak_ptr<int>(lifetime_)](std::optional<std::filesystem::path> file) {
            if (alive.expired() || !file)
                return;
            std::error_code error;
            // A dump file is small; anything far larger is not one.
            const auto bytes = readFileBytes(*file, error, uintmax_t(64) << 20);
            try {
                if (!bytes)
                    throw std::runtime_error(error.message());
                auto pending = PendingDumpImport::decode(*file, *bytes);
                presentSheet(std::make_unique<DumpImportSelectionSheet>(
                    std::move(pending), [this](const PCMImportedDump& dump) { openImportedDump(dump); },
                    [this] { closeSheetSoon(); }));
            } catch (const std::exception& failure) {
                services_.session->setErrorText(std::string("Dump import failed: ") + failure.what());
            }
        });
    (void)shown;
}

void ContentView::openImportedDump(const PCMImportedDump& dump)
{
    services_.session->importDumpFile(dump);
    if (PendingDumpImport::isBank(dump)) {
        state_->select(AppSection::library);
        return;
    }
    // A single sound from a file starts the tempo switches' memory afresh.
    resetTempoMemory();
    state_->select(AppSection::edit);
}

void ContentView::exportCurrentEffectAsSysEx()
{
    auto& session = *services_.session;
    std::vector<uint8_t> bytes;
    try {
        bytes = session.sysExExportDocument();
    } catch (const std::exception& error) {
        session.setErrorText(std::string("SysEx export failed: ") + error.what());
        return;
    }
    const auto& effect = session.effect();
    std::filesystem::path folder;
    try {
        folder = session.nativePresetsFolder().parent_path();
    } catch (const std::exception&) {
        // The panel starts where it likes.
    }
    services_.filePanels->show(
        {true, "Export Current Effect as Standard SysEx", folder / sysExExportFileName(effect ? &effect->name : nullptr),
         "*.syx"},
        [this, bytes, alive = std::weak_ptr<int>(lifetime_)](std::optional<std::filesystem::path> chosen) {
            if (alive.expired() || !chosen)
                return;
            const auto file = withSysExExtension(*chosen);
            // The panel asked about the name the user typed; the repaired one may be another file.
            if (file != *chosen && std::filesystem::exists(file))
                askToReplace(file, [this, file, bytes] { writeExport(file, bytes); });
            else
                writeExport(file, bytes);
        });
}

void ContentView::writeExport(const std::filesystem::path& file, const std::vector<uint8_t>& bytes)
{
    if (const auto error = writeFileAtomically(file, bytes)) {
        services_.session->setErrorText("SysEx export failed: " + error.message());
        return;
    }
    services_.session->setReadStatus("Exported byte-exact Current Edit Buffer to " + file.filename().string() + ".");
}

void ContentView::askToReplace(const std::filesystem::path& file, std::function<void()> replace)
{
    hideAlert(replaceAlert_);
    replaceAlert_ = std::make_unique<AlertOverlay>(
        "\xe2\x80\x9c" + file.filename().string() + "\xe2\x80\x9d already exists",
        std::vector<AlertOverlay::Choice>{{"Replace",
                                           [this, replace] {
                                               hideAlert(replaceAlert_);
                                               replace();
                                           }},
                                          {"Cancel", [this] { hideAlert(replaceAlert_); }, true}});
    replaceAlert_->setMessage("Do you want to replace it? Its contents will be overwritten.");
    showAlert(*replaceAlert_);
}

void ContentView::showUndoHistory()
{
    presentSheet(std::make_unique<PCM91UndoHistorySheet>(services_.session, *services_.mainQueue,
                                                         [this] { closeSheetSoon(); }));
}

void ContentView::toggleUndoHistory()
{
    if (isSheetShown())
        closeSheet();
    else
        showUndoHistory();
}

void ContentView::showDeviceMapInfo()
{
    if (const auto map = DeviceMap::shared())
        presentSheet(std::make_unique<DeviceMapInfoSheet>(DeviceMapInfoContent::of(*map), [this] { closeSheetSoon(); }));
}

void ContentView::showPluginInstaller()
{
    if (services_.makePluginInstaller)
        presentSheet(services_.makePluginInstaller([this] { closeSheetSoon(); }));
}

bool ContentView::runDocumentCommand(const CantorelCommand& command)
{
    using Kind = CantorelCommand::Kind;
    using D = ContentViewDocuments;
    if (command.kind() == Kind::showDeviceMapInfo) {
        showDeviceMapInfo();
        return true;
    }
    // Opens that a menu item starts wait one turn, so the menu has closed before the panel shows.
    struct Entry {
        Kind kind;
        void (D::*run)();
        bool nextTurn;
    };
    static constexpr Entry entries[] = {
        {Kind::openOfflinePreset, &D::openOfflinePreset, true},   {Kind::saveOfflinePreset, &D::saveOfflinePreset, false},
        {Kind::saveNativePreset, &D::saveNativePreset, false},    {Kind::openNativePreset, &D::scheduleNativePresetOpen, false},
        {Kind::savePCMBackup, &D::savePCMBackup, false},          {Kind::openPCMBackup, &D::openPCMBackup, true},
        {Kind::saveOfflineProject, &D::saveOfflineProject, false}, {Kind::openOfflineProject, &D::openOfflineProject, true},
        {Kind::reloadFromPCM, &D::reloadFromPCM, false},           {Kind::saveSnapshotSet, &D::saveSnapshotSet, false},
        {Kind::openSnapshotSet, &D::openSnapshotSet, false},
    };
    for (const auto& entry : entries) {
        if (entry.kind != command.kind())
            continue;
        if (!entry.nextTurn) {
            (documents_.get()->*entry.run)();
            return true;
        }
        services_.mainQueue->async([this, run = entry.run, alive = std::weak_ptr<int>(lifetime_)] {
            if (!alive.expired())
                (documents_.get()->*run)();
        });
        return true;
    }
    return false;
}

void ContentView::askToReload(const std::string& informative, std::function<void()> reload)
{
    hideAlert(reloadAlert_);
    reloadAlert_ = std::make_unique<AlertOverlay>(
        ContentViewDocuments::reloadQuestion,
        std::vector<AlertOverlay::Choice>{{"Reload from PCM",
                                           [this, reload] {
                                               hideAlert(reloadAlert_);
                                               reload();
                                           }},
                                          {"Cancel", [this] { hideAlert(reloadAlert_); }, true}});
    reloadAlert_->setMessage(informative);
    showAlert(*reloadAlert_);
}

void ContentView::resetTempoMemory()
{
    tempoMemory_->reset(services_.session->tempoPlainScalarContext(), services_.session->effect());
}

void ContentView::closeSheet()
{
    if (!sheet_)
        return;
    removeChildComponent(sheet_.get());
    sheet_.reset();
    state_->endModal();
    takeFocusBack();
}

void ContentView::resized()
{
    auto area = getLocalBounds();
    if (menuBarComponent_)
        menuBarComponent_->setBounds(area.removeFromTop(menuBarHeight));
    bridge_->setBounds(0, 0, 0, 0);
    const auto visibility = state_->sidebar.get().visibility;
    const bool sidebarShown = visibility != PCM91SidebarVisibility::detailOnly;
    sidebar_->setVisible(sidebarShown);
    if (sidebarShown)
        sidebar_->setBounds(area.removeFromLeft(sidebarWidth));
    topStrip_->setBounds(area.removeFromTop(topStripHeight));
    if (pluginCommands_) {
        // Left of the strip's file menus, in room the strip keeps for them.
        topStrip_->reserveBesideFileMenus(pluginCommands_->preferredWidth());
        pluginCommands_->setBounds(topStrip_->reservedArea() + topStrip_->getPosition());
    }
    // A compact window has only the navigation row above its page.
    const bool compact = services_.presentation->zoomTier.get() == CantorelZoomTier::compact;
    connectionBar_->setVisible(!compact);
    if (!compact) {
        connectionBar_->setBounds(area.removeFromTop(connectionBarHeight));
        dividerRegion_.place(area.removeFromTop(1));
    } else {
        dividerRegion_.place({});
    }
    detailRegion_.place(area);
    if (page_) {
        // The page is laid out for the unscaled space and drawn at the window's content scale.
        const double scale = std::max(services_.presentation->contentScale.get(), 0.01);
        page_->setTransform({});
        page_->setBounds(area.getX(), area.getY(), std::max(1, int(area.getWidth() / scale)),
                         std::max(1, int(area.getHeight() / scale)));
        page_->setTransform(juce::AffineTransform::scale(float(scale), float(scale), float(area.getX()),
                                                         float(area.getY())));
    }
    zoomCorner_->setBounds(getWidth() - PCM91ZoomCornerControl::side - 8,
                           getHeight() - PCM91ZoomCornerControl::side - 8, PCM91ZoomCornerControl::side,
                           PCM91ZoomCornerControl::side);
    if (hud_)
        hud_->setBounds(getLocalBounds());
    if (quickLibrary_)
        quickLibrary_->setBounds(getLocalBounds().withSizeKeepingCentre(QuickLibraryPopover::width,
                                                                        QuickLibraryPopover::height));
    if (sheet_)
        sheet_->setBounds(getLocalBounds());
    // The alert most recently important (the error) ends up in front.
    const auto up = alertsUp();
    for (auto alert = up.rbegin(); alert != up.rend(); ++alert) {
        (*alert)->setBounds(getLocalBounds());
        (*alert)->toFront(false);
    }
}

void ContentView::paint(juce::Graphics& g)
{
    g.fillAll(windowBackground);
    g.setColour(separatorBlue.withAlpha(0.45f));
    g.fillRect(dividerRegion_.getBounds());
}

// The tooltip window asks the X server where the pointer is several times a second; with the
// toolkit's version here such a query can leave events that arrived meanwhile (a close or move from
// the window manager, a raise from a later launch) unhandled while the window is idle. So the one
// tooltip window exists only while the pointer is over this window, where tooltips can show.
void ContentView::mouseEnter(const juce::MouseEvent&)
{
    if (!tooltips_)
        tooltips_ = std::make_unique<juce::TooltipWindow>(this, 700);
}

void ContentView::mouseExit(const juce::MouseEvent& event)
{
    if (tooltips_ && !getLocalBounds().contains(event.getEventRelativeTo(this).getPosition()))
        tooltips_.reset();
}

bool ContentView::keyPressed(const juce::KeyPress& key)
{
    return handleWindowKey(key);
}

bool ContentView::handleWindowKey(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Quit ends the program wherever the focus is, also over a sheet or an alert.
    if (key == juce::KeyPress('q', juce::ModifierKeys::ctrlModifier, 0) && services_.quit) {
        services_.quit();
        return true;
    }
    // The window's other keys wait while a sheet or an alert is up, as its commands do.
    if (!state_->acceptsCommands())
        return false;
    if (key == juce::KeyPress('z', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier, 0)) {
        showUndoHistory();
        return true;
    }
    if (!menuBarComponent_ || !menuBarComponent_->isShowing())
        return false;
    const auto openMenu = [this](int index) {
        // A menu closed a moment ago may not have told the bar yet: the bar forgets it first.
        menuBarComponent_->showMenu(-1);
        menuBarComponent_->showMenu(index);
    };
    // F10 opens the first menu; Alt with a menu's underlined letter opens that menu.
    if (key.getKeyCode() == juce::KeyPress::F10Key && !mods.isAnyModifierKeyDown()) {
        openMenu(0);
        return true;
    }
    const int code = key.getKeyCode();
    if (mods.isAltDown() && !mods.isCtrlDown() && !mods.isShiftDown() && code < 128 &&
        juce::CharacterFunctions::isLetter(juce::juce_wchar(code))) {
        std::vector<std::string> titles;
        for (const auto& title : menuBarComponent_->getModel()->getMenuBarNames())
            titles.push_back(title.toStdString());
        if (const auto menu = CantorelMenuMnemonics(titles).menuFor(char(code))) {
            openMenu(int(*menu));
            return true;
        }
    }
    return false;
}

std::vector<std::string> ContentView::sidebarRows() const
{
    return sidebar_->titles();
}

juce::Button* ContentView::sidebarRow(AppSection section) const
{
    return sidebar_->row(section);
}

juce::PopupMenu ContentView::compactSectionMenu()
{
    return topStrip_->sectionMenu();
}

juce::PopupMenu ContentView::sidebarContextMenu(AppSection section) const
{
    return sidebar_->contextMenu(section);
}

bool ContentView::isSidebarShown() const
{
    return sidebar_->isVisible();
}

bool ContentView::isCompactNavigationShown() const
{
    return services_.presentation->zoomTier.get() == CantorelZoomTier::compact;
}

std::string ContentView::titleAreaText() const
{
    return topStrip_->title();
}

std::string ContentView::pageTitle() const
{
    return page_ && shownSection_ ? sectionTitle(*shownSection_) : std::string();
}

bool ContentView::isErrorAlertShown() const
{
    return alert_ != nullptr;
}

std::string ContentView::errorAlertMessage() const
{
    return alert_ ? alert_->message() : std::string();
}

juce::Button* ContentView::errorAlertOKButton()
{
    return alert_ ? alert_->button("OK") : nullptr;
}

std::optional<std::string> ContentView::decisionAlertTitle() const
{
    return decisionAlert_ ? std::optional<std::string>(decisionAlert_->title()) : std::nullopt;
}

juce::Button* ContentView::decisionAlertButton(const std::string& title)
{
    return decisionAlert_ ? decisionAlert_->button(title) : nullptr;
}

juce::Component* ContentView::topStrip()
{
    return topStrip_.get();
}

void ContentView::beginStartupLayout()
{
    if (startupLayoutApplied)
        return;
    startupLayoutApplied = true;
    const auto layout = PCM91StartupLayout::stored(*services_.defaults);
    logStartupLayout(layout, "on appear");
    startupLayoutPending_ = true;
    std::weak_ptr<int> alive = lifetime_;
    services_.mainQueue->asyncAfter(0.4, [this, alive, layout] {
        if (alive.expired())
            return;
        startupLayoutPending_ = false;
        applyStartupLayout(layout);
    });
}

void ContentView::applyStartupLayout(PCM91StartupLayout layout)
{
    auto& presentation = *services_.presentation;
    if (layout.value() == PCM91StartupLayout::Case::compact) {
        if (presentation.zoomTier.get() != CantorelZoomTier::compact)
            requestSize(CantorelPresentationModel::compactSize);
    } else {
        if (presentation.zoomTier.get() != CantorelZoomTier::full)
            requestSize(CantorelPresentationModel::fullSize);
        if (presentation.preferredViewMode.get() != CantorelViewMode::expert)
            presentation.setPreferredViewMode(CantorelViewMode::expert);
    }
    services_.defaults->set(cantorelDetailModeKey, "simple");
    logStartupLayout(layout, "applied");
    std::weak_ptr<int> alive = lifetime_;
    services_.mainQueue->asyncAfter(2.5, [this, alive, layout] {
        if (!alive.expired())
            logStartupLayout(layout, "settled");
    });
}

void ContentView::requestSize(CantorelSize size)
{
    auto& presentation = *services_.presentation;
    if (auto window = presentation.window())
        presentation.requestFrame(size, window);
    else
        presentation.updateForFrameSize(size);
}

void ContentView::logStartupLayout(PCM91StartupLayout layout, const std::string& phase)
{
    auto* window = getTopLevelComponent();
    const bool inWindow = window != nullptr && window->isOnDesktop();
    const auto& presentation = *services_.presentation;
    const auto tier = presentation.zoomTier.get();
    const char* tierName = tier == CantorelZoomTier::full ? "full" : tier == CantorelZoomTier::reduced ? "reduced"
                                                                                                       : "compact";
    const auto detail = services_.defaults->stringValue(cantorelDetailModeKey);
    services_.session->log(fmt::format(
        "Startup layout {} {}: window {}\xc3\x97{}, {}, view {}, edit {}", layout.rawValue(), phase,
        inWindow ? window->getWidth() : 0, inWindow ? window->getHeight() : 0, tierName,
        presentation.effectiveViewMode.get() == CantorelViewMode::simple ? "simple" : "expert",
        detail.value_or("?")));
}

} // namespace ostrel
