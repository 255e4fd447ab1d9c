#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// What the manual update check shows in its modal alert, with the texts already composed.
struct PCM91UpdateAlert {
    std::string messageText;
    std::string informativeText;
    // Button titles, the first being the default; empty means the alert's own single OK button.
    std::vector<std::string> buttons;
    // The address that the first button opens; only an https address from the feed.
    std::optional<std::string> downloadURL;

    friend bool operator==(const PCM91UpdateAlert&, const PCM91UpdateAlert&) = default;
};

} // namespace ostrel
