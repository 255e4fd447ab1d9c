/*
 * Keeps track of which product has answered on the selected MIDI route, so that requests can name
 * the right one. proofHeader sifts an arriving message and returns a header if it counts as
 * evidence, while record stores a product with the route key, both endpoints, the route class and
 * the configured Device ID. The queries compare that stored key with the current selection, so a
 * proof stops counting once the selection moves. recordOutgoing has to see requests as they leave,
 * because proofHeader uses that memory to reject their echoes. After a route change,
 * handOffToSelectedRoute re-keys the proof or drops it.
 */
#include "editor/session/link/ProductProof.h"

#include "devicemap/DeviceMap.h"
#include "editor/session/link/LinkHost.h"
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

} // namespace

ProductProof::ProductProof(SessionContext& context, DeviceLink& link, LinkHost& host)
    : context_(context), link_(link), host_(host)
{
}

// The number of changed ends must fit the move. Going from direct to the system ports replaces
// both ends, so a change of the source alone is refused there, while a move into or out of the
// mixed class needs exactly one changed end. With neither end changed the result is false for
// every pair of classes.
bool ProductProof::isMDBT01Handoff(CreativeProductProofRouteClass from, CreativeProductProofRouteClass to,
                                   bool sourceChanged, bool destinationChanged)
{
    using Class = CreativeProductProofRouteClass;
    const bool one = sourceChanged != destinationChanged;
    const bool both = sourceChanged && destinationChanged;
    switch (from) {
    case Class::directMDBT01: return (to == Class::mixedMDBT01 && one) || (to == Class::coreMIDIMDBT01 && both);
    case Class::mixedMDBT01: return (to == Class::directMDBT01 || to == Class::coreMIDIMDBT01) && one;
    case Class::coreMIDIMDBT01: return (to == Class::directMDBT01 && both) || (to == Class::mixedMDBT01 && one);
    case Class::other: return false;
    }
    return false;
}

std::optional<std::string> ProductProof::selectedRouteKey() const
{
    const auto source = link_.selectedSource();
    const auto destination = link_.selectedDestination();
    if (!source || !destination)
        return std::nullopt;
    // The separator keeps the pair unambiguous: without it, "ab" with "c" and "a" with "bc" would
    // give the same key.
    return *source + '\x1F' + *destination;
}

std::optional<SelectedProductRoute> ProductProof::selectedRoute() const
{
    const auto key = selectedRouteKey();
    if (!key)
        return std::nullopt;
    return SelectedProductRoute{*key, *link_.selectedSource(), *link_.selectedDestination(), currentRouteClass()};
}

CreativeProductProofRouteClass ProductProof::currentRouteClass() const
{
    if (routeClassOverride_)
        return *routeClassOverride_;
    const auto endpoints = host_.onlineSelectedEndpoints();
    // A proof recorded under `other` cannot be carried to a new route, since isMDBT01Handoff
    // returns false both from and to that class.
    if (!endpoints || !endpoints->first.isMDBT01 || !endpoints->second.isMDBT01)
        return CreativeProductProofRouteClass::other;
    const auto& [source, destination] = *endpoints;
    if (source.isDirectBluetooth && destination.isDirectBluetooth)
        return CreativeProductProofRouteClass::directMDBT01;
    if (source.isDirectBluetooth || destination.isDirectBluetooth)
        return CreativeProductProofRouteClass::mixedMDBT01;
    return CreativeProductProofRouteClass::coreMIDIMDBT01;
}

std::optional<PCMProductID> ProductProof::provenProduct() const
{
    if (product_ && routeKey_ == selectedRouteKey())
        return product_;
    return std::nullopt;
}

bool ProductProof::isVOR91Proven() const
{
    // Two empty optionals compare equal, so routeKey_ is tested by itself: a missing key must not
    // match a missing selection. The Device ID is compared here but not in provenProduct, so
    // changing the configured ID withdraws this answer and not that one.
    return product_ == PCMProductID::pcm91 && routeKey_ && routeKey_ == selectedRouteKey() &&
           deviceID_ == context_.deviceID();
}

std::optional<PCMEffect> ProductProof::provenFactorySound(uint8_t bank, uint8_t program) const
{
    if (!isVOR91Proven())
        return std::nullopt;
    const auto map = context_.deviceMap();
    return map ? map->factoryEffect(bank, program) : std::nullopt;
}

PCMProductID ProductProof::wireProduct() const
{
    const auto& effect = context_.effect();
    // The sound outranks the proof: algorithm 5 gives pcm91 even on a route proven as PCM 90,
    // while algorithm 4 falls through to the proven product and then to the source product.
    if (effect && effect->algorithmID > 4)
        return PCMProductID::pcm91; // an algorithm only a VOR 91 has
    if (auto proven = provenProduct())
        return *proven;
    return context_.sourceProduct();
}

std::optional<PCMSysExHeader> ProductProof::proofHeader(std::span<const uint8_t> bytes)
{
    // Six bytes hold the start byte, manufacturer, product, device, message ID and end byte. The
    // size test comes first because front(), back() and the fixed indexes below rely on it.
    if (bytes.size() < 6 || bytes.front() != 0xF0 || bytes.back() != 0xF7 ||
        bytes[1] != PCM91SysEx::lexiconManufacturerID)
        return std::nullopt;
    const uint8_t productByte = bytes[2];
    const uint8_t device = bytes[3];
    const uint8_t messageID = bytes[4];
    const auto product = pcmProductIDFromRaw(productByte);
    const int configured = context_.deviceID();
    if (!product || device >= 0x80)
        return std::nullopt;
    // 127 matches on either side. With 3 configured, replies from 3 and 127 pass and one from 5 is
    // refused; with 127 configured, any device passes.
    if (configured != 127 && device != configured && device != 127)
        return std::nullopt;
    // A VOR 91 also answers in the PCM 90 format, so of those only its dumps say which it is.
    if (!isProofMessageID(messageID) || (*product == PCMProductID::pcm90 && messageID != 0x02))
        return std::nullopt;
    // The editor's own message coming back through a MIDI loop proves nothing.
    if (outboundRoute_ == selectedRouteKey()) {
        const auto sent = recentOutbound_.find(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        // Expired entries can still be in the map, because pruning happens in recordOutgoing, so
        // the expiry is checked here as well.
        if (sent != recentOutbound_.end() && sent->second > context_.now())
            return std::nullopt;
    }
    if (messageID == PCM91SysEx::programChangeMessageID && bytes.size() == 8 &&
        host_.wasRecentlySelectedByApp(bytes[5], bytes[6]))
        return std::nullopt;
    if (messageID == PCM91SysEx::displayMessageID) {
        // 46 bytes are the 5 header bytes, 40 characters at indexes 5 to 44, and the end byte.
        if (bytes.size() != 46)
            return std::nullopt;
        for (size_t i = 5; i <= 44; ++i)
            if (bytes[i] < 0x20 || bytes[i] > 0x7F)
                return std::nullopt;
    }
    return PCMSysExHeader{*product, device, messageID};
}

void ProductProof::record(PCMProductID product)
{
    const auto source = link_.selectedSource();
    const auto destination = link_.selectedDestination();
    if (!source || !destination)
        return;
    const auto route = selectedRouteKey();
    // A VOR 91 also answers in the PCM 90 format: once proven, it stays proven on this route.
    const bool provenVOR91 = product_ == PCMProductID::pcm91 && routeKey_ == route && deviceID_ == context_.deviceID();
    // A PCM 90 proof can be replaced by a VOR 91 one, but not the reverse while route and
    // configured Device ID stay the same.
    if (!provenVOR91) {
        product_ = product;
        routeKey_ = route;
        routeClass_ = currentRouteClass();
        sourceID_ = source;
        destinationID_ = destination;
        deviceID_ = context_.deviceID();
        if (product == PCMProductID::pcm90)
            return;
    }
    // Also reached when the VOR 91 was proven before, whatever `product` says, so the host must
    // accept repeated calls.
    host_.provedVOR91();
}

void ProductProof::recordOutgoing(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < 6)
        return;
    const uint8_t product = bytes[2];
    const uint8_t messageID = bytes[4];
    // A message whose ID proofHeader rejects anyway needs no echo entry.
    if ((product != 0x11 && messageID != 0x02) || !isProofMessageID(messageID))
        return;
    const auto route = selectedRouteKey();
    if (outboundRoute_ != route) {
        recentOutbound_.clear();
        outboundRoute_ = route;
    }
    const Seconds now = context_.now();
    // outboundPrunedAt_ starts at minus infinity, so the first call prunes. Later calls do so at
    // most once per interval, which spares a scan of the map at every send.
    if (now - outboundPrunedAt_ >= EditorSessionPacing::sentMessagePruneInterval) {
        std::erase_if(recentOutbound_, [&](const auto& entry) { return entry.second <= now; });
        outboundPrunedAt_ = now;
    }
    recentOutbound_[bytes] = now + EditorSessionPacing::sentMessageLoopbackWindow;
}

void ProductProof::handOffToSelectedRoute()
{
    const auto source = link_.selectedSource();
    const auto destination = link_.selectedDestination();
    // The stored IDs still describe the old route here, so comparing them with the selection shows
    // which ends moved. A call with neither end changed also forgets the proof.
    const bool kept =
        product_ && sourceID_ && destinationID_ && source && destination && routeClass_ &&
        isMDBT01Handoff(*routeClass_, currentRouteClass(), sourceID_ != source, destinationID_ != destination);
    if (kept) {
        routeKey_ = selectedRouteKey();
        routeClass_ = currentRouteClass();
        sourceID_ = source;
        destinationID_ = destination;
        context_.log("Retained live PCM product proof across the MD-BT01 direct/ALSA handoff");
        return;
    }
    forget();
}

void ProductProof::forget()
{
    // deviceID_ may stay, because isVOR91Proven and record test product_ before they look at it.
    product_.reset();
    routeKey_.reset();
    routeClass_.reset();
    sourceID_.reset();
    destinationID_.reset();
}

void ProductProof::setProof(std::optional<PCMProductID> product, std::optional<std::string> routeKey,
                            std::optional<int> deviceID)
{
    // The route class and endpoint IDs are left as they were. handOffToSelectedRoute needs them,
    // so a proof set on a fresh object does not survive the next handoff.
    product_ = product;
    routeKey_ = std::move(routeKey);
    deviceID_ = deviceID;
}

} // namespace ostrel
