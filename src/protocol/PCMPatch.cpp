#include "protocol/PCMPatch.h"

#include "protocol/JSONFields.h"

#include <nlohmann/json.hpp>

namespace ostrel {

void to_json(nlohmann::json& j, const PCMStoredPatchPoint& point)
{
    j = nlohmann::json{{"position", point.position}, {"value", point.value}};
}

void from_json(const nlohmann::json& j, PCMStoredPatchPoint& point)
{
    using namespace jsonfields;
    point = PCMStoredPatchPoint{byte(member(j, "position")), word(member(j, "value"))};
}

void to_json(nlohmann::json& j, const PCMPatch& patch)
{
    j = nlohmann::json{{"id", patch.id},
                       {"isConnected", patch.isConnected},
                       {"tempoMode", patch.tempoMode},
                       {"sourceIndex", patch.sourceIndex},
                       {"destinationListID", patch.destinationListID},
                       {"destinationListIndex", patch.destinationListIndex},
                       {"pointCount", patch.pointCount},
                       {"points", patch.points}};
}

void from_json(const nlohmann::json& j, PCMPatch& patch)
{
    using namespace jsonfields;
    PCMPatch result;
    result.id = machineInteger(member(j, "id"));
    result.isConnected = boolean(member(j, "isConnected"));
    result.tempoMode = boolean(member(j, "tempoMode"));
    result.sourceIndex = byte(member(j, "sourceIndex"));
    result.destinationListID = byte(member(j, "destinationListID"));
    result.destinationListIndex = word(member(j, "destinationListIndex"));
    result.pointCount = byte(member(j, "pointCount"));
    result.points = recordArray<PCMStoredPatchPoint>(member(j, "points"));
    patch = std::move(result);
}

} // namespace ostrel
