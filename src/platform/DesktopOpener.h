#pragma once

#include <string>

namespace ostrel {

// Hands an address to the application the desktop opens it with (the browser for https). The
// address goes to that application as one argument through GIO: it never becomes part of a shell
// command, whatever characters a feed or a file put in it.
struct DesktopOpener {
    struct Result {
        bool opened = false;
        std::string error; // GIO's own words when nothing could be opened
    };
    static Result openURI(const std::string& uri);
};

} // namespace ostrel
