#pragma once

#include <compare>

namespace ostrel {

// Which session a command, a key or a window's registered set is for. Menus, keys and the command
// channel compare it and never reach the session through it, so they build against the view
// interface alone; a stand-in without a session has none.
class SessionCommandKey {
public:
    SessionCommandKey() = default;
    // The key of the object at `owner`, which must outlive every use of the key as an address.
    explicit SessionCommandKey(const void* owner) : owner_(owner) {}

    explicit operator bool() const { return owner_ != nullptr; }
    friend auto operator<=>(const SessionCommandKey&, const SessionCommandKey&) = default;

private:
    const void* owner_ = nullptr;
};

} // namespace ostrel
