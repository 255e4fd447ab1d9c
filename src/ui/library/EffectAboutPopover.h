#pragma once

#include "editor/presentation/PCM91PresetHeaderModel.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "ui/controls/PresetGuidePanel.h"

#include <functional>

namespace ostrel {

// The factory preset guide of one library slot: the preset's name and slot, its description and
// what its ADJUST knob does, looked up by slot in the factory preset details. R0/R1 slots have no
// guide. "Done" dismisses it; it has no key of its own (the library pages close it on Esc).
class EffectAboutPopover final : public PresetGuidePanel {
public:
    static constexpr const char* noDescription = PCM91PresetHeaderModel::noDescription;
    static constexpr const char* footer = "Lexicon VOR 91 factory preset guide";

    explicit EffectAboutPopover(std::function<void()> dismiss);

    void setPreset(const PCMLibraryPreset& preset);
    const PCMLibraryPreset& preset() const { return preset_; }

private:
    PCMLibraryPreset preset_;
};

} // namespace ostrel
