#pragma once

#include "editor/session/EditorSession.h"
#include "editor/session/transitions/KnownScalarTransitions.h"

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

// A whole send the root starts for a concern: it is current, and its ends are told, only while the
// session exists.
inline WholeScalarSend whileAlive(EditorSession& session, WholeScalarSend send)
{
    send.isCurrent = [weak = session.weak_from_this(), isCurrent = std::move(send.isCurrent)] {
        return weak.lock() && isCurrent && isCurrent();
    };
    send.finished = whileAlive(session, std::move(send.finished));
    send.leftValues = whileAlive(session, std::move(send.leftValues));
    send.failed = whileAlive(session, std::move(send.failed));
    send.cancelled = whileAlive(session, std::move(send.cancelled));
    return send;
}

} // namespace ostrel
