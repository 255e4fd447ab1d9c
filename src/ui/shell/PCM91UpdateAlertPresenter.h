#pragma once

#include "editor/shell/PCM91UpdateAlert.h"

#include <functional>
#include <string>

namespace juce {
class Component;
}

namespace ostrel {

// Shows the manual update check's answer and opens downloads in the user's browser.
class PCM91UpdateAlertPresenter {
public:
    // An application-modal alert in the look of `owner`'s window (the default look without one);
    // `choose` gets whether the first button ("Download") was clicked.
    static void present(juce::Component* owner, const PCM91UpdateAlert& alert,
                        std::function<void(bool download)> choose);
    // Hands an https address to the desktop's default browser; anything else is ignored.
    static void openInBrowser(const std::string& url);
};

} // namespace ostrel
