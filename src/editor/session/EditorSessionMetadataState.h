#pragma once

#include "editor/catalog/PCMParameterKey.h"
#include "editor/catalog/ParameterDisplayMemory.h"
#include "protocol/PCM91Message.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

namespace ostrel {

// A Soft Row position's parameter as the Soft Row views last resolved it.
struct SoftRowMetadataCacheValue {
    std::optional<PCMParameterKey> key;
    std::string name;
    friend bool operator==(const SoftRowMetadataCacheValue&, const SoftRowMetadataCacheValue&) = default;
};

// Parameter metadata learnt from the device and the display texts of values.
struct EditorSessionMetadataState {
    std::unordered_map<PCMParameterKey, PCMParameterSpecification, PCMParameterKeyHash> parameterSpecifications;
    ParameterDisplayMemory parameterDisplayMemory;
    std::unordered_map<PCMParameterKey, std::string, PCMParameterKeyHash> parameterDisplays;
    std::map<uint8_t, SoftRowMetadataCacheValue> softRowMetadataCache;
    std::map<std::string, SoftRowMetadataCacheValue> mappedSoftRowMetadataCache;
    bool usesFactoryContentFromDeviceMap = true;
    bool usesPhaseTTempoTexts = true;
    bool usesDisplayFormulaTexts = true;
};

} // namespace ostrel
