#pragma once

#include "editor/catalog/PCMParameterKey.h"
#include "editor/catalog/ParameterDisplayDependencyCatalog.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ostrel {

// The device's display labels, remembered per exact value. A display reply names its parameter but
// not the value it describes, so every request is recorded with the generations current when it
// was made, and a reply is filed only when nothing that could change that label changed since.
class ParameterDisplayMemory {
public:
    struct DisplayKey {
        uint8_t algorithmID = 0;
        PCMParameterKey parameter;
        bool tempoMode = false;
        uint8_t lowByte = 0;
        uint8_t highByte = 0;
        friend bool operator==(const DisplayKey&, const DisplayKey&) = default;
    };
    struct DisplayKeyHash {
        size_t operator()(const DisplayKey& key) const noexcept;
    };

    // One request sent and not yet answered.
    struct Expectation {
        DisplayKey displayKey;
        std::optional<int> dependencyGeneration; // none for a display known to be independent
        int valueGeneration = 0;
        friend bool operator==(const Expectation&, const Expectation&) = default;
    };

    struct AcceptedLabel {
        DisplayKey key;
        bool stored = false;       // the label was remembered
        bool contradicted = false; // set aside: its fraction is not the tempo value asked for
        friend bool operator==(const AcceptedLabel&, const AcceptedLabel&) = default;
    };

    using Identity = ParameterDisplayDependencyCatalog::Identity;

    // A parameter's value changed: labels that may have changed with it are forgotten.
    void noteValueChange(uint8_t algorithmID, const PCMParameterKey& parameter);
    // A control moved the parameter through a patch: its remembered labels stop matching, while
    // the displays that depend on it keep theirs.
    void advanceValueGeneration(uint8_t algorithmID, const PCMParameterKey& parameter);
    // Registers a request; false when none should be sent (the label is known, or the parameter
    // already has a request in flight).
    bool expectLabel(const DisplayKey& key);
    // Nothing for a reply that no request is waiting for.
    std::optional<AcceptedLabel> acceptLabel(const std::string& label, uint8_t algorithmID,
                                             const PCMParameterKey& parameter);
    void dropExpectation(const DisplayKey& key);
    bool isAwaitingLabel(const DisplayKey& key) const;
    bool hasExpectation(const DisplayKey& key) const;
    // The value being waited for on this parameter, if any.
    std::optional<DisplayKey> expectsAnyLabel(uint8_t algorithmID, const PCMParameterKey& parameter) const;

    const std::unordered_map<DisplayKey, std::string, DisplayKeyHash>& labels() const { return labels_; }
    const std::vector<Expectation>& expectations() const { return expectations_; }
    const std::map<uint8_t, int>& dependencyGenerations() const { return dependencyGenerations_; }
    const std::unordered_map<Identity, int, ParameterDisplayDependencyCatalog::IdentityHash>& valueGenerations() const
    {
        return valueGenerations_;
    }
    const std::unordered_set<DisplayKey, DisplayKeyHash>& contradictedTempoRequests() const
    {
        return contradictedTempoRequests_;
    }

    friend bool operator==(const ParameterDisplayMemory&, const ParameterDisplayMemory&) = default;

private:
    std::optional<int> currentDependencyGeneration(const DisplayKey& key) const;
    int currentValueGeneration(const DisplayKey& key) const;
    bool isCurrent(const Expectation& expectation) const;

    std::unordered_map<DisplayKey, std::string, DisplayKeyHash> labels_;
    std::vector<Expectation> expectations_;
    std::map<uint8_t, int> dependencyGenerations_;
    std::unordered_map<Identity, int, ParameterDisplayDependencyCatalog::IdentityHash> valueGenerations_;
    std::unordered_set<DisplayKey, DisplayKeyHash> contradictedTempoRequests_;
};

} // namespace ostrel
