#pragma once

#include "midi/MIDIRouteVerificationState.h"
#include "midi/MIDISendResult.h"
#include "platform/MainQueue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ostrel {

// Proves a selected source and destination: one read-only Effect Information request goes out on
// the destination, and the route counts only once the matching reply comes back within the
// time-out. Every binding of a pair has its own generation; timers, send completions and reports
// of an older binding do nothing. Main thread only; callbacks run after the state has changed.
class MIDIRouteRoundTripVerifier : public std::enable_shared_from_this<MIDIRouteRoundTripVerifier> {
public:
    using SendProbe = std::function<void(std::vector<uint8_t> probe, MIDISendCompletion completion)>;
    using Schedule = std::function<void(Seconds delay, std::function<void()> work)>;

    // A time-out of 0 or less is a programming error and stops the program.
    static std::shared_ptr<MIDIRouteRoundTripVerifier> create(Seconds timeout, SendProbe sendProbe, Schedule schedule);
    // Runs work once on the main queue after the delay.
    static Schedule mainQueueScheduler(MainQueue& queue);

    std::function<void(MIDIRouteVerificationState)> onStateChange;
    std::function<void(uint64_t generation)> onVerified;
    std::function<void(uint64_t generation, const MIDIRouteVerificationFailure& failure)> onFailure;

    MIDIRouteVerificationState state() const { return state_; }
    uint64_t generation() const { return generation_; }
    const std::optional<std::string>& sourceID() const { return sourceID_; }
    const std::optional<std::string>& destinationID() const { return destinationID_; }
    Seconds timeout() const { return timeout_; }

    // Returns the generation in force afterwards. The same pair, not forced, changes nothing.
    uint64_t bind(const std::string& sourceID, const std::string& destinationID, bool forceNewGeneration);
    void unbind();
    // Sends the probe; false when none was started (at most one per generation).
    bool start(uint8_t deviceID);
    // Offers one complete SysEx message; true when it proved the route.
    bool receive(std::span<const uint8_t> message);
    void reportConfirmedRequestReturnedNoData(uint64_t generation);
    // The user asked to rebuild the route: it no longer counts, with no failure report.
    void invalidateForExplicitRecovery();

private:
    MIDIRouteRoundTripVerifier(Seconds timeout, SendProbe sendProbe, Schedule schedule);
    void setState(MIDIRouteVerificationState state);
    void clearProbe();
    void fail(const MIDIRouteVerificationFailure& failure);
    bool probeOutstandingFor(uint64_t generation) const;

    Seconds timeout_;
    SendProbe sendProbe_;
    Schedule schedule_;
    MIDIRouteVerificationState state_ = MIDIRouteVerificationState::unbound;
    uint64_t generation_ = 0;
    std::optional<std::string> sourceID_;
    std::optional<std::string> destinationID_;
    std::optional<uint64_t> probeStartedGeneration_;
    std::optional<uint8_t> requestedDeviceID_;
    std::optional<uint8_t> requestedBank_;
    std::optional<uint8_t> requestedProgram_;
};

} // namespace ostrel
