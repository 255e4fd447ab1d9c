/*
 * Maps a header to a JSON object with one number per field; reading builds the whole header before
 * assigning, so an exception from a member leaves the target unchanged.
 */
#include "protocol/PCMSysExHeader.h"

#include "protocol/JSONFields.h"

#include <nlohmann/json.hpp>

namespace ostrel {

void to_json(nlohmann::json& j, const PCMSysExHeader& header)
{
    j = nlohmann::json{{"product", header.product}, {"deviceID", header.deviceID}, {"messageID", header.messageID}};
}

void from_json(const nlohmann::json& j, PCMSysExHeader& header)
{
    using namespace jsonfields;
    header = PCMSysExHeader{member(j, "product").get<PCMProductID>(), byte(member(j, "deviceID")),
                            byte(member(j, "messageID"))};
}

} // namespace ostrel
