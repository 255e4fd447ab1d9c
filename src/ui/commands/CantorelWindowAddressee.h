#pragma once

#include "editor/session/core/SessionCommandKey.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel {

// The content of a window whose keys address a session: a view that does not hold the session
// finds it above itself, and with it its window's sets (CantorelWindowScoped::of), so that a
// field in one plug-in editor never registers with another editor's navigator.
class CantorelWindowAddressee {
public:
    virtual ~CantorelWindowAddressee() = default;
    virtual SessionCommandKey keyAddressee() const = 0;

    // The session the keys of `component`'s window address; none while it is in no such window.
    static SessionCommandKey of(const juce::Component& component)
    {
        const auto* content = component.findParentComponentOfClass<CantorelWindowAddressee>();
        return content != nullptr ? content->keyAddressee() : SessionCommandKey{};
    }
};

} // namespace ostrel
