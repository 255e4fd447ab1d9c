#pragma once

#include "editor/presentation/CantorelKeyEvent.h"
#include "editor/presentation/CantorelKeyboardRouter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace ostrel {

struct CantorelMenuNode;

// Puts the keyboard router ahead of the views and the menus: the toolkit offers a key first to
// the listeners of the component with keyboard focus, so the monitor listens on whichever
// component has the focus (and on the window itself when none has). Modifier changes and the
// application losing the foreground are watched on a short timer. It also shows the focus mark
// of the window's theme from the first Tab until the next click. Main thread only.
class CantorelKeyboardMonitor final : private juce::FocusChangeListener,
                                      private juce::KeyListener,
                                      private juce::MouseListener,
                                      private juce::Timer {
public:
    // `window` is the router's own: the main window's content, or the plug-in's editor. `menuBar`
    // is the application's menu bar, consulted for keys of disabled items; none in the plug-in.
    CantorelKeyboardMonitor(CantorelKeyboardRouter& router, juce::Component& window,
                            juce::MenuBarModel* menuBar = nullptr);
    ~CantorelKeyboardMonitor() override;

    // Installs the listeners; starting twice installs nothing new.
    void start();
    // Removes them and forgets a typed snapshot number.
    void stop();
    bool isStarted() const { return started_; }

    // A key as the router reads it: its position for Tab, Esc, F9 and the digits, its own
    // character, the modifiers. `digitKeyDown` names a digit key held at the moment, for the
    // characters that Shift makes of the digit row.
    static CantorelKeyEvent translate(const juce::KeyPress& key, std::optional<int> digitKeyDown, bool isRepeat,
                                      Seconds timestamp);
    static uint32_t modifierFlags(const juce::ModifierKeys& modifiers);

    // What the router asks of the window system, for one key from `origin`.
    bool handleKey(const juce::KeyPress& key, juce::Component* origin);

    // Whether the window shows a sheet or an alert over its content: the router then leaves Esc
    // and the window's keys to it.
    std::function<bool()> showsSheet;
    // The window's own keys (Quit, the menus), offered every key the router leaves: they work
    // wherever the focus is, and also while no component has it.
    std::function<bool(const juce::KeyPress&)> windowKeys;

private:
    void globalFocusChanged(juce::Component* focused) override;
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    bool keyStateChanged(bool isKeyDown, juce::Component* origin) override;
    void timerCallback() override;
    void mouseDown(const juce::MouseEvent& event) override;
    void listenOn(juce::Component* component);
    void showFocusMarks(bool shown);

    CantorelKeyboardRouter& router_;
    juce::Component& window_;
    juce::MenuBarModel* menuBar_;
    bool started_ = false;
    juce::Component::SafePointer<juce::Component> listenedOn_;
    juce::Component::SafePointer<juce::Component> clicksFrom_;
    std::optional<juce::KeyPress> lastDown_;
    uint32_t lastModifiers_ = 0;
    bool wasForeground_ = true;
};

} // namespace ostrel
