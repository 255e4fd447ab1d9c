#pragma once

#include "midi/MIDISendResult.h"
#include "platform/MainQueue.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// One request to the device at a time, with what the wire demands around it: the send is tracked
// and watched (an output that never confirms it stops the lane), the wait for the answer counts
// from the confirmed send, a failed attempt is retried only after the reply lane has been quiet,
// so an earlier attempt's late answer is not taken for the next one's. Everything runs on the main
// queue and its clock. Timers and send completions hold the lane weakly: once the lane (and the
// session that owns it) is gone they do nothing, and they never keep the session alive.
//
// A lane adds only its own: which message it sends, which texts it logs and what a reply means.
class DeviceRequestLane {
public:
    using Send = std::function<void(std::vector<uint8_t>, MIDISendCompletion)>;

    enum class Failure { sendFailed, responseTimedOut };

    // Where the wait for the answer starts: at the output's confirmation; at the send itself, for a
    // deadline the user waits on whatever the output does; or nowhere, when the answers come on
    // their own and the request ends once the output has confirmed it.
    enum class AnswerWait { fromConfirmedSend, fromSend, none };

    struct Policy {
        Seconds sendConfirmationTimeout = 3.0; // from the send to the output's confirmation
        Seconds responseTimeout = 0.25;        // from the confirmed send to the answer
        int attempts = 1;
        Seconds quietBeforeRetry = 0;  // the reply lane must stay quiet this long before another attempt
        // Who keeps that quiet wait: by default the lane's own timer. A lane whose quiet other
        // replies restart hands the wait to its owner, which calls `due` once the lane was quiet.
        std::function<void(Seconds quiet, std::function<void()> due)> waitForQuiet;
        bool retriesFailedSends = true; // false: a send the output refuses ends the request at once
        AnswerWait answerWait = AnswerWait::fromConfirmedSend;
    };

    struct Handlers {
        std::function<void(int attempt)> sending; // just before an attempt goes on the wire
        // The output confirmed it; the answer is awaited (with AnswerWait::none the request is over).
        std::function<void(int attempt)> sent;
        // An attempt did not complete; the next one follows once the reply lane is quiet.
        std::function<void(int attempt, Failure, const std::string& reason)> retrying;
        // The last attempt did not complete.
        std::function<void(int attempt, Failure, const std::string& reason)> failed;
        // The output never confirmed the send: nothing more is sent for this request.
        std::function<void(int attempt)> unconfirmed;
        // Asked when a retry is due: false drops the request without a word.
        std::function<bool()> stillWanted;
        // The output confirmed an attempt after `unconfirmed` gave up on it (or reported its failure).
        std::function<void(int attempt, const MIDISendResult&)> confirmedLate;
    };

    enum class Phase { idle, sending, awaitingAnswer, waitingToRetry };

    DeviceRequestLane(MainQueue& queue, Send send);
    ~DeviceRequestLane();
    DeviceRequestLane(const DeviceRequestLane&) = delete;
    DeviceRequestLane& operator=(const DeviceRequestLane&) = delete;

    // Puts a request on the wire; one still open is dropped first (its timers and completions then
    // do nothing).
    void start(std::vector<uint8_t> request, Policy policy, Handlers handlers);
    // The awaited answer arrived: the request is over. False when no request was open.
    bool answered();
    // Drops the open request, if any, without a word.
    void close();
    // Runs `then` once the reply lane has been quiet for `delay`, unless another request starts or
    // the lane is closed first.
    void afterQuiet(Seconds delay, std::function<void()> then);

    Phase phase() const;
    bool isOpen() const { return phase() != Phase::idle; }
    // A send given up as unconfirmed may still be confirmed late; until then the lane waits for it.
    bool awaitsLateConfirmation() const;
    // The attempt now open (or the last one), counted from 1; 0 before the first request.
    int attempt() const;
    // When the open (or the last) attempt went on the wire.
    Seconds attemptSentAt() const;

private:
    struct Core;
    std::shared_ptr<Core> core_;
};

// Which requests a late answer may still belong to: a request is remembered from its send until its
// answer arrives or the lane forgets it. A late answer is taken only with the context it was asked in.
template <class Key, class Context> class LateReplies {
public:
    void remember(const Key& key, Context context) { open_.insert_or_assign(key, std::move(context)); }
    const Context* find(const Key& key) const
    {
        const auto it = open_.find(key);
        return it == open_.end() ? nullptr : &it->second;
    }
    std::optional<Context> take(const Key& key)
    {
        const auto it = open_.find(key);
        if (it == open_.end())
            return std::nullopt;
        auto context = std::move(it->second);
        open_.erase(it);
        return context;
    }
    size_t count(const Key& key) const { return open_.count(key); }
    void erase(const Key& key) { open_.erase(key); }
    void clear() { open_.clear(); }
    bool empty() const { return open_.empty(); }
    const std::map<Key, Context>& all() const { return open_; }

private:
    std::map<Key, Context> open_;
};

} // namespace ostrel
