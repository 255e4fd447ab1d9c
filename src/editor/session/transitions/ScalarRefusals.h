#pragma once

#include "editor/session/core/SentValues.h"
#include "editor/session/core/SessionContext.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ostrel {

class ScalarFrameSender;
class ScalarFades;
struct ScalarFadeFrameHandlers;

// What one scalar transition put on the wire, and how it gets the device back to a sound the editor
// knows after the device refused one of its values. The device refuses a value with a Failure that
// names no message, up to the reply lane's quiet interval after the value's send completed; it may
// have taken every other value. So the transition stops, and the values the device may not hold as
// the editor believes are sent again as the device last held them: the transition's start (a
// fade whose step did not happen) or the last value of each key the device surely took (a morph
// that keeps its completed part). When only one value was still open, that one was refused and
// nothing needs to go.
//
// Phases: watching the transition's messages -> (a refusal) sending the held values back ->
// waiting out their own quiet interval -> done, with the sound the device holds, or with the word
// that it is not known (a value sent back was refused too, or a value before was never known).
//
// Held by the parameter fade, the known-scalar transitions and the snapshot recall, one each;
// main thread only.
class ScalarRefusals {
public:
    // How far a refused transition goes back.
    enum class Back {
        toStart,     // every value it sent: the device holds its start again
        toLastTaken, // the values still open: the device keeps what it surely took
    };
    // The device holds `sound`; `known` false when some value of it could not be made known.
    using Done = std::function<void(const PCMEffect& sound, bool known)>;

    // All three outlive this record (the session owns them).
    ScalarRefusals(SessionContext& context, ScalarFades& fades, ScalarFrameSender& frames);
    ScalarRefusals(const ScalarRefusals&) = delete;
    ScalarRefusals& operator=(const ScalarRefusals&) = delete;

    // A transition starts: the device holds `held`, or (`known` false) the editor only guesses it.
    void begin(const PCMEffect& held, bool known = true);
    // `on` also tells this record of each message that goes and of its completion.
    void watch(ScalarFadeFrameHandlers& on);
    // One of the transition's values may still be refused.
    bool mayBeRefused() const;
    // The values sent so far, as the device holds them if it took every one.
    const SentValues& values() const { return values_; }

    // The device refused a value: the values it may not hold go back (`back`) on `products`, the
    // start being `start`; then `done` hears the sound the device holds (its scalar values; the
    // rest of `shown`), unless `isCurrent` says the transition was taken over meanwhile.
    void takeBack(Back back, const PCMEffect& start, const PCMEffect& shown, const std::vector<PCMProductID>& products,
                  std::function<bool()> isCurrent, Done done);
    bool isTakingBack() const { return takingBack_ != nullptr; }
    // A Failure while the values go back: the device's sound is not known.
    void refusedWhileTakingBack();
    // Forgets everything, a take-back in progress included (its `done` never runs).
    void forget();

    // `shown` with the scalar values (Type 1, Type 2, controls and ADJUST) of `device`.
    static PCMEffect withScalarValuesOf(PCMEffect shown, const PCMEffect& device);

private:
    struct TakingBack;
    double window() const;
    void finishTakingBack(std::shared_ptr<TakingBack> back);

    SessionContext& context_;
    ScalarFades& fades_;
    ScalarFrameSender& frames_;
    SentValues values_;
    std::optional<SentValues::Number> inFlight_;
    std::shared_ptr<TakingBack> takingBack_;
};

} // namespace ostrel
