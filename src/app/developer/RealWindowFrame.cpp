// The toolkit's X11 classes are declared only with the X headers, which define macros (None,
// Bool, Status) that the rest of the program must not see: this file alone includes them.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "app/developer/BenchmarkMessageLoop.h"
#include "app/developer/RealWindowFrame.h"

#include <chrono>

namespace ostrel::RealWindowFrame {

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Waits until the server has copied the peer's last image to the window: a round trip, after
// which the copy's completion event is in the queue the toolkit reads it from.
void waitForBlit(juce::ComponentPeer& peer)
{
    auto* system = juce::XWindowSystem::getInstance();
    const auto window = reinterpret_cast<::Window>(peer.getNativeHandle());
    const auto deadline = Clock::now() + std::chrono::seconds(1);
    do {
        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            juce::X11Symbols::getInstance()->xSync(system->getDisplay(), False);
        }
        system->processPendingPaintsForWindow(window);
    } while (system->getNumPaintsPendingForWindow(window) > 0 && Clock::now() < deadline);
}

} // namespace

Times resize(juce::Component& window, int width, int height)
{
    auto* peer = window.getPeer();
    if (peer == nullptr)
        return {};
    const auto start = Clock::now();
    peer->setBounds(peer->getBounds().withSize(width, height), false);
    const auto laidOut = Clock::now();
    return {millisecondsBetween(start, laidOut), present(window)};
}

double present(juce::Component& window)
{
    auto* peer = window.getPeer();
    if (peer == nullptr)
        return 0;
    const auto start = Clock::now();
    // The toolkit's repaint timer may paint among these messages: the paint is counted either way.
    dispatchPendingMessages();
    peer->performAnyPendingRepaintsNow();
    waitForBlit(*peer);
    return millisecondsBetween(start, Clock::now());
}

} // namespace ostrel::RealWindowFrame
