/*
 * Runs the proof of a MIDI route as a small state machine: bind opens a generation, start sends
 * one request and arms a timer, and receive or fail ends the wait. Delayed callbacks carry the
 * generation they were made in and act only while that probe is still outstanding. Once a route is
 * unresponsive, binding the same pair again needs a forced generation or an unbind first.
 */
#include "midi/MIDIRouteRoundTripVerifier.h"

#include "protocol/PCM91Message.h"
#include "protocol/PCM91SysEx.h"

#include <cstdlib>

namespace ostrel {

std::shared_ptr<MIDIRouteRoundTripVerifier> MIDIRouteRoundTripVerifier::create(Seconds timeout, SendProbe sendProbe,
                                                                               Schedule schedule)
{
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    if (!(timeout > 0))
        std::abort(); // a programming error: a probe must be given time to come back
    // The constructor is private, which rules out std::make_shared; shared ownership is required
    // because start uses weak_from_this.
    return std::shared_ptr<MIDIRouteRoundTripVerifier>(
        new MIDIRouteRoundTripVerifier(timeout, std::move(sendProbe), std::move(schedule)));
}

MIDIRouteRoundTripVerifier::Schedule MIDIRouteRoundTripVerifier::mainQueueScheduler(MainQueue& queue)
{
    // The queue is held by reference and must outlive the returned function.
    return [&queue](Seconds delay, std::function<void()> work) { queue.asyncAfter(delay, std::move(work)); };
}

MIDIRouteRoundTripVerifier::MIDIRouteRoundTripVerifier(Seconds timeout, SendProbe sendProbe, Schedule schedule)
    : timeout_(timeout), sendProbe_(std::move(sendProbe)), schedule_(std::move(schedule))
{
}

void MIDIRouteRoundTripVerifier::setState(MIDIRouteVerificationState state)
{
    // Rebinding while a round trip is awaited raises the generation without a call to
    // onStateChange, since the state stays the same.
    if (state_ == state)
        return;
    state_ = state;
    if (onStateChange)
        onStateChange(state);
}

void MIDIRouteRoundTripVerifier::clearProbe()
{
    probeStartedGeneration_.reset();
    requestedDeviceID_.reset();
    requestedBank_.reset();
    requestedProgram_.reset();
}

uint64_t MIDIRouteRoundTripVerifier::bind(const std::string& sourceID, const std::string& destinationID,
                                          bool forceNewGeneration)
{
    // A verified or unresponsive pair also keeps its state here; only a forced bind makes it prove
    // itself again.
    if (!forceNewGeneration && sourceID_ == sourceID && destinationID_ == destinationID &&
        state_ != MIDIRouteVerificationState::unbound)
        return generation_;
    ++generation_; // wraps
    sourceID_ = sourceID;
    destinationID_ = destinationID;
    clearProbe();
    setState(MIDIRouteVerificationState::awaitingRoundTrip);
    return generation_;
}

void MIDIRouteRoundTripVerifier::unbind()
{
    // Raising the generation turns timers and send completions of the old binding into no-ops.
    ++generation_;
    sourceID_.reset();
    destinationID_.reset();
    clearProbe();
    setState(MIDIRouteVerificationState::unbound);
}

bool MIDIRouteRoundTripVerifier::probeOutstandingFor(uint64_t generation) const
{
    return generation_ == generation && state_ == MIDIRouteVerificationState::awaitingRoundTrip &&
           probeStartedGeneration_ == generation;
}

bool MIDIRouteRoundTripVerifier::start(uint8_t deviceID)
{
    if (state_ != MIDIRouteVerificationState::awaitingRoundTrip || !sourceID_ || !destinationID_ ||
        probeStartedGeneration_ == generation_)
        return false;
    // Successive bindings walk through the 450 factory slots instead of asking for one again.
    const uint64_t k = (generation_ - 1) % 450;
    // Generation 1 asks for bank 0, program 0; generation 51 gives k = 50, so bank 1, program 0;
    // generation 450 gives bank 8, program 49, and 451 starts over.
    const auto bank = uint8_t(k / 50);
    const auto program = uint8_t(k % 50);
    std::vector<uint8_t> probe;
    try {
        probe = PCM91SysEx::requestEffectInformation(deviceID, PCMProductID::pcm91, bank, program);
    } catch (const std::exception& error) {
        // No timer is armed yet, so without this the route would wait for ever.
        fail(MIDIRouteVerificationFailure::sendFailed(error.what()));
        return false;
    }
    // Recorded before the send, because a completion or reply that arrives during sendProbe_ is
    // checked against these fields.
    probeStartedGeneration_ = generation_;
    requestedDeviceID_ = deviceID;
    requestedBank_ = bank;
    requestedProgram_ = program;

    const uint64_t g = generation_;
    // Weak, so a pending timer or send does not keep the verifier alive.
    std::weak_ptr<MIDIRouteRoundTripVerifier> weak = weak_from_this();
    schedule_(timeout_, [weak, g] {
        auto self = weak.lock();
        if (self && self->probeOutstandingFor(g))
            self->fail(MIDIRouteVerificationFailure::timedOut(self->timeout_));
    });
    sendProbe_(std::move(probe), [weak, g](const MIDISendResult& result) {
        // A successful send proves nothing about the way back; the wait goes on until the reply or
        // the time-out.
        if (result.succeeded())
            return;
        auto self = weak.lock();
        if (self && self->probeOutstandingFor(g))
            self->fail(MIDIRouteVerificationFailure::sendFailed(result.errorDescription()));
    });
    return true;
}

bool MIDIRouteRoundTripVerifier::receive(std::span<const uint8_t> message)
{
    if (state_ != MIDIRouteVerificationState::awaitingRoundTrip || probeStartedGeneration_ != generation_ ||
        !requestedDeviceID_ || !requestedBank_ || !requestedProgram_)
        return false;
    PCM91Message decoded;
    try {
        decoded = PCM91SysEx::decode(message);
    } catch (const std::exception&) {
        // Other SysEx traffic may arrive during the wait, so an undecodable message is ignored and
        // the probe stays outstanding.
        return false;
    }
    const auto* reply = std::get_if<PCMEffectInformation>(&decoded);
    if (!reply || reply->header.product != PCMProductID::pcm91)
        return false;
    // A device set to answer every ID replies as 127, and a probe to 127 is answered by any device.
    if (*requestedDeviceID_ != 127 && reply->header.deviceID != 127 && reply->header.deviceID != *requestedDeviceID_)
        return false;
    if (reply->bank != *requestedBank_ || reply->program != *requestedProgram_)
        return false;
    // Copied first, because onStateChange may bind again and change generation_ before onVerified
    // runs.
    const uint64_t g = generation_;
    clearProbe();
    setState(MIDIRouteVerificationState::verified);
    if (onVerified)
        onVerified(g);
    return true;
}

void MIDIRouteRoundTripVerifier::fail(const MIDIRouteVerificationFailure& failure)
{
    // Verified is accepted for a later report of missing data. A route already unresponsive is
    // skipped, so one breakdown is not reported twice.
    if (state_ != MIDIRouteVerificationState::awaitingRoundTrip && state_ != MIDIRouteVerificationState::verified)
        return;
    const uint64_t g = generation_;
    clearProbe();
    setState(MIDIRouteVerificationState::unresponsive);
    if (onFailure)
        onFailure(g, failure);
}

void MIDIRouteRoundTripVerifier::reportConfirmedRequestReturnedNoData(uint64_t generation)
{
    if (generation == generation_ && state_ == MIDIRouteVerificationState::verified)
        fail(MIDIRouteVerificationFailure::confirmedRequestReturnedNoData());
}

void MIDIRouteRoundTripVerifier::invalidateForExplicitRecovery()
{
    if (state_ == MIDIRouteVerificationState::unbound)
        return;
    // Clearing the probe disarms its timer. The generation stays, so start refuses until a new
    // binding is made.
    clearProbe();
    setState(MIDIRouteVerificationState::unresponsive);
}

} // namespace ostrel
