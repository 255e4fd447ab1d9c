#include "EmulatorWindow.h"
#include "LayoutChecks.h"
#include "WindowManager.h"
#include "X11Display.h"

#include "editor/presentation/StoreSheetModel.h"
#include "ui/controls/PCM91Theme.h"
#include "ui/device/DeviceView.h"
#include "ui/library/StoreSheet.h"
#include "ui/main/ContentView.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ostrel {
namespace {

using test::runMessageLoopUntil;

const juce::ModifierKeys ctrl(juce::ModifierKeys::ctrlModifier);
const juce::ModifierKeys alt(juce::ModifierKeys::altModifier);

// The application's window on the emulated VOR 91, Quit counted instead of ending the test.
struct KeyboardWindow : test::EmulatorWindow {
    int quits = 0;

    void SetUp() override { start(); }

    void start()
    {
        auto s = services();
        s.quit = [this] { ++quits; };
        shell = std::make_unique<Ostrel91Shell>(std::move(s));
    }
    ContentView& content() { return shell->content(); }

    // An item's action in one of the window's menus.
    std::function<void()> menuItem(int menu, const char* title)
    {
        auto* model = content().menuBarComponent()->getModel();
        const auto items = model->getMenuForIndex(menu, model->getMenuBarNames()[menu]);
        for (juce::PopupMenu::MenuItemIterator it(items); it.next();)
            if (it.getItem().text == juce::String::fromUTF8(title))
                return it.getItem().action;
        return {};
    }
    void showAbout() { menuItem(4, "About Ostrel 91")(); }

    bool showsPage(AppSection section)
    {
        return content().pageTitle() == rawValue(section) && content().page() && content().page()->isShowing();
    }
    void showDevicePage()
    {
        content().state().select(AppSection::device);
        ASSERT_TRUE(runMessageLoopUntil([&] { return showsPage(AppSection::device); }, 5.0));
    }

    // The titles of the items of the menu that is open, none when none is.
    static std::vector<std::string> openMenuItems()
    {
        std::vector<std::string> titles;
        auto& modal = *juce::ModalComponentManager::getInstance();
        if (modal.getNumModalComponents() == 0)
            return titles;
        for (auto* item : modal.getModalComponent(0)->getChildren())
            if (auto* handler = item->getAccessibilityHandler(); handler && handler->getTitle().isNotEmpty())
                titles.push_back(handler->getTitle().toStdString());
        return titles;
    }
    static bool closeMenus()
    {
        auto& modal = *juce::ModalComponentManager::getInstance();
        modal.cancelAllModalComponents();
        return runMessageLoopUntil([&] { return modal.getNumModalComponents() == 0; }, 5.0);
    }
};

// F10 opens the first menu and Alt with a menu's underlined letter opens that menu; Alt with a
// letter of the editor's own shortcuts keeps its shortcut. With an alert up no menu opens.
TEST_F(KeyboardWindow, F10AndTheMenusLettersOpenTheMenus)
{
    struct Case {
        const char* name;
        juce::KeyPress key;
        const char* item; // an item of the menu that opens; none: no menu opens
    };
    const Case cases[] = {
        {"F10", juce::KeyPress(juce::KeyPress::F10Key), "Quit"},
        {"Alt+I", juce::KeyPress('i', alt, 0), "Quit"},
        {"Alt+D", juce::KeyPress('d', alt, 0), "Undo History\xe2\x80\xa6"},
        {"Alt+H", juce::KeyPress('h', alt, 0), "About Ostrel 91"},
        {"Alt+F zooms to full", juce::KeyPress('f', alt, 0), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        press(c.key);
        if (c.item) {
            ASSERT_TRUE(runMessageLoopUntil(
                [&] {
                    const auto items = openMenuItems();
                    return std::ranges::find(items, std::string(c.item)) != items.end();
                },
                5.0));
            ASSERT_TRUE(closeMenus());
        } else {
            EXPECT_TRUE(openMenuItems().empty());
        }
    }
    showAbout();
    ASSERT_TRUE(runMessageLoopUntil([&] { return content().alertTitle().has_value(); }, 5.0));
    press(juce::KeyPress(juce::KeyPress::F10Key));
    EXPECT_TRUE(openMenuItems().empty()) << "a menu opened over the alert";
}

// A control that has the keyboard's focus shows it with a cyan ring along its edge once the user
// moves the focus with Tab; focus that came another way shows none.
TEST_F(KeyboardWindow, AButtonASwitchAndAPickerFocusedWithTabDrawTheFocusMark)
{
    showDevicePage();
    auto* device = content().deviceView();
    ASSERT_NE(device, nullptr);
    // The ring's pixels: the accent cyan within three pixels of the control's edge.
    const auto ringPixels = [](juce::Component& c) {
        const auto picture = c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f);
        int count = 0;
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x) {
                if (x > 2 && y > 2 && x < picture.getWidth() - 3 && y < picture.getHeight() - 3)
                    continue;
                const auto p = picture.getPixelAt(x, y);
                count += p.getRed() < 120 && p.getGreen() > 180 && p.getBlue() > 220;
            }
        return count;
    };
    struct Case {
        const char* name;
        juce::Component* control;
    };
    for (const auto& c : {Case{"button", &device->copyLogButton()}, Case{"switch", &device->readAutomaticallySwitch()},
                          Case{"picker", &device->inputPicker()}}) {
        SCOPED_TRACE(c.name);
        auto& control = *c.control;
        const int perimeter = 2 * (control.getWidth() + control.getHeight());
        // A click on the page's empty side hides the mark; the control then takes the focus directly.
        mouse(inWindow(*device, {device->getWidth() - 20, device->getHeight() / 2}),
              juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
        mouse(inWindow(*device, {device->getWidth() - 20, device->getHeight() / 2}), {});
        control.grabKeyboardFocus();
        ASSERT_TRUE(runMessageLoopUntil([&] { return control.hasKeyboardFocus(false); }, 5.0));
        EXPECT_LT(ringPixels(control), perimeter / 10) << "a mark without the keyboard";
        // Shift+Tab leaves it and Tab comes back to it.
        press(juce::KeyPress(juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
        ASSERT_TRUE(runMessageLoopUntil([&] { return !control.hasKeyboardFocus(false); }, 5.0));
        press(juce::KeyPress(juce::KeyPress::tabKey));
        ASSERT_TRUE(runMessageLoopUntil([&] { return control.hasKeyboardFocus(false); }, 5.0));
        EXPECT_GT(ringPixels(control), perimeter / 2) << "no mark after Tab";
        test::saveScreenshot(control, ("keyboard-focus-" + std::string(c.name) + ".png").c_str());
    }
}

// The same window framed by openbox, the keys typed on the display's keyboard: Esc reaches the
// window as a desktop delivers it, down and up, and the alert's or sheet's own Esc button answers.
struct KeyboardWindowUnderOpenbox : KeyboardWindow {
    test::WindowManager windowManager;
    test::X11Display display;

    // What the toolkit last told its focus listeners (the window's key monitor among them), a
    // moment after the focus moved.
    struct FocusReports final : juce::FocusChangeListener {
        juce::Component::SafePointer<juce::Component> last;
        FocusReports() { juce::Desktop::getInstance().addFocusChangeListener(this); }
        ~FocusReports() override { juce::Desktop::getInstance().removeFocusChangeListener(this); }
        void globalFocusChanged(juce::Component* focused) override { last = focused; }
    } focusReports;

    void SetUp() override
    {
        ASSERT_TRUE(windowManager.start()) << "openbox did not start (scripts/install-deps installs it)";
        KeyboardWindow::SetUp();
        ASSERT_TRUE(display.isOpen());
        // The keys go to the window once the window manager has given it the focus.
        ASSERT_TRUE(runMessageLoopUntil(
            [&] {
                auto* peer = shell->window().getPeer();
                return peer && display.focusedWindow() == (unsigned long)peer->getNativeHandle();
            },
            10.0));
    }
    void type(const std::string& key, const std::vector<std::string>& held = {})
    {
        ASSERT_TRUE(display.typeKey(key, held)) << "the display has no XTest";
    }
    // The alert or sheet in front, once the focus listeners know the keys are in it.
    bool keysAreIn(juce::Component* overlay)
    {
        auto* reported = focusReports.last.getComponent();
        return overlay && reported && (reported == overlay || overlay->isParentOf(reported));
    }
    juce::Component* inFront()
    {
        auto& c = content();
        for (int i = c.getNumChildComponents(); --i >= 0;)
            if (const auto name = test::describe(*c.getChildComponent(i));
                name.ends_with("AlertOverlay") || name.ends_with("SheetHost"))
                return c.getChildComponent(i);
        return nullptr;
    }
};

// Quit and Undo History answer the keyboard from the first moment the window has the display's
// focus, before anything in it has been clicked, and again once an alert has closed; Undo History
// waits while the alert is up.
TEST_F(KeyboardWindowUnderOpenbox, CtrlQAndCtrlAltZWorkRightAfterStartAndAfterAnAlertCloses)
{
    type("q", {"Control_L"});
    EXPECT_TRUE(runMessageLoopUntil([&] { return quits == 1; }, 5.0)) << "Ctrl+Q right after start";

    showAbout();
    ASSERT_TRUE(runMessageLoopUntil([&] { return keysAreIn(inFront()) && content().alertTitle(); }, 5.0));
    type("z", {"Control_L", "Alt_L"});
    // Esc, typed after it, closes the alert once the keys before it have been handled.
    type("Escape");
    ASSERT_TRUE(runMessageLoopUntil([&] { return !content().alertTitle(); }, 5.0));
    EXPECT_FALSE(content().isSheetShown()) << "Undo History opened under the alert";

    type("z", {"Control_L", "Alt_L"});
    EXPECT_TRUE(runMessageLoopUntil([&] { return content().isSheetShown(); }, 5.0))
        << "Ctrl+Alt+Z after the alert closed";
    content().closeSheet();
    type("q", {"Control_L"});
    EXPECT_TRUE(runMessageLoopUntil([&] { return quits == 2; }, 5.0)) << "Ctrl+Q after the alert closed";
}

// Esc closes an alert or a sheet on the Device page and the page stays: Esc does nothing else
// while one is up. The Store sheet answers Esc with its name field holding the keys.
TEST_F(KeyboardWindowUnderOpenbox, EscClosesTheAlertOrSheetAndTheDevicePageStays)
{
    struct Case {
        const char* name;
        std::function<void(KeyboardWindow&)> open;
        std::function<bool(KeyboardWindow&)> ready;
        std::function<bool(KeyboardWindow&)> shown;
    };
    const auto sheetShown = [](KeyboardWindow& w) { return w.content().isSheetShown(); };
    const auto always = [](KeyboardWindow&) { return true; };
    const Case cases[] = {
        {"About", [](KeyboardWindow& w) { w.showAbout(); }, always,
         [](KeyboardWindow& w) { return w.content().alertTitle().has_value(); }},
        {"device map", [](KeyboardWindow& w) { w.content().showDeviceMapInfo(); }, always, sheetShown},
        {"plug-in installer", [](KeyboardWindow& w) { w.menuItem(4, "Install Plug-in\xe2\x80\xa6")(); }, always,
         sheetShown},
        {"undo history", [](KeyboardWindow& w) { w.content().showUndoHistory(); }, always, sheetShown},
        {"store", [](KeyboardWindow& w) { w.content().presentStoreSheet({UUID::random(), 9, 3, {}, {}}); },
         [](KeyboardWindow& w) {
             auto* store = dynamic_cast<StoreSheet*>(w.content().sheet());
             return store && store->nameField().hasKeyboardFocus(true);
         },
         sheetShown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showDevicePage();
        c.open(*this);
        ASSERT_TRUE(runMessageLoopUntil([&] { return c.shown(*this) && keysAreIn(inFront()) && c.ready(*this); }, 5.0));
        type("Escape");
        ASSERT_TRUE(runMessageLoopUntil([&] { return !c.shown(*this); }, 5.0)) << "Esc did not close it";
        EXPECT_EQ(content().state().selection.get(), AppSection::device) << "the window left the Device page";
        EXPECT_TRUE(showsPage(AppSection::device));
        EXPECT_TRUE(content().state().acceptsCommands());
    }
}

} // namespace
} // namespace ostrel
