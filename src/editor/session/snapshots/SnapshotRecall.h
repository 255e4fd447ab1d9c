#pragma once

#include "editor/documents/PCM91ComparisonSnapshot.h"
#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/core/SessionPhases.h"
#include "editor/session/snapshots/ComparisonSnapshots.h"
#include "editor/session/transitions/ScalarFrameSender.h"
#include "editor/session/transitions/ScalarRefusals.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

struct ComparisonSnapshotMorphPlan;
class ScalarFades;
class KnownScalarTransitions;
class SnapshotsHost;

// A recall that owns the device while it runs; the edit gates refuse new work meanwhile.
struct PendingComparisonSnapshotRecall {
    UUID id;
    ComparisonSnapshotRecallPhase phase = ComparisonSnapshotRecallPhase::selectingFactoryBase;
    std::optional<PCM91ComparisonSnapshot> snapshot;
    std::optional<PCMProductID> wireProduct;
    std::vector<PCMProductID> wireProducts;
    PCMLibraryPreset base;
    PCMEffect startingEffect;
    bool requiresBaseChange = false;
    bool preservesMetadataContext = false;
    double fadeDuration = 0;
    bool hardwareBaseIsConfirmed = false;
    std::optional<PCMEffect> appliedEffect;
    ParameterKeySet allowedParameterKeys;
    int morphedValueCount = 0;
    double effectiveFadeDuration = 0;
    bool fadeIsWireLimited = false;
    double fadeMinimumSmoothDuration = 0;
    std::string fadeLinkDescription = "selected MIDI link";
    int fadeRoundCount = 0;
    // The device refused a value: the frames have stopped and the values it may not hold go back.
    bool takingBack = false;
    // The device plays, or may play, another algorithm than the snapshot's: the whole sound goes
    // as one Current Edit Buffer instead of single values.
    bool sendsWhole = false;
};

// Recalling a comparison snapshot: in the editor alone when offline, otherwise on the device.
//
// Phases of one recall on the device, one at a time:
//   selecting the base (its Program Change, then a settle delay) -> morphing
//   morphing (the differing scalar values frame by frame, the editor showing each frame) -> idle
// A recall asked for while a morph message is on the wire waits as the successor and takes over
// after the frame; a newer one replaces it. A recall ends completed (its patches follow and the
// metadata is refreshed), failed (the editor forgets which preset the device holds), cancelled by a
// front-panel selection, or superseded. A value the device refuses, up to the quiet interval after
// the last one, stops the frames: the values it may not have taken go back to what it surely
// held, and the recall fails with the editor showing that.
//
// Called by the session's recall command, the front-panel follow and the Failure replies; main
// thread only.
class SnapshotRecall {
public:
    // All outlive the recall (the session owns them).
    SnapshotRecall(SessionContext& context, DeviceLink& link, SnapshotsHost& host, ComparisonSnapshots& slots,
                   ScalarFades& fades, ScalarFrameSender& frames, KnownScalarTransitions& described);
    SnapshotRecall(const SnapshotRecall&) = delete;
    SnapshotRecall& operator=(const SnapshotRecall&) = delete;

    static PCMLibraryPreset base(const PCM91ComparisonSnapshot& snapshot);
    // The device must select the snapshot's base first: it holds another preset, or none known.
    bool requiresBaseChange(const PCM91ComparisonSnapshot& snapshot) const;

    // Recalls the snapshot in `slot`, fading over `fadeDuration` seconds (at most 30).
    void recall(int slot, double fadeDuration);
    // `recall` owns the device from now on.
    void own(PendingComparisonSnapshotRecall recall);
    const std::optional<PendingComparisonSnapshotRecall>& pending() const { return pending_; }
    bool isRunning() const { return pending_.has_value(); }

    // ---- Its ends from outside
    // The front panel selected another program; true when one of the recall's messages may still
    // be on the wire.
    bool cancelForExternalSelection(uint8_t wireBank, uint8_t program);
    // The device refused a message from `product`; `addressesUs` when its Device ID is ours.
    void failureReplyArrived(PCMProductID product, bool addressesUs);

private:
    bool isCurrent(const UUID& id) const;
    bool isMorphing(const UUID& id) const;
    void selectBase(const UUID& id);
    void baseSelected(const UUID& id, uint8_t wireBank, const std::optional<std::string>& error);
    void morph(const UUID& id, std::optional<uint8_t> wireBank);
    // Uploads `sound` whole, once the device accepts writes; `why` says why no single value goes.
    void sendWhole(const UUID& id, std::optional<uint8_t> wireBank, const PCMEffect& sound, const std::string& why);
    void wholeSent(const UUID& id, bool sent, const std::string& why);
    void showMorphStatus(const ScalarFadeTiming& timing, const std::string& values, const std::string& name);
    void sendFrame(const UUID& id, const ComparisonSnapshotMorphPlan& plan, const PCMEffect& previous, int frame);
    bool messageCompleted(const UUID& id, const ComparisonSnapshotMorphMessage& message,
                          const std::optional<std::string>& error, bool failed);
    void frameSent(const UUID& id, const ComparisonSnapshotMorphPlan& plan, int frame, const PCMEffect& frameEffect,
                   Seconds frameStart, const std::vector<ComparisonSnapshotMorphMessage>& messages);
    void apply(const PendingComparisonSnapshotRecall& recall, int slot, std::optional<PCMProductID> product,
               const PCMEffect& sound);
    // `sent` values of the recall's count went in its last frame; towards another algorithm the
    // others are values the device has not described, which no single message may carry.
    void complete(const UUID& id, int sent);
    // The values of a recalled sound of another algorithm that the device had not described go
    // once it has; false when that cannot start.
    bool sendOnceDescribed(const PendingComparisonSnapshotRecall& done, const PCMEffect& sound);
    void refreshMetadataAfter(const PendingComparisonSnapshotRecall& done);
    void fail(const UUID& id, const std::string& message);
    void refused(const UUID& id, const PCMEffect& held, bool known);
    void forgetBeliefs();
    void supersede(const PCMEffect& lastFrame);

    // The latest recall asked for while a morph message was on the wire.
    struct Successor {
        int slot = 0;
        double fadeDuration = 0;
    };

    SessionContext& context_;
    DeviceLink& link_;
    SnapshotsHost& host_;
    ComparisonSnapshots& slots_;
    ScalarFades& fades_;
    ScalarFrameSender& frames_;
    KnownScalarTransitions& described_;
    std::optional<PendingComparisonSnapshotRecall> pending_;
    // The recalled sound whose values wait for the device's description of its parameters.
    std::optional<UUID> describedPass_;
    std::optional<Successor> successor_;
    // The morph's values, which the device may refuse up to the quiet interval after each one.
    ScalarRefusals refusals_;
};

} // namespace ostrel
