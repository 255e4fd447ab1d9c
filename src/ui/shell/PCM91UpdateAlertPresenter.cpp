#include "ui/shell/PCM91UpdateAlertPresenter.h"

#include "platform/DesktopOpener.h"
#include "platform/Logger.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel {

void PCM91UpdateAlertPresenter::present(juce::Component* owner, const PCM91UpdateAlert& alert,
                                        std::function<void(bool download)> choose)
{
    auto options = juce::MessageBoxOptions()
                       .withAssociatedComponent(owner)
                       .withIconType(juce::MessageBoxIconType::InfoIcon)
                       .withTitle(juce::String::fromUTF8(alert.messageText.c_str()))
                       .withMessage(juce::String::fromUTF8(alert.informativeText.c_str()));
    if (alert.buttons.empty())
        options = options.withButton("OK");
    for (const auto& title : alert.buttons)
        options = options.withButton(juce::String::fromUTF8(title.c_str()));
    const bool offersChoice = alert.buttons.size() > 1;
    // With two buttons the first answers 1 (and Return), the last 0 (and Escape).
    juce::AlertWindow::showAsync(options, [offersChoice, choose = std::move(choose)](int result) {
        if (choose)
            choose(offersChoice && result == 1);
    });
}

void PCM91UpdateAlertPresenter::openInBrowser(const std::string& url)
{
    if (!url.starts_with("https://"))
        return;
    // The address comes from the update feed: it is handed over as an argument, never through a shell.
    if (const auto result = DesktopOpener::openURI(url); !result.opened)
        Logger("Update").error("The download page could not be opened: " + result.error);
}

} // namespace ostrel
