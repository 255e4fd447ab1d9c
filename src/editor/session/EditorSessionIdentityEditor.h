#pragma once

#include "editor/session/identity/SoundIdentity.h"

namespace ostrel {

class EditorSession;

// The session as the sound's identity sees it: the root owns one and hands it to SoundIdentity.
class EditorSessionIdentityEditor final : public SoundIdentity::Editor {
public:
    explicit EditorSessionIdentityEditor(EditorSession& session) : session_(session) {}

    bool presetSelectionIsUnsettled() const override;
    bool isLivePCM91Proven() const override;
    std::optional<SoundIdentity::MappedSoftRows> mappedSoftRows(uint8_t bank, uint8_t program) const override;
    const std::optional<PCMEffect>& savedModifiedEffect() const override;
    bool isSameSound(const PCMEffect& a, const PCMEffect& b) const override;
    bool hasFoundFactoryOrigin() const override;

private:
    EditorSession& session_;
};

} // namespace ostrel
