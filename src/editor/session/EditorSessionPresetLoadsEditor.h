/*
 * Adapts the session to the narrow interface through which quiet-read owners see it, so that they
 * can query and steer preset loads without depending on the whole session class.
 */
#pragma once

#include "editor/session/reading/QuietReadOwners.h"

namespace ostrel {

// A forward declaration is enough because the class stores just a reference; the .cpp file
// includes the full definition.
class EditorSession;

// The Library load, the sound's identity and the Creative actions as the owners of a quiet read
// see them.
class EditorSessionPresetLoadsEditor final : public QuietReadOwners::Editor {
public:
    explicit EditorSessionPresetLoadsEditor(EditorSession& session) : session_(session) {}

    const std::optional<PCMLibraryPreset>& loadingPreset() const override;
    std::function<void()> loadingCompletion() const override;
    const std::optional<PCMLibraryPreset>& devicePreset() const override;
    std::optional<PCMProductID> provenProduct() const override;
    std::optional<StartupActionRead> startupCreativeAction() const override;
    std::optional<StartupActionRead> startupRandomParameters() const override;
    void expectStartupCreativeRead(const UUID& token) override;
    void expectRandomParametersRead(const UUID& token) override;
    bool recoverCreativeLoad(uint64_t generation, const std::string& reason) override;
    void cancelStartupQuestion(const std::string& reason) override;
    void cancelRandomParameters(const std::string& reason) override;
    void quarantineLateReplies() override;
    void supersedePresetOperations() override;
    void dropPendingLibraryLoad() override;

private:
    // Not owned. The session must outlive this object, since every method goes through the
    // reference without a check.
    EditorSession& session_;
};

} // namespace ostrel
