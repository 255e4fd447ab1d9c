#pragma once

#include "editor/session/library/LibraryScans.h"

namespace ostrel {

class EditorSession;

// The session as the Library read sees it: the root owns one and hands it to LibraryScans.
// Completions it is handed run only while the session exists.
class EditorSessionLibraryScansEditor final : public LibraryScans::Editor {
public:
    explicit EditorSessionLibraryScansEditor(EditorSession& session) : session_(session) {}

    const EditorSessionTimings& timings() const override;
    bool offlineMode() const override;
    std::optional<std::string> sourceID() const override;
    std::optional<std::string> destinationID() const override;
    std::string routeUnavailableReason() const override;
    int deviceID() const override;
    void handOverDevice() override;
    std::vector<PCMLibraryPreset> factoryPresets() const override;
    std::optional<PCMEffect> dumpedRegisterEffect(const std::string& slotID) const override;
    void suppressVerboseMode(
        const UUID& owner, const VerboseSuppressionRoute& route,
        std::function<void(const std::optional<VerboseSuppressionRoute>& route, const std::string& error)> ready)
        override;
    void releaseVerboseMode(const std::optional<UUID>& retired, const std::optional<UUID>& current) override;
    bool routeIsStillSelected(const VerboseSuppressionRoute& route) const override;
    DeviceRequestLane::Send requestSend() override;
    void readRegisterBanks() override;

private:
    EditorSession& session_;
};

} // namespace ostrel
