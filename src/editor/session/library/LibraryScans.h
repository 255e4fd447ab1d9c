#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/DeviceRequestLane.h"
#include "editor/session/core/PCMLibraryBank.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/core/SessionRouteRecords.h"
#include "platform/MainQueue.h"
#include "platform/Published.h"
#include "protocol/PCMEffect.h"
#include "protocol/PCMSysExHeader.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

class LibraryHost;
class RegisterBankCache;
class RegisterBankReads;

// The Library read and the list it fills: the device's banks, the 550 slots with their names, the
// Library's status line and the read's progress.
//
// Phases of a read: idle -> verbose mode off (PCM 90 form) -> System Configuration asked (1.5 s;
// no answer keeps the built-in banks) -> verbose mode off for each walked product -> the walk: one
// Effect Information request per slot, registers first, each 0.045 s after the previous send was
// confirmed; answers are not awaited and rename slots as they come -> finished (after the first
// 24 requests without an answer, or after the last slot) -> the R0/R1 banks are read, when asked.
// A route change, a refused or unconfirmed send ends the read as failed; a cancel ends it quietly.
//
// Called by the session's Library command, by ingress (the correlation of arriving replies), by the
// dispatcher (System Configuration, Effect Information and Failure replies) and by whatever takes
// the device from a read (reads for editing, Snapshot recalls, Offline mode); main thread only.
class LibraryScans {
public:
    using Slots = std::vector<std::pair<uint8_t, uint8_t>>; // (logical bank, program) in walk order

    // `owner` announces the published changes; all outlive the scans (the session owns them).
    LibraryScans(SessionContext& context, DeviceLink& link, LibraryHost& host, MainQueue& queue,
                 RegisterBankReads& bankReads, const RegisterBankCache& bankCache, ObservableObject& owner);
    LibraryScans(const LibraryScans&) = delete;
    LibraryScans& operator=(const LibraryScans&) = delete;

    // ---- What the views read; the register lanes write the list and the status line too
    Published<std::vector<PCMLibraryBank>>& banks() { return banks_; }
    Published<std::vector<PCMLibraryPreset>>& presets() { return presets_; }
    Published<std::string>& status() { return status_; }
    Published<double>& progress() { return progress_; }
    Published<bool>& scanning() { return scanning_; }
    const std::vector<PCMLibraryBank>& bankList() const { return banks_.get(); }
    const std::vector<PCMLibraryPreset>& presetList() const { return presets_.get(); }
    const std::string& statusLine() const { return status_.get(); }
    double progressFraction() const { return progress_.get(); }
    bool isScanning() const { return scanning_.get(); }
    // A read runs, from its start to its end, whatever its phase.
    bool isReading() const { return token_.has_value(); }
    const std::optional<UUID>& token() const { return token_; }
    // The read whose walk has begun.
    const std::optional<UUID>& walkStartedToken() const { return walkStartedToken_; }
    const std::set<std::string>& confirmedIDs() const { return confirmedIDs_; }
    int emptySlotReplies() const { return emptySlotReplies_; }

    // ---- The read
    // Reads the device's slot names, and then its R0/R1 banks when `readsRegisterBanks`.
    void read(bool readsRegisterBanks);
    // Ends a read without a word; the list keeps what it confirmed.
    void cancel();
    // Puts `preset` into the list in place of the slot's entry.
    void putPreset(const PCMLibraryPreset& preset);
    // The slot's entry, when listed, becomes `preset`.
    void replaceListedPreset(const PCMLibraryPreset& preset);
    // A register slot the device took: `preset` replaces its entry, or follows the list.
    void recordSlot(const PCMLibraryPreset& preset);

    // ---- Replies
    // The read that a reply arriving now on `source` and `destination` may answer.
    std::optional<UUID> tokenAtArrival(const std::optional<std::string>& source,
                                       const std::optional<std::string>& destination) const;
    // The device's banks, merged over the built-in catalog, from a System Configuration reply.
    void systemConfigurationArrived(const std::vector<PCMLibraryBank>& banks, const PCMSysExHeader& header,
                                    const std::optional<UUID>& tokenAtArrival);
    // A slot's name. During a read only the answer to one of its own requests counts.
    void effectInformationArrived(const PCMLibraryPreset& preset, const PCMSysExHeader& header,
                                  const std::optional<UUID>& tokenAtArrival);
    // A Failure during a read answers a request for an empty slot; false when it is not the read's.
    bool takeEmptySlotFailure(PCMProductID product);

private:
    // The bank list that begins the walk: the reply's, or the built-in one when none came.
    void beginWalk(const UUID& token, const std::vector<PCMLibraryBank>& reported);
    // Runs `then` once the verbose mode is off on `route`; a refused command or a route changed
    // meanwhile (told as `routeChangedText`) ends the read `token`.
    void withVerboseModeOff(const UUID& token, const VerboseSuppressionRoute& route,
                            const std::string& routeChangedText, std::function<void()> then);
    void sendConfigurationRequest(const UUID& token, const std::vector<uint8_t>& request);
    void prepareWalk(const UUID& token, const std::vector<PCMProductID>& products, size_t index, uint8_t deviceID,
                     const Slots& slots);
    void continueWalk(const UUID& token, const Slots& slots, size_t index, uint8_t deviceID);
    void finish(double progress, const std::string& status, const std::string& line);
    void stop(const UUID& token, const std::string& message);
    // `token` becomes the read; the one it replaces ends: its verbose mode, requests and route go.
    void exchangeToken(std::optional<UUID> token);
    bool routeChanged() const;

    SessionContext& context_;
    DeviceLink& link_;
    LibraryHost& host_;
    RegisterBankReads& bankReads_;
    const RegisterBankCache& bankCache_;
    DeviceRequestLane lane_;
    Published<std::vector<PCMLibraryBank>> banks_;
    Published<std::vector<PCMLibraryPreset>> presets_;
    Published<std::string> status_;
    Published<double> progress_;
    Published<bool> scanning_;

    std::optional<UUID> token_;
    std::optional<UUID> requestSentToken_;
    std::optional<UUID> walkStartedToken_;
    std::optional<uint8_t> readDeviceID_;
    std::optional<std::string> readSourceID_;
    std::optional<std::string> readDestinationID_;
    std::set<std::string> requestedIDs_;
    std::set<std::string> confirmedIDs_;
    int emptySlotReplies_ = 0;
    bool readsRegisterBanks_ = true;
};

} // namespace ostrel
