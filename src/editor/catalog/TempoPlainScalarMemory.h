#pragma once

#include "editor/catalog/PCMParameterKey.h"
#include "protocol/PCMEffect.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace ostrel {

// What the remembered plain values belong to: the algorithm being edited and the presets it came from.
struct TempoPlainScalarContext {
    std::optional<uint8_t> algorithmID;
    std::optional<std::string> loadedPresetID; // "bank:program"
    std::optional<std::string> basePresetID;
    std::optional<std::string> devicePresetID;

    friend bool operator==(const TempoPlainScalarContext&, const TempoPlainScalarContext&) = default;
};

struct TempoPlainScalarContextHash {
    size_t operator()(const TempoPlainScalarContext& context) const noexcept;
};

// One look at the session: its context, its effect, and whether a read or a creative action is
// replacing the effect right now.
struct TempoPlainScalarObservation {
    TempoPlainScalarContext context;
    std::optional<PCMEffect> effect;
    bool isResettingForLoad = false;

    friend bool operator==(const TempoPlainScalarObservation&, const TempoPlainScalarObservation&) = default;
};

// The plain (not tempo-linked) value of each parameter in the current editing context, so that a
// parameter switched into tempo mode and back returns to the value it had.
class TempoPlainScalarMemory {
public:
    TempoPlainScalarMemory() = default;
    TempoPlainScalarMemory(const TempoPlainScalarMemory&) = delete;
    TempoPlainScalarMemory& operator=(const TempoPlainScalarMemory&) = delete;

    void apply(const TempoPlainScalarObservation& observation);
    // The value to write when the user switches the parameter to tempo mode (true) or back to a
    // plain value; nothing when no plain value is known to return to.
    std::optional<PCMParameterValue> value(bool forTempoMode, const PCMParameterValue& current,
                                           const TempoPlainScalarContext& context, const PCMParameterKey& key);
    // After an explicit open or load: forget everything and take the loaded effect's plain values.
    void reset(const TempoPlainScalarContext& context, const std::optional<PCMEffect>& effect);

    const std::optional<TempoPlainScalarContext>& activeContext() const { return activeContext_; }
    const std::unordered_map<PCMParameterKey, uint16_t>& values() const { return values_; }

private:
    void switchContext(const TempoPlainScalarContext& context);
    void rememberPlainValues(const PCMEffect& effect);

    std::optional<TempoPlainScalarContext> activeContext_;
    std::unordered_map<PCMParameterKey, uint16_t> values_;
};

} // namespace ostrel
