#pragma once

#include "editor/catalog/EditorParameterMetadata.h"
#include "emulator/VOR91Emulator.h"

#include <cstdint>
#include <initializer_list>

namespace ostrel {

// The device describes every parameter of the effect's algorithm (0x16), as a real VOR 91 does;
// undescribed, each slot the discovery asks for is declined, and every decline costs the discovery
// a quiet wait before its next request. A later call describes the keys it shares with an earlier
// one anew. Header only: its users link the editor's catalogue, the support library does not.
inline void describeEveryParameter(VOR91Emulator& device, const PCMEffect& effect)
{
    for (const auto& entry : EditorParameterMetadata::builtInCatalog(effect)) {
        const auto type = pcmParameterTypeFromRaw(entry.key.type);
        if (!type || *type == PCMParameterType::system)
            continue;
        auto& described = device.parameterSpecifications[{*type, entry.key.offset}];
        described.type = *type;
        described.offset = uint8_t(entry.key.offset);
        described.rowName = entry.rowName.substr(0, 12); // the wire's fixed fields
        described.parameterName = entry.parameterName.substr(0, 12);
        described.maximumValue = entry.maximumValue;
    }
}

// The device describes the Type 1 parameters at these offsets as "Reverb" "Size" of range 0-100,
// whatever it said of them before.
inline void describeType1(VOR91Emulator& device, std::initializer_list<uint8_t> offsets)
{
    for (const uint8_t offset : offsets) {
        PCMParameterSpecification range;
        range.type = PCMParameterType::patchable;
        range.offset = offset;
        range.rowName = "Reverb";
        range.parameterName = "Size";
        range.maximumValue = 100;
        device.parameterSpecifications[{PCMParameterType::patchable, offset}] = range;
    }
}

} // namespace ostrel
