#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel {

class EditorSession;

// The content of a window whose keys address a session: a view that does not hold the session
// finds it above itself, and with it its window's sets (CantorelWindowScoped::of), so that a
// field in one plug-in editor never registers with another editor's navigator.
class CantorelWindowAddressee {
public:
    virtual ~CantorelWindowAddressee() = default;
    virtual const EditorSession* keyAddressee() const = 0;

    // The session the keys of `component`'s window address; none while it is in no such window.
    static const EditorSession* of(const juce::Component& component)
    {
        const auto* content = component.findParentComponentOfClass<CantorelWindowAddressee>();
        return content != nullptr ? content->keyAddressee() : nullptr;
    }
};

} // namespace ostrel
