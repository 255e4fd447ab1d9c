// The source selectors of an algorithm: two effects whose selectors hold equivalent source codes
// sound the same, so the session folds those codes before it compares effects.

#include "editor/catalog/CatalogDeviceMap.h"
#include "editor/catalog/EditorParameterMetadata.h"

#include "platform/UnicodeText.h"

#include <algorithm>

namespace ostrel {

std::vector<int> EditorParameterMetadata::controlSourceKeys(uint8_t algorithmID)
{
    return controlSourceKeys(algorithmID, *CatalogDeviceMap::shared());
}

std::vector<int> EditorParameterMetadata::controlSourceKeys(uint8_t algorithmID, const CatalogDeviceMap& deviceMap)
{
    std::vector<int> offsets;
    const auto algorithm = deviceMap.algorithm(algorithmID);
    if (!algorithm)
        return offsets;
    const auto& names = parameter_catalog_tables::sourceSelectorNames();
    for (const auto& parameter : algorithm->parameters) {
        if (parameter.type != 2 || parameter.maximum != 255)
            continue;
        if (std::find(names.begin(), names.end(), trimmingSpaces(parameter.name)) != names.end())
            offsets.push_back(parameter.offset);
    }
    return offsets;
}

} // namespace ostrel
