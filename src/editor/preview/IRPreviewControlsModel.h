#pragma once

#include "editor/preview/IRPreviewPlayer.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// Everything of the preview's row of controls but the drawing: what each control shows, whether it
// is enabled, the sample menu's items, and what using a control does to the player. It keeps no
// state: every answer is read from the player at the moment it is asked.
class IRPreviewControlsModel {
public:
    static constexpr const char* previewTitle = "Preview";
    static constexpr const char* previewHelp =
        "Ctrl+I also plays the preview sample through the preset's measured impulse response. Factory presets only.";
    static constexpr const char* dryLabel = "Dry";
    static constexpr const char* wetLabel = "Wet";
    static constexpr const char* mixHelp = "Dry and processed signal of the preview, like the PCM's Mix.";
    static constexpr const char* chooseSampleItem = "Choose Preview Sample…";
    static constexpr const char* panelTitle = "Choose Preview Sample";
    static constexpr const char* panelPrompt = "Choose";
    static constexpr const char* refusedSampleMessage = "This file can't be the preview sample";
    static constexpr const char* sampleSymbol = "waveform";
    static constexpr const char* problemSymbol = "exclamationmark.triangle.fill";

    static constexpr double mixGroupSpacing = 4;
    static constexpr double percentBoxWidth = 36;

    struct MenuItem {
        enum class Kind { builtInSample, customSample, separator, chooseFile };
        Kind kind = Kind::separator;
        std::string title;
        bool checked = false;
        std::optional<IRPreviewSample> sample; // for a built-in sample
        friend bool operator==(const MenuItem&, const MenuItem&) = default;
    };

    IRPreviewControlsModel(std::shared_ptr<IRPreviewPlayer> preview, bool compact, std::function<void()> onUse);

    IRPreviewPlayer& preview() const { return *preview_; }
    bool isCompact() const { return compact_; }

    double itemSpacing() const { return compact_ ? 6 : 8; }
    double sliderWidth() const { return compact_ ? 90 : 130; }

    static constexpr const char* noLibraryHelp =
        "No impulse responses are installed, so no preset can be previewed.";

    // Without impulse responses the switch is disabled and says why; it shows off then.
    std::optional<std::string> switchUnavailableReason() const
    {
        return preview_->library() ? std::nullopt : std::optional<std::string>(noLibraryHelp);
    }
    bool isEnabled() const { return preview_->isEnabled(); }
    // The slider group and the sample menu work only while the preview is on.
    bool controlsEnabled() const { return preview_->isEnabled(); }
    double wetMix() const { return preview_->wetMix(); }
    // "35 %": the wet proportion in whole percent, halves away from zero.
    std::string percentText() const { return percentText(preview_->wetMix()); }
    static std::string percentText(double wetMix);
    std::string sampleMenuHelp() const { return "Preview sample: " + preview_->sampleTitle(); }
    std::vector<MenuItem> menuItems() const;
    // The problem to show beside the controls: only while the preview is on.
    std::optional<std::string> shownProblem() const;
    // The folder the file panel opens in: the current custom sample's, else the panel's own.
    std::optional<std::filesystem::path> panelFolder() const;

    void setEnabled(bool enabled);
    // While the slider is dragged; its end is one use.
    void setWetMix(double wetMix) { preview_->setWetMix(wetMix); }
    void endWetMixDrag() { used(); }
    // A menu item was chosen. The file item only asks the view to open its panel (`openPanel`).
    void choose(const MenuItem& item, const std::function<void()>& openPanel);
    // The file panel closed with a file, or without one when cancelled. A refused file leaves the
    // sample as it was and goes to `showRefusal` with the reason, which calls `done` once the user
    // has read it; the use is counted last, after any refusal.
    using RefusalAlert = std::function<void(const std::string& reason, std::function<void()> done)>;
    void finishChoosingFile(const std::optional<std::filesystem::path>& file, const RefusalAlert& showRefusal);

private:
    void used() const
    {
        if (onUse_)
            onUse_();
    }

    std::shared_ptr<IRPreviewPlayer> preview_;
    bool compact_;
    std::function<void()> onUse_;
};

} // namespace ostrel
