#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce {
// The toolkit's own step of its message loop (juce_events): what is pending, or false at once.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace ostrel {

// Dispatches what the message loop holds now, without waiting for more: what a frame change
// queued (deferred refreshes, the peer's events) gets its turn, as between two frames of a drag.
inline void dispatchPendingMessages()
{
    for (int turn = 0; turn < 256 && juce::dispatchNextMessageOnSystemQueue(true); ++turn) {
    }
}

// Lays out every component of the tree again, each after its parent, as though no frame of the
// tree were known: what a change that invalidates the whole layout costs.
inline void relayoutTree(juce::Component& root)
{
    root.resized();
    for (auto* child : root.getChildren())
        relayoutTree(*child);
}

} // namespace ostrel
