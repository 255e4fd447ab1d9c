#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/core/SessionRouteRecords.h"
#include "platform/UUID.h"
#include "protocol/PCMEffect.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class LibraryHost;
class RegisterBankCache;
class RegisterNameProbes;

// One Library slot loaded into the editor. `load` takes a slot from a received bank dump without
// MIDI, or asks the device for the stored preset; `loadForEditing` selects the slot on the device
// and reads its Current Edit Buffer (the reading's preset load). Offline, both open the offline
// register instead; a register slot with a placeholder name has its name probed first.
//
// Phases of a request: idle -> verbose mode off -> held until the metadata replies are quiet ->
// request sent (7 s to answer) -> the Current Edit Buffer reply completes it (the reading), or it
// fails: no MIDI link, the route changed, the send failed, no answer, a Failure. A newer load or
// a read for editing ends it quietly (`close`). The awaited buffer: none -> awaited (by the
// request, the load for editing or a read after quiet) -> taken by the reading, or dropped.
//
// Called by the Library and start-up commands, by ingress and the dispatcher (whether a reply is
// the request's, through `token`/`sentToken`/`route`/`awaitedPreset`), by the reading (the
// awaited buffer) and by the reads that take the device over; main thread only.
class LibraryPresetLoads {
public:
    // All outlive the loads (the session owns them); a slot `bankCache` holds opens without MIDI.
    LibraryPresetLoads(SessionContext& context, DeviceLink& link, LibraryHost& host, RegisterNameProbes& probes,
                       const RegisterBankCache& bankCache);
    LibraryPresetLoads(const LibraryPresetLoads&) = delete;
    LibraryPresetLoads& operator=(const LibraryPresetLoads&) = delete;

    // ---- Commands
    void load(const PCMLibraryPreset& preset, std::function<void()> completion);
    void loadForEditing(const PCMLibraryPreset& preset, std::function<void()> completion);

    // ---- The request in flight
    // The load from its start to its end; the token once its request went out; the route it went on.
    const std::optional<UUID>& token() const { return token_; }
    const std::optional<UUID>& sentToken() const { return sentToken_; }
    const std::optional<VerboseSuppressionRoute>& route() const { return route_; }
    // Ends the request without a word; the awaited buffer is the caller's.
    void close() { exchangeToken(std::nullopt); }
    // Ends the request and drops the awaited buffer, without a word.
    void end();
    // A newer read of the device takes over: a request in flight ends and says so.
    void supersede();

    // ---- The Current Edit Buffer the reading awaits for a loaded slot
    // The reading (a request, a load for editing, a read after quiet) waits for `preset`'s buffer;
    // `completion` runs once it is the edited sound.
    void awaitBuffer(const PCMLibraryPreset& preset, std::function<void()> completion);
    const bool& awaitsBuffer() const { return awaitsBuffer_; }
    const std::optional<PCMLibraryPreset>& awaitedPreset() const { return awaitedPreset_; }
    const std::function<void()>& awaitedCompletion() const { return awaitedCompletion_; }
    // No buffer is awaited any more; the completion is dropped uncalled.
    void dropAwaitedBuffer();
    // The edited sound came from elsewhere: no slot is named as the awaited one.
    void forgetAwaitedPreset() { awaitedPreset_.reset(); }
    // `dumped`, received from `preset`'s slot in a bank dump, becomes the edited sound without MIDI.
    void openDumped(const PCMLibraryPreset& preset, const PCMEffect& dumped);

private:
    void request(const UUID& token, const PCMLibraryPreset& preset, const std::vector<uint8_t>& message,
                 const std::optional<VerboseSuppressionRoute>& route, const std::string& error,
                 bool waitsForQuietReplies);
    void timedOut(const UUID& token, const PCMLibraryPreset& preset);
    void fail(const UUID& token, const std::string& status, const std::string& detail, const std::string& reason);
    // `token` becomes the load; the one it replaces gives back the verbose mode and its route.
    void exchangeToken(std::optional<UUID> token);

    SessionContext& context_;
    DeviceLink& link_;
    LibraryHost& host_;
    RegisterNameProbes& probes_;
    const RegisterBankCache& bankCache_;
    std::optional<UUID> token_;
    std::optional<UUID> sentToken_;
    std::optional<VerboseSuppressionRoute> route_;
    bool awaitsBuffer_ = false;
    std::optional<PCMLibraryPreset> awaitedPreset_;
    std::function<void()> awaitedCompletion_;
};

} // namespace ostrel
