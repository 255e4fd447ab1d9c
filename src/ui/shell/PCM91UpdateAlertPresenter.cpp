#include "ui/shell/PCM91UpdateAlertPresenter.h"

#include "platform/DesktopOpener.h"
#include "platform/Logger.h"

namespace ostrel {

void PCM91UpdateAlertPresenter::openInBrowser(const std::string& url)
{
    if (!url.starts_with("https://"))
        return;
    // The address comes from the update feed: it is handed over as an argument, never through a shell.
    if (const auto result = DesktopOpener::openURI(url); !result.opened)
        Logger("Update").error("The download page could not be opened: " + result.error);
}

} // namespace ostrel
