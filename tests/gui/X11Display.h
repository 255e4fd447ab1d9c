#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

struct _XDisplay;

namespace ostrel::test {

// Without a JUCE application, JUCE installs no X error handler, and Xlib's default one ends the
// process on the first error; a window without a window manager (Xvfb) gets BadAtom for window
// properties that name atoms nobody created. The test program installs a handler that only
// reports, and asks Xlib for thread support before anything else talks to the display.
void prepareXlibForTests();

// A connection to the test display ($DISPLAY), to find programs' windows and close them as a
// window manager would. Plain Xlib, no JUCE.
class X11Display {
public:
    struct WindowInfo {
        unsigned long id = 0;
        unsigned long parent = 0;
        std::string title;
        long pid = 0; // _NET_WM_PID, 0 when absent
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        bool viewable = false;
    };

    X11Display();
    ~X11Display();
    X11Display(const X11Display&) = delete;
    X11Display& operator=(const X11Display&) = delete;

    bool isOpen() const { return display_ != nullptr; }

    // Creates the atoms of the close protocol that a window manager would have created, so that a
    // program started afterwards offers WM_DELETE_WINDOW on its windows. Keep this connection
    // open while the program runs: the server forgets its atoms when its last client leaves.
    void createWindowManagerAtoms();

    // Whether a window manager has announced itself on the screen (_NET_SUPPORTING_WM_CHECK).
    bool hasWindowManager();

    // Sets the window's WM_STATE as a window manager does when it iconifies the window
    // (`iconic`) or shows it again, and waits until the server has it.
    void setWindowManagerState(unsigned long window, bool iconic);

    // Every window below `root` (the screen's root window when 0), depth first.
    std::vector<WindowInfo> windows(unsigned long root = 0);
    // The viewable windows whose _NET_WM_PID is `pid`.
    std::vector<WindowInfo> viewableWindowsOf(long pid);

    // From now on, notes every window mapped straight onto the screen's root, as a window manager
    // would see it.
    void watchTopLevelMaps();
    // The windows mapped onto the root since watchTopLevelMaps, in order, each once.
    std::vector<unsigned long> topLevelWindowsMapped();

    bool offersDeleteWindow(unsigned long window);
    // Sends WM_DELETE_WINDOW, as a window manager does when the user closes the window. On return
    // the server has passed it on to the window's program.
    void sendDeleteWindow(unsigned long window);
    // The window's _NET_WM_NAME (UTF-8), as window lists read its title; empty when it has none.
    std::string netWMName(unsigned long window);
    // Moves a window, as the user dragging its title bar would.
    void moveWindow(unsigned long window, int x, int y);
    // Sends a pointer move to a window, at (x, y) in its own coordinates. It reaches the window's
    // program after every event the display sent that window before.
    void sendPointerMove(unsigned long window, int x, int y);
    // The display's own pointer, as the user moves and clicks it: the events come from the server
    // to whatever window lies under it (XTest). False when the display lacks the extension.
    bool movePointerTo(int rootX, int rootY);
    bool clickPointer();
    // A key pressed and let go on the display's own keyboard, with the keys `held` (keysym names
    // such as "Control_L") held down around it: the server sends the events to the window with the
    // input focus, and the program sees the keys as down while they are (XTest). False when the
    // display lacks the extension or a name is no keysym.
    bool typeKey(const std::string& keysym, const std::vector<std::string>& held = {});
    // The window that has the display's input focus; 0 when none has.
    unsigned long focusedWindow();
    // Where `window`'s point (x, y) lies on the screen.
    std::pair<int, int> onScreen(unsigned long window, int x, int y);
    // What the screen shows of a window in the area (its own coordinates), row by row as 0xRRGGBB:
    // with no compositor, the pixels the display holds now, stale ones too. Empty on failure.
    std::vector<unsigned long> pixels(unsigned long window, int x, int y, int width, int height);

private:
    void sendProtocolMessage(unsigned long window, const char* protocol);
    WindowInfo describe(unsigned long window, unsigned long parent);

    _XDisplay* display_ = nullptr;
    std::vector<unsigned long> mapped_;
};

} // namespace ostrel::test
