#pragma once

#include <string>

namespace ostrel {

// Opens the update check's downloads in the user's browser (the window shows the check's answer).
class PCM91UpdateAlertPresenter {
public:
    // Hands an https address to the desktop's default browser; anything else is ignored.
    static void openInBrowser(const std::string& url);
};

} // namespace ostrel
