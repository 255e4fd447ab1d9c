/*
 * Watches and drives an X server through a client connection of its own, using Xlib and the XTest
 * extension. Queries read the server's window tree, properties and pixels; the rest change
 * properties, send events to one window or feed input to the whole display. Requests are buffered,
 * so methods that act end with XSync, which waits until the server has handled them, or with
 * XFlush, which only sends them. Apart from the destructor, the code uses display_ without testing
 * it, so the connection must have opened. Map events are the one thing remembered between calls:
 * watchTopLevelMaps() has to run before the maps that topLevelWindowsMapped() is to report.
 */
#include "X11Display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace ostrel::test {

namespace {

int reportXError(Display* display, XErrorEvent* event)
{
    // A few are worth seeing when a test fails; without a window manager there are many alike.
    static std::atomic<int> reported{0};
    if (reported++ < 3) {
        char text[128] = {};
        XGetErrorText(display, event->error_code, text, sizeof text);
        std::fprintf(stderr, "X error ignored: %s (request %d)\n", text, int(event->request_code));
    }
    // Returning lets the program go on, where Xlib's default handler would end it; a window
    // destroyed between two requests then shows up only as a failed call.
    return 0;
}

} // namespace

void prepareXlibForTests()
{
    // Has to come before other Xlib calls. The error handler set next is one for the process, so
    // it serves every connection, not just this class's.
    XInitThreads();
    XSetErrorHandler(reportXError);
}

// A null name means the display in the DISPLAY variable; the result is null when no connection can
// be made.
X11Display::X11Display() : display_(XOpenDisplay(nullptr)) {}

X11Display::~X11Display()
{
    if (display_ != nullptr)
        XCloseDisplay(display_);
}

void X11Display::createWindowManagerAtoms()
{
    // False creates an atom that does not exist yet, so later lookups that only accept existing
    // atoms find these.
    XInternAtom(display_, "WM_PROTOCOLS", False);
    XInternAtom(display_, "WM_DELETE_WINDOW", False);
    XInternAtom(display_, "_NET_WM_PING", False);
    XSync(display_, False);
}

void X11Display::setWindowManagerState(unsigned long window, bool iconic)
{
    const Atom state = XInternAtom(display_, "WM_STATE", False);
    // Xlib takes format 32 data as an array of long, even where long has 64 bits. The two elements
    // are the state and the icon window, here none.
    const long value[2] = {iconic ? IconicState : NormalState, None};
    XChangeProperty(display_, window, state, state, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(value),
                    2);
    XSync(display_, False);
}

bool X11Display::hasWindowManager()
{
    // True looks the atom up without creating it: if nobody has made it, no window manager can
    // have announced itself.
    const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    bool announced = false;
    // Success is also returned for a property that is absent or of another type, hence the checks
    // on data, type and count.
    if (XGetWindowProperty(display_, DefaultRootWindow(display_), check, 0, 1, False, XA_WINDOW, &type, &format, &items,
                           &remaining, &data) == Success &&
        data != nullptr) {
        announced = type == XA_WINDOW && format == 32 && items == 1;
        XFree(data);
    }
    return announced;
}

X11Display::WindowInfo X11Display::describe(unsigned long window, unsigned long parent)
{
    WindowInfo info;
    info.id = window;
    info.parent = parent;

    XTextProperty name{};
    if (XGetWMName(display_, window, &name) != 0 && name.value != nullptr) {
        char** list = nullptr;
        int count = 0;
        // A positive result counts characters that could not be converted, and the title is still
        // used; only negative results are errors.
        if (Xutf8TextPropertyToTextList(display_, &name, &list, &count) >= Success && count > 0 && list != nullptr)
            info.title = list[0];
        if (list != nullptr)
            XFreeStringList(list);
        XFree(name.value);
    }

    const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", True);
    if (pidAtom != None) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &remaining,
                               &data) == Success &&
            data != nullptr) {
            // Format 32 values come back as longs, so the id is read as one. Otherwise pid keeps
            // its default.
            if (type == XA_CARDINAL && format == 32 && items == 1)
                info.pid = *reinterpret_cast<long*>(data);
            XFree(data);
        }
    }

    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display_, window, &attributes) != 0) {
        info.width = attributes.width;
        info.height = attributes.height;
        // Relative to the parent: without a window manager that is the screen.
        info.x = attributes.x;
        info.y = attributes.y;
        // Viewable needs every ancestor mapped too; a mapped window inside an unmapped parent does
        // not count.
        info.viewable = attributes.map_state == IsViewable;
    }
    return info;
}

std::vector<X11Display::WindowInfo> X11Display::windows(unsigned long root)
{
    std::vector<WindowInfo> found;
    // The start window is walked but not listed itself. The last one pushed is taken first: with
    // children A and B, the result is A, B, B's descendants, then A's.
    std::vector<Window> pending{root != 0 ? root : DefaultRootWindow(display_)};
    while (!pending.empty()) {
        const Window window = pending.back();
        pending.pop_back();
        Window rootReturn = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        // The window may have gone since it was listed; the walk continues with the others.
        if (XQueryTree(display_, window, &rootReturn, &parent, &children, &count) == 0)
            continue;
        for (unsigned int i = 0; i < count; ++i) {
            found.push_back(describe(children[i], window));
            pending.push_back(children[i]);
        }
        if (children != nullptr)
            XFree(children);
    }
    return found;
}

std::vector<X11Display::WindowInfo> X11Display::viewableWindowsOf(long pid)
{
    std::vector<WindowInfo> found;
    for (auto& window : windows())
        if (window.pid == pid && window.viewable)
            found.push_back(std::move(window));
    return found;
}

void X11Display::watchTopLevelMaps()
{
    // Reports maps of the root's direct children only, and replaces any mask this connection had
    // selected on the root.
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    XSync(display_, False);
}

std::vector<unsigned long> X11Display::topLevelWindowsMapped()
{
    // Brings the events already produced into the local queue. XNextEvent would block on an empty
    // one, so the loop asks XPending first.
    XSync(display_, False);
    while (XPending(display_) > 0) {
        XEvent event{};
        XNextEvent(display_, &event);
        if (event.type != MapNotify || event.xmap.event != DefaultRootWindow(display_))
            continue;
        // mapped_ grows across calls, in order of first map; a window hidden and shown again stays
        // listed once.
        if (std::find(mapped_.begin(), mapped_.end(), event.xmap.window) == mapped_.end())
            mapped_.push_back(event.xmap.window);
    }
    return mapped_;
}

bool X11Display::offersDeleteWindow(unsigned long window)
{
    const Atom deleteWindow = XInternAtom(display_, "WM_DELETE_WINDOW", True);
    Atom* protocols = nullptr;
    int count = 0;
    bool offered = false;
    if (deleteWindow != None && XGetWMProtocols(display_, window, &protocols, &count) != 0) {
        for (int i = 0; i < count; ++i)
            offered = offered || protocols[i] == deleteWindow;
        XFree(protocols);
    }
    return offered;
}

void X11Display::sendProtocolMessage(unsigned long window, const char* protocol)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, protocol, False));
    event.xclient.data.l[1] = CurrentTime;
    event.xclient.data.l[2] = static_cast<long>(window);
    // With an empty event mask the server delivers to the client that created the window, whatever
    // events it selected.
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
}

void X11Display::sendDeleteWindow(unsigned long window)
{
    sendProtocolMessage(window, "WM_DELETE_WINDOW");
}

std::string X11Display::netWMName(unsigned long window)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string name;
    // The length is in units of four bytes, so at most 4096 bytes of the name are read. A missing
    // property gives an empty string.
    if (XGetWindowProperty(display_, window, XInternAtom(display_, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(display_, "UTF8_STRING", False), &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        if (format == 8)
            name.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    return name;
}

void X11Display::moveWindow(unsigned long window, int x, int y)
{
    XMoveWindow(display_, window, x, y);
    XFlush(display_);
}

std::vector<unsigned long> X11Display::pixels(unsigned long window, int x, int y, int width, int height)
{
    XSync(display_, False);
    // The area must lie within a viewable window, or the request fails and the result is empty.
    XImage* image = XGetImage(display_, window, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return {};
    std::vector<unsigned long> result;
    result.reserve(size_t(width) * size_t(height));
    // Row by row: in an area 10 wide, column 3 of row 2 is at index 23. The mask keeps the low 24
    // bits.
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            result.push_back(XGetPixel(image, column, row) & 0xffffff);
    XDestroyImage(image);
    return result;
}

void X11Display::sendPointerMove(unsigned long window, int x, int y)
{
    XEvent event{};
    event.xmotion.type = MotionNotify;
    event.xmotion.window = window;
    event.xmotion.root = DefaultRootWindow(display_);
    event.xmotion.subwindow = None;
    event.xmotion.time = CurrentTime;
    event.xmotion.x = x;
    event.xmotion.y = y;
    event.xmotion.is_hint = NotifyNormal;
    event.xmotion.same_screen = True;
    // The real pointer stays where it is. Only clients that selected pointer motion on this very
    // window receive the event, as propagation is off.
    XSendEvent(display_, window, False, PointerMotionMask, &event);
    XFlush(display_);
}

bool X11Display::movePointerTo(int rootX, int rootY)
{
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor))
        return false;
    XTestFakeMotionEvent(display_, DefaultScreen(display_), rootX, rootY, CurrentTime);
    XSync(display_, False);
    return true;
}

bool X11Display::clickPointer()
{
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor))
        return false;
    // Pressed and released wherever the pointer is now, so movePointerTo() comes first.
    XTestFakeButtonEvent(display_, Button1, True, CurrentTime);
    XTestFakeButtonEvent(display_, Button1, False, CurrentTime);
    XSync(display_, False);
    return true;
}

bool X11Display::typeKey(const std::string& keysym, const std::vector<std::string>& held)
{
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor))
        return false;
    const auto code = [&](const std::string& name) -> unsigned {
        const auto symbol = XStringToKeysym(name.c_str());
        return symbol == NoSymbol ? 0 : XKeysymToKeycode(display_, symbol);
    };
    // All names are resolved before anything is pressed, so an unknown one returns false with no
    // key left down.
    std::vector<unsigned> modifiers;
    for (const auto& name : held)
        if (const auto c = code(name); c != 0)
            modifiers.push_back(c);
        else
            return false;
    // A keysym yields just its key: "A" presses the same key as "a" unless a Shift key is among
    // those held.
    const auto key = code(keysym);
    if (key == 0)
        return false;
    for (const auto c : modifiers)
        XTestFakeKeyEvent(display_, c, True, CurrentTime);
    XTestFakeKeyEvent(display_, key, True, CurrentTime);
    XTestFakeKeyEvent(display_, key, False, CurrentTime);
    // Released in reverse order, after the key itself, so the modifiers cover its press and
    // release.
    for (auto c = modifiers.rbegin(); c != modifiers.rend(); ++c)
        XTestFakeKeyEvent(display_, *c, False, CurrentTime);
    XSync(display_, False);
    return true;
}

unsigned long X11Display::focusedWindow()
{
    Window focused = 0;
    int revert = 0;
    XGetInputFocus(display_, &focused, &revert);
    // PointerRoot is a mode and not a window; it becomes 0, the same as no focus.
    return focused == PointerRoot ? 0 : focused;
}

std::pair<int, int> X11Display::onScreen(unsigned long window, int x, int y)
{
    int rootX = 0, rootY = 0;
    Window child = 0;
    // The server adds up the offsets of all ancestors, so this also holds for a window inside a
    // window manager's frame.
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), x, y, &rootX, &rootY, &child);
    return {rootX, rootY};
}

} // namespace ostrel::test
