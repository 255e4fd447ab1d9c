#include "editor/session/EditorSession.h"

#include "protocol/PCM91SysEx.h"

#include <algorithm>
#include <array>

namespace ostrel {
namespace {

// The messages a device sends that can prove which model answers on the route.
constexpr std::array<uint8_t, 15> proofMessageIDs{0x00, 0x01, 0x02, 0x08, 0x0B, 0x12, 0x13, 0x15,
                                                  0x16, 0x17, 0x1A, 0x1C, 0x23, 0x24, 0x7C};

bool isProofMessageID(uint8_t id)
{
    return std::find(proofMessageIDs.begin(), proofMessageIDs.end(), id) != proofMessageIDs.end();
}

const MIDIEndpointDescriptor* onlineEndpoint(const std::vector<MIDIEndpointDescriptor>& endpoints,
                                             const std::string& id)
{
    for (const auto& endpoint : endpoints)
        if (endpoint.id == id && !endpoint.isOffline)
            return &endpoint;
    return nullptr;
}

} // namespace

CreativeProductProofRouteClass EditorSession::currentProductProofRouteClass() const
{
    if (const auto& forced = routeProof.creativeProductProofRouteClassOverride)
        return *forced;
    const auto sourceID = transport->selectedSourceID();
    const auto destinationID = transport->selectedDestinationID();
    if (!sourceID || !destinationID)
        return CreativeProductProofRouteClass::other;
    const auto sources = transport->sources();
    const auto destinations = transport->destinations();
    const auto* source = onlineEndpoint(sources, *sourceID);
    const auto* destination = onlineEndpoint(destinations, *destinationID);
    if (!source || !destination || !source->isYamahaMDBT01() || !destination->isYamahaMDBT01())
        return CreativeProductProofRouteClass::other;
    if (source->isDirectBluetooth && destination->isDirectBluetooth)
        return CreativeProductProofRouteClass::directMDBT01;
    if (source->isDirectBluetooth || destination->isDirectBluetooth)
        return CreativeProductProofRouteClass::mixedMDBT01;
    return CreativeProductProofRouteClass::coreMIDIMDBT01;
}

PCMProductID EditorSession::wireProduct() const
{
    if (const auto& current = effect(); current && current->algorithmID > 4)
        return PCMProductID::pcm91; // an algorithm only a VOR 91 has
    const auto& c = routeProof;
    if (c.creativeRandomProductProofRouteKey == selectedRouteKey() && c.confirmedLiveProductForCreativeRandom)
        return *c.confirmedLiveProductForCreativeRandom;
    return sourceProduct();
}

std::optional<PCMSysExHeader> EditorSession::productProofHeader(std::span<const uint8_t> bytes)
{
    if (bytes.size() < 6 || bytes.front() != 0xF0 || bytes.back() != 0xF7 ||
        bytes[1] != PCM91SysEx::lexiconManufacturerID)
        return std::nullopt;
    const uint8_t productByte = bytes[2];
    const uint8_t device = bytes[3];
    const uint8_t messageID = bytes[4];
    const auto product = pcmProductIDFromRaw(productByte);
    if (!product || device >= 0x80)
        return std::nullopt;
    if (deviceID() != 127 && device != deviceID() && device != 127)
        return std::nullopt;
    // A VOR 91 also answers in the PCM 90 format, so of those only its dumps say which it is.
    if (!isProofMessageID(messageID) || (*product == PCMProductID::pcm90 && messageID != 0x02))
        return std::nullopt;
    // The editor's own message coming back through a MIDI loop proves nothing.
    const auto& c = routeProof;
    if (c.productProofOutboundRoute == selectedRouteKey()) {
        const auto sent = c.recentProductProofOutbound.find(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        if (sent != c.recentProductProofOutbound.end() && sent->second > mainQueue().now())
            return std::nullopt;
    }
    if (messageID == PCM91SysEx::programChangeMessageID && bytes.size() == 8 &&
        wasRecentlySelectedByApp(bytes[5], bytes[6]))
        return std::nullopt;
    if (messageID == PCM91SysEx::displayMessageID) {
        if (bytes.size() != 46)
            return std::nullopt;
        for (size_t i = 5; i <= 44; ++i)
            if (bytes[i] < 0x20 || bytes[i] > 0x7F)
                return std::nullopt;
    }
    return PCMSysExHeader{*product, device, messageID};
}

void EditorSession::recordProductProof(PCMProductID product)
{
    auto& c = routeProof;
    const auto source = transport->selectedSourceID();
    const auto destination = transport->selectedDestinationID();
    if (!source || !destination)
        return;
    const auto route = selectedRouteKey();
    // A VOR 91 also answers in the PCM 90 format: once proven, it stays proven on this route.
    const bool provenVOR91 = c.confirmedLiveProductForCreativeRandom == PCMProductID::pcm91 &&
                             c.creativeRandomProductProofRouteKey == route &&
                             c.creativeRandomProductProofDeviceID == deviceID();
    if (!provenVOR91) {
        c.confirmedLiveProductForCreativeRandom = product;
        c.creativeRandomProductProofRouteKey = route;
        c.creativeRandomProductProofRouteClass = currentProductProofRouteClass();
        c.creativeRandomProductProofSourceID = source;
        c.creativeRandomProductProofDestinationID = destination;
        c.creativeRandomProductProofDeviceID = deviceID();
        if (product == PCMProductID::pcm90)
            return;
    }
    canonicalizeLiveMetadataProduct();
}

void EditorSession::canonicalizeLiveMetadataProduct()
{
    auto& m = metadata;
    const auto& context = m.liveParameterMetadataContext;
    const auto& current = effect();
    if (!isLivePCM91Proven() || !context || context->product != PCMProductID::pcm90 || !current ||
        current->algorithmID != context->algorithmID || context->deviceID != uint8_t(std::clamp(deviceID(), 0, 255)) ||
        context->sourceID != transport->selectedSourceID() ||
        context->destinationID != transport->selectedDestinationID())
        return;
    const LiveParameterMetadataContext old = *context;
    LiveParameterMetadataContext renamed = old;
    renamed.product = PCMProductID::pcm91;
    m.liveParameterMetadataContext = renamed;
    if (m.completedParameterMetadataContext == old)
        m.completedParameterMetadataContext = renamed;
    softRowDisplays_.renameLateContext(old, renamed);
    specifications_.renameLateContext(old, renamed);
    auto& route = m.metadataReadRoute;
    if (route && route->product == PCMProductID::pcm90 && route->deviceID == old.deviceID &&
        route->sourceID == old.sourceID && route->destinationID == old.destinationID) {
        route->product = PCMProductID::pcm91;
        // The Soft Row passes in flight expect their answers in the proven product too.
        softRows_.adoptProduct(PCMProductID::pcm91);
        customNames_.adoptProduct(PCMProductID::pcm91);
    }
    log("Retained live parameter metadata while canonicalizing its product from 0x08 to 0x11");
}

void EditorSession::recordOutgoingSysEx(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < 6)
        return;
    const uint8_t product = bytes[2];
    const uint8_t messageID = bytes[4];
    if ((product != 0x11 && messageID != 0x02) || !isProofMessageID(messageID))
        return;
    auto& c = routeProof;
    const auto route = selectedRouteKey();
    if (c.productProofOutboundRoute != route) {
        c.recentProductProofOutbound.clear();
        c.productProofOutboundRoute = route;
    }
    const Seconds now = mainQueue().now();
    if (now - c.productProofOutboundPrunedAt >= 1.0) {
        std::erase_if(c.recentProductProofOutbound, [&](const auto& entry) { return entry.second <= now; });
        c.productProofOutboundPrunedAt = now;
    }
    c.recentProductProofOutbound[bytes] = now + 10.0;
}

bool EditorSession::wasRecentlySelectedByApp(uint8_t bank, uint8_t program)
{
    auto& selections = reading.recentAppProgramSelections;
    const Seconds now = mainQueue().now();
    std::erase_if(selections, [&](const RecentAppProgramSelection& s) { return s.expiresAt < now; });
    return std::any_of(selections.begin(), selections.end(),
                       [&](const RecentAppProgramSelection& s) { return s.bank == bank && s.program == program; });
}

} // namespace ostrel
