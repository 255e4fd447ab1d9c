/*
 * Holds two separate record trees: displays that depend on other parameters, grouped by algorithm,
 * and displays that do not, in one flat list. Each root carries a schema version, an ancestor
 * digest, counts and its list. The types are plain data with memberwise equality, and the to_json
 * and from_json pairs carry them to and from JSON.
 */
#pragma once

#include "devicemap/DeviceMapFactoryPresetParameterAddress.h"

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace ostrel {

// The counts are stored values, not computed from the lists: changing a vector leaves them as they
// were.
struct DeviceMapDisplayDependencyCounts {
    int64_t candidates = 0;
    int64_t influencedDisplays = 0;
    int64_t edges = 0;

    // A defaulted comparison takes in each member, so a field added later counts towards equality
    // without further work.
    friend bool operator==(const DeviceMapDisplayDependencyCounts&, const DeviceMapDisplayDependencyCounts&) = default;
};

// The forward declaration of json is enough here, since the hooks take it by reference; code that
// converts needs the full header.
void to_json(nlohmann::json& j, const DeviceMapDisplayDependencyCounts& value);
void from_json(const nlohmann::json& j, DeviceMapDisplayDependencyCounts& value);

// A parameter whose value changes another parameter's display.
struct DeviceMapDisplayInfluence {
    uint8_t type = 0;
    uint8_t offset = 0;
    std::string group;
    std::string name;

    // The braces fill the address by position, so type must come before offset.
    DeviceMapFactoryPresetParameterAddress address() const { return {type, offset}; }

    friend bool operator==(const DeviceMapDisplayInfluence&, const DeviceMapDisplayInfluence&) = default;
};

void to_json(nlohmann::json& j, const DeviceMapDisplayInfluence& value);
void from_json(const nlohmann::json& j, DeviceMapDisplayInfluence& value);

// A display whose text depends on other parameters, with those parameters.
struct DeviceMapDisplayDependency {
    uint8_t type = 0;
    uint8_t offset = 0;
    std::string group;
    std::string name;
    // Order matters to equality: the same influences listed in another order make the records
    // unequal.
    std::vector<DeviceMapDisplayInfluence> influencedBy;

    // Leaves the algorithm out. That is known only from the algorithmID of the
    // DeviceMapDisplayDependencyAlgorithm that holds this record, so addresses from different
    // algorithms can coincide.
    DeviceMapFactoryPresetParameterAddress address() const { return {type, offset}; }

    friend bool operator==(const DeviceMapDisplayDependency&, const DeviceMapDisplayDependency&) = default;
};

void to_json(nlohmann::json& j, const DeviceMapDisplayDependency& value);
void from_json(const nlohmann::json& j, DeviceMapDisplayDependency& value);

struct DeviceMapDisplayDependencyAlgorithm {
    uint8_t algorithmID = 0;
    std::vector<DeviceMapDisplayDependency> displays;

    friend bool operator==(const DeviceMapDisplayDependencyAlgorithm&,
                           const DeviceMapDisplayDependencyAlgorithm&) = default;
};

void to_json(nlohmann::json& j, const DeviceMapDisplayDependencyAlgorithm& value);
void from_json(const nlohmann::json& j, DeviceMapDisplayDependencyAlgorithm& value);

struct DeviceMapDisplayDependencies {
    // The initial zeros here and in the other records give a default-constructed record definite
    // values before from_json fills it.
    int64_t schemaVersion = 0;
    std::string ancestorDeviceMapSHA256;
    DeviceMapDisplayDependencyCounts counts;
    std::vector<DeviceMapDisplayDependencyAlgorithm> algorithms;

    friend bool operator==(const DeviceMapDisplayDependencies&, const DeviceMapDisplayDependencies&) = default;
};

void to_json(nlohmann::json& j, const DeviceMapDisplayDependencies& value);
void from_json(const nlohmann::json& j, DeviceMapDisplayDependencies& value);

struct DeviceMapIndependentDisplayCounts {
    int64_t parameters = 0;
    int64_t factoryMatches = 0;
    int64_t factoryMismatches = 0;

    friend bool operator==(const DeviceMapIndependentDisplayCounts&,
                           const DeviceMapIndependentDisplayCounts&) = default;
};

void to_json(nlohmann::json& j, const DeviceMapIndependentDisplayCounts& value);
void from_json(const nlohmann::json& j, DeviceMapIndependentDisplayCounts& value);

// A display verified to follow from its parameter's own value only.
struct DeviceMapIndependentDisplay {
    // Unlike a dependency, each entry names its algorithm itself, because the list that holds it
    // is not grouped.
    uint8_t algorithmID = 0;
    uint8_t type = 0;
    uint8_t offset = 0;
    std::string group;
    std::string name;
    uint16_t maximum = 0;
    int64_t factoryMatches = 0;

    friend bool operator==(const DeviceMapIndependentDisplay&, const DeviceMapIndependentDisplay&) = default;
};

void to_json(nlohmann::json& j, const DeviceMapIndependentDisplay& value);
void from_json(const nlohmann::json& j, DeviceMapIndependentDisplay& value);

// Has the same outline as DeviceMapDisplayDependencies, but its counts are of another type and its
// list is called parameters, so the two are not interchangeable.
struct DeviceMapIndependentDisplays {
    int64_t schemaVersion = 0;
    std::string ancestorDeviceMapSHA256;
    DeviceMapIndependentDisplayCounts counts;
    std::vector<DeviceMapIndependentDisplay> parameters;

    friend bool operator==(const DeviceMapIndependentDisplays&, const DeviceMapIndependentDisplays&) = default;
};

void to_json(nlohmann::json& j, const DeviceMapIndependentDisplays& value);
void from_json(const nlohmann::json& j, DeviceMapIndependentDisplays& value);

} // namespace ostrel
