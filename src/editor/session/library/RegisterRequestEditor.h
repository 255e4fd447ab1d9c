#pragma once

#include "editor/session/library/LibraryRouteEditor.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ostrel {

// What every request into the registers asks of the session: the device refuses a bank request or
// a register write with a Failure that names no request, so each waits for the metadata replies to
// fall quiet before it goes. The bank reads and the writes extend it; the root implements it once.
class RegisterRequestEditor : public virtual LibraryRouteEditor {
public:
    // The session's logged send, nothing in Offline mode; `failed` gets the reason a send failed,
    // after it was shown, `sent` runs once the output confirmed it.
    virtual void send(std::vector<uint8_t> message, const std::string& label,
                      std::function<void(const std::string& reason)> failed, std::function<void()> sent) = 0;
};

} // namespace ostrel
