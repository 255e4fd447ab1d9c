#pragma once

#include "editor/controls/PCM91Colour.h"
#include "editor/controls/PCM91ConditionalShadow.h"
#include "editor/controls/PCM91OpenStarRegistry.h"
#include "platform/MainQueue.h"
#include "platform/UUID.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// Everything of the "✱" button of a parameter cell but the drawing and the popover itself: it
// unfolds and folds the cell's hidden parameters, keeps the open star on the open-star list for
// Esc, ignores the click that lands right after a fold (often the very click that dismissed the
// popover), follows the page's activity, and gives the tooltip, the label and the colours.
// Times come from the main queue's clock.
class PCM91SubParameterStarController {
public:
    struct Appearance {
        PCM91Colour symbol;
        PCM91ConditionalShadow glow;
        double scale = 1.0;
        friend bool operator==(const Appearance&, const Appearance&) = default;
    };

    // A click sooner than this after a fold leaves the star folded.
    static constexpr Seconds refoldInterval = 0.3;
    static constexpr double hoveredScale = 1.35;
    static constexpr Seconds hoverAnimationDuration = 0.12;
    static constexpr double horizontalPadding = 2.0;
    static constexpr double popoverPadding = 10.0;
    static constexpr double popoverWidth = 300.0;

    PCM91SubParameterStarController(const MainQueue& clock, std::string cellName, std::vector<std::string> others,
                                    bool marksChange, PCM91OpenStarRegistry& registry = PCM91OpenStarRegistry::shared(),
                                    UUID foldID = UUID::random());
    ~PCM91SubParameterStarController();
    PCM91SubParameterStarController(const PCM91SubParameterStarController&) = delete;
    PCM91SubParameterStarController& operator=(const PCM91SubParameterStarController&) = delete;

    // Called with the new state whenever the star unfolds or folds, so the view can show or close
    // the popover.
    std::function<void(bool unfolded)> onUnfoldedChanged;

    void click();
    // Unfolds or folds; folding stamps the fold time and takes the star off the open-star list.
    // The popover's own dismissal comes here with false.
    void setUnfolded(bool unfolded);
    bool isUnfolded() const { return unfolded_; }

    // The page that holds the cell; a page that stops being shown folds its stars.
    void setPageIsActive(bool active);
    bool pageIsActive() const { return pageIsActive_; }
    // The star left the window: it is off the open-star list whatever its state, and folded.
    void leaveViewTree();

    void setHovered(bool hovered);
    bool isHovered() const { return hovered_; }
    // The size factor now, easing out towards 1.35 while hovered and back to 1.
    double hoverScale() const;
    bool isHoverAnimating() const;

    void setMarksChange(bool marksChange) { marksChange_ = marksChange; }
    bool marksChange() const { return marksChange_; }
    const std::string& cellName() const { return cellName_; }
    const std::vector<std::string>& others() const { return others_; }
    const std::optional<Seconds>& foldedAt() const { return foldedAt_; }
    const UUID& foldID() const { return foldID_; }

    std::string tooltip() const;
    std::string accessibilityLabel() const;
    Appearance appearance(bool isLiveResizing) const;

private:
    const MainQueue& clock_;
    PCM91OpenStarRegistry& registry_;
    std::string cellName_;
    std::vector<std::string> others_;
    bool marksChange_;
    UUID foldID_;
    bool unfolded_ = false;
    bool hovered_ = false;
    bool pageIsActive_ = true;
    std::optional<Seconds> foldedAt_;
    double scaleFrom_ = 1.0;
    double scaleTo_ = 1.0;
    std::optional<Seconds> scaleChangedAt_;
};

} // namespace ostrel
