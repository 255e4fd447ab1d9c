#pragma once

#include "editor/session/snapshots/SnapshotsHost.h"

namespace ostrel {

class EditorSession;
struct EditorSessionParts;

// The rest of the session as the comparison snapshots and the recalls see it: the sound's identity,
// the reads, the Library's writes, the metadata and the editor. The parts own one and hand it to
// the snapshots.
class EditorSessionSnapshotsHost final : public SnapshotsHost {
public:
    EditorSessionSnapshotsHost(EditorSession& session, EditorSessionParts& parts) : session_(session), parts_(parts) {}

    std::pair<std::optional<PCMLibraryPreset>, bool> startingPreset() const override;
    bool isReading() const override;
    bool creativeActionPending() const override;
    bool registerWritePending() const override;
    bool deviceIsSettling() const override;
    bool recallPending() const override;
    bool hasRegisterBank(uint8_t bank) const override;
    bool metadataContextIsCurrent() const override;
    std::optional<PCMEffect> factorySound(uint8_t bank, uint8_t program) const override;
    bool goesSingly(uint8_t algorithmID, PCMParameterType type, int offset, bool tempo) const override;
    double fadeSeconds() const override;

    void cancelOtherActivity() override;
    void extendEchoGuard(uint8_t wireBank, uint8_t program, Seconds until) override;
    void endedRecallLeftTheWire() override;
    void requestPriorityDisplays() override;
    Seconds metadataQuietAt() const override;

    void showTarget(const PCMEffect& sound, PCMProductID product, bool baseChanged) override;
    void showFrame(const PCMEffect& sound) override;
    void soundAwaitsSend() override;
    void adoptRecalledSound(const PCMEffect& sound, const PCMLibraryPreset& base, PCMProductID product,
                            bool keepsSoftRowMetadata, bool hardwareConfirmed) override;
    void showOfflineRecall() override;
    void forgetRecallBeliefs() override;
    void keepSupersededBase(const PCMLibraryPreset& base, bool confirmed) override;
    void adoptSound(const PCMEffect& sound) override;
    void soundReachedDevice() override;

private:
    EditorSession& session_;
    EditorSessionParts& parts_;
};

} // namespace ostrel
