#include "editor/session/EditorSession.h"

// The Edit page's texts about the loaded factory preset, until the session has its own: the
// factory preset guide (description and what ADJUST does) comes with the Library's details table,
// the ADJUST patch summary with the patch destinations of the metadata discovery. Until then the
// header shows no description, and ADJUST's title falls back to "Preset ADJUST".

namespace ostrel {

std::string factoryPresetDescriptionSeam(const EditorSession& session)
{
    if (!session.effect())
        return "No preset loaded.";
    if (session.isEditingRegisterPreset() ||
        session.presetModificationState() != PCM91PresetModificationState::unmodified)
        return "User or edited preset — no factory description is available.";
    return {};
}

std::optional<std::string> factoryPresetAdjustDescriptionSeam(const EditorSession&)
{
    return std::nullopt;
}

std::string adjustPatchSummarySeam(const EditorSession&)
{
    return {};
}

} // namespace ostrel
