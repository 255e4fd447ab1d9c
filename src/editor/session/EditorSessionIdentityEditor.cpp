/*
 * Answers SoundIdentity's questions about the session by passing them on to EditorSession, which
 * keeps the identity code from depending on the session class. Only mappedSoftRows combines
 * several steps of its own.
 */
#include "editor/session/EditorSessionIdentityEditor.h"

#include "devicemap/DeviceMap.h"
#include "editor/session/EditorSession.h"

namespace ostrel {

bool EditorSessionIdentityEditor::presetSelectionIsUnsettled() const
{
    return session_.presetSelectionIsUnsettled();
}

bool EditorSessionIdentityEditor::isLivePCM91Proven() const
{
    return session_.isLivePCM91Proven();
}

// The algorithm id and the rows come together or not at all: no map, no preset at the slot, or
// rows that cannot be encoded each give an empty result.
std::optional<SoundIdentity::MappedSoftRows> EditorSessionIdentityEditor::mappedSoftRows(uint8_t bank,
                                                                                          uint8_t program) const
{
    const auto map = session_.deviceMap();
    const auto preset = map ? map->preset(bank, program) : std::nullopt;
    if (!preset)
        return std::nullopt;
    auto encoded = EditorSession::encodedSoftRowAssignments(*preset);
    if (!encoded)
        return std::nullopt;
    return SoundIdentity::MappedSoftRows{preset->algorithmID, std::move(*encoded)};
}

const std::optional<PCMEffect>& EditorSessionIdentityEditor::savedModifiedEffect() const
{
    return session_.savedModifiedEffect();
}

bool EditorSessionIdentityEditor::isSameSound(const PCMEffect& a, const PCMEffect& b) const
{
    return session_.isSameSound(a, b);
}

bool EditorSessionIdentityEditor::hasFoundFactoryOrigin() const
{
    return session_.currentFoundFactoryOrigin().has_value();
}

} // namespace ostrel
