#pragma once

#include <cstdint>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace ostrel {
namespace jsonfields {
class QuickValue;
}

// One breakpoint of a patch's transfer curve; its position on the source axis is its identity.
struct PCMStoredPatchPoint {
    uint8_t position = 0;
    uint16_t value = 0;

    uint8_t id() const { return position; }

    friend bool operator==(const PCMStoredPatchPoint&, const PCMStoredPatchPoint&) = default;
};

// One of the effect's ten Dynamic MIDI patches: a control source routed to a parameter through a
// curve. The effect always stores eight points; the first pointCount are the active curve, the
// rest are kept as the device stored them. The binary form, not assignment, checks the shape:
// exactly eight points, pointCount at most 8, and strictly rising active positions when connected.
struct PCMPatch {
    static constexpr int storedPointCount = 8;

    int id = 0; // slot 0-9
    bool isConnected = false;
    bool tempoMode = false;
    uint8_t sourceIndex = 0;
    uint8_t destinationListID = 0;
    uint16_t destinationListIndex = 0;
    uint8_t pointCount = 0;
    std::vector<PCMStoredPatchPoint> points;

    friend bool operator==(const PCMPatch&, const PCMPatch&) = default;
};

void to_json(nlohmann::json& j, const PCMStoredPatchPoint& point);
void from_json(const nlohmann::json& j, PCMStoredPatchPoint& point);
void readQuickly(const jsonfields::QuickValue& j, PCMStoredPatchPoint& point);
void to_json(nlohmann::json& j, const PCMPatch& patch);
void from_json(const nlohmann::json& j, PCMPatch& patch);
void readQuickly(const jsonfields::QuickValue& j, PCMPatch& patch);

} // namespace ostrel
