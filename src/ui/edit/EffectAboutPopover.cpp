/*
 * Fills a preset guide panel with one preset's name, location, description and ADJUST text,
 * looking the last two up by the preset's slot id and putting fallback texts where no record is
 * found.
 */
#include "ui/edit/EffectAboutPopover.h"

#include "editor/session/PCMFactoryPresetDetail.h"

namespace ostrel {

EffectAboutPopover::EffectAboutPopover(std::function<void()> dismiss) : PresetGuidePanel(std::move(dismiss))
{
    setPreset({});
}

const PCMFactoryPresetDetail* EffectAboutPopover::guide(const PCMLibraryPreset& preset)
{
    // These two banks are never looked up, so their presets get the fallback texts.
    if (preset.bank == 9 || preset.bank == 10)
        return nullptr;
    const auto& table = PCMFactoryPresetDetail::detailsBySlot();
    const auto found = table.find(preset.id());
    return found == table.end() ? nullptr : &found->second;
}

void EffectAboutPopover::setPreset(const PCMLibraryPreset& preset)
{
    preset_ = preset;
    const auto* detail = guide(preset_);
    // A record's texts stand as they are, even empty ones.
    setContent({preset_.name, PCMLibraryPreset::locationLabel(preset_.bank, preset_.program), std::nullopt,
                detail ? detail->description : noDescription, detail ? detail->adjust : undocumented, footer, 14});
}

} // namespace ostrel
