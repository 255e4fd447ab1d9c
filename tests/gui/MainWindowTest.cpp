/*
 * Runs the application's window and its content inside the test process and checks what a user
 * would see: titles, alerts, layout tiers, colours and restored state. Most tests build a complete
 * shell over an emulated device, a canned version feed and a scratch home, while two give the
 * content a fake session so that they can put questions to it directly. Results arrive through the
 * message loop, so a test acts, then polls a condition with a time limit, then asserts. What the
 * device or session must hold at start-up has to be set before the shell is made.
 */
#include "../editor/presentation/FakeEditorSessionView.h"
#include "DesktopWindow.h"
#include "LayoutChecks.h"
#include "MessageLoop.h"

#include "devicemap/ScratchFolder.h"
#include "editor/controls/PCM91Palette.h"
#include "editor/presentation/CantorelCommand.h"
#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionViewAdapter.h"
#include "protocol/PCM91SysEx.h"
#include "editor/shell/HTTPSFetcher.h"
#include "editor/shell/PCM91UpdateCheck.h"
#include "emulator/VOR91Emulator.h"
#include "platform/UserDefaults.h"
#include "toolkit/JuceMainQueue.h"
#include "ui/controls/PCM91Theme.h"
#include "ui/device/ConnectionBar.h"
#include "ui/main/ContentView.h"
#include "ui/window/MainWindow.h"
#include "ui/shell/Ostrel91Shell.h"
#include "ui/main/PCM91UpdateBadgeView.h"
#include "ui/window/PCM91ZoomCornerControl.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace ostrel {
namespace {

using test::runMessageLoopUntil;

// The version feed as a test serves it, without the network.
class FeedStub final : public HTTPSFetcher {
public:
    // The update tests look for this version again: the alert's title is expected to read "Ostrel
    // 91 2099.1.1 is available", so the two must change together.
    std::string body = R"({"version":"2099.1.1","url":"https://downloads.example/ostrel-2099.1.1"})";
    // Ignores the address and calls the completion before returning, so a caller sees the answer
    // while still inside its own call. The bytes are a fresh copy of the body, and a failed fetch
    // is not modelled.
    void get(const std::string&, Completion done) override
    {
        done(std::vector<uint8_t>(body.begin(), body.end()));
    }
};

// The application's window on this process's message loop, with the emulated VOR 91 as its
// device and every file in a scratch home.
struct MainWindowFixture : ::testing::Test {
    testsupport::ScratchFolder home;
    // Members are destroyed in reverse order, so the emulator, which is built on this queue, goes
    // before the queue does. Keep the queue declared above the device.
    JuceMainQueue queue;
    // Held by pointer so that a test can take the device away between two runs of the shell.
    std::unique_ptr<VOR91Emulator> device = std::make_unique<VOR91Emulator>(queue);
    std::shared_ptr<FeedStub> feed = std::make_shared<FeedStub>();
    int quitRequests = 0;

    // Each call builds a new shell over the same home folder, so a second shell finds the files
    // the first one left. With no transport given, the shell talks to the emulated device.
    std::unique_ptr<Ostrel91Shell> makeShell(std::shared_ptr<PCM91TransportProtocol> transport = nullptr)
    {
        Ostrel91Shell::Services services;
        services.mainQueue = &queue;
        services.paths = AppPaths::underRoot(home.path());
        // The device is looked up when the shell asks for a transport, not when this closure is
        // made. A test that has reset the device must therefore pass its own transport, or the
        // null pointer would be followed here.
        services.makeTransport = [this, transport]() -> std::shared_ptr<PCM91TransportProtocol> {
            return transport ? transport : device->transport();
        };
        services.updateFetcher = feed;
        // This closure and the transport one hold the fixture's address, so a shell must not
        // outlive the fixture. The tests keep theirs in a local variable, which ends first.
        services.quit = [this] { ++quitRequests; };
        return std::make_unique<Ostrel91Shell>(std::move(services));
    }

    // A key pressed and let go again.
    static bool press(Ostrel91Shell& shell, const juce::KeyPress& key)
    {
        // A component has a peer once it is on the desktop, so the window must be up before a key
        // is sent. Going through the peer gives the key the route a real key press takes,
        // including the search for the focused component.
        auto* peer = shell.window().getPeer();
        const bool used = peer->handleKeyPress(key);
        peer->handleKeyUpOrDown(false);
        return used;
    }
};

TEST_F(MainWindowFixture, TheSessionReadsTheDeviceAtStartAndTheTitleAreaNamesTheSound)
{
    // Set before the shell exists, because the read at start-up is what brings this sound into the
    // title.
    device->currentEditBuffer = VOR91Emulator::makeEffect("Cathedral");
    auto shell = makeShell();
    auto& content = shell->content();
    ASSERT_TRUE(runMessageLoopUntil([&] { return content.titleAreaText() == "Cathedral"; }, 15.0))
        << content.titleAreaText();
    // Stops the test here if no effect was read, since the next line looks inside it.
    ASSERT_TRUE(shell->session()->effect());
    EXPECT_EQ(shell->session()->effect()->name, device->currentEditBuffer.name);
    EXPECT_FALSE(device->received.empty());

    EXPECT_EQ(shell->window().getName(), "Ostrel 91");
    EXPECT_EQ(shell->window().getWidth(), 980);
    EXPECT_EQ(shell->window().getHeight(), 680);
    // The minimum equals the starting size, so the window opens as small as its constrainer lets a
    // user make it.
    ASSERT_NE(shell->window().getConstrainer(), nullptr);
    EXPECT_EQ(shell->window().getConstrainer()->getMinimumWidth(), 980);
    EXPECT_EQ(shell->window().getConstrainer()->getMinimumHeight(), 680);
    EXPECT_EQ(content.sidebarRows(), (std::vector<std::string>{"Edit", "Library", "Controls", "Patch", "Device"}));
    ASSERT_NE(content.menuBarComponent(), nullptr);
    // The order matters beyond the look: the update alert test fetches Help by its index, 4 in
    // this list.
    EXPECT_EQ(content.menuBarComponent()->getModel()->getMenuBarNames(),
              juce::StringArray({"File", "Edit", "View", "Effect", "Help"}));

    // Kept with the build for a person to look at.
    const auto folder = juce::File(OSTREL_ARTEFACTS_DIR);
    ASSERT_TRUE(folder.createDirectory());
    const auto file = folder.getChildFile("main-window.png");
    // A JUCE file stream opens an existing file at its end. Without the delete, a second run would
    // append its picture after the old one and a viewer would still show the old one.
    file.deleteFile();
    juce::FileOutputStream out(file);
    ASSERT_TRUE(out.openedOk());
    EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(content.createComponentSnapshot(content.getLocalBounds()), out));
}

// The window's one theme draws its content: the connection bar's panel buttons show the palette,
// and the theme's live-resize state reaches them through their look-and-feel.
TEST_F(MainWindowFixture, ThePanelButtonsDrawWithTheWindowsTheme)
{
    auto shell = makeShell();
    auto& bar = shell->content().connectionBar();
    // A component without a look-and-feel of its own takes its parent's, so the content's theme is
    // the one its buttons should find too.
    auto* theme = dynamic_cast<PCM91Theme*>(&shell->content().getLookAndFeel());
    ASSERT_NE(theme, nullptr);
    // A button without a size gives an empty snapshot, so the layout has to be done before any
    // pixel is read.
    ASSERT_TRUE(runMessageLoopUntil([&] { return bar.readButton().isShowing() && bar.readButton().getHeight() > 0; }));
    // Compares addresses, so a second theme object of the same type would fail here.
    EXPECT_EQ(&bar.readButton().getLookAndFeel(), theme);
    EXPECT_FALSE(PCM91Theme::isLiveResizing(bar.readButton()));

    // The cheap form is one plain fill, so its pixels are the palette's colour itself.
    theme->setLiveResizing(true);
    // Asked through the other button, which shows that the state belongs to the shared theme and
    // not to a single control.
    EXPECT_TRUE(PCM91Theme::isLiveResizing(bar.sendButton()));
    struct Case {
        juce::Button& button;
        PCM91Colour fill;
    };
    for (const auto& c :
         {Case{bar.readButton(), PCM91Palette::surfaceLow}, Case{bar.sendButton(), PCM91Palette::accentBlueDeep}}) {
        const auto picture = c.button.createComponentSnapshot(c.button.getLocalBounds(), true);
        // Inside the shape, in the padding above the label.
        const auto label = PCM91Theme::panelButtonLabelArea(c.button);
        // The sample point is the label's horizontal middle, three pixels above its top edge, so
        // no letter can cover it.
        const auto pixel = picture.getPixelAt(int(label.getCentreX()), int(label.getY()) - 3);
        const auto expected = PCM91Theme::colour(c.fill);
        // The tolerance covers rounding at low opacity. A disabled button has an alpha of about
        // 255 * 0.38 = 97, and colours are stored multiplied by alpha, so one stored step is worth
        // about 255 / 97 = 2.6 in the colour read back and rounding can shift it by about 1.3.
        EXPECT_NEAR(pixel.getRed(), expected.getRed(), 2) << c.button.getButtonText();
        EXPECT_NEAR(pixel.getGreen(), expected.getGreen(), 2) << c.button.getButtonText();
        EXPECT_NEAR(pixel.getBlue(), expected.getBlue(), 2) << c.button.getButtonText();
        // Send waits for a sound to send, drawn at the disabled opacity.
        EXPECT_NEAR(pixel.getAlpha(), c.button.isEnabled() ? 255 : 255 * 0.38, 1.5) << c.button.getButtonText();
    }
    theme->setLiveResizing(false);
}

TEST_F(MainWindowFixture, KeysChangeTheSectionAndTheSidebarAndTheCompactTierHasItsOwnRow)
{
    auto shell = makeShell();
    auto& content = shell->content();
    ASSERT_TRUE(runMessageLoopUntil(
        [&] {
            // Focus is asked for again on each poll, because a window that has only just appeared
            // may not be able to take it yet. Passing true also accepts focus held by a child. The
            // key presses below depend on it.
            if (!content.hasKeyboardFocus(true))
                content.grabKeyboardFocus();
            return content.hasKeyboardFocus(true);
        },
        5.0));
    EXPECT_EQ(content.pageTitle(), "Edit");

    EXPECT_TRUE(press(*shell, juce::KeyPress(juce::KeyPress::tabKey, juce::ModifierKeys::ctrlModifier, 0)));
    ASSERT_TRUE(runMessageLoopUntil([&] { return content.pageTitle() == "Library"; }, 5.0));
    // Adding Shift walks the sections backwards, so the pair of presses goes Edit, Library, Edit.
    EXPECT_TRUE(press(*shell, juce::KeyPress(juce::KeyPress::tabKey,
                                             juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0)));
    ASSERT_TRUE(runMessageLoopUntil([&] { return content.pageTitle() == "Edit"; }, 5.0));

    // The compact window shows the compact row; the full one the sidebar, which F9 hides.
    // The start-up layout sets the window's size a moment after it appears: sizes set before would not last.
    ASSERT_TRUE(runMessageLoopUntil([&] { return !content.isStartupLayoutPending(); }, 5.0));
    // The window's starting size falls in the compact tier, so nothing has to be resized for this
    // half of the check.
    ASSERT_TRUE(runMessageLoopUntil([&] { return content.isCompactNavigationShown(); }, 5.0));
    EXPECT_FALSE(content.isSidebarShown());
    // Large enough for the full tier, while the 1000 by 700 used further down is compact again.
    shell->window().setSize(1440, 900);
    ASSERT_TRUE(runMessageLoopUntil([&] { return content.isSidebarShown(); }, 5.0));
    EXPECT_FALSE(content.isCompactNavigationShown());
    EXPECT_TRUE(press(*shell, juce::KeyPress(juce::KeyPress::F9Key)));
    ASSERT_TRUE(runMessageLoopUntil([&] { return !content.isSidebarShown(); }, 5.0));

    // Shrinking the window past the compact tier switches the layout.
    shell->window().setSize(1000, 700);
    // Waits for the compact row and not for the sidebar to go, because F9 has already hidden the
    // sidebar and its absence would prove nothing.
    ASSERT_TRUE(runMessageLoopUntil([&] { return content.isCompactNavigationShown(); }, 5.0));

    juce::StringArray zoomItems;
    const auto zoomMenu = content.zoomCorner().zoomMenu();
    // The iterator stays on the menu's top level unless told to descend, and it also returns
    // separators and section headers, which are filtered out to leave the choices.
    for (juce::PopupMenu::MenuItemIterator it(zoomMenu); it.next();)
        if (!it.getItem().isSeparator && !it.getItem().isSectionHeader)
            zoomItems.add(it.getItem().text);
    EXPECT_EQ(zoomItems, juce::StringArray({"Full", "Compact"}));
}

TEST_F(MainWindowFixture, AnErrorShowsTheAlertOKClearsItAndWhileItOrASheetIsUpCommandsAreDropped)
{
    auto shell = makeShell();
    auto& content = shell->content();
    auto& session = *shell->session();
    session.setErrorText(std::string("The selected file is empty."));
    ASSERT_TRUE(runMessageLoopUntil([&] { return content.isErrorAlertShown(); }, 5.0));
    EXPECT_EQ(content.errorAlertMessage(), "The selected file is empty.");

    // A posted command is run, or dropped, before the post returns.
    CantorelCommand::showSection(AppSection::patch).post(session.commandKey());
    // Checked without running the message loop, which is enough because the post has finished by
    // now. The selection is still the one the shell started with.
    EXPECT_EQ(content.state().selection.get(), AppSection::edit);

    // The newest error replaces the text of the one shown.
    session.setErrorText(std::string("No PCM 90/91 Single Effect or Effect Bank Dump was found."));
    ASSERT_TRUE(runMessageLoopUntil(
        [&] { return content.errorAlertMessage() == "No PCM 90/91 Single Effect or Effect Bank Dump was found."; },
        5.0));
    ASSERT_NE(content.errorAlertOKButton(), nullptr);
    // A triggered click is delivered later through the message loop, so the alert is still up when
    // this call returns.
    content.errorAlertOKButton()->triggerClick();
    ASSERT_TRUE(runMessageLoopUntil([&] { return !content.isErrorAlertShown(); }, 5.0));
    // OK has to clear the error in the session as well as close the alert.
    EXPECT_FALSE(session.errorText());

    // The same command that was dropped above now works, which shows that the alert was what held
    // it back.
    CantorelCommand::showSection(AppSection::patch).post(session.commandKey());
    ASSERT_TRUE(runMessageLoopUntil([&] { return content.pageTitle() == "Patch"; }, 5.0));

    auto sheet = std::make_unique<juce::Component>();
    sheet->setSize(300, 200);
    // The content takes ownership of the sheet, so the local pointer is empty from here on.
    content.presentSheet(std::move(sheet));
    CantorelCommand::showSection(AppSection::device).post(session.commandKey());
    EXPECT_EQ(content.state().selection.get(), AppSection::patch);
    content.closeSheet();
    // Commands are accepted as soon as the sheet is closed, with no turn of the message loop in
    // between.
    CantorelCommand::showSection(AppSection::device).post(session.commandKey());
    EXPECT_EQ(content.state().selection.get(), AppSection::device);
}

TEST_F(MainWindowFixture, ACreativeActionWaitingForTheStartupReadAsksWhileItWaits)
{
    // The device holds back its edit buffer, so the start-up read is still under way.
    device->heldAnswers.insert(PCM91SysEx::singleEffectMessageID);
    auto shell = makeShell();
    auto& content = shell->content();
    // The action must be posted while the read is still open, since a finished read would leave
    // nothing to ask about.
    ASSERT_TRUE(runMessageLoopUntil([&] { return shell->sessionView()->isReadingCurrentBuffer(); }, 15.0));
    CantorelCommand::plain(CantorelCommand::Kind::randomFX)->post(shell->session()->commandKey());
    ASSERT_TRUE(runMessageLoopUntil([&] { return content.decisionAlertTitle() == "Random FX"; }, 5.0))
        << shell->session()->readStatus().value_or("");
    for (const char* choice : {"Read State, Then Start", "Start Now Without Undo", "Cancel"})
        EXPECT_NE(content.decisionAlertButton(choice), nullptr) << choice;
    // The open question blocks commands just as an error or a sheet does.
    EXPECT_FALSE(content.state().acceptsCommands());

    content.decisionAlertButton("Cancel")->triggerClick();
    ASSERT_TRUE(runMessageLoopUntil([&] { return !content.decisionAlertTitle(); }, 5.0));
    // Cancel must also withdraw the question from the session, not just take the alert off the
    // window.
    EXPECT_FALSE(shell->sessionView()->pendingStartupCreativeRandomDecision());
    EXPECT_TRUE(content.state().acceptsCommands());
}

// The window follows the session's question as it changes: a new one replaces the one shown, and
// one whose action has no title of its own asks for Creative Random. (The session always names its
// action, so a stand-in view asks here.)
TEST_F(MainWindowFixture, ANewStartupQuestionReplacesTheShownOneAndAnUntitledOneAsksForCreativeRandom)
{
    auto session = std::make_shared<presentationtest::FakeEditorSessionView>();
    auto defaults = std::make_shared<UserDefaults>(home.path() / "defaults.json");
    // The content stands here without a shell or a window, so what the test sees comes from the
    // fake session alone.
    ContentView content({.session = session,
                         .presentation = std::make_shared<CantorelPresentationModel>(*defaults, queue),
                         .defaults = defaults,
                         .mainQueue = &queue});
    // The signal announces a change that is about to happen, so it goes out before the field is
    // written. An observer that read the field during the signal would get the old question, which
    // is why the tests wait on the message loop for the new one.
    const auto ask = [&](std::optional<StartupCreativeRandomDecision> decision) {
        session->objectWillChange().emit();
        session->decision = std::move(decision);
    };
    ask(StartupCreativeRandomDecision{UUID::random(), "Wild FX"});
    ASSERT_TRUE(runMessageLoopUntil([&] { return content.decisionAlertTitle() == "Wild FX"; }, 5.0));
    // The question has a new identity and an empty title, so the alert has to be replaced and the
    // fallback title used. The alert for "Wild FX" is deliberately left open until then.
    ask(StartupCreativeRandomDecision{UUID::random(), ""});
    ASSERT_TRUE(runMessageLoopUntil([&] { return content.decisionAlertTitle() == "Creative Random"; }, 5.0));
    EXPECT_FALSE(content.state().acceptsCommands());
    ask(std::nullopt);
    ASSERT_TRUE(runMessageLoopUntil([&] { return !content.decisionAlertTitle(); }, 5.0));
    EXPECT_TRUE(content.state().acceptsCommands());
}

// The session's questions keep their parts apart and their texts whole in the window's alert at
// both sizes: the Creative Random choice and each state recovery, with its most buttons (an
// edited sound that can be saved), asked by a stand-in session.
TEST_F(MainWindowFixture, TheSessionsQuestionsKeepTheirTextsWholeInTheirAlerts)
{
    auto session = std::make_shared<presentationtest::FakeEditorSessionView>();
    auto defaults = std::make_shared<UserDefaults>(home.path() / "defaults.json");
    auto view = std::make_unique<ContentView>(ContentView::Services{
        .session = session,
        .presentation = std::make_shared<CantorelPresentationModel>(*defaults, queue),
        .defaults = defaults,
        .mainQueue = &queue});
    // Taken before the pointer is moved into the window. The move hands over ownership but leaves
    // the object where it is, so the reference holds for as long as the window lives.
    auto& content = *view;
    MainWindow window(std::move(view), [] {});
    window.setVisible(true);
    auto edited = VOR91Emulator::makeEffect("Edited Hall");
    auto baseline = edited;
    // Flips the lowest bit of one parameter, for example 4 to 5, so that the sound differs from
    // its baseline and counts as edited.
    baseline.type1Parameters.at(0).lowByte ^= 1;
    using Reason = PCMStateRecovery::Reason;
    // One size for each navigation tier, because an alert that fits in one may not fit in the
    // other.
    for (const auto& [width, height] : {std::pair{980, 680}, std::pair{1440, 900}}) {
        window.setSize(width, height);
        // The content follows the window's size by way of the message loop, and measuring before
        // that would judge the previous layout. The width is copied into the closure because it is
        // a structured binding.
        ASSERT_TRUE(runMessageLoopUntil([&, w = width] { return content.getWidth() == w; }, 5.0));
        SCOPED_TRACE(width);
        session->objectWillChange().emit();
        session->decision = StartupCreativeRandomDecision{UUID::random(), "Random Parameters"};
        ASSERT_TRUE(runMessageLoopUntil([&] { return content.decisionAlertTitle() == "Random Parameters"; }, 5.0));
        EXPECT_EQ(test::layoutFaults(content), "") << "Creative Random";
        session->objectWillChange().emit();
        session->decision = std::nullopt;
        // The question must be gone before the recoveries start, so that each alert is measured
        // alone.
        ASSERT_TRUE(runMessageLoopUntil([&] { return !content.alertTitle(); }, 5.0));
        for (const auto reason : {Reason::reconnected, Reason::launched, Reason::offlineSound, Reason::differs}) {
            SCOPED_TRACE(int(reason));
            session->recovery = PCMStateRecovery{UUID::random(), reason, edited, baseline, std::nullopt, ""};
            // The escaped bytes are the UTF-8 ellipsis at the end of the label. Waiting for this
            // button also makes sure that the alert being measured is the one with the save
            // choice.
            ASSERT_TRUE(runMessageLoopUntil(
                [&] { return content.alertButton("Save as Native Preset\xe2\x80\xa6") != nullptr; }, 5.0));
            // An empty string means that no fault was found; otherwise the text appears in the
            // failure message.
            EXPECT_EQ(test::layoutFaults(content), "");
            session->recovery = std::nullopt;
            // Without this wait, the next reason could be satisfied by the save button of the
            // alert that is still closing.
            ASSERT_TRUE(runMessageLoopUntil([&] { return !content.alertTitle(); }, 5.0));
        }
    }
}

// Check for Updates answers in the window's own alert, as the window's other alerts do: over the
// dimmed window, in its theme, no window of its own; "Later" closes it and downloads nothing.
TEST_F(MainWindowFixture, CheckForUpdatesAnswersInTheWindowsOwnDimmingAlert)
{
    auto shell = makeShell();
    auto& content = shell->content();
    ASSERT_TRUE(runMessageLoopUntil([&] { return content.isShowing() && content.getWidth() > 0; }, 5.0));
    // A corner of the window away from where the alert's panel stands.
    const juce::Rectangle<int> corner(content.getWidth() - 60, content.getHeight() / 2, 20, 20);
    // Averages the patch, 20 by 20 or 400 pixels at scale 1, so that a single line or letter in it
    // hardly moves the result.
    const auto brightness = [&] {
        const auto picture = content.createComponentSnapshot(corner, true, 1.0f);
        float sum = 0.0f;
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                sum += picture.getPixelAt(x, y).getPerceivedBrightness();
        return sum / float(picture.getWidth() * picture.getHeight());
    };
    // Measured before the alert opens, as the reference for the dimming check.
    const auto before = brightness();
    const auto help = content.menuBarComponent()->getModel()->getMenuForIndex(4, "Help");
    // Taking the action from the menu item tests what the user's click would run, not a direct
    // call to the update check.
    std::function<void()> check;
    for (juce::PopupMenu::MenuItemIterator it(help); it.next();)
        if (it.getItem().text == juce::String::fromUTF8("Check for Updates\xe2\x80\xa6"))
            check = it.getItem().action;
    // Calling an empty function object would throw, so a missing or renamed menu item ends the
    // test here.
    ASSERT_TRUE(check);
    check();
    ASSERT_TRUE(runMessageLoopUntil([&] { return content.alertTitle().has_value(); }, 5.0));
    EXPECT_EQ(content.alertTitle(), "Ostrel 91 2099.1.1 is available");
    EXPECT_NE(content.alertMessage().find("You have version "), std::string::npos) << content.alertMessage();
    // No separate JUCE alert window may stand on the desktop, since the answer belongs inside the
    // content.
    EXPECT_EQ(test::desktopWindow<juce::AlertWindow>(), nullptr);
    EXPECT_FALSE(content.state().acceptsCommands());
    ASSERT_NE(content.alertButton("Download"), nullptr);
    auto* later = content.alertButton("Later");
    ASSERT_NE(later, nullptr);
    // The patch must lose more than a fifth of its brightness: from 0.50 it has to fall below
    // 0.40.
    EXPECT_LT(brightness(), before * 0.8f) << "the window is not dimmed";
    later->triggerClick();
    ASSERT_TRUE(runMessageLoopUntil([&] { return !content.alertTitle(); }, 5.0));
    EXPECT_TRUE(content.state().acceptsCommands());
}

TEST_F(MainWindowFixture, ANewerReleaseOnTheFeedPutsTheBadgeIntoTheTopStrip)
{
    auto shell = makeShell();
    auto& content = shell->content();
    ASSERT_NE(content.updateBadge(), nullptr);
    // The badge exists from the start but stays hidden until a check has found a newer release.
    EXPECT_FALSE(content.updateBadge()->isVisible());
    // The outcome is ignored because the test watches the badge, which has to react to the check
    // by itself.
    shell->updateCheck().check([](PCM91UpdateCheck::Outcome) {});
    ASSERT_TRUE(runMessageLoopUntil([&] { return content.updateBadge()->isVisible(); }, 5.0));
    // Being visible and having been laid out are separate steps, and the bounds checks below need
    // real bounds.
    ASSERT_TRUE(runMessageLoopUntil([&] { return !content.updateBadge()->getBounds().isEmpty(); }, 5.0));
    // A component's bounds are relative to its parent, so the comparison with the strip's local
    // bounds only makes sense once this holds.
    EXPECT_EQ(content.updateBadge()->getParentComponent(), content.topStrip());
    EXPECT_TRUE(content.topStrip()->getLocalBounds().contains(content.updateBadge()->getBounds()));
}

TEST_F(MainWindowFixture, QuitThenStartAgainBringsBackThePlaceTheSectionAndTheSound)
{
    device->currentEditBuffer = VOR91Emulator::makeEffect("Plate Hall");
    {
        // The inner block destroys the first shell before the second one starts on the same home
        // folder.
        auto shell = makeShell();
        ASSERT_TRUE(runMessageLoopUntil([&] { return shell->content().titleAreaText() == "Plate Hall"; }, 15.0));
        CantorelCommand::showSection(AppSection::controls).post(shell->session()->commandKey());
        shell->window().setTopLeftPosition(123, 77);
        // The window system may apply a move late, and the state saved below must already hold the
        // new position.
        ASSERT_TRUE(runMessageLoopUntil([&] { return shell->window().getPosition() == juce::Point<int>(123, 77); },
                                        5.0));
        shell->saveState();
    }
    // Reset after the first shell is gone, so nothing is still using the device. The second shell
    // brings its own transport and does not reach for it.
    device.reset();

    // The next start finds no device: the sound is the one the last session left.
    auto shell = makeShell(FakePCM91Transport::create(queue, false));
    auto& content = shell->content();
    ASSERT_TRUE(runMessageLoopUntil([&] { return content.titleAreaText() == "Plate Hall"; }, 5.0));
    EXPECT_EQ(content.pageTitle(), "Controls");
    // The position is the one moved to above, and the size is the starting 980 by 680, which the
    // first run did not change.
    EXPECT_EQ(shell->window().getBounds(), juce::Rectangle<int>(123, 77, 980, 680));
}

} // namespace
} // namespace ostrel
