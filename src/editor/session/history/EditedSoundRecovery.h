#pragma once

#include "editor/documents/NativePresetFileDocument.h"
#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/PCMStateRecovery.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/history/HistoryRestore.h"
#include "platform/Published.h"

#include <filesystem>
#include <optional>
#include <string>

namespace ostrel {

class EditHistory;
class HistoryHost;

// When a read shows the device no longer holds the sound being edited, the edited sound is kept in
// an offer. The user puts it back into the device (Restore to PCM), keeps it in the editor for a
// later Send, keeps what the device holds, or saves it as a Native Preset file.
//
// Phases: no offer -> offered (published; the alert shows it) -> answered (no offer). An answer
// names the offer it answers; an answer to an older offer changes nothing. Restore to PCM, refused
// while another operation owns the editor, leaves the same offer standing.
//
// Called by the reading of the Current Edit Buffer (offer) and by the user's answers through the
// session's commands; main thread only.
class EditedSoundRecovery {
public:
    // All four must outlive the recovery (the session owns them); `owner` announces the offer's changes.
    EditedSoundRecovery(ObservableObject& owner, SessionContext& context, DeviceLink& link, HistoryHost& host,
                        EditHistory& history, HistoryRestore& restore);
    EditedSoundRecovery(const EditedSoundRecovery&) = delete;
    EditedSoundRecovery& operator=(const EditedSoundRecovery&) = delete;

    void offer(PCMStateRecovery::Reason reason, const PCMEffect& effect, const PCMEffect& baseline,
               const std::optional<PCMLibraryPreset>& base, const std::string& differences);
    // The same question again under a new id, unless another one stands.
    void reoffer(const PCMStateRecovery& recovery);

    void restoreToPCM(const PCMStateRecovery& answered);
    void keepOfflineSound(const UUID& id);
    void keepPCMState(const UUID& id);
    void dismiss(const UUID& id);
    // The edited sound as a Native Preset on its factory starting point; none, with the reason
    // shown, when it has none.
    std::optional<NativePresetFileDocument> nativePresetDocument(const PCMStateRecovery& recovery);
    void didSaveAsNativePreset(const std::filesystem::path& file);

    // The standing offer: the alert, the plug-in and the tests observe it.
    Published<std::optional<PCMStateRecovery>>& pending() { return pending_; }
    const std::optional<PCMStateRecovery>& offer() const { return pending_.get(); }

private:
    bool isPending(const UUID& id) const;
    EditorHistoryState stateOnBase(const PCMStateRecovery& recovery, const PCMLibraryPreset& base) const;
    void restoreByRecallingBase(const PCMStateRecovery& recovery, const PCMLibraryPreset& base, uint8_t wireBank);
    void baseDidSelect(const std::optional<std::string>& error, const std::string& location,
                       std::optional<uint8_t> previousAlgorithm);

    SessionContext& context_;
    DeviceLink& link_;
    HistoryHost& host_;
    EditHistory& history_;
    HistoryRestore& restore_;
    Published<std::optional<PCMStateRecovery>> pending_;
};

} // namespace ostrel
