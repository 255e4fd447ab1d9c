// The toolkit's X11 classes are declared only with the X headers, which define macros (None,
// Bool, Status) that the rest of the program must not see: this file includes them for the views.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include "toolkit/X11Events.h"

#include <X11/Xproto.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

// Xlib's hook for the conversion of an event read off the wire (Xlibint.h, whose macros the
// toolkit's headers must not meet).
extern "C" Bool (*XESetWireToEvent(::Display*, int, Bool (*)(::Display*, XEvent*, xEvent*)))(::Display*, XEvent*,
                                                                                                xEvent*);

namespace ostrel::x11 {
namespace {

int (*previousAfterFunction)(::Display*) = nullptr;
std::atomic<bool> handOverPosted{false};

// Runs after every Xlib call that sends a request, the display locked. Events in the queue then
// came in with a reply; the toolkit's own reading takes them on the message loop's next turn.
int afterEachRequest(::Display* display)
{
    if (QLength(display) > 0 && !handOverPosted.exchange(true)) {
        const int connection = ConnectionNumber(display);
        juce::MessageManager::callAsync([connection] {
            handOverPosted = false;
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(connection);
        });
    }
    return previousAfterFunction != nullptr ? previousAfterFunction(display) : 0;
}

::Display* toolkitDisplay()
{
    auto* system = juce::XWindowSystem::getInstance();
    return system != nullptr ? system->getDisplay() : nullptr;
}

// One kept answer about a window's WM_STATE, as the server gave it.
struct KeptState {
    ::Window window = 0;
    Atom requestedType = 0;
    long length = 0;
    Atom actualType = 0;
    int actualFormat = 0;
    unsigned long items = 0, bytesAfter = 0;
    bool hasData = false;
    std::vector<unsigned char> data;
};

using GetWindowProperty = decltype(juce::X11Symbols::xGetWindowProperty);
using WireToEvent = Bool (*)(::Display*, XEvent*, xEvent*);

std::mutex keptMutex;
std::vector<KeptState> keptStates; // under keptMutex
Atom wmState = 0;
GetWindowProperty askServer = nullptr;
// The conversions the hook replaced, by event type.
WireToEvent previousConversions[LASTEvent] = {};

// The toolkit listens for property changes on the windows of its own peers only.
bool isToolkitWindow(::Window window)
{
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if (reinterpret_cast<::Window>(juce::ComponentPeer::getPeer(i)->getNativeHandle()) == window)
            return true;
    return false;
}

// Xlib hands the caller its own copy of the property's bytes, which the caller frees.
unsigned char* copyOf(const std::vector<unsigned char>& data)
{
    auto* copy = static_cast<unsigned char*>(std::malloc(data.size() + 1));
    if (copy != nullptr) {
        std::memcpy(copy, data.data(), data.size());
        copy[data.size()] = 0;
    }
    return copy;
}

size_t itemSize(int format)
{
    return format == 8 ? 1 : format == 16 ? sizeof(short) : format == 32 ? sizeof(long) : 0;
}

int getWindowPropertyKept(::Display* display, ::Window window, Atom property, long offset, long length,
                          Bool shouldDelete, Atom requestedType, Atom* actualType, int* actualFormat,
                          unsigned long* items, unsigned long* bytesAfter, unsigned char** data)
{
    const bool aboutToolkitWindow = (property == None || property == wmState) &&
                                    juce::MessageManager::existsAndIsCurrentThread() && isToolkitWindow(window);
    // The toolkit names WM_STATE None when no window manager had made that atom by the time it
    // started (a bare X server): the server refuses every such request, so none is sent.
    if (aboutToolkitWindow && property == None)
        return BadAtom;
    const bool keepable = aboutToolkitWindow && offset == 0 && shouldDelete == False;
    if (keepable) {
        const std::lock_guard lock(keptMutex);
        const auto kept = std::find_if(keptStates.begin(), keptStates.end(), [&](const KeptState& state) {
            return state.window == window && state.requestedType == requestedType && state.length == length;
        });
        if (kept != keptStates.end()) {
            *actualType = kept->actualType;
            *actualFormat = kept->actualFormat;
            *items = kept->items;
            *bytesAfter = kept->bytesAfter;
            *data = kept->hasData ? copyOf(kept->data) : nullptr;
            if (!kept->hasData || *data != nullptr)
                return Success;
        }
    }
    // Not under the lock: reading the reply converts the events before it, which takes the lock.
    const int result = askServer(display, window, property, offset, length, shouldDelete, requestedType, actualType,
                                 actualFormat, items, bytesAfter, data);
    if (keepable && result == Success) {
        KeptState state{window, requestedType, length, *actualType, *actualFormat, *items, *bytesAfter,
                        *data != nullptr, {}};
        if (*data != nullptr)
            state.data.assign(*data, *data + *items * itemSize(*actualFormat));
        const std::lock_guard lock(keptMutex);
        keptStates.push_back(std::move(state));
    }
    return result;
}

// Runs as each event comes off the wire, before anyone reads it: an announced change of WM_STATE
// forgets that window's answer, a window mapped, unmapped, reparented or destroyed every answer.
Bool convertAndForget(::Display* display, XEvent* event, xEvent* wire)
{
    const auto converted = previousConversions[wire->u.u.type & 0x7f](display, event, wire);
    const std::lock_guard lock(keptMutex);
    if (event->type == PropertyNotify) {
        if (event->xproperty.atom == wmState)
            std::erase_if(keptStates,
                          [window = event->xproperty.window](const KeptState& state) { return state.window == window; });
    } else {
        keptStates.clear();
    }
    return converted;
}

// The X window whose first Expose draws its first frame at once (none: 0), and the conversion of
// Expose events that the hook below replaced.
std::atomic<::Window> awaitingFirstExpose{0};
WireToEvent previousExposeConversion = nullptr;

void drawWindowNow(::Window window)
{
    // The events read with the Expose (the Expose among them) are handled first, so that every
    // area the server asks for is in this one frame.
    if (auto* display = toolkitDisplay())
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(ConnectionNumber(display));
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if (auto* peer = juce::ComponentPeer::getPeer(i); reinterpret_cast<::Window>(peer->getNativeHandle()) == window)
            peer->performAnyPendingRepaintsNow();
}

// Runs as each Expose comes off the wire: the first one of the waiting window says the server
// shows it, so what is drawn now is seen. It is drawn after whatever was already waiting on the
// message loop when that loop first reached this Expose: the work the program queued while it
// made the window still comes before the first frame.
Bool convertAndDrawFirstFrame(::Display* display, XEvent* event, xEvent* wire)
{
    const auto converted = previousExposeConversion(display, event, wire);
    if (auto window = event->xexpose.window; window != 0 && awaitingFirstExpose.compare_exchange_strong(window, 0))
        juce::MessageManager::callAsync(
            [window] { juce::MessageManager::callAsync([window] { drawWindowNow(window); }); });
    return converted;
}

} // namespace

void drawFirstFrameOnceShown(juce::Component& window)
{
    auto* display = toolkitDisplay();
    auto* peer = window.getPeer();
    if (display == nullptr || peer == nullptr)
        return;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    if (previousExposeConversion == nullptr)
        previousExposeConversion = XESetWireToEvent(display, Expose, &convertAndDrawFirstFrame);
    awaitingFirstExpose = reinterpret_cast<::Window>(peer->getNativeHandle());
}

void keepWindowStatesUntilChanged()
{
    static bool installed = false;
    auto* display = toolkitDisplay();
    if (installed || display == nullptr)
        return;
    installed = true;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    wmState = XInternAtom(display, "WM_STATE", False);
    for (const int type : {PropertyNotify, MapNotify, UnmapNotify, ReparentNotify, DestroyNotify})
        previousConversions[type] = XESetWireToEvent(display, type, &convertAndForget);
    auto* symbols = juce::X11Symbols::getInstance();
    askServer = symbols->xGetWindowProperty;
    symbols->xGetWindowProperty = &getWindowPropertyKept;
}

void dispatchEventsReadDuringCalls()
{
    static bool installed = false;
    auto* display = toolkitDisplay();
    if (installed || display == nullptr)
        return;
    installed = true;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    previousAfterFunction = XSetAfterFunction(display, &afterEachRequest);
}

Utf8WindowName::Utf8WindowName(juce::Component& window) : window_(window)
{
    window_.addComponentListener(this);
    apply();
}

Utf8WindowName::~Utf8WindowName()
{
    window_.removeComponentListener(this);
}

void Utf8WindowName::apply()
{
    auto* display = toolkitDisplay();
    auto* peer = window_.getPeer();
    if (display == nullptr || peer == nullptr)
        return;
    const auto name = window_.getName().toStdString();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto utf8 = XInternAtom(display, "UTF8_STRING", False);
    const auto handle = reinterpret_cast<::Window>(peer->getNativeHandle());
    for (const char* property : {"_NET_WM_NAME", "_NET_WM_ICON_NAME"})
        XChangeProperty(display, handle, XInternAtom(display, property, False), utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(name.data()), int(name.size()));
    XFlush(display);
}

} // namespace ostrel::x11
