/*
 * Answers what the preview's controls show and passes their use on to the player. Each answer is
 * read from the player when asked for, so nothing here can go stale. An action changes the player
 * first and then reports one use through onUse_, which may be empty.
 */
#include "editor/preview/IRPreviewControlsModel.h"

#include <fmt/format.h>

namespace ostrel {

IRPreviewControlsModel::IRPreviewControlsModel(std::shared_ptr<IRPreviewPlayer> preview, bool compact,
                                               std::function<void()> onUse)
    : preview_(std::move(preview)), compact_(compact), onUse_(std::move(onUse))
{
}

std::string IRPreviewControlsModel::percentText(double wetMix)
{
    return fmt::format("{} %", wholePercent(wetMix));
}

std::vector<IRPreviewControlsModel::MenuItem> IRPreviewControlsModel::menuItems() const
{
    using Kind = MenuItem::Kind;
    // A custom sample takes the check mark away from every built-in item.
    const bool custom = preview_->customSampleURL().has_value();
    std::vector<MenuItem> items;
    for (const auto sample : allIRPreviewSamples)
        items.push_back({Kind::builtInSample, std::string(rawValue(sample)),
                         !custom && preview_->builtInSample() == sample, sample});
    if (custom)
        items.push_back({Kind::customSample, preview_->sampleTitle(), true, std::nullopt});
    items.push_back({Kind::separator, {}, false, std::nullopt});
    items.push_back({Kind::chooseFile, chooseSampleItem, false, std::nullopt});
    return items;
}

std::optional<std::string> IRPreviewControlsModel::shownProblem() const
{
    if (!preview_->isEnabled())
        return std::nullopt;
    return preview_->lastProblem();
}

std::optional<std::filesystem::path> IRPreviewControlsModel::panelFolder() const
{
    if (const auto& custom = preview_->customSampleURL())
        return custom->parent_path();
    return std::nullopt;
}

void IRPreviewControlsModel::setEnabled(bool enabled)
{
    preview_->setEnabled(enabled);
    used();
}

void IRPreviewControlsModel::choose(const MenuItem& item, const std::function<void()>& openPanel)
{
    switch (item.kind) {
    case MenuItem::Kind::builtInSample:
        // Picking the sample already checked leaves the player alone but still counts as a use.
        if (!item.checked && item.sample)
            preview_->useBuiltInSample(*item.sample);
        used();
        break;
    case MenuItem::Kind::chooseFile:
        // No use is counted here: finishChoosingFile() does that once the panel has closed.
        if (openPanel)
            openPanel();
        break;
    case MenuItem::Kind::customSample:
    case MenuItem::Kind::separator: break;
    }
}

void IRPreviewControlsModel::finishChoosingFile(const std::optional<std::filesystem::path>& file,
                                                const RefusalAlert& showRefusal)
{
    if (file) {
        // With an alert to show, the use is counted by its callback instead. That holds a copy of
        // onUse_ rather than `this`, so it can run after the model is gone.
        if (const auto refusal = previewSampleProblem(*file); refusal && showRefusal) {
            showRefusal(*refusal, [onUse = onUse_] {
                if (onUse)
                    onUse();
            });
            return;
        } else if (!refusal) {
            preview_->useCustomSample(*file);
        }
    }
    // Reached after a cancelled panel, an accepted file, or a refusal with no alert to show it.
    used();
}

} // namespace ostrel
