#include "editor/session/metadata/MetadataResets.h"

#include "editor/session/metadata/CustomControlNameReads.h"
#include "editor/session/metadata/DeviceMapMetadata.h"
#include "editor/session/metadata/DisplayRefresh.h"
#include "editor/session/metadata/MetadataCatalog.h"
#include "editor/session/metadata/MetadataContext.h"
#include "editor/session/metadata/MetadataDiscovery.h"
#include "editor/session/metadata/MetadataHost.h"
#include "editor/session/metadata/MetadataReplyQuarantine.h"
#include "editor/session/metadata/ParameterDisplayReads.h"
#include "editor/session/metadata/ParameterDisplayTexts.h"
#include "editor/session/metadata/ParameterSpecificationReads.h"
#include "editor/session/metadata/SoftRowAssignmentReads.h"
#include "editor/session/metadata/SoftRowDisplayReads.h"

#include "devicemap/DeviceMap.h"

namespace ostrel {

MetadataResets::MetadataResets(SessionContext& context, MetadataHost& host, Passes passes)
    : context_(context), host_(host), passes_(passes)
{
}

void MetadataResets::forgetPresetSoftRowsOnly(bool ignoresLateReplies)
{
    // The Soft Row assignments and custom-control names belong to the preset: a new generation
    // refuses the late answers of the old one, and both passes start afresh.
    host_.clearPresetSoftRows();
    passes_.softRows.forgetPreset(ignoresLateReplies);
    passes_.customNames.forgetLateRequests();
    passes_.customNames.reset(ignoresLateReplies);
}

void MetadataResets::forgetLive()
{
    // Answers to the old context's requests may still arrive: they are discarded, not taken.
    passes_.quarantine.arm();
    passes_.context.forget();
    passes_.softRowDisplays.forgetLateCatalogue();
    passes_.displayTexts.setValuesAreTheDevicesOwn(false);
    passes_.catalog.forgetSpecifications();
    passes_.specifications.forgetResults();
    host_.setSoftRowCatalogState(SoftRowCatalogState::idle());
    forgetPresetSoftRowsOnly(false);
    resetDisplays();
}

void MetadataResets::forgetEverythingLearned()
{
    passes_.discovery.stop();
    passes_.softRows.reset(true);
    forgetLive();
    context_.clearSoftRowDescriptors();
    passes_.displayTexts.setValuesAreTheDevicesOwn(false);
}

void MetadataResets::forgetPresetSoftRows()
{
    // A 0x12 or 0x1C request of the old preset may still be answered: that answer is discarded.
    const auto& softRows = passes_.softRows;
    const auto& names = passes_.customNames;
    const bool passRuns = softRows.isRunning() || names.isRunning();
    if (passRuns || softRows.lane().isOpen() || names.laneIsOpen() || !softRows.lateRequests().empty() ||
        !names.lateRequests().empty())
        passes_.quarantine.arm();
    // A discovery reading the old preset's Soft Row or control names would wait for the pass
    // closed here for ever: it ends, and the new sound's refresh reads them afresh.
    if (passRuns)
        endRunningDiscovery("Ended the metadata discovery of the replaced preset; the new sound's Soft Row and "
                            "control names are read afresh");
    forgetPresetSoftRowsOnly(true);
}

void MetadataResets::applyParameterCatalogStatus(const std::string& fallback, bool keepsPresetSoftRowMetadata)
{
    if (!keepsPresetSoftRowMetadata)
        forgetPresetSoftRows();
    passes_.displayTexts.forgetShown();
    std::string status;
    const auto summary = passes_.deviceMap.catalogueSummary();
    if (passes_.context.liveIsCurrent()) {
        passes_.catalog.rebuild();
        status = !passes_.catalog.specifications().empty() ? "Using confirmed PCM parameter catalog"
                                                           : summary.value_or(fallback);
    } else {
        forgetLive();
        context_.clearSoftRowDescriptors();
        passes_.catalog.rebuild();
        const auto map = passes_.deviceMap.map();
        const auto reason = map ? map->degradationReason() : std::nullopt;
        status = summary ? *summary : reason ? *reason + " " + fallback : fallback;
    }
    host_.publishStatus(status);
    host_.setProgress(0.0);
    passes_.displayTexts.schedulePublication();
}

void MetadataResets::sourceProductChanged()
{
    if (!passes_.context.live() || passes_.context.liveIsCurrent())
        return;
    passes_.displayTexts.setValuesAreTheDevicesOwn(false);
    passes_.discovery.stop();
    passes_.softRows.reset(true);
    applyParameterCatalogStatus("Using offline parameter catalog", true);
}

void MetadataResets::resetDisplays()
{
    passes_.displayTexts.forgetShown();
    host_.forgetDisplaySettles();
    // The refresh stops first: a batch's step that a forgotten send completes finds it ended.
    passes_.refresh.reset();
    passes_.displays.reset();
}

bool MetadataResets::endRunningDiscovery(const std::optional<std::string>& line)
{
    if (!passes_.discovery.isRunning())
        return false;
    passes_.discovery.stop();
    passes_.quarantine.arm();
    if (line)
        context_.log(*line);
    return true;
}

void MetadataResets::endDiscoveryForRestoredContext()
{
    passes_.discovery.stop();
    passes_.quarantine.ignoreRepliesUntil(context_.now() + restoredContextQuiet);
}

void MetadataResets::routeProvedVOR91()
{
    const auto route = host_.provenVOR91Route();
    const auto& live = passes_.context.live();
    const auto& current = context_.effect();
    if (!route || !live || live->product != PCMProductID::pcm90 || !current ||
        current->algorithmID != live->algorithmID || live->deviceID != route->deviceID ||
        live->sourceID != route->sourceID || live->destinationID != route->destinationID)
        return;
    const LiveParameterMetadataContext old = *live;
    LiveParameterMetadataContext renamed = old;
    renamed.product = PCMProductID::pcm91;
    passes_.context.rename(old, renamed);
    passes_.softRowDisplays.renameLateContext(old, renamed);
    passes_.specifications.renameLateContext(old, renamed);
    const auto& discoveryRoute = passes_.discovery.route();
    if (discoveryRoute && discoveryRoute->product == PCMProductID::pcm90 && discoveryRoute->deviceID == old.deviceID &&
        discoveryRoute->sourceID == old.sourceID && discoveryRoute->destinationID == old.destinationID) {
        passes_.discovery.setRouteProduct(PCMProductID::pcm91);
        // The Soft Row passes in flight expect their answers in the proven product too.
        passes_.softRows.adoptProduct(PCMProductID::pcm91);
        passes_.customNames.adoptProduct(PCMProductID::pcm91);
    }
    context_.log("Retained live parameter metadata while canonicalizing its product from 0x08 to 0x11");
}

} // namespace ostrel
