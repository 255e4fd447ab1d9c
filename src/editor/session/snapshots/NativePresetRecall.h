#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/NativePresetRecallRequest.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/transitions/KnownScalarTransitions.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class SnapshotsHost;

// An opened Native Preset on the device: its factory base is selected, settles, and the saved
// values go as a whole known-scalar send from the base's content (every value when a proven VOR 91
// does not vouch for that content), over the user's Snapshot Fade. Onto a base not known to hold
// the preset's algorithm (without the device map, or of another algorithm), or one that differs
// in a value no single message may carry, the preset goes whole as one Current Edit Buffer.
//
// Phases of one recall, the preset's open holding the device from its start: selecting the base
// -> settling -> sending the values (or the whole sound, once the device accepts writes) -> idle, ended loaded, failed,
// or left in the editor (offline, no route, values the device did not take). A read or a load that supersedes it
// forgets it.
//
// Called by the opening of a Native Preset, by supersession and by the edit gates; main thread
// only.
class NativePresetRecall {
public:
    // All three outlive the recall (the session owns them).
    NativePresetRecall(SessionContext& context, DeviceLink& link, SnapshotsHost& host,
                       KnownScalarTransitions& transitions);
    NativePresetRecall(const NativePresetRecall&) = delete;
    NativePresetRecall& operator=(const NativePresetRecall&) = delete;

    // The open of the Native Preset recalled as `id` holds the device from now on.
    void own(const UUID& id) { pendingID_ = id; }
    // The recall was superseded: it no longer holds the device, and its late steps do nothing.
    void forget() { pendingID_.reset(); }
    const std::optional<UUID>& pending() const { return pendingID_; }
    bool isRunning() const { return pendingID_.has_value(); }

    // Brings the device to `request`'s sound, or says why it stays in the editor.
    void recall(NativePresetRecallRequest request);

private:
    bool isCurrent(const NativePresetRecallRequest& request) const { return pendingID_ == request.recallID; }
    void baseSelected(const NativePresetRecallRequest& request, const std::optional<std::string>& error);
    void applyScalars(const NativePresetRecallRequest& request);
    // Uploads the preset whole, once the device accepts writes; `why` says why no single value goes.
    void sendWhole(const NativePresetRecallRequest& request, const std::string& why);
    void wholeSent(const NativePresetRecallRequest& request, bool sent, const std::string& why);
    void finished(const ScalarFadeTiming& timing, int count, const NativePresetRecallRequest& request, bool knownStart);
    void failed(const std::string& error, const NativePresetRecallRequest& request);
    // Ends the recall with the preset in the editor alone, awaiting Send to PCM.
    void leaveAwaitingSend(const NativePresetRecallRequest& request, const std::string& status,
                           const std::string& error);

    SessionContext& context_;
    DeviceLink& link_;
    SnapshotsHost& host_;
    KnownScalarTransitions& transitions_;
    std::optional<UUID> pendingID_;
};

} // namespace ostrel
