/*
 * Writes and reads patches and their curve points as JSON objects. Each of the two types has one
 * template reader behind both its nlohmann and its QuickValue entry point, so the two routes look
 * up the same keys. The curve's shape is not checked here; PCMEffectCodec does that when the
 * effect is encoded.
 */
#include "protocol/PCMPatch.h"

#include "protocol/JSONFields.h"
#include "protocol/QuickJSON.h"

#include <nlohmann/json.hpp>

namespace ostrel {

void to_json(nlohmann::json& j, const PCMStoredPatchPoint& point)
{
    j = nlohmann::json{{"position", point.position}, {"value", point.value}};
}

namespace {

template <class Json> PCMStoredPatchPoint readPoint(const Json& j)
{
    using namespace jsonfields;
    // The braces fill the struct by member order, so position must stay ahead of value as in its
    // declaration.
    return PCMStoredPatchPoint{byte(member(j, "position")), word(member(j, "value"))};
}

template <class Json> PCMPatch readPatch(const Json& j)
{
    using namespace jsonfields;
    PCMPatch result;
    // Taken from the JSON, not from the patch's place in its array. The encoder goes by array
    // order and does not write the id.
    result.id = machineInteger(member(j, "id"));
    result.isConnected = boolean(member(j, "isConnected"));
    result.tempoMode = boolean(member(j, "tempoMode"));
    result.sourceIndex = byte(member(j, "sourceIndex"));
    result.destinationListID = byte(member(j, "destinationListID"));
    result.destinationListIndex = word(member(j, "destinationListIndex"));
    // Not compared with the length of points: a count of 9 or a list of three points loads here
    // and is refused only by encode.
    result.pointCount = byte(member(j, "pointCount"));
    result.points = recordArray<PCMStoredPatchPoint>(member(j, "points"));
    return result;
}

} // namespace

void from_json(const nlohmann::json& j, PCMStoredPatchPoint& point)
{
    point = readPoint(j);
}

void readQuickly(const jsonfields::QuickValue& j, PCMStoredPatchPoint& point)
{
    point = readPoint(j);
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
    patch = readPatch(j);
}

void readQuickly(const jsonfields::QuickValue& j, PCMPatch& patch)
{
    patch = readPatch(j);
}

} // namespace ostrel
