#include "editor/session/EditorSession.h"

namespace ostrel {
namespace {

// Counts every value a property publishes after the one it holds now, and whether it differed.
template <class T> void traceProperty(EditorSessionPublishTrace& trace, Published<T>& property, std::string label)
{
    auto previous = std::make_shared<T>(property.get());
    std::weak_ptr<EditorSessionPublishTrace> weak = trace.weak_from_this();
    trace.cancellables.push_back(property.sink([weak, previous, label = std::move(label)](const T& value) {
        if (auto alive = weak.lock())
            alive->record(label, !(value == *previous));
        *previous = value;
    }));
}

} // namespace

void EditorSession::startPublishTrace()
{
    if (!EditorSessionPublishTrace::isEnabled(environment_.developerEnvironment))
        return;
    auto trace = EditorSessionPublishTrace::create(mainQueue(), environment_.traceOutput);
    publishTrace_ = trace;
    auto& t = *trace;
    traceProperty(t, edit_.effectStorage, "effect");
    traceProperty(t, edit_.sourceProduct, "sourceProduct");
    traceProperty(t, settings_.publishedDeviceID(), "deviceID");
    traceProperty(t, settings_.publishedMidiChannel(), "midiChannel");
    traceProperty(t, settings_.publishedAdjustFeedbackCC(), "adjustFeedbackCC");
    traceProperty(t, settings_.publishedOnlineEditing(), "onlineEditing");
    traceProperty(t, settings_.publishedFollowHardwareChanges(), "followHardwareChanges");
    traceProperty(t, creative_.controlsMixLocked(), "controlsMixRandomizationLocked");
    traceProperty(t, creative_.busy(), "isCreativeRandomBusy");
    traceProperty(t, edit_.isDirtyStorage, "isDirty");
    traceProperty(t, edit_.errorText, "errorText");
    traceProperty(t, diagnosticPresentation_.revision, "eventLogPublicationRevision");
    traceProperty(t, edit_.isReadingCurrentBuffer, "isReadingCurrentBuffer");
    traceProperty(t, edit_.readStatus, "readStatus");
    traceProperty(t, metadataPresentation_.editorMetadata, "editorMetadata");
    traceProperty(t, parameterDisplayPresentation_.revision, "parameterDisplayRevision");
    traceProperty(t, softRowPresentation_.descriptors, "softRowDescriptors");
    traceProperty(t, softRowPresentation_.catalog, "softRowCatalog");
    traceProperty(t, softRowPresentation_.catalogState, "softRowCatalogState");
    traceProperty(t, softRowPresentation_.customControlNames, "customControlNames");
    traceProperty(t, softRowPresentation_.presetAssignments, "presetSoftRowAssignments");
    traceProperty(t, metadataDiscoveryPresentation_.status, "metadataStatus");
    traceProperty(t, metadataDiscoveryPresentation_.progress, "metadataProgress");
    traceProperty(t, libraryScans_.banks(), "libraryBanks");
    traceProperty(t, libraryScans_.presets(), "libraryPresets");
    traceProperty(t, libraryScans_.status(), "libraryStatus");
    traceProperty(t, libraryScans_.progress(), "libraryProgress");
    traceProperty(t, libraryScans_.scanning(), "isScanningLibrary");
    traceProperty(t, registerBankCache_.dumpDates(), "registerBankDumpDates");
    traceProperty(t, nativePresets_.files(), "nativePresetFiles");
    traceProperty(t, comparisonSnapshots_.slots(), "comparisonSnapshots");
    traceProperty(t, comparisonSnapshots_.setName(), "comparisonSnapshotSetName");
    traceProperty(t, comparisonSnapshots_.activeSlot(), "activeComparisonSnapshotSlot");
    traceProperty(t, identity_.publishedFactoryBaseBank(), "activeFactoryBaseBank");
    traceProperty(t, identity_.publishedFactoryBaseProgram(), "activeFactoryBaseProgram");
    traceProperty(t, comparisonSnapshots_.status(), "snapshotStatus");
    traceProperty(t, identity_.publishedLoadedLibraryPreset(), "loadedLibraryPreset");
    traceProperty(t, undoRedo_.canUndo(), "canUndo");
    traceProperty(t, undoRedo_.canRedo(), "canRedo");
    traceProperty(t, undoRedo_.undoActionName(), "undoActionName");
    traceProperty(t, undoRedo_.redoActionName(), "redoActionName");
    traceProperty(t, undoRedo_.unavailableReason(), "undoUnavailableReason");
    traceProperty(t, creative_.startupQuestion(), "pendingStartupCreativeRandomDecision");
    traceProperty(t, savedRecord_.publishedRestoredLastSession(), "restoredLastSession");

    std::weak_ptr<EditorSessionPublishTrace> weak = trace;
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
    t.observe(edit_.isReadingCurrentBuffer, metadataDiscoveryPresentation_.progress);
}

} // namespace ostrel
