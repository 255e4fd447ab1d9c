#pragma once

#include "ReadingTestSupport.h"
#include "link/wired/LinkOf.h"
#include "MetadataOf.h"

#include "editor/session/metadata/Metadata.h"
#include "editor/session/metadata/MetadataContext.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"
#include <cstdint>
#include <string>
#include <vector>

namespace ostrel::sessiontest {

// A session in the middle of a metadata discovery: an effect, a discovery token and the route the
// discovery captured. The device stays silent; each test answers for it.
struct DiscoveryHarness : ReadingHarness {
    UUID token;

    explicit DiscoveryHarness(uint8_t algorithm = 1, uint8_t deviceID = 0)
    {
        device.dropNextReplies(1 << 30);
        auto& s = this->s();
        viewOf(s).setDeviceID(deviceID);
        s.setEffect(effectNamed("Metadata", algorithm));
        // Setting the Device ID and the effect forgot what the device had told: the reply
        // quarantine that follows is over before the discovery begins.
        advance(1);
        token = s.makeToken();
        DiscoveryOf(s).setToken(token);
        DiscoveryOf(s).setRoute(
            VerboseSuppressionRoute{ProductProofOf(s).wireProduct(), deviceID,
                                    wire->selectedSourceID(), wire->selectedDestinationID()});
        DiscoveryOf(s).setExpectedAlgorithm(algorithm);
        partsOf(s).metadata.context().setLive(
            partsOf(s).metadata.context().forReply(ProductProofOf(s).wireProduct(), deviceID));
    }

    // The data requests sent for one message, in order.
    std::vector<std::vector<uint8_t>> requests(uint8_t messageID) const
    {
        std::vector<std::vector<uint8_t>> result;
        for (const auto& m : wire->sentSysEx())
            if (m.size() > 6 && m[4] == 0x7F && m[5] == messageID)
                result.push_back(m);
        return result;
    }
    size_t requestCount(uint8_t messageID) const { return requests(messageID).size(); }
    // The first request parameter of the newest request of a kind.
    int lastRequestParameter(uint8_t messageID, size_t index = 0) const
    {
        const auto all = requests(messageID);
        return all.empty() ? -1 : all.back()[6 + index];
    }

    // Each Parameter Display request's offset, in order.
    std::vector<int> requestedOffsets() const
    {
        std::vector<int> offsets;
        for (const auto& m : requests(0x17))
            offsets.push_back(m[7]);
        return offsets;
    }

    PCMSysExHeader header(uint8_t messageID, uint8_t deviceID = 0) const
    {
        return {ProductProofOf(*session).wireProduct(), deviceID, messageID};
    }
};

inline PCMParameterSpecification specification(const PCMSysExHeader& header, uint8_t type, uint8_t offset,
                                               uint16_t maximum = 100, uint8_t flags = 0)
{
    PCMParameterSpecification s;
    s.header = header;
    s.type = *pcmParameterTypeFromRaw(type);
    s.offset = offset;
    s.flags = flags;
    s.rowName = "Row";
    s.parameterName = "Parameter " + std::to_string(offset);
    s.maximumValue = maximum;
    return s;
}

} // namespace ostrel::sessiontest
