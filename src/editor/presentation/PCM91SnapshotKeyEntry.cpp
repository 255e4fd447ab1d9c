/*
 * Turns digit keys into snapshot addresses, holding a first 1 or 2 between calls until type gets a
 * second digit or commitPending takes it alone.
 */
#include "editor/presentation/PCM91SnapshotKeyEntry.h"

namespace ostrel {

namespace {
constexpr int snapshotCount = 24;
}

PCM91SnapshotKeyEntry::Outcome PCM91SnapshotKeyEntry::type(int digit, bool capturesWithDigit, Seconds now)
{
    if (digit < 0 || digit > 9) {
        clear();
        return Outcome::rejected();
    }
    // After a 2, a 4 makes 24 and gives index 23, while a 5 makes 25 and is rejected; either way
    // the entry ends up empty.
    if (typedNumber) {
        // The second digit completes the number; Shift counts only with the first.
        const int number = *typedNumber * 10 + digit;
        // Read before clear, which resets it.
        const bool capturesNumber = captures;
        clear();
        if (number > snapshotCount)
            return Outcome::rejected();
        return Outcome::addressing(number - 1, capturesNumber);
    }
    if (digit == 0)
        return Outcome::rejected();
    if (digit >= 3)
        return Outcome::addressing(digit - 1, capturesWithDigit);
    typedNumber = digit;
    captures = capturesWithDigit;
    startedAt = now;
    return Outcome::pending();
}

std::optional<PCM91SnapshotKeyEntry::Address> PCM91SnapshotKeyEntry::commitPending()
{
    if (!typedNumber)
        return std::nullopt;
    const Address address{*typedNumber - 1, captures};
    clear();
    return address;
}

} // namespace ostrel
