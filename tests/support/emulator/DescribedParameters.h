#pragma once

#include "editor/catalog/EditorParameterMetadata.h"
#include "emulator/VOR91Emulator.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>

namespace ostrel {

// Every parameter of the effect's algorithm, as the device describes it, into `table`.
inline void describeEveryParameterIn(std::map<std::pair<PCMParameterType, int>, PCMParameterSpecification>& table,
                                     const PCMEffect& effect)
{
    for (const auto& entry : EditorParameterMetadata::builtInCatalog(effect)) {
        const auto type = pcmParameterTypeFromRaw(entry.key.type);
        if (!type || *type == PCMParameterType::system)
            continue;
        auto& described = table[{*type, entry.key.offset}];
        described.type = *type;
        described.offset = uint8_t(entry.key.offset);
        described.rowName = entry.rowName.substr(0, 12); // the wire's fixed fields
        described.parameterName = entry.parameterName.substr(0, 12);
        described.maximumValue = entry.maximumValue;
    }
}

// The device describes every parameter of the effect's algorithm (0x16), as a real VOR 91 does;
// undescribed, each slot the discovery asks for is declined, and every decline costs the discovery
// a quiet wait before its next request. A later call describes the keys it shares with an earlier
// one anew. Header only: its users link the editor's catalogue, the support library does not.
inline void describeEveryParameter(VOR91Emulator& device, const PCMEffect& effect)
{
    describeEveryParameterIn(device.parameterSpecifications, effect);
}

// The device describes the parameters of the effect's algorithm, from that algorithm's own table,
// whenever it runs that algorithm.
inline void describeEveryParameterOfItsAlgorithm(VOR91Emulator& device, const PCMEffect& effect)
{
    describeEveryParameterIn(device.algorithmParameterSpecifications[effect.algorithmID], effect);
}

// The device describes the parameter of this type at `offset` under these names, of range 0 to
// `maximum`, whatever it said of it before.
inline void describeParameter(VOR91Emulator& device, PCMParameterType type, int offset, const std::string& row,
                              const std::string& name, uint16_t maximum = 100)
{
    PCMParameterSpecification range;
    range.type = type;
    range.offset = uint8_t(offset);
    range.rowName = row;
    range.parameterName = name;
    range.maximumValue = maximum;
    device.parameterSpecifications[{type, offset}] = range;
}

// The device describes the Type 1 parameters at these offsets as "Reverb" "Size" of range 0-100,
// whatever it said of them before.
inline void describeType1(VOR91Emulator& device, std::initializer_list<uint8_t> offsets)
{
    for (const uint8_t offset : offsets)
        describeParameter(device, PCMParameterType::patchable, offset, "Reverb", "Size");
}

} // namespace ostrel
