#pragma once

#include "editor/session/transitions/PacedScalarSend.h"

namespace ostrel {

class EditorSession;
struct EditorSessionParts;

// The link and the frames' messages as the paced send sees them: the root owns one and hands it
// to the paced send.
class EditorSessionPacedScalarSendEditor final : public PacedScalarSend::Editor {
public:
    EditorSessionPacedScalarSendEditor(EditorSession& session, EditorSessionParts& parts)
        : session_(session), parts_(parts)
    {
    }

    void send(const std::vector<uint8_t>& message, bool last,
              std::function<void(const std::optional<std::string>& error)> completed) override;
    std::vector<ComparisonSnapshotMorphMessage> frameMessages(const PCMEffect& from, const PCMEffect& to,
                                                              const std::vector<PCMProductID>& products,
                                                              const ParameterKeySet& allowed, bool forceAll) override;

private:
    EditorSession& session_;
    EditorSessionParts& parts_;
};

} // namespace ostrel
