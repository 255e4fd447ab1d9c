#pragma once

#include "editor/session/transitions/TransitionsHost.h"

namespace ostrel {

class EditorSession;
struct EditorSessionParts;

// The rest of the session as the transitions see it: the link, the editor, the live edits and the
// metadata's discovery. The parts own one and hand it to the transitions.
class EditorSessionTransitionsHost final : public TransitionsHost {
public:
    EditorSessionTransitionsHost(EditorSession& session, EditorSessionParts& parts) : session_(session), parts_(parts)
    {
    }

    MIDIOutputLinkKind linkKind() const override;
    void sendScalarMessage(const std::vector<uint8_t>& message, bool last,
                           std::function<void(const std::optional<std::string>& error)> completed) override;
    std::vector<ComparisonSnapshotMorphMessage> frameMessages(const PCMEffect& from, const PCMEffect& to,
                                                              const std::vector<PCMProductID>& products,
                                                              const ParameterKeySet& allowed, bool forceAll,
                                                              bool everyControl) override;
    void endedTransitionLeftTheWire() override;

    void showStart(const PCMEffect& sound) override;
    void showFrame(const PCMEffect& sound) override;
    void trustDisplays() override;
    void refreshChangedDisplays(const PCMEffect& from, const PCMEffect& to, const ParameterKeySet& allowed) override;
    void refreshDisplays(const std::vector<PCMParameterKey>& keys) override;
    void soundAwaitsSend() override;
    void soundReachedDevice() override;

    bool discoveryIsBusy() const override;

private:
    EditorSession& session_;
    EditorSessionParts& parts_;
};

} // namespace ostrel
