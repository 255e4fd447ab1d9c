/*
 * Declares the adapter through which the Random Parameters Fade reaches the session. The fade sees
 * just the abstract Editor interface: it asks for products, allowed keys and differences, sends
 * frames through sendFrame and has each one shown by showFrame, without depending on
 * EditorSession.
 */
#pragma once

#include "editor/session/snapshots/RandomParameterFade.h"

namespace ostrel {

class EditorSession;

// The editor and the link as the Random Parameters Fade sees them: the root owns one and hands it
// to the fade.
class EditorSessionRandomParameterFadeEditor final : public RandomParameterFade::Editor {
public:
    explicit EditorSessionRandomParameterFadeEditor(EditorSession& session) : session_(session) {}

    bool hasDestination() const override;
    std::vector<PCMProductID> wireProducts(const PCMEffect& sound, const std::string& label) override;
    ParameterKeySet allowedKeys(const PCMEffect& from, const PCMEffect& to) const override;
    std::vector<PCMParameterKey> changedKeys(const PCMEffect& from, const PCMEffect& to,
                                             const ParameterKeySet& allowed) const override;
    int changedCount(const PCMEffect& from, const PCMEffect& to, const ParameterKeySet& allowed) const override;
    void ignoreHardwareFeedbackUntil(Seconds until) override;
    void sendFrame(const ComparisonSnapshotMorphPlan& plan, const PCMEffect& previous, int frame,
                   ScalarFadeFrameHandlers handlers) override;
    void showFrame(const PCMEffect& sound) override;
    void refreshDisplays(const std::vector<PCMParameterKey>& keys) override;
    void publishUndoRedoState() override;

private:
    // Held by reference and not owned, so the session has to outlive this object; the class keeps
    // no state of its own.
    EditorSession& session_;
};

} // namespace ostrel
