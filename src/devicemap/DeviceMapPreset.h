/*
 * Describes a factory preset and its Soft Row slots as plain values that can be compared and
 * stored as JSON. A preset owns its rows in stored order, and visibleSoftRows derives the list to
 * show from them on each call.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace ostrel {

// What a factory preset's Soft Row slot shows.
enum class DeviceMapSoftRowState { parameter, customControl, empty, unresolved };

// rawText and fromRawText convert between a state and its JSON spelling, for example customControl
// and "custom-control".
std::string_view rawText(DeviceMapSoftRowState value);
bool fromRawText(std::string_view text, DeviceMapSoftRowState& value);
void to_json(nlohmann::json& j, DeviceMapSoftRowState value);
void from_json(const nlohmann::json& j, DeviceMapSoftRowState& value);

struct DeviceMapSoftRow {
    uint8_t slot = 0;
    DeviceMapSoftRowState state = DeviceMapSoftRowState::empty;
    // Absent means the file gave no value, which differs from a present 0. This holds for the
    // other optional members too.
    std::optional<uint8_t> row;
    std::optional<uint8_t> column;
    std::optional<uint8_t> customControlID;
    std::optional<std::string> customControlName;
    std::optional<std::string> label;

    friend bool operator==(const DeviceMapSoftRow&, const DeviceMapSoftRow&) = default;
};

void to_json(nlohmann::json& j, const DeviceMapSoftRow& value);
void from_json(const nlohmann::json& j, DeviceMapSoftRow& value);

// One factory preset.
struct DeviceMapPreset {
    uint8_t bank = 0;
    uint8_t program = 0;
    std::string name;
    uint8_t algorithmID = 0;
    // May hold empty slots and need not be sorted.
    std::vector<DeviceMapSoftRow> softRows;

    // The slots a view shows: every state but empty, by slot number, ties in stored order.
    std::vector<DeviceMapSoftRow> visibleSoftRows() const;

    friend bool operator==(const DeviceMapPreset&, const DeviceMapPreset&) = default;
};

void to_json(nlohmann::json& j, const DeviceMapPreset& value);
void from_json(const nlohmann::json& j, DeviceMapPreset& value);

} // namespace ostrel
