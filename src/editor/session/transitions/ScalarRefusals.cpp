/*
 * Takes the device back to a known sound after a refusal. While a transition runs, the wrapped
 * handlers time each message's send and completion in `values_`, and that record later tells which
 * values are still open. A refusal turns the record into a list of values to resend, which go out
 * through the same wrapped handlers so that they can be judged in turn. `begin` must run before a
 * transition's first message, and `forget` or a finished take-back empties the record.
 */
#include "editor/session/transitions/ScalarRefusals.h"

#include "editor/session/core/EditorSessionTimings.h"
#include "editor/session/transitions/ScalarFades.h"
#include "editor/session/transitions/ScalarFrameSender.h"

#include <fmt/format.h>

#include <exception>
#include <utility>

namespace ostrel {

// One take-back, shared by its message handlers and its closing timer. They compare its pointer
// with `takingBack_`, so a callback that arrives after `forget` or after the end finds another
// pointer and does nothing.
struct ScalarRefusals::TakingBack {
    PCMEffect sound; // what the device holds once the values are back, scalar values only
    PCMEffect shown;
    bool known = true;
    bool refused = false;
    std::function<bool()> isCurrent;
    Done done;
};

ScalarRefusals::ScalarRefusals(SessionContext& context, ScalarFades& fades, ScalarFrameSender& frames)
    : context_(context), fades_(fades), frames_(frames)
{
}

double ScalarRefusals::window() const
{
    return metadataReplyQuietInterval(context_.timings());
}

void ScalarRefusals::begin(const PCMEffect& held, bool known)
{
    values_.begin(held, known);
    inFlight_.reset();
}

// Set `messageCompleted` before calling this: it is moved into the wrapper, which calls it after
// noting the completion. The handlers capture this record, so it must outlive them.
void ScalarRefusals::watch(ScalarFadeFrameHandlers& on)
{
    on.willSend = [this](const ComparisonSnapshotMorphMessage& message) {
        inFlight_ = values_.sent(message.data, context_.now());
    };
    auto inner = std::move(on.messageCompleted);
    on.messageCompleted = [this, inner = std::move(inner)](const ComparisonSnapshotMorphMessage& message,
                                                          const std::optional<std::string>& error, bool failed) {
        // The exchange empties the slot, so one send is never completed twice.
        if (const auto number = std::exchange(inFlight_, std::nullopt))
            values_.completed(*number, context_.now());
        return inner(message, error, failed);
    };
}

bool ScalarRefusals::mayBeRefused() const
{
    return values_.mayBeRefused(context_.now(), window());
}

PCMEffect ScalarRefusals::withScalarValuesOf(PCMEffect shown, const PCMEffect& device)
{
    // Lists of different length are not copied, so `shown` keeps its own values there. Controls
    // are matched by index up to the shorter list: with three shown and two on the device, the
    // third keeps its value.
    if (shown.type1Parameters.size() == device.type1Parameters.size())
        shown.type1Parameters = device.type1Parameters;
    if (shown.type2Parameters.size() == device.type2Parameters.size())
        shown.type2Parameters = device.type2Parameters;
    for (size_t i = 0; i < shown.customControls.size() && i < device.customControls.size(); ++i)
        shown.customControls[i].lastValue = device.customControls[i].lastValue;
    shown.adjust.lastValue = device.adjust.lastValue;
    return shown;
}

void ScalarRefusals::takeBack(Back back, const PCMEffect& start, const PCMEffect& shown,
                              const std::vector<PCMProductID>& products, std::function<bool()> isCurrent, Done done)
{
    // The moment and window are read once, so every question below gets its answer for the same
    // instant.
    const Seconds now = context_.now();
    const double w = window();
    // When only one value is open, it was the refused one: the device holds the rest as sent.
    std::optional<PCMEffect> held;
    if (values_.refusedValueIsKnown(now, w))
        held = values_.withValuesBefore(values_.sound(), now, w);
    auto state = std::make_shared<TakingBack>();
    state->shown = shown;
    state->isCurrent = std::move(isCurrent);
    state->done = std::move(done);
    std::vector<SentValue> again;
    if (back == Back::toLastTaken) {
        state->sound = values_.withValuesBefore(values_.sound(), now, w);
        if (!held)
            again = values_.valuesBefore(now, w);
        state->known = values_.unknownBefore(now, w).empty();
    } else {
        state->sound = start;
        // Only keys this transition sent can differ from the start. With a start value of 10, a
        // key held at 40 goes back as 10 and one held at 10 is skipped; when `held` is empty,
        // every sent key with a start value goes.
        for (const auto& key : values_.sentKeys()) {
            const auto value = SentValues::valueIn(start, key);
            if (value && (!held || SentValues::valueIn(*held, key) != value))
                again.push_back({key, *value});
        }
    }
    std::vector<ComparisonSnapshotMorphMessage> messages;
    for (const PCMProductID product : products)
        for (const auto& value : again) {
            try {
                messages.push_back({SentValues::message(value, context_.deviceID(), product),
                                    SentValues::label(value.key)});
            } catch (const std::exception& error) {
                context_.log("Could not send " + SentValues::label(value.key) + " back: " + error.what());
                state->known = false;
            }
        }
    // Cleared only after `again` and `sound` are worked out from it; from here the record covers
    // the values going back.
    values_.clear();
    inFlight_.reset();
    if (messages.empty()) {
        // With nothing to send, `done` runs before this function returns, without a quiet
        // interval.
        if (state->isCurrent())
            state->done(withScalarValuesOf(state->shown, state->sound), state->known);
        return;
    }
    takingBack_ = state;
    ScalarFadeFrameHandlers on;
    on.isCurrent = [this, state] { return takingBack_ == state && state->isCurrent(); };
    on.unencodable = [](const std::string&) {};
    on.messageCompleted = [this, state](const ComparisonSnapshotMorphMessage&, const std::optional<std::string>&,
                                        bool failed) {
        if (takingBack_ != state)
            return false;
        if (failed) {
            // The output did not take a value going back: what the device holds is not known.
            state->refused = true;
            finishTakingBack(state);
            return false;
        }
        return true;
    };
    watch(on);
    context_.log(fmt::format("Sending {} value{} back so that the PCM holds a known sound", again.size(),
                             again.size() == 1 ? "" : "s"));
    // The duration is 0 because only the message interval is used. Three values for two products
    // count as six messages.
    frames_.sendMessages(std::move(messages), fades_.timing(int(again.size() * products.size()), 0).messageInterval,
                         std::move(on), [this, state] {
                             // The values sent back may be refused too, until their quiet interval has passed.
                             context_.after(window(), [this, state] { finishTakingBack(state); });
                         });
}

void ScalarRefusals::refusedWhileTakingBack()
{
    if (!takingBack_)
        return;
    // The flag must be set first, since finishing reads it to report the sound as not known.
    takingBack_->refused = true;
    finishTakingBack(takingBack_);
}

// The pointer is taken by value so that the state survives the reset of `takingBack_`. Everything
// is cleared before `done` runs, so `done` may begin a new transition on this record.
void ScalarRefusals::finishTakingBack(std::shared_ptr<TakingBack> back)
{
    if (takingBack_ != back)
        return;
    takingBack_.reset();
    values_.clear();
    inFlight_.reset();
    if (back->isCurrent())
        back->done(withScalarValuesOf(back->shown, back->sound), back->known && !back->refused);
}

void ScalarRefusals::forget()
{
    takingBack_.reset();
    values_.clear();
    inFlight_.reset();
}

} // namespace ostrel
