/*
 * Stands in for the editor session so that window code can run against values a test chooses.
 * Getters read public fields, most commands append a line of text to one list, and a few setters
 * write the field that the matching getter reads. Fields wrapped in Published announce a change
 * through the object's own signal, while plain fields change silently. Commands seldom carry out
 * their effect, so a test that needs the outcome of an undo, a recall or a recovery sets the
 * fields itself. The transport and the main queue share one hand-driven queue, which ties their
 * ordering together.
 */
#pragma once

#include "devicemap/DeviceMapPreset.h"
#include "editor/session/presentation/EditorDiagnosticPresentationState.h"
#include "editor/session/presentation/EditorMetadataDiscoveryPresentationState.h"
#include "editor/session/presentation/EditorSoftRowPresentationState.h"
#include "editor/session/EditorSessionView.h"
#include "midi/AnyPCM91Transport.h"
#include "midi/FakePCM91Transport.h"
#include "platform/ManualMainQueue.h"

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace ostrel::presentationtest {

// The view-facing session as a window test sets it: published values it can change, announced
// like the session's, and a record of the commands it was given.
class FakeEditorSessionView final : public EditorSessionView, public ObservableObject {
public:
    Published<std::optional<PCMEffect>> effectValue{this, std::nullopt};
    Published<std::optional<std::string>> errorTextValue{this, std::nullopt};
    Published<std::optional<std::string>> readStatusValue{this, std::nullopt};
    Published<bool> offline{this, false};
    Published<int> downloading{this, 0};
    Published<std::string> unrelated{this, ""}; // a session value no window frame shows
    // Plain fields such as this one announce nothing when assigned. A test that changes one after
    // a window exists must also change a Published value or fire the signal for the window to hear
    // of it.
    NativePresetFileList files;
    std::optional<StartupCreativeRandomDecision> decision;
    Published<std::optional<PCMStateRecovery>> recovery{this, std::nullopt};
    bool receivedBanks = false;
    bool creativeBusy = false;
    bool destination = false;
    bool factoryPresetsOffline = false;
    bool randomizableRanges = true;
    bool routingReady = false;
    // Entries are appended in call order and never removed here, so the list shows sequence as
    // well as presence. A test interested in one step can clear it first.
    std::vector<std::string> calls;
    // Kept apart from both `calls` and `eventLog`: a line passed to log() lands here and does not
    // show up in eventLogBuffer().
    std::vector<std::string> logLines;

    // The route: a simulated transport on a queue of the fake's own unless the test gives one.
    ManualMainQueue ownQueue;
    // Members are initialised in declaration order, so the queue has to stay above this transport
    // and the transport above its wrapper. Destruction runs in reverse, which keeps the queue
    // alive until both are gone.
    std::shared_ptr<FakePCM91Transport> fakeTransport = FakePCM91Transport::create(ownQueue, false);
    std::unique_ptr<AnyPCM91Transport> anyTransport = std::make_unique<AnyPCM91Transport>(fakeTransport);
    EditorDiagnosticPresentationState diagnostics;
    std::vector<std::string> eventLog;
    int device = 0;
    int channel = 1;
    int adjustCC = 1;
    bool live = true;
    bool follow = false;
    bool reading = false;
    bool awaitsSend = false;
    PCMProductID product = PCMProductID::pcm91;
    bool restored = false;
    // Returned as the confirmed register preset. loadLibraryPresetForEditing() does not fill it,
    // so loading a preset leaves this answer as the test set it.
    std::optional<PCMLibraryPreset> loadedRegister;
    std::string unavailableReason = "the MIDI route is not bound";
    bool operationsAllowed = true;
    std::vector<uint8_t> exportBytes;
    bool undoable = false;
    bool redoable = false;
    std::string undoName;
    std::string redoName;
    std::optional<std::string> undoReason;
    std::vector<EditHistoryStep> steps;
    int position = 0;
    bool queuedSteps = false;
    std::optional<NativePresetFileDocument> recoveryDocument;
    std::filesystem::path presetsFolder;

    // Forwards to the base that the Published members report to, so a subscriber holding the view
    // interface hears their changes. The qualified name also keeps the call from recursing into
    // this override.
    Signal<>& objectWillChange() override { return ObservableObject::objectWillChange(); }
    SessionCommandKey commandKey() const override { return {}; }

    const std::optional<PCMEffect>& effect() const override { return effectValue.get(); }
    const NativePresetFileList& nativePresetFiles() const override { return files; }
    int nativePresetsDownloading() const override { return downloading.get(); }
    bool hasReceivedRegisterBanks() const override { return receivedBanks; }
    const std::optional<std::string>& errorText() const override { return errorTextValue.get(); }
    const std::optional<std::string>& readStatus() const override { return readStatusValue.get(); }
    const std::optional<StartupCreativeRandomDecision>& pendingStartupCreativeRandomDecision() const override
    {
        return decision;
    }
    const std::optional<PCMStateRecovery>& pendingPCMStateRecovery() const override { return recovery; }
    // Hands out the Published object itself rather than its value, so a caller can watch this one
    // value apart from the rest of the session.
    const Published<std::optional<PCMStateRecovery>>& publishedPCMStateRecovery() const override { return recovery; }
    bool offlineMode() const override { return offline.get(); }
    bool isCreativeRandomBusy() const override { return creativeBusy; }
    bool hasMIDIDestination() const override { return destination; }
    bool opensFactoryPresetsOffline() const override { return factoryPresetsOffline; }
    bool hasRandomizableParameterRanges() const override { return randomizableRanges; }

    // Writes the Published value and leaves `calls` alone, so a test checks the text through
    // errorText().
    void setErrorText(std::optional<std::string> text) override { errorTextValue = std::move(text); }
    void setReadStatus(std::optional<std::string> text) override { readStatusValue = std::move(text); }
    void log(const std::string& line) override { logLines.push_back(line); }
    void writeLastSessionNow() override { calls.push_back("writeLastSessionNow"); }
    void scanNativePresetFolder() override { calls.push_back("scanNativePresetFolder"); }
    void observeRouteReadiness() override { calls.push_back("observeRouteReadiness"); }
    void refreshMIDIEndpoints() override { calls.push_back("refreshMIDIEndpoints"); }
    bool isRoutingReady() const override { return routingReady; }
    // Both records the command and applies it. The entry is added before the value changes, so
    // code that reacts to the change already finds "offline on" or "offline off" in the list.
    void setOfflineMode(bool on) override
    {
        calls.push_back(on ? "offline on" : "offline off");
        offline = on;
    }
    bool canRevertToLoadedPreset() const override { return revertible; }
    void revertToLoadedPreset() override { calls.push_back("revertToLoadedPreset"); }
    void readPCM() override { calls.push_back("readPCM"); }
    // std::to_string writes a double with six decimals, so a fade of 1.5 is recorded as "randomFX
    // 1.500000". Expected strings have to use that form here and in the other entries that carry a
    // fade.
    void randomFX(double fade) override { calls.push_back("randomFX " + std::to_string(fade)); }
    void wildFX(double fade) override { calls.push_back("wildFX " + std::to_string(fade)); }
    // The choice is recorded as its enum number, so reordering the enum changes the expected text.
    // `decision` stays set, and the question remains pending until the test clears it.
    void resolveStartupCreativeRandomDecision(StartupCreativeRandomChoice choice) override
    {
        calls.push_back("resolve " + std::to_string(int(choice)));
    }

    AnyPCM91Transport& transport() override { return *anyTransport; }
    EditorDiagnosticPresentationState& diagnosticPresentation() override { return diagnostics; }
    const std::vector<std::string>& eventLogBuffer() const override { return eventLog; }
    int deviceID() const override { return device; }
    // The route settings from here to setFollowHardwareChanges() are stored without an entry in
    // `calls` and without an announcement. The field or its getter is where a test sees the
    // result.
    void setDeviceID(int id) override { device = id; }
    int midiChannel() const override { return channel; }
    void setMidiChannel(int value) override { channel = value; }
    int adjustFeedbackCC() const override { return adjustCC; }
    void setAdjustFeedbackCC(int value) override { adjustCC = value; }
    bool onlineEditing() const override { return live; }
    void setOnlineEditing(bool on) override { live = on; }
    bool followHardwareChanges() const override { return follow; }
    void setFollowHardwareChanges(bool on) override { follow = on; }
    bool isReadingCurrentBuffer() const override { return reading; }
    bool offlineSoundAwaitsSend() const override { return awaitsSend; }
    PCMProductID sourceProduct() const override { return product; }
    bool restoredLastSession() const override { return restored; }
    std::optional<PCMLibraryPreset> confirmedLoadedRegisterPreset() const override { return loadedRegister; }
    // Both flags are ignored, so the same text comes back whichever kind of readiness the caller
    // asks about.
    std::string routeUnavailableReason(bool, bool) const override { return unavailableReason; }
    void sendToPCM() override { calls.push_back("sendToPCM"); }
    // Even this question leaves an entry, and it does so whether the answer is yes or no. A test
    // that compares the whole list has to expect it ahead of the command it guards.
    bool canStartOperation(const std::string& operation) override
    {
        calls.push_back("canStartOperation " + operation);
        return operationsAllowed;
    }
    void sendMIDIOutputTest() override { calls.push_back("sendMIDIOutputTest"); }
    void loadLibraryPresetForEditing(const PCMLibraryPreset& preset) override
    {
        calls.push_back("load " + preset.name);
    }
    std::optional<std::string> exportFailure; // what the export throws instead
    // A set `exportFailure` wins over `exportBytes`: the exception carries that text as its
    // message and no bytes are returned. This lets a test drive the caller's error path.
    std::vector<uint8_t> sysExExportDocument() const override
    {
        if (exportFailure)
            throw std::runtime_error(*exportFailure);
        return exportBytes;
    }
    void importDumpFile(const PCMImportedDump& dump) override { calls.push_back("import " + dump.name()); }
    // The documents: folders under `libraryRoot` (those in `failingFolders` cannot be made), what
    // the session would save, and what it was asked to open.
    std::filesystem::path libraryRoot;
    std::set<DocumentFolder> failingFolders;
    std::optional<PresetFileDocument> offlinePreset;
    std::optional<NativePresetFileDocument> nativePreset;
    std::optional<SnapshotFileDocument> backup;
    PCM91OfflineProject project;
    std::optional<PCMLibraryPreset> soundLocation;
    std::optional<PCMEffect> savedModified;
    bool dirty = false;
    std::function<void()> nativePresetOpened; // the completion the session was given

    // The enum's number picks the folder name, so the table must keep the enum's order and cover
    // its values; the value 2 gives "Native Presets" under `libraryRoot`. The test sets that root
    // first, because an empty one makes the path relative to the working directory.
    std::filesystem::path documentFolder(DocumentFolder folder) override
    {
        static const char* names[] = {"", "Offline Presets", "Native Presets", "PCM Backups", "Offline Projects", "Snapshots"};
        // Thrown before anything touches the disk, so a folder listed as failing is not created by
        // the call.
        if (failingFolders.count(folder))
            throw std::filesystem::filesystem_error("cannot be made", std::make_error_code(std::errc::permission_denied));
        const auto path = libraryRoot / names[int(folder)];
        // Creates missing parents as well and accepts a folder that already exists, so asking for
        // the same folder repeatedly is harmless.
        std::filesystem::create_directories(path);
        return path;
    }
    // The clock returns the same default time point on every call, so names or stamps built from
    // it do not vary between runs.
    WallClock documentClock() const override { return [] { return TimePoint{}; }; }
    // Records the request and offers no document, even when `snapshots` holds some, so the caller
    // follows its path for having nothing to save.
    std::optional<SnapshotSetFileDocument> snapshotSetDocumentForSaving() override
    {
        calls.push_back("snapshotSetDocumentForSaving");
        return std::nullopt;
    }
    std::optional<PresetFileDocument> offlinePresetDocument() const override { return offlinePreset; }
    void openOfflinePreset(const PCM91PresetDocument& document) override
    {
        calls.push_back("openOfflinePreset " + document.effect.name);
    }
    std::optional<NativePresetFileDocument> nativePresetDocumentForSaving() override { return nativePreset; }
    // The completion is stored, not run, so the opening stays unfinished until the test calls
    // `nativePresetOpened`. A second opening replaces the stored one, and the earlier completion
    // can then no longer be called from here.
    void openNativePreset(const PCM91NativePreset& preset, std::function<void()> opened) override
    {
        calls.push_back("openNativePreset " + preset.name);
        nativePresetOpened = std::move(opened);
    }
    std::optional<SnapshotFileDocument> pcmBackupDocument() const override { return backup; }
    // The bytes are reduced to their count: a span of three bytes is recorded as
    // "openBackupOrSnapshotSet 3". The content is neither parsed nor kept.
    void openBackupOrSnapshotSet(std::span<const uint8_t> bytes) override
    {
        calls.push_back("openBackupOrSnapshotSet " + std::to_string(bytes.size()));
    }
    PCM91OfflineProject offlineProjectDocument() const override { return project; }
    void openOfflineProject(const PCM91OfflineProject&, const std::string& name) override
    {
        calls.push_back("openOfflineProject " + name);
    }
    std::optional<PCMLibraryPreset> currentSoundPresetLocation() const override { return soundLocation; }
    // Keeps the latest effect for the test to inspect. `dirty` is not touched, so a test that
    // expects a saved state clears it separately.
    void setSavedModifiedEffect(const PCMEffect& effect) override { savedModified = effect; }
    bool isDirty() const override { return dirty; }
    void storeToOpenedRegister() override { calls.push_back("storeToOpenedRegister"); }

    bool canUndo() const override { return undoable; }
    bool canRedo() const override { return redoable; }
    const std::string& undoActionName() const override { return undoName; }
    const std::string& redoActionName() const override { return redoName; }
    const std::optional<std::string>& undoUnavailableReason() const override { return undoReason; }
    std::vector<EditHistoryStep> editHistorySteps() const override { return steps; }
    int historyPosition() const override { return position; }
    bool hasQueuedHistorySteps() const override { return queuedSteps; }
    // History commands are recorded without moving anything: `position`, `steps` and the undo and
    // redo flags keep the values the test gave them.
    void undo() override { calls.push_back("undo"); }
    void redo() override { calls.push_back("redo"); }
    void moveToHistoryPosition(int target) override { calls.push_back("move " + std::to_string(target)); }
    // Returns the effect unchanged, so a comparison built on it sees every difference between two
    // effects, with nothing normalised away.
    PCMEffect comparableEffect(const PCMEffect& effect) const override { return effect; }
    // None of the recovery commands clears `recovery`, so the offer stays pending after the user's
    // choice until the test resets it. The entries also omit which recovery was meant.
    void restoreEditedSoundToPCM(const PCMStateRecovery&) override { calls.push_back("restore"); }
    void keepPCMState(const PCMStateRecovery&) override { calls.push_back("keepPCMState"); }
    void keepOfflineSound(const PCMStateRecovery&) override { calls.push_back("keepOfflineSound"); }
    std::optional<NativePresetFileDocument> nativePresetDocumentForRecovery(const PCMStateRecovery&) override
    {
        return recoveryDocument;
    }
    void dismissPCMStateRecovery(const UUID&) override { calls.push_back("dismiss"); }
    void reofferPCMStateRecovery(const PCMStateRecovery&) override { calls.push_back("reoffer"); }
    // The directory is dropped from the entry, so saving to /tmp/a/Hall.bin records "saved
    // Hall.bin" and the expected text does not depend on a temporary folder.
    void didSaveRecoveredSoundAsNativePreset(const std::filesystem::path& file) override
    {
        calls.push_back("saved " + file.filename().string());
    }
    // Independent of documentFolder(): this path comes from its own field and is not created on
    // disk.
    std::filesystem::path nativePresetsFolder() override { return presetsFolder; }
    // The parameter pages' part: the metadata and texts a test sets, edits recorded in `calls`.
    std::vector<EditorParameterMetadata> metadata;
    // Nothing in the class fires this signal or the next one. After changing `metadata`,
    // `deviceTexts` or `displayRevision`, the test fires the matching signal itself.
    Signal<> metadataSignal;
    Signal<> displaySignal;
    int64_t displayRevision = 0;
    // Keyed by type, offset and absolute value, so a text belongs to one exact value: an entry for
    // value 5 says nothing about value 6.
    std::map<std::tuple<uint8_t, int, uint16_t>, std::string> deviceTexts;

    Signal<>& metadataWillChange() override { return metadataSignal; }
    Signal<>& parameterDisplayWillChange() override { return displaySignal; }
    const std::vector<EditorParameterMetadata>& editorMetadata() const override { return metadata; }
    int64_t parameterDisplayRevision() const override { return displayRevision; }
    // Reads the live effect, so a changed effect shows at once. With three type 1 parameters,
    // patchable offsets 0 to 2 give a value, and offset 3 falls through both tests to no value.
    std::optional<PCMParameterValue> parameterValue(PCMParameterType type, int offset) const override
    {
        const auto& e = effectValue.get();
        // The negative check has to come before the size comparisons: -1 would pass them as a
        // signed number and then become a huge index in the cast to size_t.
        if (!e || offset < 0)
            return std::nullopt;
        if (type == PCMParameterType::patchable && offset < int(e->type1Parameters.size()))
            return e->type1Parameters[size_t(offset)];
        // Type 2 parameters are held as plain numbers, so they are wrapped here to give both kinds
        // the same return type.
        if (type == PCMParameterType::nonPatchable && offset < int(e->type2Parameters.size()))
            return PCMParameterValue::fromAbsoluteValue(e->type2Parameters[size_t(offset)]);
        return std::nullopt;
    }
    // Uses the device text when the test supplied one and a dash otherwise, so it always has
    // something to show, while deviceDisplayText() reports a missing text as no value.
    std::string parameterDisplayText(const PCMParameterKey& key, const PCMParameterValue& value) override
    {
        return deviceDisplayText(PCMParameterType(key.type), key.offset, value).value_or("—");
    }
    std::optional<std::string> deviceDisplayText(PCMParameterType type, int offset,
                                                 const PCMParameterValue& value) const override
    {
        const auto text = deviceTexts.find({uint8_t(type), offset, value.absoluteValue()});
        return text == deviceTexts.end() ? std::nullopt : std::make_optional(text->second);
    }
    // Fixed answers that do not consult `baseline`; setting a baseline does not make a parameter
    // count as changed. Controls have their own answer in `changedControls`.
    bool parameterDiffersFromBaseline(PCMParameterType, int) const override { return false; }
    bool canRevertParameterToBaseline(PCMParameterType, int) const override { return false; }
    void revertParameterToBaseline(PCMParameterType type, int offset) override
    {
        calls.push_back("revert " + std::to_string(int(type)) + ":" + std::to_string(offset));
    }
    // The edit is recorded and the effect is left as it was, so parameterValue() still returns the
    // old value. Offset 4 set to 10 gives "type1 4=10".
    void setType1Value(int offset, const PCMParameterValue& value) override
    {
        calls.push_back("type1 " + std::to_string(offset) + "=" + std::to_string(value.absoluteValue()));
    }
    void setType2Value(int offset, const PCMParameterValue& value) override
    {
        calls.push_back("type2 " + std::to_string(offset) + "=" + std::to_string(value.absoluteValue()));
    }
    // Returns no gesture identifier, and the preview, commit and end calls below do nothing, so a
    // drag through this path leaves no trace in `calls`.
    std::optional<UUID> beginExpertParameterGesture(PCMParameterType, int) override { return std::nullopt; }
    void previewExpertParameter(PCMParameterType, int, const PCMParameterValue&, const UUID&) override {}
    void commitExpertParameterDrag(PCMParameterType, int, const PCMParameterValue&, const UUID&) override {}
    void endExpertParameterGesture(const UUID&, bool) override {}
    std::optional<PCMMatrixLayout> pcmMatrixLayout() override { return std::nullopt; }
    // Looked up by type and offset alone, since the result is the whole list of texts for a
    // parameter rather than the text of one value.
    std::optional<std::vector<std::string>> offlineValueTexts(const PCMParameterKey& key) override
    {
        const auto found = offlineTexts.find({key.type, key.offset});
        return found == offlineTexts.end() ? std::nullopt : std::make_optional(found->second);
    }
    std::map<std::pair<int, int>, std::vector<std::string>> offlineTexts; // by type and offset
    std::vector<std::pair<PCMParameterKey, std::string>> displayInfluencerKeys(PCMParameterType, int) override
    {
        return {};
    }
    std::string unitEntryExplanation(PCMParameterType, int) override { return {}; }
    TempoPlainScalarContext tempoPlainScalarContext() const override { return {}; }
    // Controls and patches: the edits are applied to the effect and recorded in `calls`.
    std::optional<PCMEffect> baseline;
    bool editsAllowed = true;
    Published<bool> mixLocked{this, false};
    bool canEditParameters() override { return editsAllowed; }
    const std::optional<PCMEffect>& loadedEffectBaseline() const override { return baseline; }
    bool controlsMixRandomizationLocked() const override { return mixLocked.get(); }
    // Recorded first and published second, so an observer of the lock finds the entry in place. A
    // call that repeats the current state is still recorded.
    void setControlsMixRandomizationLocked(bool locked) override
    {
        calls.push_back(std::string("lock ") + (locked ? "on" : "off"));
        mixLocked.set(locked);
    }
    // Records the value without writing it into the effect. The prefix tells this from a live
    // send: index 2 with value 64 gives "control 2=64" here and "live 2=64" from
    // sendControlValueLive().
    void setControlValue(int index, uint8_t value) override
    {
        calls.push_back("control " + std::to_string(index) + "=" + std::to_string(value));
    }
    void sendControlValueLive(int index, uint8_t value) override
    {
        calls.push_back("live " + std::to_string(index) + "=" + std::to_string(value));
    }
    // The member pointer says which text of the control is meant, but it is unnamed and left out
    // of the entry, so edits to different texts of one control look alike in `calls`.
    void setControlText(int index, std::string PCMCustomControl::*, const std::string& text) override
    {
        calls.push_back("text " + std::to_string(index) + "=" + text);
    }
    // Unlike the control setters, this one changes the effect. The entry is added even when there
    // is no effect or the index is out of range, in which case the mutation does not run; a
    // gesture shows as the suffix " drag".
    void editPatch(int index, std::optional<UUID> gesture, const std::function<void(PCMPatch&)>& mutation) override
    {
        calls.push_back("patch " + std::to_string(index) + (gesture ? " drag" : ""));
        // Works on a copy and publishes it with set(), because altering the stored effect in place
        // would bypass the announcement.
        auto effect = effectValue.get();
        if (effect && index >= 0 && index < int(effect->patches.size())) {
            mutation(effect->patches[size_t(index)]);
            effectValue.set(effect);
        }
    }


    EditorPresetFacts facts;
    EditorMetadataDiscoveryPresentationState discovery;
    EditorSoftRowPresentationState softRow;
    std::optional<DeviceMapPreset> factoryRecord;
    bool offlineSound = false;
    bool usesMap = false;
    std::map<uint8_t, EditorParameterMetadata> softRowParameters; // by position
    // Indices that controlDiffersFromBaseline() reports as changed. The set is the whole answer;
    // no control values are compared.
    std::set<int> changedControls;
    // Starts as 24 empty slots, indexed from 0 to 23. Assigning a new vector announces the change,
    // and it should keep the length its readers index into.
    Published<std::vector<std::optional<PCM91ComparisonSnapshot>>> snapshots{
        this, std::vector<std::optional<PCM91ComparisonSnapshot>>(24)};
    std::optional<int> activeSnapshot;
    std::string setName = "Untitled Snapshots";
    bool canCapture = true;
    // Not derived from `snapshots`: a test that fills slots sets this count as well if the window
    // is to see them agree.
    int capturedSnapshots = 0;
    bool revertible = false;
    std::set<int> differentBase; // positions whose recall selects another preset first

    EditorPresetFacts presetFacts() const override { return facts; }
    // `facts` keeps its old content, so presetFacts() does not reflect the new name until the test
    // updates it.
    void setPresetName(const std::string& text) override { calls.push_back("setPresetName " + text); }
    void refreshParameterMetadata() override { calls.push_back("refreshParameterMetadata"); }
    EditorMetadataDiscoveryPresentationState& metadataDiscoveryPresentation() override { return discovery; }
    EditorSoftRowPresentationState& softRowPresentation() override { return softRow; }
    std::optional<DeviceMapPreset> loadedFactoryPresetForCurrentAlgorithm() const override { return factoryRecord; }
    bool isOfflineSound() const override { return offlineSound; }
    bool offlineSoundUsesMap() const override { return usesMap; }
    // Looks up by position and ignores the second argument, so a position absent from the map
    // gives no metadata whatever text comes with it.
    std::optional<EditorParameterMetadata> softRowMetadata(uint8_t position, const std::optional<std::string>&) override
    {
        const auto found = softRowParameters.find(position);
        return found == softRowParameters.end() ? std::nullopt : std::make_optional(found->second);
    }
    std::optional<EditorParameterMetadata> mappedSoftRowMetadata(const std::string&) override { return std::nullopt; }
    bool controlDiffersFromBaseline(int index) const override { return changedControls.contains(index); }
    void randomParameters(ParameterRandomizationIntensity intensity, double fade) override
    {
        calls.push_back("randomParameters " + std::to_string(int(intensity)) + " " + std::to_string(fade));
    }

    const std::vector<std::optional<PCM91ComparisonSnapshot>>& comparisonSnapshots() const override
    {
        return snapshots.get();
    }
    std::optional<int> activeComparisonSnapshotSlot() const override { return activeSnapshot; }
    const std::string& comparisonSnapshotSetName() const override { return setName; }
    // Applied directly, with no entry in `calls` and no announcement, because the name is a plain
    // field.
    void setComparisonSnapshotSetName(const std::string& name) override { setName = name; }
    bool canCaptureComparisonSnapshot() const override { return canCapture; }
    int capturedComparisonSnapshotCount() const override { return capturedSnapshots; }
    // Finds the snapshot by its id among the listed slots. With `differentBase` holding 2, the
    // answer is true when slot 2 holds a snapshot with the same id; an empty slot 2 is passed
    // over.
    bool snapshotRecallRequiresBaseChange(const PCM91ComparisonSnapshot& snapshot) const override
    {
        // Each listed position must be a valid index into `snapshots`, since the lookup does not
        // check its range.
        for (int slot : differentBase)
            if (snapshots.get()[size_t(slot)] && snapshots.get()[size_t(slot)]->id == snapshot.id)
                return true;
        return false;
    }
    // Capture, recall, rename and clear leave `snapshots`, `activeSnapshot` and
    // `capturedSnapshots` as they are. Slots are recorded as passed, counting from zero if the
    // caller does.
    void captureComparisonSnapshot(int slot) override { calls.push_back("capture " + std::to_string(slot)); }
    void recallComparisonSnapshot(int slot, double fade) override
    {
        calls.push_back("recall " + std::to_string(slot) + " " + std::to_string(fade));
    }
    void renameComparisonSnapshot(int slot, const std::string& name) override
    {
        calls.push_back("rename " + std::to_string(slot) + " " + name);
    }
    void clearComparisonSnapshot(int slot) override { calls.push_back("clear " + std::to_string(slot)); }

    std::shared_ptr<DiagnosticLogFile> logFile;
    // The same queue the default transport was created on, so running it advances work from both
    // in one order. Replacing the transport does not change this queue.
    MainQueue& mainQueue() override { return ownQueue; }
    const std::shared_ptr<DiagnosticLogFile>& diagnosticLogFile() const override { return logFile; }
    // Shares ownership of the file, so it stays open to diagnosticLogFile() callers after the
    // caller lets go. Attaching another replaces it, and the entry holds the prefix alone.
    void attachDiagnosticLog(std::shared_ptr<DiagnosticLogFile> file, const std::string& linePrefix) override
    {
        logFile = std::move(file);
        calls.push_back("attachDiagnosticLog " + linePrefix);
    }
    PersistedEditorSession persistedSession(TimePoint) const override { return {}; }
    // Reports success for any bytes, without reading them or setting `restored`, so the caller's
    // failure path is not reached through this fake.
    bool applyRestoredSession(std::span<const uint8_t>) override
    {
        calls.push_back("applyRestoredSession");
        return true;
    }
    // Follows `reading`, so a test blocks automation by simulating a read of the current buffer.
    bool takesAutomatedValues() const override { return !reading; }
    // Accepts each value unchanged, with no range check or clamping, so the caller goes on with
    // exactly what it passed in.
    std::optional<PCMParameterValue> validateScalarWrite(PCMParameterType, int, const PCMParameterValue& value) override
    {
        return value;
    }
    // Publishes the new effect, which parameterValue() and effect() then read. It adds no entry to
    // `calls`.
    void replaceEditedEffect(PCMEffect effect) override { effectValue = std::move(effect); }
    // Needs both conditions: with `live` true and offline mode on, this is false while
    // onlineEditing() still returns true.
    bool isLiveEditingEnabled() const override { return live && !offline.get(); }
    // The value and the time are left out of the entry, so it proves that a write happened and for
    // which parameter, not what was written. The effect is unchanged.
    void writeAutomatedParameter(PCMParameterType type, int offset, const PCMParameterValue&, Seconds) override
    {
        calls.push_back("writeAutomatedParameter " + std::to_string(int(type)) + " " + std::to_string(offset));
    }
};

} // namespace ostrel::presentationtest
