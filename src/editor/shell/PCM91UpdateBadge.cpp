/*
 * Composes the badge's title and tooltips from a release and the download site's name.
 */
#include "editor/shell/PCM91UpdateBadge.h"

namespace ostrel {

PCM91UpdateBadge PCM91UpdateBadge::forRelease(PCM91UpdateRelease release, const std::string& downloadSiteName)
{
    PCM91UpdateBadge badge;
    badge.title = "Update " + release.version;
    badge.tooltip =
        "Ostrel 91 " + release.version + " is available on " + downloadSiteName + ". Click to open the download.";
    // On Linux the switch is in the Help menu.
    badge.dismissTooltip = "Hide until the next version. Turn the checks off in Help \u203A Check for Updates "
                           "Automatically.";
    // Moved in last, because the texts above still read the version from it.
    badge.release = std::move(release);
    return badge;
}

} // namespace ostrel
