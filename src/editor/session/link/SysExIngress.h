#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/DistantPast.h"
#include "editor/session/core/SessionContext.h"
#include "platform/SerialQueue.h"
#include "protocol/PCM91Message.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

struct ReceivedSysExCorrelation;
class LinkHost;

// A decoded SysEx message, or the error decoding threw.
struct SysExDecodeOutcome {
    std::optional<PCM91Message> message;
    std::shared_ptr<const std::exception> error;
};

// What comes in from the device before anyone reads it. A SysEx message is judged by the request
// state at its arrival; it is decoded off the main thread, one at a time in arrival order, and
// handed back to the main queue in that order. A front-panel Program Change overtakes the dumps
// still decoding. Besides the decoder it keeps the input's small windows: the unasked Current
// Edit Buffers and the hardware feedback to ignore, the quarantine of an expired read's tail and
// the last Bank Select seen.
//
// Channel MIDI: a Program Change names the bank of the last Bank Select (else the current
// preset's) and is followed like a front-panel change; the ADJUST controller is followed unless
// it echoes the session's own send or arrives inside the feedback window.
//
// Phases of a message: arrived -> (waits the decode delay) -> decoding -> delivered | rejected.
// Quarantine: clear -> armed (a read expired mid-message) -> lifted (its tail came, or the input
// went quiet).
// Called by the transport's callbacks through the session, and by the lanes that open its
// windows; main thread only, but for the decode itself.
class SysExIngress {
public:
    SysExIngress(SessionContext& context, DeviceLink& link, LinkHost& host);
    SysExIngress(const SysExIngress&) = delete;
    SysExIngress& operator=(const SysExIngress&) = delete;

    // The queue the decoding runs on; given once, before the first message.
    void useDecodeQueue(std::unique_ptr<SerialQueue> queue) { decodeQueue_ = std::move(queue); }

    void arrived(const std::vector<uint8_t>& bytes);
    static SysExDecodeOutcome decode(const std::vector<uint8_t>& bytes);
    void deliver(const SysExDecodeOutcome& outcome, const std::vector<uint8_t>& bytes,
                 const ReceivedSysExCorrelation& correlation);
    // A SysEx message is on the wire, buffered, or waiting to be decoded.
    bool isBusy() const;
    // A reply cut short on the wire leaves a message that never ends: once the input has been
    // silent for `silence` seconds it is dropped and logged, and the input counts as quiet again.
    // True when one was dropped.
    bool discardStalledMessage(Seconds silence);
    // A Program Change, Bank Select or the ADJUST controller on the session's channel.
    void channelMessage(const std::vector<uint8_t>& bytes);
    const int64_t& pendingDecodes() const { return pendingDecodes_; }

    // The tail of a read that expired mid-message is thrown away when it completes.
    void quarantineExpiredRead() { quarantinesExpiredRead_ = true; }
    // Ends the quarantine; true when it was armed.
    bool liftQuarantine() { return std::exchange(quarantinesExpiredRead_, false); }
    const bool& quarantinesExpiredRead() const { return quarantinesExpiredRead_; }

    // Unasked single-effect dumps before this moment are the tail of the session's own traffic.
    void ignoreUnsolicitedEffectsUntil(Seconds until) { ignoreUnsolicitedUntil_ = until; }
    void extendUnsolicitedEffectIgnore(Seconds until)
    {
        ignoreUnsolicitedUntil_ = std::max(ignoreUnsolicitedUntil_, until);
    }
    // ... for `duration` from now, or longer if they already were.
    void ignoreUnsolicitedEffectsFor(Seconds duration) { extendUnsolicitedEffectIgnore(context_.now() + duration); }
    const Seconds& unsolicitedEffectsIgnoredUntil() const { return ignoreUnsolicitedUntil_; }
    // The device's echoes of the session's own sends before this moment are not followed.
    void ignoreHardwareFeedbackUntil(Seconds until) { ignoreFeedbackUntil_ = until; }
    void extendHardwareFeedbackIgnore(Seconds until) { ignoreFeedbackUntil_ = std::max(ignoreFeedbackUntil_, until); }
    const Seconds& hardwareFeedbackIgnoredUntil() const { return ignoreFeedbackUntil_; }

    // The bank the next channel Program Change means.
    void bankSelected(uint8_t bank) { incomingBankSelect_ = bank; }
    const std::optional<uint8_t>& incomingBankSelect() const { return incomingBankSelect_; }

    // Every byte as two upper-case hex digits, one blank apart; "none" for no bytes.
    static std::string hexText(std::span<const uint8_t> bytes);
    static std::string edgesText(std::span<const uint8_t> bytes);
    static bool isLexiconMessage(std::span<const uint8_t> bytes, uint8_t messageID);

private:
    SessionContext& context_;
    DeviceLink& link_;
    LinkHost& host_;
    std::unique_ptr<SerialQueue> decodeQueue_;
    int64_t pendingDecodes_ = 0;
    bool quarantinesExpiredRead_ = false;
    Seconds ignoreUnsolicitedUntil_ = distantPast;
    Seconds ignoreFeedbackUntil_ = distantPast;
    std::optional<uint8_t> incomingBankSelect_;
};

} // namespace ostrel
