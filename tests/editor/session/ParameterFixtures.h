#pragma once

#include "editor/catalog/EditorParameterMetadata.h"
#include "protocol/PCMEffect.h"
#include "protocol/PCMPatch.h"

#include <cstdint>
#include <string>
#include <vector>

// Parameters and patches as the session and live tests arrange them (no session needed).
namespace ostrel::sessiontest {

// A parameter whose range the device map measured.
inline EditorParameterMetadata measured(uint8_t type, int offset, uint16_t maximum, std::string name = "Level",
                                        uint8_t flags = 0, uint8_t listID = 0, uint16_t listIndex = 0)
{
    EditorParameterMetadata m;
    m.key = {type, offset};
    m.rowName = "Row";
    m.parameterName = std::move(name);
    m.maximumValue = maximum;
    m.flags = flags;
    m.destinationListID = listID;
    m.destinationListIndex = listIndex;
    m.cameFromDeviceMap = true;
    return m;
}

inline PCMParameterValue plain(uint16_t value)
{
    return PCMParameterValue::fromAbsoluteValue(value);
}

// Custom control 1 driving the parameter at Type 1 offset 12 through list 3, index 7.
inline void connect(PCMPatch& patch, std::vector<uint8_t> positions = {0, 127})
{
    patch.isConnected = true;
    patch.sourceIndex = 158;
    patch.destinationListID = 3;
    patch.destinationListIndex = 7;
    patch.pointCount = uint8_t(positions.size());
    for (size_t i = 0; i < positions.size(); ++i)
        patch.points[i] = {positions[i], uint16_t(100 * i)};
}

} // namespace ostrel::sessiontest
