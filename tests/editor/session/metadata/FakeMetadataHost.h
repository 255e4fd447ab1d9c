#pragma once

#include "../FakeDeviceLink.h"
#include "editor/catalog/PCMParameterKey.h"
#include "editor/session/metadata/DeviceMapMetadata.h"
#include "editor/session/metadata/DisplayRefresh.h"
#include "editor/session/metadata/MetadataHost.h"
#include "editor/session/metadata/ParameterSpecificationReads.h"
#include "platform/ManualMainQueue.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace ostrel {

// The session around a metadata class as a test sets it up: a selected route, the preset's
// published slots, and the edited values, catalogue, map and wire. Every call the class makes is
// kept. Sends wait until the test confirms them; built on a queue, the output confirms each after `confirmDelay` and
// the selected route is `selected`, as the display reads see the wire.
class FakeMetadataHost : public MetadataHost, public FakeDeviceLink {
public:
    FakeMetadataHost()
    {
        stillSelected = [this](const VerboseSuppressionRoute& r) { return routeSelected && r == route; };
    }
    explicit FakeMetadataHost(ManualMainQueue& queue) : confirmQueue_(&queue)
    {
        stillSelected = [this](const VerboseSuppressionRoute& r) {
            return r == VerboseSuppressionRoute{selected.product, selected.deviceID, selected.sourceID,
                                                selected.destinationID};
        };
    }

    // ---- The discovery and its context
    VerboseSuppressionRoute route{PCMProductID::pcm91, 0, "in", "out"};
    bool routeSelected = true;
    std::optional<std::string> stale;
    std::vector<PCMProductID> passProducts;

    // ---- The quiet lane and the end of a discovery
    struct QuietWait {
        UUID owner;
        Seconds delay = 0;
        std::function<void()> then;
    };
    std::vector<QuietWait> quietWaits;
    bool quietWaitRuns = false;
    std::optional<std::pair<std::string, std::string>> stopped; // status, log line
    std::function<void(const UUID&)> endDiscovery;              // what stopping does to the discovery
    bool lateReplies = false;
    std::vector<UUID> quietFor; // the discoveries let send their first request
    int lateRepliesForgotten = 0;
    std::optional<Seconds> ambiguousUntil;

    // ---- The discovery's start and stages
    std::optional<std::string> blockedBy;
    std::optional<std::string> builtInSummary;
    bool hasOutput = true;
    bool softRowsOnly = false;           // only the preset's Soft Rows may have changed
    std::vector<std::string> catalogues; // "offline", "built-in: …"
    struct Suspension {
        UUID owner;
        VerboseSuppressionRoute route;
        std::function<void(const std::optional<VerboseSuppressionRoute>&, const std::string&)> done;
    };
    std::vector<Suspension> suspensions;
    int noneLeft = 0;
    std::optional<std::pair<UUID, std::vector<PCMParameterKey>>> assignmentsRead;
    std::optional<std::pair<UUID, std::vector<PCMParameterKey>>> finished;
    std::optional<std::vector<PCMParameterKey>> displaysRead;

    // ---- The catalogue and the device map
    std::vector<PCMParameterKey> catalogKeys;
    ParameterSpecificationReads::KeySet placeholders;
    std::vector<EditorParameterMetadata> map;
    std::optional<std::string> summary;
    std::function<void(std::vector<EditorParameterMetadata>)> catalogShown; // the cards take the catalogue
    int publications = 0;
    bool usesMap = false;
    std::vector<DeviceMapSoftRows> shown;
    std::optional<VerboseSuppressionRoute> provenRoute;

    // ---- The status line, the progress and the Soft Row views
    std::vector<std::string> statuses;
    std::vector<double> progress;
    std::vector<SoftRowCatalogState> catalogStates;
    std::vector<std::optional<uint8_t>> assignments = std::vector<std::optional<uint8_t>>(10);
    std::vector<PCMSoftRowDescriptor> catalogue;
    bool catalogueEmpty = true;
    std::vector<std::vector<PCMSoftRowDescriptor>> softRowCatalogues;
    int presetSoftRowsCleared = 0;
    int namesCleared = 0;
    std::map<uint8_t, std::string> names;
    std::optional<std::string> softRowsUnavailable;
    std::vector<int> unconfirmed;

    // ---- The edited sound's Soft Row slots
    std::vector<std::pair<int, uint8_t>> lateSlots;
    std::optional<std::vector<std::optional<uint8_t>>> applied;
    std::vector<std::string> changes; // what applying the slots reports as changed
    bool following = true;
    std::vector<std::pair<int, uint8_t>> frontPanelSlots;

    // ---- The edited values, the display texts and the wire
    std::unordered_map<PCMParameterKey, PCMParameterValue, PCMParameterKeyHash> values;
    std::unordered_set<PCMParameterKey, PCMParameterKeyHash> offlineTexts;
    bool displaySends = false;
    bool displaysSettled = true;
    int expectationsForgotten = 0;
    int displayResets = 0;
    bool taken = false;     // a pass or a read owns the wire
    bool heavyRead = false; // a reply-heavy read runs
    std::optional<LiveParameterMetadataContext> context =
        LiveParameterMetadataContext{1, PCMProductID::pcm91, 0, std::string("in"), std::string("out")};
    ParameterDisplayTarget selected{PCMProductID::pcm91, 0, "in", "out"};
    std::vector<PCMParameterKey> softRows;
    Seconds confirmDelay = 0;

    // ---- The live edits' settling
    std::unordered_set<PCMParameterKey, PCMParameterKeyHash> settling;
    int retries = 0;
    int wentOut = 0;
    int settlesForgotten = 0;

    // ---- The register requests
    int stoppedForRequest = 0;
    bool ownsTheWire = false;
    bool resumeOwed = false;

    struct Send {
        std::vector<uint8_t> bytes;
        MIDISendCompletion completion;
    };
    std::vector<Send> sends;

    // The byte at `index` of each request, in order.
    std::vector<int> sentBytes(size_t index) const
    {
        std::vector<int> asked;
        for (const auto& send : sends)
            asked.push_back(send.bytes.at(index));
        return asked;
    }
    // The slot or control each request asked for, in order.
    std::vector<int> requested() const { return sentBytes(6); }
    // The offset each Parameter Display request asked for, in order.
    std::vector<int> offsets() const { return sentBytes(7); }
    // The output confirms the newest send.
    void confirm()
    {
        if (auto completion = std::exchange(sends.back().completion, nullptr))
            completion(MIDISendResult());
    }

    // ---- The device link as the metadata classes use it
    DeviceRequestLane::Send metadataRequestSend() override
    {
        return [this](std::vector<uint8_t> bytes, MIDISendCompletion completion) {
            if (!confirmQueue_) {
                sends.push_back({std::move(bytes), std::move(completion)});
                return;
            }
            sends.push_back({std::move(bytes), nullptr});
            confirmQueue_->asyncAfter(confirmDelay,
                                      [completion = std::move(completion)] { completion(MIDISendResult()); });
        };
    }
    // The test's route, whatever product and Device ID the request carries.
    VerboseSuppressionRoute selectedRoute(PCMProductID, uint8_t) const override { return route; }
    bool hasDestination() const override { return destination.has_value() && selected.destinationID.has_value(); }
    void suppressVerboseMode(const UUID& owner, const VerboseSuppressionRoute& on,
                             VerboseSuppressionCompletion done) override
    {
        suspensions.push_back(
            {owner, on,
             [done = std::move(done)](const std::optional<VerboseSuppressionRoute>& answered,
                                      const std::string& error) { done(verboseModeAnswer(answered, error)); }});
    }

    // ---- The discovery and its context
    std::optional<std::string> staleContext() const override { return stale; }
    void passesAdoptProduct(PCMProductID product) override { passProducts.push_back(product); }

    // ---- The quiet lane and the end of a discovery
    bool extendQuietWait(const PCMSysExHeader&) override { return quietWaitRuns; }
    void waitForQuietReplies(const UUID& owner, Seconds delay, std::function<void()> then) override
    {
        quietWaits.push_back({owner, delay, std::move(then)});
    }
    void stopForUnconfirmedSend(const UUID& token, const std::string& status, const std::string& line) override
    {
        stopped = std::pair{status, line};
        if (endDiscovery)
            endDiscovery(token);
    }
    bool lateRepliesAwaited() const override { return lateReplies; }
    void laneIsQuiet(const UUID& token) override { quietFor.push_back(token); }
    void forgetLateReplies() override
    {
        lateReplies = false;
        ++lateRepliesForgotten;
    }
    std::optional<Seconds> metadataAnswersAmbiguousUntil() const override { return ambiguousUntil; }

    // ---- The discovery's start and stages
    void useOfflineCatalogue() override { catalogues.push_back("offline"); }
    std::optional<std::string> discoveryBlockedBy() const override { return blockedBy; }
    std::optional<std::string> builtInCatalogueSummary() const override { return builtInSummary; }
    void useBuiltInCatalogue(const std::string& text) override { catalogues.push_back("built-in: " + text); }
    bool canReadLive() const override { return hasOutput; }
    bool onlyPresetSoftRowsMayHaveChanged() const override { return softRowsOnly; }
    void prepareLivePass() override {}
    void noDiscoveryLeft() override { ++noneLeft; }
    void readSoftRowAssignments(const UUID& token, std::vector<PCMParameterKey> read) override
    {
        assignmentsRead = std::pair{token, std::move(read)};
    }
    void finishSoftRowStage(const UUID& token, std::vector<PCMParameterKey> keys) override
    {
        finished = std::pair{token, std::move(keys)};
    }
    void readDisplayTexts(const UUID&, std::vector<PCMParameterKey> keys) override { displaysRead = std::move(keys); }

    // ---- The catalogue and the device map
    std::vector<PCMParameterKey> allParameterKeys() const override { return catalogKeys; }
    bool isPlaceholder(uint8_t, PCMParameterType type, int offset) const override
    {
        return placeholders.count({rawValue(type), offset}) > 0;
    }
    std::vector<EditorParameterMetadata> deviceMapEntries() const override { return map; }
    std::optional<std::string> deviceMapSummary() const override { return summary; }
    void publishCatalog(std::vector<EditorParameterMetadata> entries) override
    {
        ++publications;
        if (catalogShown)
            catalogShown(std::move(entries));
    }
    bool soundUsesMap() const override { return usesMap; }
    std::optional<VerboseSuppressionRoute> provenVOR91Route() const override { return provenRoute; }

    // ---- The status line, the progress and the Soft Row views
    void publishStatus(const std::string& text) override { statuses.push_back(text); }
    void showStatus(const std::string& text) override { statuses.push_back(text); }
    void setProgress(double value) override { progress.push_back(value); }
    const std::vector<std::optional<uint8_t>>& presetAssignments() const override { return assignments; }
    const std::vector<PCMSoftRowDescriptor>& softRowCatalogue() const override { return catalogue; }
    bool softRowCatalogueIsEmpty() const override { return catalogueEmpty; }
    void showSoftRowCatalogue(const std::vector<PCMSoftRowDescriptor>& descriptors) override
    {
        softRowCatalogues.push_back(descriptors);
    }
    void showSoftRows(const DeviceMapSoftRows& rows) override { shown.push_back(rows); }
    void setCatalogStateWhileEmpty(SoftRowCatalogState state) override { catalogStates.push_back(std::move(state)); }
    void setSoftRowCatalogState(SoftRowCatalogState state) override { catalogStates.push_back(std::move(state)); }
    void clearPresetSoftRows() override { ++presetSoftRowsCleared; }
    void clearCustomControlNames() override { ++namesCleared; }
    void showName(uint8_t controlID, const std::string& name) override { names[controlID] = name; }
    std::optional<std::string> softRowDisplaysUnavailable() const override { return softRowsUnavailable; }
    std::vector<int> unconfirmedSoftRowSlots() const override { return unconfirmed; }

    // ---- The edited sound's Soft Row slots
    void confirmLateSlot(int slot, uint8_t byte) override { lateSlots.emplace_back(slot, byte); }
    std::vector<std::string> applySlots(const std::vector<std::optional<uint8_t>>& slots) override
    {
        applied = slots;
        return changes;
    }
    bool followsFrontPanel() const override { return following; }
    void takeFrontPanelSlot(int slot, uint8_t byte) override { frontPanelSlots.emplace_back(slot, byte); }

    // ---- The edited values, the display texts and the wire
    std::optional<PCMParameterValue> parameterValue(PCMParameterType type, int offset) const override
    {
        const auto it = values.find({rawValue(type), offset});
        return it == values.end() ? std::nullopt : std::optional(it->second);
    }
    bool hasOfflineText(uint8_t type, int offset, const PCMParameterValue&) const override
    {
        return offlineTexts.count({type, offset}) > 0;
    }
    bool displaysAreSettled() const override { return displaysSettled && !displaySends; }
    bool displaySendsOnTheWire() const override { return displaySends; }
    void forgetDisplayExpectations() override { ++expectationsForgotten; }
    void resetDisplays() override { ++displayResets; }
    bool wireIsTaken() const override { return taken; }
    bool wireIsBusy() const override { return taken; }
    bool replyHeavyReadRuns() const override { return heavyRead; }
    std::optional<LiveParameterMetadataContext> correlatedContext() const override { return context; }
    std::optional<std::pair<PCMProductID, uint8_t>> displayAddress() const override
    {
        return context ? std::optional(std::pair{context->product, context->deviceID}) : std::nullopt;
    }
    ParameterDisplayTarget selectedTarget() const override { return selected; }
    std::vector<PCMParameterKey> softRowKeys() const override { return softRows; }

    // ---- The live edits' settling
    Seconds remainingPostWriteSettle(const PCMParameterKey&) const override { return 0; }
    bool displayWaitsForSettle(const PCMParameterKey& key) const override { return settling.count(key) > 0; }
    void retryBlockedDisplay() override { ++retries; }
    void displayRequestWentOut() override { ++wentOut; }
    void forgetDisplaySettles() override { ++settlesForgotten; }

    // ---- The register requests
    void discoveryStoppedForRegisterRequest() override { ++stoppedForRequest; }
    bool registerRequestOwnsTheWire() const override { return ownsTheWire; }
    bool takeDiscoveryResume() override { return std::exchange(resumeOwed, false); }

private:
    ManualMainQueue* confirmQueue_ = nullptr;
};

} // namespace ostrel
