#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/core/SessionRouteRecords.h"
#include "editor/session/core/WatchedSend.h"
#include "midi/MIDISendResult.h"
#include "platform/MainQueue.h"
#include "platform/UUID.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

class LinkHost;
class SysExIngress;

// A selection whose report does not tell the logical bank: a channel bank 5 or 6 is P5/P6 on a
// VOR 91 but R0/R1 on a PCM 90.
struct PendingAmbiguousProgramSelection {
    uint8_t wireBank = 0;
    uint8_t program = 0;
    friend bool operator==(const PendingAmbiguousProgramSelection&, const PendingAmbiguousProgramSelection&) = default;
};

// A front-panel selection by its wire bank and program, as the log names one no Library slot names.
std::string wireLocationText(const PendingExternalFollowSelection& selection);

// Which program the device plays, as the editor's own Program Changes and the device's front panel
// change it, and Follow PCM's read of a program the front panel selected.
//
// The editor's Program Change: sent (its token active, its echo guarded) -> the output confirms it
// or its watchdog gives up -> its completion runs, unless a front-panel change superseded it.
// A front-panel change: the editor's own echo is ignored; otherwise the work it crosses ends and
// the device's program is believed -> reasserted after an editor write still on the wire (the
// scalar watchdog releases it when that write never reports back) -> followed: read at once
// behind a quiet input lane (strict), or after the settle delay -> read back (the read's reply or
// its end clears the readback).
//
// Called by the session's ingress (Program Changes from the device), the commands that select a
// program (loads, recalls, undo, Read PCM) and the reads that settle it; main thread only.
class ProgramSelection {
public:
    // All outlive the selection (the session owns them). `ingress` tells whether an older reply is
    // still arriving and keeps the device's echoes of the Follow read's selection from being followed.
    ProgramSelection(SessionContext& context, DeviceLink& link, LinkHost& host, SysExIngress& ingress);
    ProgramSelection(const ProgramSelection&) = delete;
    ProgramSelection& operator=(const ProgramSelection&) = delete;

    // ---- The editor's Program Changes
    // The bank number `logicalBank` goes out as on this route; none, with the reason shown, when
    // the route's product is not proven for it.
    std::optional<uint8_t> wireBank(uint8_t logicalBank, uint8_t program, const std::string& label);
    void send(uint8_t bank, uint8_t program, int channel, MIDISendCompletion completion);
    // The editor itself selected this program a moment ago (its echo is expected).
    bool wasRecentlySelectedByApp(uint8_t bank, uint8_t program);
    // A recall's echo of `bank`/`program` stays guarded until at least `until`.
    void extendEchoGuard(uint8_t bank, uint8_t program, Seconds until);
    // An editor write ended: a front-panel selection it held back is sent again.
    void reassertAfterSupersededSend();

    // ---- Program Changes from the device
    void frontPanelChanged(uint8_t logicalBank, uint8_t program, std::optional<uint8_t> wireBank,
                           bool ambiguousChannelBank, std::optional<PCMProductID> product,
                           std::optional<uint8_t> deviceID, const std::string& description);
    // Follow PCM reads `preset`: behind a quiet lane when `strict`, else after the settle delay.
    void follow(const std::optional<PCMLibraryPreset>& preset, const std::string& description, bool strict);
    // The delayed Follow read no longer runs; true when one was waiting.
    bool cancelFollowRead();
    // The same, and a Follow read already on its way is stale.
    void supersedeFollow();

    // ---- The selection a read settles
    // The device was sent to `preset` by the editor: its read names the slot.
    void awaitReadbackOf(const PCMLibraryPreset& preset);
    // A program was selected that only a read can name.
    void awaitReadback() { awaitingReadback_ = true; }
    // The sound no longer comes from a selection awaiting its read.
    void forgetReadback();
    // A Follow read ended without its reply.
    void endFollowReadback();
    // The read answered: the followed and product-qualified selections are settled.
    void readBackAnswered();
    void forgetDeviceOnlySelection() { deviceOnlySelection_.reset(); }
    void setAmbiguousSelection(std::optional<PendingAmbiguousProgramSelection> selection) { ambiguous_ = selection; }
    // Every preset operation in flight ends, but not the memory of which bank an ambiguous channel
    // selection named: the user's Read PCM or Load in PCM still needs it.
    void supersedeKeepingAmbiguousSelection();

    bool isAwaitingReadback() const { return awaitingReadback_; }
    const std::optional<PCMLibraryPreset>& deviceOnlySelection() const { return deviceOnlySelection_; }
    const std::optional<PendingAmbiguousProgramSelection>& ambiguousSelection() const { return ambiguous_; }
    const std::optional<PendingExternalFollowSelection>& followedSelection() const { return followed_; }
    const std::optional<ProductQualifiedExternalSelection>& qualifiedSelection() const { return qualified_; }
    // The product-qualified report of the selection being followed, if the device sent one.
    std::optional<ProductQualifiedExternalSelection> qualifiedFollow() const;
    // The selection is a VOR 91's: it said so, or the route proved it.
    bool isVOR91Selection(const ProductQualifiedExternalSelection& selection) const;
    int followGeneration() const { return followGeneration_; }
    bool hasFollowReadWaiting() const { return followRead_.has_value(); }
    bool hasSendsInFlight() const;
    // A front-panel selection is waiting to be, or being, reasserted, or an editor Program Change
    // the front panel superseded has not finished.
    bool holdsDeviceSynchronization() const;
    // Something is still deciding which program the device plays.
    bool isUnsettled() const;

private:
    // A front-panel selection queued for reassertion after the editor's own Program Change.
    struct Reassertion {
        UUID token;
        uint8_t wireBank = 0;
        uint8_t program = 0;
        std::optional<PCMLibraryPreset> preset;
        int channel = 1;
        std::string description;
    };
    // One of the editor's own Program Changes, remembered so that its echo is not taken for the
    // front panel.
    struct EchoGuard {
        uint8_t bank = 0;
        uint8_t program = 0;
        Seconds expiresAt = 0;
    };

    void readFollowed(int generation, std::optional<std::pair<uint8_t, uint8_t>> expected,
                      const std::string& description, const std::optional<PCMLibraryPreset>& preset);
    void armScalarWatchdog(const UUID& token);
    void finishSend(const UUID& token, uint8_t bank, uint8_t program, const MIDISendResult& result, bool fromTransport,
                    const MIDISendCompletion& completion);
    void finishReassertion(const MIDISendResult& result, const Reassertion& selection);
    void pruneEchoGuards();

    SessionContext& context_;
    DeviceLink& link_;
    LinkHost& host_;
    SysExIngress& ingress_;
    std::optional<WorkItem> followRead_;
    int followGeneration_ = 0;
    bool awaitingReadback_ = false;
    std::optional<PCMLibraryPreset> deviceOnlySelection_;
    std::optional<ProductQualifiedExternalSelection> qualified_;
    std::optional<PendingExternalFollowSelection> followed_;
    std::optional<PendingAmbiguousProgramSelection> ambiguous_;
    // The editor's Program Changes on the wire, and those the watchdog gave up on until the output
    // answers them late.
    std::map<UUID, WatchedSend> sends_;
    std::set<UUID> supersededSends_;
    std::vector<EchoGuard> recentSelections_;
    std::optional<Reassertion> reassertion_;
    std::optional<UUID> activeReassertion_;
};

} // namespace ostrel
