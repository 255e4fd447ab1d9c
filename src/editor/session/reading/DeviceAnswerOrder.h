#pragma once

#include "editor/session/core/SessionContext.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace ostrel {

// The lanes whose requests the device may answer with a Failure.
enum class AnswerLane {
    metadata,       // Soft Row, specification, display and custom-control name requests
    registerWrite,  // a Single Effect Dump into R0/R1: silent when the device takes it
    registerBank,   // an R0/R1 bank request
    editBufferRead, // a Current Edit Buffer request
    libraryLoad,    // a request for one stored preset
    names,          // Effect Information requests of the name probes and the Library scan
    other,          // anything else the device answers (System Configuration, probes)
    scalarValues,   // a transition's, fade's or morph's value messages: silent when taken
};

std::string answerLaneName(AnswerLane lane);

// The device answers requests in the order they reached it, and its Failure names no request. This
// keeps every request that may still be answered, in send order, whichever lane sent it, so that a
// Failure (or a reply several requests could own) goes to the request it answers: the oldest one
// still open. A request stays open until its answer came, a later request's answer proves the
// device has passed it, its lane settles it, or its time as a candidate runs out (for a request the
// device answers: the answer horizon; for a silent one: what its lane gives).
//
// Phases of one request: open (a candidate) -> answered | passed | settled | expired.
// Told of every outgoing message (the session's will-send hook) and of the scalar senders' own
// messages, asked by the Failure intake and by the lanes that must not send while an answer could
// be another lane's; main thread only.
class DeviceAnswerOrder {
public:
    using Ticket = uint64_t;

    // The context outlives the order (the session owns both).
    explicit DeviceAnswerOrder(SessionContext& context);
    DeviceAnswerOrder(const DeviceAnswerOrder&) = delete;
    DeviceAnswerOrder& operator=(const DeviceAnswerOrder&) = delete;

    // A SysEx message goes to the output: a request the device answers, or a register write, joins
    // the order; value messages and everything silent do not (their senders say so themselves).
    void willSend(std::span<const uint8_t> message);
    // A request of `lane` that the device answers with a message of `answerID`.
    Ticket sent(AnswerLane lane, uint8_t answerID);
    // A request of `lane` the device answers only when it refuses it; a candidate until `until`.
    Ticket sentSilent(AnswerLane lane, Seconds until);
    // A silent request stays a candidate until `until` (earlier or later than before).
    void keepUntil(Ticket ticket, Seconds until);
    // Every open request of `lane` is over by the lane's own rules: no answer is its any more.
    void settle(AnswerLane lane);
    // The lane that asked for a message of `answerID` waits for it no longer: a Failure that comes
    // now answers a later request (a device may ignore a request in another model's form).
    void stopWaiting(uint8_t answerID);

    // A reply of `messageID` arrived: it answers the oldest open request that awaits it, and every
    // request before that one has been passed.
    void replyArrived(uint8_t messageID, Ticket sentAtArrival);
    // A Failure arrived when `sentAtArrival` requests had been sent: the lane of the request it
    // answers, now over, with every one before it passed; none when no request was open.
    std::optional<AnswerLane> failureArrived(Ticket sentAtArrival);

    // Requests sent so far: the arrival stamp of a reply.
    Ticket sentCount() const { return next_ - 1; }
    // A silent request of another lane than `lane` is open: a request of `lane` sent now could not
    // be told from it by a Failure. Then the time it stays open at most.
    std::optional<Seconds> ambiguousUntil(AnswerLane lane) const;
    bool isOpen(AnswerLane lane) const;

private:
    struct Request {
        Ticket ticket = 0;
        AnswerLane lane = AnswerLane::other;
        std::optional<uint8_t> answerID; // none: silent when taken
        Seconds until = 0;
    };
    void dropExpired() const;
    // Ends the request at `index` and passes all before it.
    AnswerLane take(size_t index);

    SessionContext& context_;
    mutable std::deque<Request> open_;
    Ticket next_ = 1;
};

} // namespace ostrel
