#include "EmulatorWindow.h"
#include "LayoutChecks.h"
#include "MessageLoop.h"
#include "SymbolInk.h"
#include "X11Display.h"

#include "devicemap/ScratchFolder.h"
#include "editor/presentation/AppSection.h"
#include "editor/presentation/PCM91StartupSearch.h"
#include "editor/session/EditorSession.h"
#include "emulator/VOR91Emulator.h"
#include "platform/UserDefaults.h"
#include "plugin/editor/Ostrel91ControlBanner.h"
#include "plugin/editor/Ostrel91PluginRootView.h"
#include "plugin/editor/Ostrel91ScaledView.h"
#include "plugin/shared/Ostrel91Bridge.h"
#include "plugin/shared/Ostrel91Control.h"
#include "plugin/shared/Ostrel91PluginHost.h"
#include "plugin/shared/Ostrel91PluginInstance.h"
#include "toolkit/JuceMainQueue.h"
#include "ui/controls/Ostrel91AutomationMarker.h"
#include "ui/device/DeviceView.h"
#include "ui/edit/ComparisonSnapshotsView.h"
#include "ui/edit/EffectEditorView.h"
#include "ui/edit/SimpleSoftRowView.h"
#include "ui/edit/SoftRowControlCard.h"
#include "ui/library/LibraryView.h"
#include "ui/library/QuickLibraryPopover.h"
#include "ui/library/QuickLibrarySearchField.h"
#include "ui/main/ContentView.h"
#include "ui/main/PCM91PluginCommandStrip.h"

#include <gtest/gtest.h>

#include <memory>

namespace ostrel {
namespace {

using test::runMessageLoopUntil;
using State = Ostrel91InstanceControl::State;

// A host process's plug-in instance on the emulated VOR 91, its editor in a window of its own:
// the application's presence is a flag the test sets.
struct PluginEditorFixture : ::testing::Test {
    testsupport::ScratchFolder home;
    JuceMainQueue queue;
    std::unique_ptr<VOR91Emulator> device = std::make_unique<VOR91Emulator>(queue);
    bool applicationRuns = false;
    double startupSearchInterval = 0.5;
    void* handle = nullptr;
    std::shared_ptr<Ostrel91ScaledView> view;
    std::unique_ptr<juce::DocumentWindow> window;

    void SetUp() override
    {
        Ostrel91PluginHost::Setup setup;
        setup.session.mainQueue = &queue;
        setup.session.paths = AppPaths::underRoot(home.path());
        setup.processName = "ostrel-test-host";
        setup.makeTransport = [this]() -> std::shared_ptr<PCM91TransportProtocol> { return device->transport(); };
        setup.applicationPresence = [this] { return applicationRuns; };
        setup.standardOutput = [](std::string_view) {};
        setup.startupSearchInterval = startupSearchInterval;
        Ostrel91PluginHost::install(std::make_shared<Ostrel91PluginHost>(std::move(setup)));
        handle = ostrel91_instance_create(1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(ostrel91InstanceForHandle(handle), nullptr);
    }

    void TearDown() override
    {
        window.reset();
        view.reset();
        ostrel91_instance_destroy(handle);
        test::runMessageLoopFor(0.1);
        Ostrel91PluginHost::install(nullptr);
    }

    Ostrel91PluginInstance& instance() { return *ostrel91InstanceForHandle(handle); }

    void openEditor(int width, int height)
    {
        view = std::make_shared<Ostrel91ScaledView>(ostrel91InstanceForHandle(handle));
        window = std::make_unique<juce::DocumentWindow>("host", juce::Colours::black, 0);
        window->setUsingNativeTitleBar(true);
        window->setContentNonOwned(view.get(), false);
        view->setSize(width, height);
        window->setContentComponentSize(width, height);
        window->setVisible(true);
    }

    // The editor's picture in the build's artefacts, for a person to look at.
    void screenshot(const char* name) { test::saveScreenshot(*view, name); }
    bool press(const juce::KeyPress& key)
    {
        auto* peer = window->getPeer();
        const bool used = peer != nullptr && peer->handleKeyPress(key);
        if (peer != nullptr)
            peer->handleKeyUpOrDown(false);
        return used;
    }
};

// The texts of the labels that show inside `root`.
std::vector<std::string> shownLabels(juce::Component& root)
{
    std::vector<std::string> texts;
    for (auto* child : root.getChildren()) {
        if (!child->isVisible())
            continue;
        if (auto* label = dynamic_cast<juce::Label*>(child))
            texts.push_back(label->getText().toStdString());
        const auto inner = shownLabels(*child);
        texts.insert(texts.end(), inner.begin(), inner.end());
    }
    return texts;
}

TEST_F(PluginEditorFixture, TheDevicePageHasOnlyTheRoutingAndTheDiagnostics)
{
    openEditor(980, 680);
    auto& content = view->root().content();
    content.state().select(AppSection::device);
    ASSERT_TRUE(runMessageLoopUntil([&] { return content.deviceView() != nullptr; }));
    test::runMessageLoopFor(0.2);
    const auto labels = shownLabels(*content.deviceView());
    const auto shows = [&](const char* text) { return std::find(labels.begin(), labels.end(), text) != labels.end(); };
    EXPECT_TRUE(shows("MIDI routing"));
    EXPECT_TRUE(shows("Diagnostics"));
    for (const char* applicationOnly : {"Startup", "Yamaha MD-BT01", "Safety"})
        EXPECT_FALSE(shows(applicationOnly)) << applicationOnly;
    EXPECT_FALSE(content.deviceView()->readAutomaticallySwitch().isVisible());
    EXPECT_FALSE(content.deviceView()->warnSwitch().isVisible());
    EXPECT_FALSE(content.deviceView()->layoutPicker().isVisible());
    screenshot("plugin-device-page.png");
}

TEST_F(PluginEditorFixture, AltFAsksTheHostForTheFullSizeAndAltCForTheCompactOne)
{
    openEditor(980, 680);
    std::vector<std::pair<double, double>> asked;
    instance().requestEditorSize = [&](double width, double height) { asked.emplace_back(width, height); };
    ASSERT_TRUE(runMessageLoopUntil([&] { return view->root().content().isShowing(); }));
    EXPECT_TRUE(press(juce::KeyPress('f', juce::ModifierKeys::altModifier, 0)));
    // 1440 x 900 holds the design at the smaller ratio, 900 / 680.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], std::make_pair(1297.0, 900.0));
    EXPECT_NEAR(instance().editorScale(), 900.0 / 680.0, 1e-9);
    EXPECT_EQ(view->getWidth(), 980) << "the host resizes the editor, not the plug-in";
    EXPECT_TRUE(press(juce::KeyPress('c', juce::ModifierKeys::altModifier, 0)));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], std::make_pair(980.0, 680.0));
}

TEST_F(PluginEditorFixture, TheSectionMenusFirstEntryHidesAndShowsTheSidebar)
{
    openEditor(980, 680);
    auto& state = view->root().content().state();
    state.setSidebarVisibility(PCM91SidebarVisibility::all);
    std::vector<std::pair<double, double>> asked;
    instance().requestEditorSize = [&](double width, double height) { asked.emplace_back(width, height); };
    EXPECT_EQ(state.sectionMenuSidebarTitle(), "Hide Sidebar");
    state.sectionMenuSidebarChosen();
    ASSERT_TRUE(runMessageLoopUntil([&] { return !view->root().content().isSidebarShown(); }));
    EXPECT_EQ(state.sectionMenuSidebarTitle(), "Show Sidebar");
    state.sectionMenuSidebarChosen();
    ASSERT_TRUE(runMessageLoopUntil([&] { return view->root().content().isSidebarShown(); }));
    EXPECT_TRUE(asked.empty()) << "the menu never asks the host for a larger editor";
}

// The editor's start-up search in quick rounds.
struct QuickSearchPluginEditor : PluginEditorFixture {
    QuickSearchPluginEditor() { startupSearchInterval = 0.01; }
};

TEST_F(QuickSearchPluginEditor, WithoutADeviceTheSearchNeverAsksAndThenSaysWhyTheDeviceWasNotRead)
{
    device->disconnect();
    ASSERT_TRUE(runMessageLoopUntil([&] { return instance().control().state() == State::active; }, 5.0));
    ASSERT_FALSE(instance().sessionView()->offlineMode());
    openEditor(980, 680);
    auto& content = view->root().content();
    bool asked = false;
    ASSERT_TRUE(runMessageLoopUntil(
        [&] {
            asked = asked || content.startupSearch().showingNoPCMPrompt.get();
            return !content.startupSearch().isRunning();
        },
        10.0));
    EXPECT_FALSE(asked) << "the plug-in's search has no question";
    const auto error = instance().session().errorText().value_or("");
    EXPECT_TRUE(error.starts_with("VOR 91 was not read because ")) << error;
    EXPECT_TRUE(error.ends_with(".")) << error;
    ASSERT_TRUE(runMessageLoopUntil([&] { return content.isErrorAlertShown(); }));
    EXPECT_EQ(content.errorAlertMessage(), error);
    EXPECT_EQ(content.state().visibleSection(), AppSection::device);
    screenshot("plugin-search-report.png");
}

TEST_F(PluginEditorFixture, TheWholeDesignFillsTheFrameTheHostGivesAtItsScale)
{
    openEditor(1470, 1020);
    EXPECT_EQ(view->getWidth(), 1470);
    EXPECT_DOUBLE_EQ(view->scale(), 1.5);
    EXPECT_EQ(view->root().getBounds(), juce::Rectangle<int>(0, 0, 980, 680)) << "laid out at the design size";
    EXPECT_EQ(view->getLocalArea(&view->root(), view->root().getLocalBounds()),
              juce::Rectangle<int>(0, 0, 1470, 1020))
        << "and drawn over the whole frame";
    EXPECT_EQ(instance().editorScale(), 1.5);

    // A frame of other proportions: the smaller ratio, the rest is background.
    view->setSize(1470, 680);
    EXPECT_DOUBLE_EQ(view->scale(), 1.0);
    view->setSize(500, 300);
    EXPECT_DOUBLE_EQ(view->scale(), 0.75);
}

TEST_F(PluginEditorFixture, WhileTheApplicationRunsTheEditorIsDimmedUnderTheBannerUntilConnect)
{
    applicationRuns = true;
    openEditor(980, 680);
    auto& root = view->root();
    ASSERT_TRUE(runMessageLoopUntil([&] {
        return instance().control().state() == State::appRunning && root.isBannerShown();
    }));
    EXPECT_EQ(root.banner().title(), "The Ostrel 91 app controls the PCM");
    EXPECT_FALSE(root.content().isEnabled());
    EXPECT_NEAR(root.content().getAlpha(), 0.55f, 0.005f) << "kept in eight bits";
    EXPECT_TRUE(instance().sessionView()->offlineMode()) << "the plug-in sends nothing while the app runs";

    root.banner().connectButton().triggerClick();
    ASSERT_TRUE(runMessageLoopUntil([&] { return !root.isBannerShown(); }));
    EXPECT_EQ(instance().control().state(), State::active);
    EXPECT_TRUE(root.content().isEnabled());
    EXPECT_FLOAT_EQ(root.content().getAlpha(), 1.0f);
    EXPECT_FALSE(instance().sessionView()->offlineMode());
}

TEST_F(PluginEditorFixture, TheBannersIconIsTheWindowWhileTheApplicationRunsAndThenAPlug)
{
    applicationRuns = true;
    openEditor(980, 680);
    auto& root = view->root();
    auto& banner = root.banner();
    ASSERT_TRUE(
        runMessageLoopUntil([&] { return instance().control().state() == State::appRunning && root.isBannerShown(); }));
    EXPECT_TRUE(banner.plugSymbolBounds().isEmpty()) << "the font has the window's glyph";

    // The font has no plug: it is drawn as its shape.
    applicationRuns = false;
    ASSERT_TRUE(runMessageLoopUntil([&] { return instance().control().state() == State::appQuit; }));
    ASSERT_TRUE(runMessageLoopUntil([&] { return banner.title() == "The Ostrel 91 app has quit"; }));
    EXPECT_TRUE(test::drawsSymbol(banner, banner.plugSymbolBounds(), PCM91Theme::LeadingSymbol::powerPlug));
}

TEST_F(PluginEditorFixture, TheEditorCarriesItsOwnHistoryButtonsAndCommandMenu)
{
    openEditor(980, 680);
    auto* strip = view->root().content().pluginCommands();
    ASSERT_NE(strip, nullptr);
    EXPECT_FALSE(strip->historyButton(0).isEnabled()) << "nothing to undo yet";
    EXPECT_EQ(strip->historyButton(0).getTooltip(), "Undo (Ctrl+Z)");
    EXPECT_EQ(view->root().content().menuBarComponent(), nullptr) << "no menu bar inside a DAW";

    strip->historyButton(2).triggerClick();
    ASSERT_TRUE(runMessageLoopUntil([&] { return view->root().content().isSheetShown(); }));
    strip->historyButton(2).triggerClick();
    ASSERT_TRUE(runMessageLoopUntil([&] { return !view->root().content().isSheetShown(); }));

    const auto menu = strip->menu();
    EXPECT_EQ(menu.getNumItems(), 10) << "four dividers between ten entries";
}

// Every page of the editor with a sound to show, in the host's compact and full frames, the Edit
// page in Go and (full frame) in Pro: its parts keep apart, its texts whole, its content inside the page's
// insets, and the history buttons beside the file menus, not over them.
TEST_F(PluginEditorFixture, EveryPageInBothFramesKeepsItsPartsApartAndItsTextsWhole)
{
    device->currentEditBuffer = VOR91Emulator::makeEffect("Hall", 3);
    ostrel::describeEveryParameter(*device, device->currentEditBuffer);
    for (const auto& [width, height, frame] : {std::tuple{980, 680, "compact"}, std::tuple{1440, 900, "full"}}) {
        openEditor(width, height);
        auto& content = view->root().content();
        ASSERT_TRUE(runMessageLoopUntil([&] { return instance().session().effect().has_value(); }, 15.0));
        const auto edit = [&] { return dynamic_cast<EffectEditorView*>(content.page()); };
        for (const auto section : allAppSections) {
            const auto name = std::string(rawValue(section)) + "-" + frame;
            SCOPED_TRACE(name);
            content.state().select(section);
            ASSERT_TRUE(runMessageLoopUntil(
                [&] {
                    return content.page() && content.page()->isShowing() && content.pageTitle() == rawValue(section) &&
                           (section != AppSection::edit || (edit() && edit()->goPage().adjustCard()));
                },
                5.0));
            EXPECT_EQ(test::layoutFaults(content), "");
            if (edit()) {
                EXPECT_EQ(test::lines(test::contentOutsideInsets(*edit())), "");
            }
            screenshot(("layout-plugin-" + name + ".png").c_str());
        }
        // Pro shows from the full frame on; the compact one asks the host to grow first.
        if (width < 1440)
            continue;
        instance().presentation().setPreferredViewMode(CantorelViewMode::expert);
        content.state().select(AppSection::edit);
        ASSERT_TRUE(runMessageLoopUntil([&] { return edit() && edit()->isShowing(); }, 5.0));
        edit()->state().selectMode(CantorelDetailMode::expert);
        ASSERT_TRUE(runMessageLoopUntil(
            [&] { return edit()->proAdjustCard() && edit()->proAdjustCard()->isShowing(); }, 5.0));
        EXPECT_EQ(test::layoutFaults(content), "") << "Pro " << frame;
        EXPECT_EQ(test::lines(test::contentOutsideInsets(*edit())), "") << "Pro " << frame;
        screenshot(("layout-plugin-Edit-Pro-" + std::string(frame) + ".png").c_str());
    }
}

TEST_F(PluginEditorFixture, TheGoPageTellsTheHostWhichParameterLiesUnderThePointer)
{
    device->currentEditBuffer = VOR91Emulator::makeEffect("Hall", 3);
    openEditor(980, 680);
    auto& root = view->root();
    const auto edit = [&] { return dynamic_cast<EffectEditorView*>(root.content().page()); };
    ASSERT_TRUE(runMessageLoopUntil([&] { return edit() && edit()->goPage().adjustCard(); }, 15.0));
    auto& softRow = instance().session().softRowPresentation();
    softRow.customControlNames = std::map<uint8_t, std::string>{{0, "Sweep"}};
    softRow.presetAssignments = std::vector<std::optional<uint8_t>>{std::nullopt, 0xE0};
    auto& go = edit()->goPage();
    ASSERT_TRUE(runMessageLoopUntil([&] { return go.entryCard(0) != nullptr; }, 5.0));

    const auto targetOver = [&](juce::Component& c) {
        return ostrel91AutomationTargetAt(root, root.getLocalPoint(&c, c.getLocalBounds().getCentre()).toFloat());
    };
    EXPECT_EQ(targetOver(*go.adjustCard()), PCM91PluginAutomationTarget::adjust());
    EXPECT_EQ(targetOver(*go.entryCard(0)), PCM91PluginAutomationTarget::softRow(1)) << "the slot's own position";
    EXPECT_EQ(targetOver(go.snapshots().card(7)), PCM91PluginAutomationTarget::snapshot());
    EXPECT_EQ(targetOver(go.snapshots().fadeButton()), std::nullopt) << "only the positions stand for snapshots";
}

// Two instances in one host process, each editor in a window of its own.
struct TwoPluginEditors : PluginEditorFixture {
    test::X11Display display;
    void* secondHandle = nullptr;
    std::shared_ptr<Ostrel91ScaledView> secondView;
    std::unique_ptr<juce::DocumentWindow> secondWindow;

    void SetUp() override
    {
        PluginEditorFixture::SetUp();
        secondHandle = ostrel91_instance_create(2, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(ostrel91InstanceForHandle(secondHandle), nullptr);
    }
    void TearDown() override
    {
        closeSecondEditor();
        ostrel91_instance_destroy(secondHandle);
        PluginEditorFixture::TearDown();
    }

    void openSecondEditor()
    {
        secondView = std::make_shared<Ostrel91ScaledView>(ostrel91InstanceForHandle(secondHandle));
        secondWindow = std::make_unique<juce::DocumentWindow>("host 2", juce::Colours::black, 0);
        secondWindow->setUsingNativeTitleBar(true);
        secondWindow->setContentNonOwned(secondView.get(), false);
        secondView->setSize(980, 680);
        secondWindow->setContentComponentSize(980, 680);
        // Beside the first, as a host shows them: a pointer move meant for the first window's
        // content lands there.
        secondWindow->setTopLeftPosition(window->getRight() + 10, window->getY());
        secondWindow->setVisible(true);
    }
    void closeSecondEditor()
    {
        secondWindow.reset();
        secondView.reset();
    }

    // Lets the message loop reach this point: what the editors posted before (a dismissal) has run.
    static void settle()
    {
        auto reached = std::make_shared<bool>(false);
        juce::MessageManager::callAsync([reached] { *reached = true; });
        ASSERT_TRUE(runMessageLoopUntil([reached] { return *reached; }));
    }

    // Both editors open; the newest instance takes the device, and Connect in the first gives it
    // back to the first, whose content then takes commands.
    void openBothAndConnectTheFirst()
    {
        openEditor(980, 680);
        openSecondEditor();
        auto& first = view->root();
        auto& second = secondView->root();
        ASSERT_TRUE(runMessageLoopUntil([&] { return first.isBannerShown() && !second.isBannerShown(); }));
        first.banner().connectButton().triggerClick();
        ASSERT_TRUE(runMessageLoopUntil([&] { return !first.isBannerShown() && second.isBannerShown(); }));
    }

    // The display tells the toolkit of focus changes by events it handles some time later, and one
    // it handles after a key was pressed moves the focus again. An event the toolkit has read while
    // waiting for an answer waits in its queue until the display sends the next one. So pointer
    // moves are sent to the window until it sees one: each comes after every event before it.
    bool caughtUpWithTheDisplay(juce::Component& host)
    {
        struct Moves : juce::MouseListener {
            int count = 0;
            void mouseMove(const juce::MouseEvent&) override { ++count; }
        } moves;
        host.addMouseListener(&moves, true);
        const auto windowID =
            static_cast<unsigned long>(reinterpret_cast<uintptr_t>(host.getPeer()->getNativeHandle()));
        // The toolkit passes on a move to a new place only.
        static int step = 0;
        const bool seen = runMessageLoopUntil(
            [&] {
                if (moves.count > 0)
                    return true;
                step = (step + 1) % 16;
                display.sendPointerMove(windowID, 4 + step, 4);
                test::runMessageLoopFor(0.02);
                return moves.count > 0;
            },
            5.0);
        host.removeMouseListener(&moves);
        return seen;
    }

    // A key pressed and let go in the first editor's window, its content holding the focus. The
    // content takes the focus, which takes the display's focus from the second window; the editors
    // also take it for their own views (a Library that appears focuses its list), so the focus is
    // taken until it holds once the toolkit has caught up with the display.
    void pressInFirstEditor(const juce::KeyPress& key)
    {
        auto& content = view->root().content();
        auto& peer = *window->getPeer();
        const auto held = [&] { return content.hasKeyboardFocus(true) && peer.isFocused(); };
        ASSERT_TRUE(runMessageLoopUntil([&] {
            if (!held())
                content.grabKeyboardFocus();
            return caughtUpWithTheDisplay(*window) && held();
        })) << "the first editor takes the focus";
        // The editors' key listeners follow the focus a moment later.
        settle();
        ASSERT_TRUE(held()) << "the first editor keeps the focus";
        peer.handleKeyPress(key);
        peer.handleKeyUpOrDown(false);
    }
    void pressEscapeInFirstEditor() { pressInFirstEditor(juce::KeyPress(juce::KeyPress::escapeKey)); }
};

TEST_F(TwoPluginEditors, EachEditorTakesEscapeForItselfOnly)
{
    openBothAndConnectTheFirst();
    auto& first = view->root();
    auto& second = secondView->root();

    // Esc in the first editor leaves its page for Edit and closes nothing of the second.
    first.content().state().select(AppSection::library);
    second.content().state().select(AppSection::library);
    second.content().showQuickLibrary();
    ASSERT_NE(second.content().quickLibrary(), nullptr);
    pressEscapeInFirstEditor();
    EXPECT_TRUE(runMessageLoopUntil([&] { return first.content().state().selection.get() == AppSection::edit; }));
    settle();
    EXPECT_NE(second.content().quickLibrary(), nullptr);
    EXPECT_EQ(second.content().state().selection.get(), AppSection::library);

    // Once the second editor closes, the first still has its Esc.
    first.content().state().select(AppSection::library);
    closeSecondEditor();
    pressEscapeInFirstEditor();
    EXPECT_TRUE(runMessageLoopUntil([&] { return first.content().state().selection.get() == AppSection::edit; }));
}

TEST_F(TwoPluginEditors, LibraryCommandsReachTheLibraryOfTheEditorTheyArePressedIn)
{
    openBothAndConnectTheFirst();
    auto& first = view->root().content();
    auto& second = secondView->root().content();
    // The second editor's Library appears last, and its Quick Library is open.
    first.state().select(AppSection::library);
    ASSERT_TRUE(runMessageLoopUntil([&] { return first.libraryView() && first.libraryView()->isShowing(); }));
    second.state().select(AppSection::library);
    ASSERT_TRUE(runMessageLoopUntil([&] { return second.libraryView() && second.libraryView()->isShowing(); }));
    second.showQuickLibrary();
    ASSERT_NE(second.quickLibrary(), nullptr);

    // Ctrl+F takes the first editor to its Library's search field, and nothing of the second.
    pressInFirstEditor(juce::KeyPress('f', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_TRUE(runMessageLoopUntil([&] { return first.libraryView()->searchField().hasKeyboardFocus(true); }));
    settle();
    ASSERT_NE(second.quickLibrary(), nullptr);
    EXPECT_FALSE(second.quickLibrary()->searchField().hasKeyboardFocus(true));
    EXPECT_TRUE(first.libraryView()->searchField().hasKeyboardFocus(true));
}

TEST(AutomationMarkers, TheSmallestShownMarkerUnderThePointNamesTheTarget)
{
    juce::Component root, card, strip, hiddenParent, hiddenCard;
    root.setBounds(0, 0, 400, 300);
    for (auto* c : {&card, &strip, &hiddenParent})
        root.addAndMakeVisible(c);
    card.setBounds(0, 0, 200, 200);
    strip.setBounds(50, 50, 40, 40); // inside the card, and smaller
    hiddenParent.setBounds(0, 0, 400, 300);
    hiddenParent.addAndMakeVisible(hiddenCard);
    hiddenCard.setBounds(60, 60, 10, 10);
    hiddenParent.setVisible(false);
    auto cardMarker = Ostrel91AutomationMarker::attach(card, PCM91PluginAutomationTarget::softRow(4));
    auto stripMarker = Ostrel91AutomationMarker::attach(strip, PCM91PluginAutomationTarget::snapshot());
    auto hiddenMarker = Ostrel91AutomationMarker::attach(hiddenCard, PCM91PluginAutomationTarget::adjust());

    EXPECT_EQ(ostrel91AutomationTargetAt(root, {10, 10}), PCM91PluginAutomationTarget::softRow(4));
    EXPECT_EQ(ostrel91AutomationTargetAt(root, {65, 65}), PCM91PluginAutomationTarget::snapshot())
        << "the smaller marker wins; the one under a hidden parent counts for nothing";
    EXPECT_EQ(ostrel91AutomationTargetAt(root, {300, 250}), std::nullopt);
    EXPECT_FALSE(cardMarker->hitTest(10, 10)) << "clicks reach the control beneath";

    // A marker follows its control's size.
    card.setSize(350, 280);
    EXPECT_EQ(ostrel91AutomationTargetAt(root, {300, 250}), PCM91PluginAutomationTarget::softRow(4));
    juce::Component elsewhere;
    elsewhere.setBounds(0, 0, 400, 300);
    EXPECT_EQ(ostrel91AutomationTargetAt(elsewhere, {10, 10}), std::nullopt) << "markers of another editor";
}

} // namespace
} // namespace ostrel
