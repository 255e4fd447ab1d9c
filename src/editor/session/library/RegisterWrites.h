#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/core/WatchedSend.h"
#include "protocol/PCMEffect.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class LibraryHost;
class RegisterRenames;

// A rename of a register slot waiting for the register write in progress.
struct QueuedRegisterRename {
    PCMLibraryPreset preset;
    std::string name;
    friend bool operator==(const QueuedRegisterRename&, const QueuedRegisterRename&) = default;
};

// Writes of one complete effect into an R0/R1 slot, one at a time: a Single Effect Dump addressed
// to the register. The device acknowledges nothing it accepts and answers a dump it refuses with a
// Failure, so a write counts as stored only after a quiet period that follows the confirmed send.
//
// Phases of a write: idle -> held until the metadata reply lane is quiet (a declined metadata
// request would read as the write's refusal) -> out in the PCM 90-compatible form -> (after a
// Failure) out in the VOR 91-native form -> confirmed by silence, or failed (a second Failure, a
// refused or unconfirmed send, Offline mode). Silence confirms only on the route the write was
// asked for: once another input or output, another Device ID or Offline mode is chosen, a refusal
// could no longer be heard, so the write ends not confirmed (and a held write is not sent), with
// a sentence that says why; it is never sent again on the new route without the user. Renames
// asked for meanwhile wait in a queue and go one by one once the write has ended.
//
// Called by store, copy, rename and Send R0/R1 (they start writes and queue renames), the Failure
// routing (a Failure while a write is out) and the metadata lanes (whether a write holds the wire
// and whether the discovery resumes after it); main thread only.
class RegisterWrites {
public:
    // All outlive the writes (the session owns them); a queued rename whose turn has come goes to `renames`.
    RegisterWrites(SessionContext& context, DeviceLink& link, LibraryHost& host, RegisterRenames& renames);
    RegisterWrites(const RegisterWrites&) = delete;
    RegisterWrites& operator=(const RegisterWrites&) = delete;

    // ---- What the other lanes read
    bool isWriting() const { return token_.has_value(); }
    const std::optional<UUID>& token() const { return token_; }
    // The write waits for the metadata reply lane: a Failure now is not its answer.
    bool isHeldBack() const { return token_ && !isOut_; }
    // The slot being written, e.g. R0 1.2; empty when no write runs.
    const std::string& description() const { return description_; }
    // 0 for the compatible form, 1 for the native one; kept after the write ends.
    int attempt() const { return attempt_; }
    // The native form has not been tried yet.
    bool hasNativeFallback() const { return fallback_.has_value(); }
    const std::vector<QueuedRegisterRename>& queuedRenames() const { return queuedRenames_; }

    // ---- Writes
    // Writes `effect` named `name` into `program` of `bank` (9 R0, 10 R1). Throws while another
    // write waits for its confirmation, and the message builder's error.
    void write(const PCMEffect& effect, uint8_t bank, uint8_t program, const std::string& name,
               std::function<void()> completion, std::function<void(const std::string& reason)> failure = {});
    // A Failure arrived: false when no write is out to take it as its answer.
    bool failureArrived();
    // The selected route, the Device ID or Offline mode may have changed: a write asked for on
    // another route ends not confirmed.
    void routeMayHaveChanged();
    // The write can no longer be answered where it was asked for (`reason` says why, as "Offline
    // mode was switched on"): it ends not confirmed.
    void endForRouteChange(const std::string& reason);

    // ---- Renames waiting for the write in progress
    // Queues the rename of `preset` in place of an earlier one of the same slot.
    void queueRename(const PCMLibraryPreset& preset, const std::string& name);
    // A refused rename: the renames after it are not made.
    void dropQueuedRenames() { queuedRenames_.clear(); }

    // ---- The metadata discovery a register request stopped
    void metadataStoppedForRequest() { metadataResumesAfterRequest_ = true; }
    // Whether a discovery waits to resume; the mark is cleared.
    bool takeMetadataResume();

private:
    void send(const std::vector<uint8_t>& message, const UUID& token, int attempt);
    void sendConfirmed(const UUID& token, int attempt);
    void confirmAfterQuietPeriod(const UUID& token, int attempt);
    void sendUnconfirmed(const UUID& token);
    void fail(const std::string& error, const UUID& token);
    // Why the route the write was asked for no longer carries its answer; none while it does.
    std::optional<std::string> routeChange() const;
    // Forgets the write; the next queued rename goes on a later turn.
    void clear();
    void startQueuedRename();

    SessionContext& context_;
    DeviceLink& link_;
    LibraryHost& host_;
    RegisterRenames& renames_;

    std::optional<UUID> token_;
    int attempt_ = 0;
    std::optional<std::vector<uint8_t>> fallback_; // the native form, until it is tried
    std::function<void(const std::string& reason)> failure_;
    std::function<void()> completion_;
    std::string description_;
    // The attempt in flight, until the output confirms or refuses it or its watchdog gives up.
    WatchedSend onTheWire_;
    // The write went to the output: only then can a Failure be its answer.
    bool isOut_ = false;
    // The route and Device ID the write was asked for on.
    std::optional<VerboseSuppressionRoute> route_;
    // A metadata pass that a register write or bank request ended resumes after it.
    bool metadataResumesAfterRequest_ = false;
    std::vector<QueuedRegisterRename> queuedRenames_;
};

} // namespace ostrel
