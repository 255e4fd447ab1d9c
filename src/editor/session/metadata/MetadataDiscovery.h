#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/core/SessionRouteRecords.h"
#include "editor/session/presentation/SoftRowCatalogState.h"
#include "platform/UUID.h"
#include "protocol/PCMSysExHeader.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ostrel {

class MetadataHost;
class CustomControlNameReads;
class MetadataCatalog;
class MetadataContext;
class MetadataReplyQuarantine;
class ParameterSpecificationReads;
class SoftRowAssignmentReads;
class SoftRowDisplayReads;

// How the metadata of the edited effect is obtained: in Offline mode and for a loaded factory
// preset from the device map, otherwise live from the device in a pass of request lanes (0x24,
// 0x12, 0x1C, 0x16, 0x17) under one discovery token. The pass first suspends the device's verbose
// display traffic on its route, then lets the reply quarantine say when its first request may go.
// Also the one caller waiting to learn whether the pass read the ranges, and the quiet lane that
// follows a failed or unanswered metadata request.
//
// Phases: idle -> suspending verbose display -> waiting for the quiet lane (the quarantine) ->
// passes running (Soft Row catalogue, assignments, names, specifications, display texts; each may
// wait on the quiet lane) -> idle. A newer discovery, a stop or a changed route ends the current
// one; its waiter then learns "not ready".
//
// Called by the session's commands (refresh), by whatever supersedes a discovery (stop), by the
// passes (end of their stage, the quiet lane, the ready waiter) and by the reply routing (a late
// reply extends the quiet lane); main thread only.
class MetadataDiscovery {
public:
    // The passes and the quarantine the discovery starts and ends; built after it, so it only
    // keeps them here.
    struct Passes {
        MetadataContext& metadataContext;
        MetadataCatalog& catalog;
        MetadataReplyQuarantine& quarantine;
        SoftRowAssignmentReads& softRows;
        CustomControlNameReads& customNames;
        SoftRowDisplayReads& softRowDisplays;
        ParameterSpecificationReads& specifications;
    };

    MetadataDiscovery(SessionContext& context, DeviceLink& link, MetadataHost& host, Passes passes);
    MetadataDiscovery(const MetadataDiscovery&) = delete;
    MetadataDiscovery& operator=(const MetadataDiscovery&) = delete;

    // Reads the edited effect's metadata; `completion` learns whether live ranges were read. A
    // refresh without completion is skipped while a discovery runs.
    void refresh(std::function<void(bool liveMetadata)> completion);
    // The current discovery ends.
    void stop();
    // The discovery `token` is over: none is current any more.
    void close(const UUID& token)
    {
        token_.reset();
        end(token);
    }
    // The discovery `token` has ended (or is ending): its waiter, sends and lanes go. Lanes stay
    // when `token` is still the current one.
    void end(const std::optional<UUID>& token);
    // The waiter of `token` learns whether the ranges were read.
    void resolveWaiter(const UUID& token, bool ready);
    // Runs `then` once no metadata reply arrived for `delay`, while the discovery `owner` lasts
    // and its route stays selected.
    void waitForQuietReplies(const UUID& owner, Seconds delay, std::function<void()> then);
    // A late or duplicate reply restarts the quiet lane's wait; true when one was waiting.
    bool extendQuietWait(const PCMSysExHeader& header);
    // Nobody waits for the quiet lane any more.
    void forgetQuietWait() { drain_.reset(); }
    bool waitsForQuietReplies() const { return drain_.has_value(); }

    const std::optional<UUID>& token() const { return token_; }
    bool isRunning() const { return token_.has_value(); }
    // The route the discovery asks on, and the algorithm it was started for.
    const std::optional<VerboseSuppressionRoute>& route() const { return route_; }
    // The selected route as a metadata request addresses it now: the requests' product byte and
    // the set Device ID.
    VerboseSuppressionRoute requestRoute() const;
    const std::optional<uint8_t>& expectedAlgorithm() const { return expectedAlgorithm_; }
    bool refreshesPresetSoftRowsOnly() const { return softRowsOnly_; }
    // The discovery was started for the edited effect's algorithm (both absent counts).
    bool expectsCurrentAlgorithm() const;
    // The remaining requests go to the device as `product`.
    void setRouteProduct(PCMProductID product)
    {
        if (route_)
            route_->product = product;
    }

    // A discovery in the middle of its pass, as tests set it up.
    void setToken(std::optional<UUID> token) { token_ = std::move(token); }
    void setRoute(std::optional<VerboseSuppressionRoute> route) { route_ = std::move(route); }
    void setExpectedAlgorithm(std::optional<uint8_t> algorithm) { expectedAlgorithm_ = algorithm; }

private:
    struct ReadyWaiter {
        UUID token;
        std::function<void(bool ready)> completion;
    };
    // After a failed or unanswered request the next one waits until no metadata reply has
    // arrived for `delay`; a late or duplicate reply starts the wait again.
    struct QuietWait {
        UUID token;
        UUID owner;
        VerboseSuppressionRoute route;
        Seconds delay = 0;
        std::function<void()> then;
    };

    void startLivePass(std::function<void(bool liveMetadata)> completion);
    void verboseDisplaySuspended(const std::optional<VerboseSuppressionRoute>& route, const std::string& error,
                                 const UUID& token);
    void finishQuietWait(const UUID& waitToken, const UUID& owner);
    void resetSoftRowPasses(bool ignoresLateReplies);

    SessionContext& context_;
    DeviceLink& link_;
    MetadataHost& host_;
    Passes passes_;
    std::optional<UUID> token_;
    std::optional<VerboseSuppressionRoute> route_;
    std::optional<uint8_t> expectedAlgorithm_;
    bool softRowsOnly_ = false;
    std::optional<ReadyWaiter> waiter_;
    std::optional<QuietWait> drain_;
};

} // namespace ostrel
