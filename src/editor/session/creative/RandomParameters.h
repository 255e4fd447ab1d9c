#pragma once

#include "editor/session/ParameterRandomizationIntensity.h"
#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/core/SessionRandomSource.h"
#include "editor/session/presentation/EditorHistoryState.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>

namespace ostrel {

class CreativeActions;
class CreativeHost;

// Random Parameters: new random values for the active parameters of the edited sound, faded to on
// the device. It runs only once the editor holds what the device really holds (so Undo can go
// back) and the parameters have ranges the device or the device map vouch for; until then the
// request waits for one Current Edit Buffer read and never sends a Program Change.
//
// Phases: idle -> (waiting for the device's state: the start-up read, a loading preset, one read
//   of its own, at once or once the input is quiet -> reading the ranges when none are known)
//   -> randomized (one undo step; the fade sends it) -> idle. A read or load that supersedes the
//   wait cancels it.
// The waiting request is parked with the Creative actions (it holds Undo). Called by the session's
// Random Parameters command, by Wild FX (its local form), by reading (the state read's end,
// supersession, Follow PCM turned off); main thread only.
class RandomParameters {
public:
    // All three outlive Random Parameters (the session owns them).
    RandomParameters(SessionContext& context, DeviceLink& link, CreativeHost& host, CreativeActions& actions);
    RandomParameters(const RandomParameters&) = delete;
    RandomParameters& operator=(const RandomParameters&) = delete;

    // The command: waits for the device's state when the editor lacks it, otherwise randomizes.
    // How many parameters changed now.
    int run(ParameterRandomizationIntensity intensity, double fadeDuration);
    // Parks the request until the device's state is in the editor; true when it waits (or the
    // route cannot read it, with the reason shown).
    bool waitForDeviceState(ParameterRandomizationIntensity intensity, double fadeDuration);
    // False, with the reason shown, while a preset loads; otherwise ends unlocated reads.
    bool prepare();
    // New values for the active parameters with known ranges; one undo step when `recordsHistory`,
    // sent to the device unless `appliesLocallyOnly`. How many changed.
    int randomize(ParameterRandomizationIntensity intensity, double fadeDuration, bool recordsHistory = true,
                  bool appliesLocallyOnly = false);
    // A value of 0...`maximum` within the intensity's span around `current`, never `current` itself.
    uint16_t randomizedValue(uint16_t current, uint16_t maximum, ParameterRandomizationIntensity intensity);
    // An unbiased draw from 0 to count - 1; count must be above 0.
    size_t randomIndex(size_t count);

    // ---- The waiting request
    // The state read for the waiting request `id` ended: ranges are read when none are known,
    // then it runs.
    void stateArrived(const UUID& id);
    // Follow PCM was turned off: a request that waited for the preset Follow would have read now
    // reads it itself once the input is quiet.
    void followTurnedOff();
    // The read `token` of the waiting request failed during the load or read `generation`: the
    // request is not started. False when the request did not wait for that read.
    bool stateReadFailed(const UUID& token, std::optional<uint64_t> generation, const std::string& reason);
    void cancel(const std::string& reason, bool setsStatus);

    // Some parameter of the loaded algorithm has a range to randomize within: described by the
    // device, or by a device map that describes the sound.
    bool hasAuthoritativeRanges() const;

private:
    void rangesArrived(bool succeeded, const UUID& actionID);
    void startParked(const UUID& actionID);
    void readOnceQuiet(const UUID& actionID);
    bool isParked(const UUID& actionID) const;

    SessionContext& context_;
    DeviceLink& link_;
    CreativeHost& host_;
    CreativeActions& actions_;
};

} // namespace ostrel
