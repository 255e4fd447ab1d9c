#pragma once

#include "editor/shell/PCM91UpdateBadge.h"
#include "editor/shell/PCM91UpdateCheck.h"
#include "platform/Published.h"

#include <memory>
#include <optional>

namespace ostrel {

// The state behind the title bar's update accessory: a badge while the update check remembers a
// newer release, nothing (the accessory hidden) otherwise. Main thread only.
class PCM91UpdateBadgeModel final : public ObservableObject {
public:
    static constexpr double minimumHeight = 22;
    static constexpr double heightWithoutWindow = 28;

    explicit PCM91UpdateBadgeModel(std::shared_ptr<PCM91UpdateCheck> check);

    Published<std::optional<PCM91UpdateBadge>> badge{this, std::nullopt};

    // The badge's buttons.
    void openDownload() const;
    void dismiss();

    // The accessory's height: the window's title-bar height (its frame less its content layout
    // rectangle), 28 points without a window, never below 22.
    static double accessoryHeight(std::optional<double> windowFrameHeight, std::optional<double> contentLayoutHeight);

private:
    void apply(const std::optional<PCM91UpdateRelease>& release);

    std::shared_ptr<PCM91UpdateCheck> check_;
    Subscription subscription_;
};

} // namespace ostrel
