#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/core/SessionPhases.h"
#include "editor/session/core/SessionRouteRecords.h"
#include "protocol/PCMEffect.h"
#include "protocol/PCMProductID.h"
#include "protocol/PCMSysExHeader.h"

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

class LinkHost;

// Which product answered on which route: the proof the Creative actions, reads, program
// selections and uploads trust before they name a VOR 91 on the wire, and the editor's own recent
// requests on the route, so that their echo through a MIDI loop is never taken for proof.
//
// Phases of the proof: none -> proven (a device message that only one product sends, on the
// selected route with the configured Device ID) -> kept across the MD-BT01's move between its
// direct Bluetooth link and its system ports, or forgotten on any other change of route or when a
// session is opened. A VOR 91 also answers in the PCM 90 form, so once proven it stays proven on
// its route.
//
// Called by the root's ingress (every arriving message), its sends (every outgoing request), its
// route observation and the session file; main thread only.
class ProductProof {
public:
    // `context`, `link` and `host` outlive the proof (the session owns all four).
    ProductProof(SessionContext& context, DeviceLink& link, LinkHost& host);
    ProductProof(const ProductProof&) = delete;
    ProductProof& operator=(const ProductProof&) = delete;

    // Whether a change of endpoints moves the same MD-BT01 between its direct Bluetooth link and its
    // system ports: the proof it gave on one side still holds on the other.
    static bool isMDBT01Handoff(CreativeProductProofRouteClass from, CreativeProductProofRouteClass to,
                                bool sourceChanged, bool destinationChanged);

    // The selected source and destination as one key; none while either is missing.
    std::optional<std::string> selectedRouteKey() const;
    // The selected route with its ends and kind; none while either end is missing.
    std::optional<SelectedProductRoute> selectedRoute() const;
    CreativeProductProofRouteClass currentRouteClass() const;
    // The product proven on the selected route.
    std::optional<PCMProductID> provenProduct() const;
    // A VOR 91 answered on the selected route with the configured Device ID.
    bool isVOR91Proven() const;
    // The factory sound at that slot as the device map holds it, once a VOR 91 is proven: only then
    // is the map's factory content what the device plays.
    std::optional<PCMEffect> provenFactorySound(uint8_t bank, uint8_t program) const;
    // The product byte the editor's own requests carry.
    PCMProductID wireProduct() const;
    // The header of a message that proves the product on the selected route; none for any other.
    std::optional<PCMSysExHeader> proofHeader(std::span<const uint8_t> bytes);

    void record(PCMProductID product);
    void recordOutgoing(const std::vector<uint8_t>& bytes);
    // The selected route changed: the proof is kept across an MD-BT01 handoff, else forgotten.
    void handOffToSelectedRoute();
    void forget();
    // A route class the endpoints cannot show (a developer's or a test's route).
    void setRouteClassOverride(std::optional<CreativeProductProofRouteClass> routeClass)
    {
        routeClassOverride_ = routeClass;
    }
    // A proof already known, as a test or a tool starts from it.
    void setProof(std::optional<PCMProductID> product, std::optional<std::string> routeKey,
                  std::optional<int> deviceID);

    const std::optional<PCMProductID>& product() const { return product_; }
    const std::optional<std::string>& routeKey() const { return routeKey_; }
    const std::optional<std::string>& sourceID() const { return sourceID_; }
    const std::optional<std::string>& destinationID() const { return destinationID_; }

private:
    SessionContext& context_;
    DeviceLink& link_;
    LinkHost& host_;
    std::optional<PCMProductID> product_;
    std::optional<std::string> routeKey_;
    std::optional<std::string> sourceID_;
    std::optional<std::string> destinationID_;
    std::optional<CreativeProductProofRouteClass> routeClass_;
    std::optional<CreativeProductProofRouteClass> routeClassOverride_;
    std::optional<int> deviceID_;

    std::map<std::vector<uint8_t>, Seconds> recentOutbound_;
    std::optional<std::string> outboundRoute_;
    Seconds outboundPrunedAt_ = -std::numeric_limits<Seconds>::infinity();
};

} // namespace ostrel
