#pragma once

#include "editor/catalog/PCMParameterKey.h"
#include "editor/catalog/ParameterDisplayMemory.h"
#include "editor/session/core/SessionContext.h"
#include "protocol/PCMEffect.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

namespace ostrel {

// The display texts of the edited sound's values: the texts shown now, the memory of what the
// device said for each value and of the values asked for, whether the edited values are the
// device's own (only then is an answer matched to the value it was asked for), and the
// publication that tells the views to read the texts again.
//
// Phases of a shown text: shown (an answer for the value the parameter holds) -> forgotten when a
// value or the sound changes -> shown again once its value is answered. A publication goes at
// once, or at most one per throttle interval.
//
// Called by the reply routing (shown texts), by whatever changes the sound or its values (forget,
// the values' origin; the session when it takes another sound), by the display reads (the memory) and by the views' accessors; main thread
// only.
class ParameterDisplayTexts {
public:
    using Texts = std::unordered_map<PCMParameterKey, std::string, PCMParameterKeyHash>;
    static constexpr Seconds publicationThrottle = 0.075;

    // `publish` tells the views the texts changed.
    ParameterDisplayTexts(SessionContext& context, std::function<void()> publish);
    ParameterDisplayTexts(const ParameterDisplayTexts&) = delete;
    ParameterDisplayTexts& operator=(const ParameterDisplayTexts&) = delete;

    ParameterDisplayMemory& memory() { return memory_; }
    const ParameterDisplayMemory& memory() const { return memory_; }

    const Texts& shown() const { return shown_; }
    void show(const PCMParameterKey& key, std::string text) { shown_[key] = std::move(text); }
    void forget(const PCMParameterKey& key) { shown_.erase(key); }
    void forgetShown() { shown_.clear(); }
    // The parameter's value moved away from what the device was asked: no shown text holds and
    // an answer for the old value is no longer taken for the parameter; the views hear soon.
    void valueMoved(uint8_t algorithmID, const PCMParameterKey& key);
    // The edited sound changed from `old` to `now`: the values that moved (or, on another
    // algorithm, the whole sound) no longer take the answers asked for before, and no shown text
    // holds. Nothing changes when no value moved.
    void soundChanged(const std::optional<PCMEffect>& old, const std::optional<PCMEffect>& now);

    // The edited values are the device's own (read from it, or confirmed written to it).
    bool valuesAreTheDevicesOwn() const { return valuesAreTheDevicesOwn_; }
    void setValuesAreTheDevicesOwn(bool own) { valuesAreTheDevicesOwn_ = own; }

    // The views read the texts again: now, or once after the throttle interval however often asked.
    void publishNow();
    void schedulePublication();

private:
    SessionContext& context_;
    std::function<void()> publish_;
    ParameterDisplayMemory memory_;
    Texts shown_;
    bool valuesAreTheDevicesOwn_ = false;
    bool publicationScheduled_ = false;
};

} // namespace ostrel
