/*
 * Gives three metadata classes one view of the session: each asks through its own nested Editor
 * interface, and this single object answers for all three. Most overrides are questions about the
 * edited sound, the wire and the settling time after a write; retryBlockedDisplay and
 * displayRequestWentOut carry news the other way.
 */
#pragma once

#include "editor/session/metadata/DisplayRefresh.h"
#include "editor/session/metadata/ParameterCardTexts.h"
#include "editor/session/metadata/ParameterDisplayReads.h"

namespace ostrel {

class EditorSession;
struct EditorSessionParts;

// The edited sound, the wire and the display memory as the Parameter Display reads, their
// refresh and the cards' texts see them.
class EditorSessionParameterDisplayEditor final : public ParameterDisplayReads::Editor,
                                                  public DisplayRefresh::Editor,
                                                  public ParameterCardTexts::Editor {
public:
    // Only binds the two references, so it can be made before the concerns inside parts are
    // usable; both must outlive this object.
    EditorSessionParameterDisplayEditor(EditorSession& session, EditorSessionParts& parts)
        : session_(session), parts_(parts)
    {
    }

    bool hasOfflineText(uint8_t type, int offset, const PCMParameterValue& value) const override;

    std::optional<PCMParameterValue> parameterValue(PCMParameterType type, int offset) const override;
    bool wireIsTaken() const override;
    std::optional<LiveParameterMetadataContext> correlatedContext() const override;

    bool wireIsBusy() const override;
    bool replyHeavyReadRuns() const override;
    bool discoveryRuns() const override;
    Seconds remainingPostWriteSettle(const PCMParameterKey& key) const override;
    // Product and device ID come as one optional pair, so a caller has both or neither.
    std::optional<std::pair<PCMProductID, uint8_t>> displayAddress() const override;
    ParameterDisplayTarget selectedTarget() const override;
    std::vector<PCMParameterKey> softRowKeys() const override;

    bool displayWaitsForSettle(const PCMParameterKey& key) const override;
    void retryBlockedDisplay() override;
    void displayRequestWentOut() override;

private:
    EditorSession& session_;
    EditorSessionParts& parts_;
};

} // namespace ostrel
