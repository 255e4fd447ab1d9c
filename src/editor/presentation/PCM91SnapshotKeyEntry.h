#pragma once

#include "platform/MainQueue.h"

#include <optional>

namespace ostrel {

// A snapshot number typed on the keyboard, 1 to 24: one digit 3-9 addresses its snapshot at
// once; 1 and 2 wait for a second digit (10-24) or for the modifiers to be released.
struct PCM91SnapshotKeyEntry {
    struct Address {
        int index = 0; // the snapshot number minus one, 0-23
        bool captures = false;
        friend bool operator==(const Address&, const Address&) = default;
    };
    // What one digit did.
    struct Outcome {
        enum class Kind { address, pending, rejected };
        Kind kind = Kind::rejected;
        Address address; // for `address`

        static Outcome addressing(int index, bool captures) { return {Kind::address, {index, captures}}; }
        static Outcome pending() { return {Kind::pending, {}}; }
        static Outcome rejected() { return {Kind::rejected, {}}; }

        friend bool operator==(const Outcome&, const Outcome&) = default;
    };

    std::optional<int> typedNumber; // a first digit 1 or 2 waiting for a second
    bool captures = false;          // Shift was held with the first digit
    std::optional<Seconds> startedAt;

    bool isEmpty() const { return !typedNumber && !captures && !startedAt; }
    void clear() { *this = {}; }

    // One digit 0-9 (Shift held: `captures`), typed at `now`.
    Outcome type(int digit, bool capturesWithDigit, Seconds now);
    // The pending first digit as a snapshot, emptying the entry; none when nothing is pending.
    std::optional<Address> commitPending();

    friend bool operator==(const PCM91SnapshotKeyEntry&, const PCM91SnapshotKeyEntry&) = default;
};

} // namespace ostrel
