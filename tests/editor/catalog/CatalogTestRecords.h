/*
 * Builds parameter records for the catalog tests, with defaults for a device map record of range 0
 * to 100, so that a test spells out only what it checks.
 */
#pragma once

#include "editor/catalog/EditorParameterMetadata.h"

#include <string>

namespace ostrel::testing {

enum class Source { builtIn, device, deviceMap };

// One parameter record, named as the device would name it.
inline EditorParameterMetadata record(uint8_t type, int offset, std::string row, std::string name,
                                      uint16_t maximum = 100, Source source = Source::deviceMap, uint8_t flags = 0,
                                      uint8_t list = 0, uint16_t index = 0)
{
    // The last two fields tell the source: one of them is true for a device or device map record,
    // and a built-in record has both false.
    return EditorParameterMetadata{PCMParameterKey{type, offset},
                                   std::move(row),
                                   std::move(name),
                                   maximum,
                                   flags,
                                   list,
                                   index,
                                   source == Source::device,
                                   source == Source::deviceMap};
}

} // namespace ostrel::testing
