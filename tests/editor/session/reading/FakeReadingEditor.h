#pragma once

#include "../FakeDeviceLink.h"
#include "editor/session/reading/CurrentEditBufferReads.h"

#include "../HeldRequestWire.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

// The session around the Current Edit Buffer reads as a test sets it up: the selected route, the
// input's counters, the verbose-mode answers the test gives, the metadata replies it holds back,
// and the wire the requests go on.
class FakeReadingEditor : public CurrentEditBufferReads::Editor, public HeldRequestWire, public FakeDeviceLink {
public:
    bool provenPCM90 = false;
    std::optional<std::string> source = std::string("in");
    bool reading = false;
    int prepared = 0;
    // Metadata replies still arriving hold every request back until the test lets it go.
    bool metadataBusy = false;
    std::vector<std::pair<std::function<bool()>, std::function<void()>>> held;
    uint64_t routeGeneration = 7;
    std::vector<uint64_t> deadRoutes;
    bool dumpArriving = false;
    int64_t buffered = 0;
    std::optional<uint64_t> generation;
    bool startupTakesOver = false;
    std::vector<std::optional<uint64_t>> endedReads;
    int waitersDropped = 0;
    bool inputQuiet = true;
    std::vector<std::pair<PresetReadQuiescenceOwner, UUID>> quietReads; // reads waiting for a quiet input

    FakeReadingEditor()
    {
        destination = std::string("out");
        stillSelected = [this](const VerboseSuppressionRoute& route) {
            return route.sourceID == source && route.destinationID == destination;
        };
    }

    // The read's request lane sends on the held wire; the link's own sends go at once.
    using FakeDeviceLink::send;
    using HeldRequestWire::send;

    bool routeIsProvenPCM90() const override { return provenPCM90; }
    void prepareForRead() override { ++prepared; }
    void setReading(bool value) override { reading = value; }
    VerboseSuppressionRoute selectedRoute(PCMProductID product, uint8_t id) const override
    {
        return {product, id, source, destination};
    }
    void readEnded() override {}
    bool holdForQuietMetadataReplies(const std::string&, const UUID&, std::function<bool()> wanted,
                                     std::function<void()> then) override
    {
        if (!metadataBusy)
            return false;
        held.emplace_back(std::move(wanted), std::move(then));
        return true;
    }
    uint64_t routeVerificationGeneration() const override { return routeGeneration; }
    void reportRouteReturnedNoData(uint64_t g) override { deadRoutes.push_back(g); }
    bool dumpIsArriving() const override { return dumpArriving; }
    int64_t bufferedSysExBytes() const override { return buffered; }
    std::optional<uint64_t> presetReadGeneration() const override { return generation; }
    bool failStartupActions(const UUID&, const std::string&) override { return startupTakesOver; }
    bool recoverCreativeAction(const UUID&, std::optional<uint64_t>, const std::string&) override { return false; }
    void endPresetRead(std::optional<uint64_t> g) override { endedReads.push_back(g); }
    void dropReadWaiters() override { ++waitersDropped; }
    bool readMayGoNow() const override { return inputQuiet && quietReads.empty(); }
    void readOnceQuiet(PresetReadQuiescenceOwner owner, const UUID& actionID) override
    {
        quietReads.emplace_back(owner, actionID);
    }

    // The quiet metadata lane lets the held requests go (those still wanted).
    void metadataQuiet()
    {
        metadataBusy = false;
        auto waiting = std::move(held);
        held.clear();
        for (auto& [wanted, then] : waiting)
            if (wanted())
                then();
    }
};

} // namespace ostrel
