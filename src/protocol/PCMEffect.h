#pragma once

#include "protocol/PCMCustomControl.h"
#include "protocol/PCMParameterValue.h"
#include "protocol/PCMPatch.h"

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace ostrel {
namespace jsonfields {
class QuickValue;
}

// One complete effect as the device stores it: algorithm, name, keywords, Soft Row, every
// parameter value, the ten patches, the four custom controls and ADJUST. The record checks
// nothing; the 1168-byte binary form (PCMEffectCodec) requires the array lengths below.
struct PCMEffect {
    static constexpr int byteCount = 1168;
    static constexpr int keywordCount = 4;
    static constexpr int softRowSlotCount = 10;
    static constexpr int type2ParameterCount = 32;
    static constexpr int type1ParameterCount = 86;
    static constexpr int patchCount = 10;
    static constexpr int customControlCount = 4;

    static constexpr uint8_t validFlag = 0x01;
    static constexpr uint8_t compressedFlag = 0x80;

    uint8_t algorithmID = 0;
    uint8_t editMatrixPosition = 0; // column in the high four bits, row in the low four
    uint8_t flags = 0;              // bit 0 valid, bit 7 compressed; other bits kept as stored
    std::string name;
    std::vector<uint8_t> keywordIndices;
    std::vector<uint8_t> softRowAssignments; // matrix positions, or 0xE0-0xE3 for custom controls 1-4
    std::vector<uint16_t> type2Parameters;
    std::vector<PCMParameterValue> type1Parameters;
    std::vector<PCMPatch> patches;
    std::vector<PCMCustomControl> customControls;
    PCMCustomControl adjust;

    bool isValid() const { return (flags & validFlag) != 0; }
    bool isCompressed() const { return (flags & compressedFlag) != 0; }
    uint8_t editColumn() const { return uint8_t(editMatrixPosition >> 4); }
    uint8_t editRow() const { return uint8_t(editMatrixPosition & 0x0F); }

    // What an empty user register holds: every field zero or empty, ten unconnected patches of
    // eight zero points, controls 0-3 and ADJUST (id 4) with empty texts.
    static PCMEffect emptyRegister();

    friend bool operator==(const PCMEffect&, const PCMEffect&) = default;
};

// Every key is required; unknown keys are ignored. Array lengths are not checked here.
void to_json(nlohmann::json& j, const PCMEffect& effect);
void from_json(const nlohmann::json& j, PCMEffect& effect);
// The same, from a quick reading (protocol/QuickJSON.h).
void readQuickly(const jsonfields::QuickValue& j, PCMEffect& effect);

} // namespace ostrel
