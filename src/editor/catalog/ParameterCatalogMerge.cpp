// The catalog of the edited effect: the device map's records (or, without them, the built-in
// table) with what the device itself said about each parameter.

#include "editor/catalog/EditorParameterMetadata.h"

#include "platform/UnicodeText.h"
#include "protocol/PCM91Message.h"
#include "protocol/PCMEffect.h"

#include <algorithm>

namespace ostrel {
namespace {

// The device reports a parameter it does not run in this effect: flagged inactive, no range, or unnamed.
bool reportsUnused(const PCMParameterSpecification& specification)
{
    return (specification.flags & EditorParameterMetadata::inactiveFlag) != 0 || specification.maximumValue == 0 ||
           (trimmingWhitespaceAndNewlines(specification.rowName) == "?" &&
            trimmingWhitespaceAndNewlines(specification.parameterName) == "?");
}

} // namespace

std::vector<EditorParameterMetadata>
EditorParameterMetadata::catalog(const PCMEffect& effect,
                                 const std::unordered_map<PCMParameterKey, PCMParameterSpecification>& specifications,
                                 const std::vector<EditorParameterMetadata>& baseline)
{
    std::vector<EditorParameterMetadata> records;
    if (!baseline.empty()) {
        // The measured map keeps its names, ranges and list positions; the device can only say
        // that a parameter is not in use in this effect.
        records = baseline;
        for (auto& record : records) {
            const auto it = specifications.find(record.key);
            if (it != specifications.end() && reportsUnused(it->second)) {
                record.flags |= inactiveFlag;
                record.cameFromDevice = false;
                record.cameFromDeviceMap = true;
            }
        }
        sortInCatalogOrder(records);
        return records;
    }

    records = builtInCatalog(effect);
    std::vector<EditorParameterMetadata> fromDevice;
    fromDevice.reserve(specifications.size());
    for (const auto& [key, specification] : specifications)
        fromDevice.push_back(fromSpecification(specification));
    // Visit the device's records in address order, so the catalog does not depend on hashing.
    std::sort(fromDevice.begin(), fromDevice.end(), [](const auto& a, const auto& b) {
        return a.key.type != b.key.type ? a.key.type < b.key.type : a.key.offset < b.key.offset;
    });
    for (auto& record : fromDevice) {
        const auto same =
            std::find_if(records.begin(), records.end(), [&](const auto& r) { return r.key == record.key; });
        if (same != records.end())
            *same = std::move(record);
        else
            records.push_back(std::move(record));
    }
    sortInCatalogOrder(records);
    return records;
}

EditorParameterMetadata EditorParameterMetadata::fromSpecification(const PCMParameterSpecification& specification)
{
    return EditorParameterMetadata{PCMParameterKey{ostrel::rawValue(specification.type), specification.offset},
                                   specification.rowName,
                                   specification.parameterName,
                                   specification.maximumValue,
                                   specification.flags,
                                   specification.destinationListID,
                                   specification.destinationListIndex,
                                   true,
                                   false};
}

} // namespace ostrel
