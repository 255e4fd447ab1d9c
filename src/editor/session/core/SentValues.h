#pragma once

#include "platform/MainQueue.h"
#include "protocol/PCMEffect.h"
#include "protocol/PCMParameterValue.h"
#include "protocol/PCMProductID.h"

#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ostrel {

// What one single-value message sets: a Type 1 or Type 2 parameter, a custom control (0-3) or
// ADJUST (control 4).
struct SentValueKey {
    enum class Kind : uint8_t { type1, type2, control };
    Kind kind = Kind::type1;
    int index = 0;
    friend auto operator<=>(const SentValueKey&, const SentValueKey&) = default;
};

// A key and the value a Parameter Value (0x0B) or Custom Control Value (0x23) message gives it; a
// control's value is a plain number.
struct SentValue {
    SentValueKey key;
    PCMParameterValue value;
    friend bool operator==(const SentValue&, const SentValue&) = default;
};

// The single values one sender put on the wire, in order, each with the value the device held for
// its key just before it. The device says nothing when it takes a value and answers a refused one
// with a Failure that names no message, so a value counts as taken only once `window` has passed
// since its send completed; until then it is open. Which open value a Failure refused cannot be
// told when several are open, but the device held the value before the first open one of each key:
// sending those back makes what it holds known again.
//
// Phases of one value: on the wire -> open (sent, its window running) -> taken. Plain value; the
// transitions and the live writes each keep one. Main thread only.
class SentValues {
public:
    using Number = uint64_t;

    // ---- Messages and sounds
    // The value a Parameter Value or Custom Control Value message sets; none for any other message.
    static std::optional<SentValue> decode(std::span<const uint8_t> message);
    // The value `sound` holds for `key`; none when it has no such value.
    static std::optional<PCMParameterValue> valueIn(const PCMEffect& sound, const SentValueKey& key);
    // `sound` with the value set; a key it lacks changes nothing.
    static void set(PCMEffect& sound, const SentValue& value);
    // The message that sets `value` on a device of `product`. Throws the builder's error.
    static std::vector<uint8_t> message(const SentValue& value, int deviceID, PCMProductID product);
    // How the log and the status name a key when no parameter name is known ("Type 1 #12", "ADJUST").
    static std::string label(const SentValueKey& key);

    // ---- What went out
    // Starts over: the device holds `held`; `known` false when `held` is only the editor's guess
    // (a program whose stored values were never read), so no value before can be sent back.
    void begin(const PCMEffect& held, bool known = true);
    // `message` left at `at`: its key held the value the sound so far gives it. None for a message
    // that sets no value.
    std::optional<Number> sent(std::span<const uint8_t> message, Seconds at);
    // `value` left at `at`; the device held `before` for its key unless an open value of the key
    // went before it.
    Number sent(const SentValue& value, const PCMParameterValue& before, Seconds at);
    // The message's send completed at `at`: its window starts.
    void completed(Number number, Seconds at);
    // The message never reached the device (the output refused it): it is forgotten.
    void unsent(Number number);
    // Every value is forgotten (a sound that replaced them, or one known again).
    void clear();
    // Values taken more than `window` ago are forgotten; the open ones keep what they need.
    void forgetTaken(Seconds now, double window);

    // ---- What the device holds
    // A value may still be refused: one is on the wire or completed less than `window` ago.
    bool mayBeRefused(Seconds now, double window) const;
    // Every open value sets the same key to the same value: a Failure now refused that one.
    bool refusedValueIsKnown(Seconds now, double window) const;
    // `sound` with each key that has open values put back to the value before the first of them;
    // with a known refused value, what the device holds.
    PCMEffect withValuesBefore(PCMEffect sound, Seconds now, double window) const;
    // The values to send so that the device holds `withValuesBefore`: the value before the first
    // open one of each key, in key order. Keys whose value before is unknown are left out.
    std::vector<SentValue> valuesBefore(Seconds now, double window) const;
    // Keys with open values whose value before is unknown.
    std::vector<SentValueKey> unknownBefore(Seconds now, double window) const;
    // Every key a value was sent for since `begin`, in key order.
    std::vector<SentValueKey> sentKeys() const;
    // For a sender of one product form: what `key` holds whichever one open value was refused, when
    // that can be told. Its last two open values are the same value sent twice, so one of them was
    // taken. None otherwise.
    std::optional<PCMParameterValue> heldWhicheverRefused(const SentValueKey& key, Seconds now, double window) const;
    // The values of `key` are forgotten: what it holds is known otherwise.
    void forget(const SentValueKey& key);
    // The latest value of `key` still open; none when it has none.
    std::optional<PCMParameterValue> openValue(const SentValueKey& key, Seconds now, double window) const;
    // The sound the device holds if it took every value: the held sound with each value applied.
    const PCMEffect& sound() const { return sound_; }
    bool isEmpty() const { return entries_.empty(); }

private:
    struct Entry {
        Number number = 0;
        SentValue value;
        PCMParameterValue before;
        bool beforeKnown = true;
        Seconds sentAt = 0;
        std::optional<Seconds> completedAt;
    };
    bool isOpen(const Entry& entry, Seconds now, double window) const;
    const Entry* firstOpen(const SentValueKey& key, Seconds now, double window) const;

    std::vector<Entry> entries_;
    PCMEffect sound_;
    bool soundKnown_ = true;
    Number next_ = 1;
};

} // namespace ostrel
