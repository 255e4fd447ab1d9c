#pragma once

#include "editor/session/core/SessionContext.h"
#include "editor/session/core/SessionRouteRecords.h"
#include "editor/session/presentation/SoftRowCatalogState.h"

#include <optional>
#include <string>

namespace ostrel {

class MetadataHost;
class CustomControlNameReads;
class DeviceMapMetadata;
class DisplayRefresh;
class MetadataCatalog;
class MetadataContext;
class MetadataDiscovery;
class MetadataReplyQuarantine;
class ParameterDisplayReads;
class ParameterDisplayTexts;
class ParameterSpecificationReads;
class SoftRowAssignmentReads;
class SoftRowDisplayReads;

// What keeps the edited sound's metadata true when what it was read for changes (the effect, the
// product, the Device ID, the route or the preset): the live context is forgotten with everything
// read in it, the preset's own Soft Row slots and custom-control names go with the preset, the
// display texts start over and the catalogue and its status line are chosen again. Answers to
// requests of the old context may still arrive: the reply quarantine discards them. Also the ends
// of a discovery that other work forces: a preset load, a read or a register request quarantines
// the answers its requests may still get; a restored context ignores metadata replies a moment.
//
// No phases of its own: each reset is done when it returns.
//
// Called by the session when the sound, its product, the settings or the route change, by reads,
// preset loads and openings, by history restores and snapshot recalls, by the product proof (a
// route proven VOR 91) and by the session's host for the discovery; main thread only.
class MetadataResets {
public:
    struct Passes {
        MetadataDiscovery& discovery;
        MetadataContext& context;
        MetadataCatalog& catalog;
        MetadataReplyQuarantine& quarantine;
        SoftRowAssignmentReads& softRows;
        CustomControlNameReads& customNames;
        ParameterSpecificationReads& specifications;
        SoftRowDisplayReads& softRowDisplays;
        ParameterDisplayTexts& displayTexts;
        ParameterDisplayReads& displays;
        DisplayRefresh& refresh;
        const DeviceMapMetadata& deviceMap;
    };

    // How long metadata replies are ignored after a restored context.
    static constexpr Seconds restoredContextQuiet = 0.55;

    MetadataResets(SessionContext& context, MetadataHost& host, Passes passes);
    MetadataResets(const MetadataResets&) = delete;
    MetadataResets& operator=(const MetadataResets&) = delete;

    // The live context is forgotten with what was read in it and the preset's Soft Row metadata.
    void forgetLive();
    // The preset changed: its Soft Row metadata goes, and answers to its requests are discarded.
    void forgetPresetSoftRows();
    // The edited sound's product changed: a live context of the other product no longer holds,
    // and the catalogue and its status are chosen again (the preset's Soft Rows stay).
    void sourceProductChanged();
    // What was learned belongs to another algorithm or another device: the discovery and the Soft
    // Row pass stop, the live context goes with what was read in it, and the views show no Soft Row
    // descriptors.
    void forgetEverythingLearned();
    // Another sound is in the editor: unless `keepsPresetSoftRowMetadata`, the previous preset's
    // Soft Row assignments and custom-control names go (their late answers refused); the display
    // texts go; the catalogue is rebuilt, with the live context only while it still holds, and its
    // status published, `fallback` when nothing better applies.
    void applyParameterCatalogStatus(const std::string& fallback, bool keepsPresetSoftRowMetadata);
    // The display texts start over: nothing shown, no settle, no refresh or request pending.
    void resetDisplays();
    // A running discovery ends and the answers its requests may still get are quarantined;
    // `line` is logged then. False when none ran.
    bool endRunningDiscovery(const std::optional<std::string>& line = std::nullopt);
    // A restored context (Undo, Redo, a snapshot recall): the discovery ends and metadata replies
    // are ignored for a moment.
    void endDiscoveryForRestoredContext();
    // The route proved to be a VOR 91, which also answers as a PCM 90: what was read from it as a
    // PCM 90 for the edited algorithm holds under the VOR 91's product, late answers included, and
    // the discovery and Soft Row passes on that route expect VOR 91 answers from now on.
    void routeProvedVOR91();

private:
    void forgetPresetSoftRowsOnly(bool ignoresLateReplies);

    SessionContext& context_;
    MetadataHost& host_;
    Passes passes_;
};

} // namespace ostrel
