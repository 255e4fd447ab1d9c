#pragma once

#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/ScalarDifferences.h"
#include "platform/MainQueue.h"
#include "protocol/PCMEffect.h"
#include "protocol/PCMParameterType.h"
#include "protocol/PCMProductID.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace ostrel {

// Everything the comparison snapshots, their recall and the recall of a Native Preset ask of the
// rest of the session beside its context, the device link and the transitions. The session
// implements it once (EditorSessionSnapshotsHost); the completions it is handed run only while
// the session exists.
class SnapshotsHost {
public:
    virtual ~SnapshotsHost() = default;

    // ---- Where the editor and the device stand
    // The preset the edited sound started from, when it is known, and whether the device is known
    // to hold it.
    virtual std::pair<std::optional<PCMLibraryPreset>, bool> startingPreset() const = 0;
    // The device's Current Edit Buffer is being read into the editor.
    virtual bool isReading() const = 0;
    // A Creative action owns the editor.
    virtual bool creativeActionPending() const = 0;
    // A Store or Copy into a register waits for the device's confirmation.
    virtual bool registerWritePending() const = 0;
    // A program selection or a send has not yet settled on the device.
    virtual bool deviceIsSettling() const = 0;
    // A snapshot recall owns the device.
    virtual bool recallPending() const = 0;
    // The register bank `bank` (9 is R0, 10 is R1) was received from the device.
    virtual bool hasRegisterBank(uint8_t bank) const = 0;
    // The parameter descriptions the editor holds are the device's for the sound it plays now.
    virtual bool metadataContextIsCurrent() const = 0;
    // The device map's factory sound at `bank`/`program` (a proven VOR 91 holds exactly that).
    virtual std::optional<PCMEffect> factorySound(uint8_t bank, uint8_t program) const = 0;
    // A single message may carry this value of a parameter of `algorithmID` (`tempo`: a value
    // linked to the tempo).
    virtual bool goesSingly(uint8_t algorithmID, PCMParameterType type, int offset, bool tempo) const = 0;
    // The user's Snapshot Fade, in seconds.
    virtual double fadeSeconds() const = 0;

    // ---- The device
    // Ends every other read, scan, discovery and upload: the recall alone talks to the device.
    virtual void cancelOtherActivity() = 0;
    // The device's echo of this Program Change is the editor's own until `until`.
    virtual void extendEchoGuard(uint8_t wireBank, uint8_t program, Seconds until) = 0;
    // A message of a recall that has ended completed: what waited for the wire goes on.
    virtual void endedRecallLeftTheWire() = 0;
    // Asks at once for the display texts the user sees first.
    virtual void requestPriorityDisplays() = 0;
    // When the metadata replies of the cancelled discovery stop counting.
    virtual Seconds metadataQuietAt() const = 0;

    // ---- The editor
    // The morph's target is in the editor, for `product`, with no display texts yet; after a
    // base change without the Soft Row assignments and control names of the preset before.
    virtual void showTarget(const PCMEffect& sound, PCMProductID product, bool baseChanged) = 0;
    // A frame the device took is in the editor, with no display texts yet.
    virtual void showFrame(const PCMEffect& sound) = 0;
    // The device plays something between the sound before and the editor's: it waits for Send.
    virtual void soundAwaitsSend() = 0;
    // The recalled sound is the editor's, started from `base`.
    virtual void adoptRecalledSound(const PCMEffect& sound, const PCMLibraryPreset& base, PCMProductID product,
                                    bool keepsSoftRowMetadata, bool hardwareConfirmed) = 0;
    // A recall offline: the sound is the editor's alone and the metadata its algorithm's.
    virtual void showOfflineRecall() = 0;
    // After a failure or a cancel nothing is known of the preset the device holds.
    virtual void forgetRecallBeliefs() = 0;
    // A superseded recall that selected `base` leaves it as the sound's start.
    virtual void keepSupersededBase(const PCMLibraryPreset& base, bool confirmed) = 0;
    // The editor's sound becomes `sound`, and also what edits are measured against.
    virtual void adoptSound(const PCMEffect& sound) = 0;
    // The device took the whole sound the editor shows after all: nothing waits for Send.
    virtual void soundReachedDevice() = 0;
};

} // namespace ostrel
