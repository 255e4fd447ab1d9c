#pragma once

#include "editor/session/EditorSession.h"

#include <functional>
#include <utility>

namespace ostrel {

// A completion the root hands to a concern's work runs only while the session exists: a reply
// that arrives after it is gone is dropped.
template <class... Args>
std::function<void(Args...)> whileAlive(EditorSession& session, std::function<void(Args...)> work)
{
    return [weak = session.weak_from_this(), task = std::move(work)](Args... args) {
        if (auto alive = weak.lock(); alive && task)
            task(args...);
    };
}

} // namespace ostrel
