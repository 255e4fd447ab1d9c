/*
 * Carries a metadata discovery from the end of its Soft Row stage to its close. finishSoftRowStage
 * either schedules the range reads or, for a Soft-Rows-only refresh, reports and closes at once.
 * startDisplayPass packs keys and callbacks into a batch that DisplayRefresh runs, and
 * closeDisplayPass is that batch's normal end. The discovery token ties the steps together: it is
 * checked on entry to the first step and again through the batch's route callback, so work for a
 * replaced discovery falls away.
 */
#include "editor/session/metadata/DiscoveryStages.h"

#include "editor/session/metadata/DisplayRefresh.h"
#include "editor/session/metadata/MetadataCatalog.h"
#include "editor/session/metadata/MetadataContext.h"
#include "editor/session/metadata/MetadataDiscovery.h"
#include "editor/session/metadata/MetadataHost.h"
#include "editor/session/metadata/ParameterDisplayTexts.h"
#include "editor/session/metadata/ParameterSpecificationReads.h"
#include "editor/session/metadata/SoftRowDisplayReads.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace ostrel {

// Passes holds references, so copying it copies no pass; the objects it names must outlive this
// one.
DiscoveryStages::DiscoveryStages(SessionContext& context, MetadataHost& host, Passes passes)
    : context_(context), host_(host), passes_(passes)
{
}

void DiscoveryStages::finishSoftRowStage(const UUID& token, std::vector<PCMParameterKey> keys)
{
    auto& discovery = passes_.discovery;
    if (discovery.token() != token)
        return;
    if (!discovery.refreshesPresetSoftRowsOnly()) {
        passes_.specifications.schedule(token, std::move(keys));
        return;
    }
    // A refresh of the preset's Soft Rows only: the ranges read earlier stay in use.
    passes_.context.markCompleted();
    // The waiter is told true only when the live context is current and the ranges of every key in
    // the catalogue have been read before, since this refresh reads none itself.
    const bool ready = passes_.context.liveIsCurrent() && passes_.specifications.hasRead(passes_.catalog.allKeys());
    discovery.resolveWaiter(token, ready);
    const auto& assignments = host_.presetAssignments();
    // A slot counts when its byte is known and is not 0xFF: the bytes 0x23, 0xFF, unknown, 0x10
    // give 2.
    const auto occupied =
        std::count_if(assignments.begin(), assignments.end(), [](const auto& byte) { return byte && *byte != 0xFF; });
    host_.setProgress(1.0);
    host_.publishStatus(passes_.specifications.withIncompleteReads(
        fmt::format("PCM ranges retained · {} confirmed occupied Soft Row slot(s) refreshed", occupied)));
    discovery.close(token);
}

void DiscoveryStages::startDisplayPass(const UUID& token, std::vector<PCMParameterKey> keys)
{
    auto batch = std::make_shared<ParameterDisplayBatch>();
    // The count is taken before the keys are moved into the batch, because the progress callback
    // needs it afterwards.
    const size_t count = keys.size();
    batch->keys = std::move(keys);
    batch->gap = EditorSessionPacing::discoveryDisplayPassGap;
    // DisplayRefresh asks for this before each key and after each send. Once the discovery holds
    // another token the answer is none, and the batch ends without calling `finished`.
    batch->route = [this, token] {
        return passes_.discovery.token() == token ? passes_.discovery.route() : std::nullopt;
    };
    const auto stop = [this, token](const std::string& status) {
        passes_.discovery.close(token);
        host_.publishStatus(status);
    };
    batch->routeChanged = [stop] { stop("Parameter names loaded; MIDI destination changed"); };
    batch->unencodable = [this, stop](const PCMParameterKey& key) {
        stop(passes_.specifications.withIncompleteReads(
            fmt::format("Parameter names loaded; could not encode Parameter Display 0x17 for Type {}, offset {}; "
                        "the request was not sent and its Display label remains unavailable",
                        key.type, key.offset)));
    };
    // This pass fills the progress from 0.58 to 1.0, reporting at each eighth key and at the last.
    // With 20 keys it reports at indexes 7, 15 and 19; the first gives 0.58 + 0.42 * 8 / 20 =
    // 0.748.
    batch->stepped = [this, count](size_t index) {
        if (index % 8 == 7 || index + 1 == count)
            host_.setProgress(0.58 + 0.42 * double(index + 1) / double(count));
    };
    // Because this callback is set, the first failed send ends the whole pass; without it
    // DisplayRefresh would go on to the next key.
    batch->sendFailed = [this, token](const MIDISendResult& result) {
        passes_.discovery.close(token);
        host_.setProgress(1.0);
        passes_.catalog.refreshStatus();
        context_.log("Parameter Display request failed: " + result.errorDescription());
    };
    batch->finished = [this, token] { closeDisplayPass(token); };
    context_.after(0, [this, batch] { passes_.refresh.run(batch); });
}

void DiscoveryStages::closeDisplayPass(const UUID& token)
{
    const std::string tail = " · missing display labels remain unavailable";
    std::string text =
        fmt::format("PCM ranges loaded · {} parameters{}", passes_.catalog.specifications().size(), tail);
    // The Soft Row reason replaces the parameter count only when the views have no Soft Row
    // catalogue at all and the display reads can say why.
    if (host_.softRowCatalogueIsEmpty() && passes_.softRowDisplays.unavailableStatus())
        text = "PCM ranges loaded · " + *passes_.softRowDisplays.unavailableStatus() + tail;
    passes_.context.markCompleted();
    passes_.discovery.close(token);
    host_.setProgress(1.0);
    // The pass does not wait for answers: the last keys' texts, retries and late answers follow.
    passes_.displayTexts.schedulePublication();
    host_.publishStatus(passes_.specifications.withIncompleteReads(text));
    context_.log("Loaded exact parameter catalog from VOR 91");
}

} // namespace ostrel
