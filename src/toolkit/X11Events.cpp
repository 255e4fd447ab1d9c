// The toolkit's X11 classes are declared only with the X headers, which define macros (None,
// Bool, Status) that the rest of the program must not see: this file includes them for the views.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include "toolkit/X11Events.h"

#include <atomic>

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

} // namespace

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
