/*
 * Chooses where the edited effect's metadata comes from and runs at most one live pass at a time,
 * identified by token_. A live start replaces the token, ends the older pass, stores the route and
 * asks for verbose mode to be suspended; the answer hands control to the quarantine. The
 * suspension callback and the quiet timer carry the token they were made for and do nothing once
 * another is current. Because end() compares its argument with token_, token_ has to change before
 * end() is called if the lanes are to be cleared.
 */
#include "editor/session/metadata/MetadataDiscovery.h"

#include "editor/session/metadata/CustomControlNameReads.h"
#include "editor/session/metadata/MetadataCatalog.h"
#include "editor/session/metadata/MetadataContext.h"
#include "editor/session/metadata/MetadataHost.h"
#include "editor/session/metadata/MetadataReplyQuarantine.h"
#include "editor/session/metadata/ParameterSpecificationReads.h"
#include "editor/session/metadata/SoftRowAssignmentReads.h"
#include "editor/session/metadata/SoftRowDisplayReads.h"

#include <algorithm>
#include <utility>

namespace ostrel {

namespace {

// Progress shown at the start of a pass that rereads only the preset's Soft Rows; a full pass
// starts at 0.0.
constexpr double softRowsOnlyProgress = 0.58;

} // namespace

MetadataDiscovery::MetadataDiscovery(SessionContext& context, DeviceLink& link, MetadataHost& host, Passes passes)
    : context_(context), link_(link), host_(host), passes_(passes)
{
}

// The clamp comes before the cast because a plain cast would wrap: a Device ID of 300 becomes 255
// here, not 44, and -1 becomes 0.
VerboseSuppressionRoute MetadataDiscovery::requestRoute() const
{
    return link_.selectedRoute(link_.wireProduct(), uint8_t(std::clamp(context_.deviceID(), 0, 255)));
}

void MetadataDiscovery::resetSoftRowPasses(bool ignoresLateReplies)
{
    passes_.softRows.reset(ignoresLateReplies);
    passes_.customNames.reset(ignoresLateReplies);
}

void MetadataDiscovery::refresh(std::function<void(bool liveMetadata)> completion)
{
    // Moves the completion out of refresh(), so it can be used once and each path that calls it
    // returns straight after.
    const auto completeLater = [this, &completion](bool value) {
        if (completion)
            context_.after(0, [completion = std::move(completion), value] { completion(value); });
    };
    if (link_.isOffline()) {
        host_.useOfflineCatalogue();
        completeLater(true);
        return;
    }
    if (const auto blocked = host_.discoveryBlockedBy()) {
        context_.log(*blocked);
        // Unlike completeLater(), this calls back before refresh() returns.
        if (completion)
            completion(false);
        return;
    }
    // A refresh that has a completion passes this check and may supersede the running pass, whose
    // waiter then learns false.
    if (!completion && token_) {
        context_.log("Skipped a background metadata refresh while a newer metadata pass is active");
        return;
    }
    if (const auto summary = host_.builtInCatalogueSummary()) {
        resetSoftRowPasses(true);
        // The old pass ends before the map is shown, because noDiscoveryLeft() turns a catalogue
        // still being read into an unavailable one.
        stop();
        host_.useBuiltInCatalogue(*summary);
        context_.log("Used built-in device map; no factory 0x24/0x12/0x16 metadata request was sent");
        completeLater(true);
        return;
    }
    if (host_.canReadLive()) {
        startLivePass(std::move(completion));
        return;
    }
    const auto reason = passes_.catalog.mapDegradation();
    const std::string text = reason ? *reason + " Connect a MIDI output to read metadata live."
                                    : "Connect a MIDI output to read exact PCM labels and the Soft Row catalogue";
    host_.publishStatus(text);
    host_.setCatalogStateWhileEmpty(SoftRowCatalogState::unavailable(text));
    if (completion)
        completion(false);
}

void MetadataDiscovery::startLivePass(std::function<void(bool liveMetadata)> completion)
{
    // Asked before the steps below start clearing what earlier passes left.
    const bool softRowsOnly = host_.onlyPresetSoftRowsMayHaveChanged();
    const UUID token = context_.makeToken();
    resetSoftRowPasses(false);
    host_.prepareLivePass();
    // The new token is in place before the old pass ends, so end() sees the old one as superseded
    // and does not report that no discovery is left.
    end(std::exchange(token_, token));
    // Stored only after end() has dealt with the older waiter, which this assignment would
    // otherwise overwrite unanswered.
    if (completion)
        waiter_ = ReadyWaiter{token, std::move(completion)};
    // The algorithm, the flag and the route are set after end(), which clears all three.
    expectedAlgorithm_ = context_.effect() ? std::optional<uint8_t>(context_.effect()->algorithmID) : std::nullopt;
    softRowsOnly_ = softRowsOnly;
    const VerboseSuppressionRoute route = requestRoute();
    // The request route stands in for a reply header here, so a live context exists before the
    // device has answered anything.
    passes_.metadataContext.adoptReplyProduct(PCMSysExHeader{route.product, route.deviceID, 0});
    passes_.catalog.rebuild();
    host_.setProgress(softRowsOnly ? softRowsOnlyProgress : 0.0);
    host_.publishStatus(softRowsOnly ? "Reading this preset's Soft Row assignments and Custom Control names…"
                                     : "Reading names and ranges from VOR 91…");
    host_.setCatalogStateWhileEmpty(SoftRowCatalogState::reading());
    route_ = route;
    link_.suppressVerboseMode(token, route,
                              onVerboseModeRoute([this, token](const std::optional<VerboseSuppressionRoute>& suspended,
                                                               const std::string& error) {
                                  verboseDisplaySuspended(suspended, error, token);
                              }));
}

void MetadataDiscovery::verboseDisplaySuspended(const std::optional<VerboseSuppressionRoute>& route,
                                                const std::string& error, const UUID& token)
{
    // An answer for a superseded or stopped pass must not touch the current one.
    if (token_ != token)
        return;
    if (route && link_.routeIsStillSelected(*route)) {
        passes_.quarantine.waitBeforeFirstRequest(token);
        return;
    }
    const std::string text =
        route ? "Using offline catalog · MIDI destination changed before the Soft Row request"
              : "Using offline catalog · could not suspend verbose MIDI, so the Soft Row request was not sent";
    // Stopping comes first so that the specific reason below is published after the general
    // clean-up in noDiscoveryLeft().
    stop();
    host_.publishStatus(text);
    host_.setCatalogStateWhileEmpty(SoftRowCatalogState::unavailable(text));
    if (!route)
        context_.log("Metadata read did not start: " + error);
}

void MetadataDiscovery::stop()
{
    end(std::exchange(token_, std::nullopt));
}

// A token that is no longer current loses its waiter, sends and lanes; one that still equals
// token_ loses only its waiter and has its verbose mode release passed on. Without a token, as on
// the first live start, the lanes are cleared but no sends are retired. With neither a token nor a
// current pass it returns early.
void MetadataDiscovery::end(const std::optional<UUID>& token)
{
    if (token && waiter_ && waiter_->token == *token) {
        auto completion = std::move(waiter_->completion);
        waiter_.reset();
        // Deferred, so the caller's code cannot start another refresh in the middle of this
        // clean-up.
        if (completion)
            context_.after(0, [completion = std::move(completion)] { completion(false); });
    }
    if (token && token != token_)
        passes_.quarantine.retireSendsInFlight();
    link_.releaseVerboseMode(token, token_);
    if (token == token_)
        return; // the lanes belong to a pass that is still current
    if (token && passes_.customNames.belongsTo(*token))
        passes_.customNames.reset(false);
    route_.reset();
    expectedAlgorithm_.reset();
    softRowsOnly_ = false;
    passes_.softRowDisplays.end();
    passes_.specifications.reset();
    // Drops the waiting step as well; its timer still fires but finds nothing to run.
    drain_.reset();
    passes_.quarantine.discoveryEnded();
    if (!token_)
        host_.noDiscoveryLeft();
}

// Started for algorithm 3 with 5 now edited gives false, and so does an effect that has appeared
// or gone since the start.
bool MetadataDiscovery::expectsCurrentAlgorithm() const
{
    const auto& current = context_.effect();
    if (!expectedAlgorithm_ || !current)
        return !expectedAlgorithm_ && !current;
    return *expectedAlgorithm_ == current->algorithmID;
}

void MetadataDiscovery::resolveWaiter(const UUID& token, bool ready)
{
    if (!waiter_ || waiter_->token != token)
        return;
    // The waiter is taken out before the call, so a completion that starts a new refresh can
    // register its own.
    auto completion = std::move(waiter_->completion);
    waiter_.reset();
    if (completion)
        completion(ready);
}

void MetadataDiscovery::waitForQuietReplies(const UUID& owner, Seconds delay, std::function<void()> then)
{
    if (token_ != owner || !route_)
        return;
    const UUID waitToken = context_.makeToken();
    // Replaces any earlier wait; the fresh waitToken makes that wait's timer a no-op. The route is
    // copied, so a later selection can be checked against it.
    drain_ = QuietWait{waitToken, owner, *route_, delay, std::move(then)};
    context_.after(delay, [this, waitToken, owner] { finishQuietWait(waitToken, owner); });
}

void MetadataDiscovery::finishQuietWait(const UUID& waitToken, const UUID& owner)
{
    if (!drain_ || drain_->token != waitToken || drain_->owner != owner || token_ != owner)
        return;
    // A changed route leaves the pass waiting until it is ended; nothing goes to the new route.
    if (!link_.routeIsStillSelected(drain_->route))
        return;
    // Cleared before the call, because the step may itself open a new quiet wait.
    const auto then = std::move(drain_->then);
    drain_.reset();
    if (then)
        then();
}

bool MetadataDiscovery::extendQuietWait(const PCMSysExHeader& header)
{
    if (!drain_)
        return false;
    if (token_ != drain_->owner || !link_.routeIsStillSelected(drain_->route) ||
        !deviceIDsAgree(drain_->route.deviceID, header.deviceID))
        return false;
    passes_.metadataContext.adoptProductForRemainingRequests(header);
    if (!drain_)
        return true; // adopting the product ended the pass
    // The full delay starts over: with a delay of 2 seconds, a reply after 1.5 moves the next step
    // to 3.5. The wait is moved into a local first, since waitForQuietReplies() overwrites drain_.
    auto restarted = std::move(*drain_);
    waitForQuietReplies(restarted.owner, restarted.delay, std::move(restarted.then));
    context_.log("Extended metadata Failure quiet lane after a duplicate/late reply");
    return true;
}

} // namespace ostrel
