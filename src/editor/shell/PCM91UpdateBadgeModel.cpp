/*
 * Keeps the title bar's badge in step with the release that the update check has on offer, and
 * passes the badge's buttons back to that check.
 */
#include "editor/shell/PCM91UpdateBadgeModel.h"

#include <algorithm>
#include <stdexcept>

namespace ostrel {

PCM91UpdateBadgeModel::PCM91UpdateBadgeModel(std::shared_ptr<PCM91UpdateCheck> check) : check_(std::move(check))
{
    if (!check_)
        throw std::invalid_argument("the update badge needs the update check");
    apply(check_->available.get());
    // Told before the check stores its new value, with that value.
    subscription_ = check_->available.sink([this](const std::optional<PCM91UpdateRelease>& next) { apply(next); });
}

// Works from the release it is handed, since the check's own value is still the old one when the
// subscription calls.
void PCM91UpdateBadgeModel::apply(const std::optional<PCM91UpdateRelease>& release)
{
    std::optional<PCM91UpdateBadge> next;
    if (release)
        next = PCM91UpdateBadge::forRelease(*release, check_->downloadSiteName());
    badge.setIfChanged(std::move(next));
}

void PCM91UpdateBadgeModel::openDownload() const
{
    if (badge.get())
        check_->openDownload(badge.get()->release);
}

// The badge is not cleared here: the check withdraws its release, and that change comes back
// through apply.
void PCM91UpdateBadgeModel::dismiss() { check_->dismissAvailable(); }

double PCM91UpdateBadgeModel::accessoryHeight(std::optional<double> windowFrameHeight,
                                              std::optional<double> contentLayoutHeight)
{
    double height = heightWithoutWindow;
    // A frame of 800 with a content height of 772 gives 28; with 790 the difference of 10 is
    // raised to 22.
    if (windowFrameHeight && contentLayoutHeight)
        height = *windowFrameHeight - *contentLayoutHeight;
    return std::max(height, minimumHeight);
}

} // namespace ostrel
