#pragma once

#include "editor/shell/PCM91UpdateBadgeModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <string>

namespace ostrel {

// The update badge at the trailing end of the window's title area: "Update <version>" opens the
// download, the cross hides this version. It hides itself while no newer release is remembered;
// the window places it and asks preferredWidth() for its size.
class PCM91UpdateBadgeView final : public juce::Component {
public:
    explicit PCM91UpdateBadgeView(std::shared_ptr<PCM91UpdateCheck> check);
    ~PCM91UpdateBadgeView() override;

    int preferredWidth() const;
    // Where the window's title area is: its height, never below the badge's minimum.
    void placeInTitleArea(juce::Rectangle<int> titleArea);

    void resized() override;

    const PCM91UpdateBadgeModel& model() const { return *model_; }

private:
    class DownloadButton;
    void apply(const std::optional<PCM91UpdateBadge>& badge);
    int dismissWidth() const;
    int measureWidth(const std::string& title) const;
    static juce::Font captionFont();

    std::unique_ptr<PCM91UpdateBadgeModel> model_;
    std::unique_ptr<juce::Button> download_;
    juce::TextButton dismiss_;
    int width_ = 0;
    bool showing_ = false;
    Subscription subscription_;
};

} // namespace ostrel
