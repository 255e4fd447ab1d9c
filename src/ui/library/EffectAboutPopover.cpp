/*
 * Fills the guide panel from a library preset: setPreset() looks up the guide, then passes its
 * texts on with the name and slot; the constructor does so once with a default preset.
 */
#include "ui/library/EffectAboutPopover.h"

#include "editor/session/PCMFactoryPresetDetail.h"

namespace ostrel {

EffectAboutPopover::EffectAboutPopover(std::function<void()> dismiss) : PresetGuidePanel(std::move(dismiss))
{
    setPreset({});
}

void EffectAboutPopover::setPreset(const PCMLibraryPreset& preset)
{
    preset_ = preset;
    auto guide = PCM91PresetHeaderModel::factoryGuide(preset_, PCMFactoryPresetDetail::detailsBySlot());
    setContent({preset_.name, PCMLibraryPreset::locationLabel(preset_.bank, preset_.program), std::nullopt,
                std::move(guide.description), std::move(guide.adjust), footer, 14});
}

} // namespace ostrel
