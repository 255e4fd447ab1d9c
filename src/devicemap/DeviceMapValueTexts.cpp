// Offline value texts: what the device's display would show for a raw value, from the measured
// tables, but only where the text cannot depend on anything else and the evidence is sound.
#include "devicemap/DeviceMap.h"

namespace ostrel {

std::optional<DeviceMapValueTextTable> DeviceMap::valueTextTable(uint8_t algorithmID, PCMParameterType type,
                                                                 uint8_t offset, bool allowProvisionalDependent) const
{
    if (valueTextStatus_.isDegraded())
        return std::nullopt;
    const auto algorithm = algorithmsByID_.find(algorithmID);
    if (algorithm == algorithmsByID_.end())
        return std::nullopt;
    const auto* parameter = algorithm->second->findParameter(rawValue(type), offset);
    if (!parameter || parameter->isInactive() || parameter->isUnknown())
        return std::nullopt;
    if (!allowProvisionalDependent) {
        if (parameter->displayClass == DeviceMapDisplayClass::dependent &&
            !isVerifiedIndependent(algorithmID, type, offset))
            return std::nullopt;
        if (!displayInfluencers(algorithmID, type, offset).empty())
            return std::nullopt;
    }
    if (parameter->group == "Tempo" && parameter->name == "Rate") {
        // One measured table serves the Tempo Rate of every algorithm with the same range.
        if (!document_)
            return std::nullopt;
        for (const auto& table : document_->valueText.tables)
            if (table.group == "Tempo" && table.name == "Rate" && table.isConstantForFactoryPresets() &&
                table.maximum == parameter->maximum && permitsOfflineDisplay(table.evidence))
                return table;
        return std::nullopt;
    }
    if (parameter->isTempoCapable())
        return std::nullopt;
    const auto table =
        tablesByKey_.find(ValueTableKey{algorithmID, parameter->group, parameter->name, parameter->maximum});
    if (table == tablesByKey_.end())
        return std::nullopt;
    if (permitsOfflineDisplay(table->second->evidence) || isVerifiedIndependent(algorithmID, type, offset))
        return *table->second;
    return std::nullopt;
}

std::optional<std::string> DeviceMap::valueText(uint8_t algorithmID, PCMParameterType type, uint8_t offset,
                                                uint16_t value, bool allowProvisionalDependent) const
{
    const auto table = valueTextTable(algorithmID, type, offset, allowProvisionalDependent);
    if (!table)
        return std::nullopt;
    return table->text(value);
}

} // namespace ostrel
