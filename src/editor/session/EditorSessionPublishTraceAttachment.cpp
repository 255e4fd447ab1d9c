/*
 * Connects the publish trace to the session when the developer setting asks for it. Each traced
 * property gets a subscription that reports its publications under a fixed label, and one more
 * counts the session's own change announcements. Two further subscriptions pass the reading flag
 * and metadata progress to observe(), which opens and closes the phases. The trace owns all these
 * subscriptions, so they end together with it.
 */
#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionPublishTrace.h"
#include "editor/session/creative/Creative.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/files/DeviceSettings.h"
#include "editor/session/files/Files.h"
#include "editor/session/files/SavedSessionRecord.h"
#include "editor/session/history/History.h"
#include "editor/session/history/UndoRedoAvailability.h"
#include "editor/session/identity/Identity.h"
#include "editor/session/identity/SoundIdentity.h"
#include "editor/session/library/Library.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/NativePresetFiles.h"
#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/snapshots/ComparisonSnapshots.h"
#include "editor/session/snapshots/Snapshots.h"
#include "editor/session/wiring/EditorSessionParts.h"

namespace ostrel {
namespace {

// Counts every value a property publishes after the one it holds now, and whether it differed.
template <class T> void traceProperty(EditorSessionPublishTrace& trace, Published<T>& property, std::string label)
{
    // Starts from the current value, so that the first publication is compared with what the
    // property held on attachment. The value sits behind a shared_ptr because the handler must
    // update it between calls. T has to be copyable and comparable with ==.
    auto previous = std::make_shared<T>(property.get());
    // Held weakly because the trace owns the subscription and the subscription owns the handler; a
    // strong pointer would close a cycle and the trace would never be destroyed.
    std::weak_ptr<EditorSessionPublishTrace> weak = trace.weak_from_this();
    // If the property holds 3 and publishes 3, 5 and 5, the trace records three emissions, one
    // changed and two unchanged. The stored value moves on even while no phase is open, so the
    // first count in a phase compares with the latest value and not with an old one.
    trace.cancellables.push_back(property.sink([weak, previous, label = std::move(label)](const T& value) {
        if (auto alive = weak.lock())
            alive->record(label, !(value == *previous));
        *previous = value;
    }));
}

} // namespace

void EditorSession::startPublishTrace()
{
    // Asks the session's own environment and not the process-wide setting. When the trace is off,
    // no subscription is made and publishing costs nothing extra.
    if (!EditorSessionPublishTrace::isEnabled(environment_.developerEnvironment))
        return;
    auto trace = EditorSessionPublishTrace::create(mainQueue(), environment_.traceOutput);
    // The handlers below hold the trace weakly, so this member has to keep it alive once the
    // function returns.
    publishTrace_ = trace;
    auto& t = *trace;
    // The label is the key of the trace's counters and the name in the report. Labels must stay
    // distinct, since two properties sharing one would be added up in a single row.
    traceProperty(t, edit_.effectStorage, "effect");
    traceProperty(t, edit_.sourceProduct, "sourceProduct");
    traceProperty(t, parts_->files.settings().publishedDeviceID(), "deviceID");
    traceProperty(t, parts_->files.settings().publishedMidiChannel(), "midiChannel");
    traceProperty(t, parts_->files.settings().publishedAdjustFeedbackCC(), "adjustFeedbackCC");
    traceProperty(t, parts_->files.settings().publishedOnlineEditing(), "onlineEditing");
    traceProperty(t, parts_->files.settings().publishedFollowHardwareChanges(), "followHardwareChanges");
    traceProperty(t, parts_->creative.actions().controlsMixLocked(), "controlsMixRandomizationLocked");
    traceProperty(t, parts_->creative.actions().busy(), "isCreativeRandomBusy");
    traceProperty(t, edit_.isDirtyStorage, "isDirty");
    traceProperty(t, edit_.errorText, "errorText");
    traceProperty(t, diagnosticPresentation_.revision, "eventLogPublicationRevision");
    traceProperty(t, edit_.isReadingCurrentBuffer, "isReadingCurrentBuffer");
    traceProperty(t, edit_.readStatus, "readStatus");
    // This and other presentation properties may publish without a session announcement, which is
    // how the property total can exceed the objectWillChange count.
    traceProperty(t, metadataPresentation_.editorMetadata, "editorMetadata");
    traceProperty(t, parameterDisplayPresentation_.revision, "parameterDisplayRevision");
    traceProperty(t, softRowPresentation_.descriptors, "softRowDescriptors");
    traceProperty(t, softRowPresentation_.catalog, "softRowCatalog");
    traceProperty(t, softRowPresentation_.catalogState, "softRowCatalogState");
    traceProperty(t, softRowPresentation_.customControlNames, "customControlNames");
    traceProperty(t, softRowPresentation_.presetAssignments, "presetSoftRowAssignments");
    traceProperty(t, metadataDiscoveryPresentation_.status, "metadataStatus");
    // Progress is subscribed to twice: here it is counted like the other properties, and further
    // down it steers the phases.
    traceProperty(t, metadataDiscoveryPresentation_.progress, "metadataProgress");
    traceProperty(t, parts_->library.scans().banks(), "libraryBanks");
    traceProperty(t, parts_->library.scans().presets(), "libraryPresets");
    traceProperty(t, parts_->library.scans().status(), "libraryStatus");
    traceProperty(t, parts_->library.scans().progress(), "libraryProgress");
    traceProperty(t, parts_->library.scans().scanning(), "isScanningLibrary");
    traceProperty(t, parts_->library.bankCache().dumpDates(), "registerBankDumpDates");
    traceProperty(t, parts_->library.nativePresetFiles().files(), "nativePresetFiles");
    traceProperty(t, parts_->snapshots.comparisonSnapshots().slots(), "comparisonSnapshots");
    traceProperty(t, parts_->snapshots.comparisonSnapshots().setName(), "comparisonSnapshotSetName");
    traceProperty(t, parts_->snapshots.comparisonSnapshots().activeSlot(), "activeComparisonSnapshotSlot");
    traceProperty(t, parts_->identity.soundIdentity().publishedFactoryBaseBank(), "activeFactoryBaseBank");
    traceProperty(t, parts_->identity.soundIdentity().publishedFactoryBaseProgram(), "activeFactoryBaseProgram");
    traceProperty(t, parts_->snapshots.comparisonSnapshots().status(), "snapshotStatus");
    traceProperty(t, parts_->identity.soundIdentity().publishedLoadedLibraryPreset(), "loadedLibraryPreset");
    traceProperty(t, parts_->history.undoRedoAvailability().canUndo(), "canUndo");
    traceProperty(t, parts_->history.undoRedoAvailability().canRedo(), "canRedo");
    traceProperty(t, parts_->history.undoRedoAvailability().undoActionName(), "undoActionName");
    traceProperty(t, parts_->history.undoRedoAvailability().redoActionName(), "redoActionName");
    traceProperty(t, parts_->history.undoRedoAvailability().unavailableReason(), "undoUnavailableReason");
    traceProperty(t, parts_->creative.actions().startupQuestion(), "pendingStartupCreativeRandomDecision");
    traceProperty(t, parts_->files.savedRecord().publishedRestoredLastSession(), "restoredLastSession");

    std::weak_ptr<EditorSessionPublishTrace> weak = trace;
    // Counts announcements without naming a property. The report sets this total against the
    // property emissions to show what remains unattributed.
    t.cancellables.push_back(objectWillChange().connect([weak] {
        if (auto alive = weak.lock())
            alive->noteObjectWillChange();
    }));
    // The phases follow the reading flag and the metadata progress together.
    t.cancellables.push_back(edit_.isReadingCurrentBuffer.sink([weak, this](const bool& reading) {
        if (auto alive = weak.lock())
            alive->observe(reading, metadataDiscoveryPresentation_.progress);
    }));
    t.cancellables.push_back(metadataDiscoveryPresentation_.progress.sink([weak, this](const double& progress) {
        if (auto alive = weak.lock())
            alive->observe(edit_.isReadingCurrentBuffer, progress);
    }));
    // The subscriptions report later values, so the present state is handed over once by hand. If
    // a read is already running, the startup phase begins here; if not, no phase opens until the
    // first read, even with progress at 1.0.
    t.observe(edit_.isReadingCurrentBuffer, metadataDiscoveryPresentation_.progress);
}

} // namespace ostrel
