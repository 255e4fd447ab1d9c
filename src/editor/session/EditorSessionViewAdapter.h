/*
 * Declares the adapter through which windows reach an EditorSession by way of two abstract
 * interfaces, one for the editor and one for the library. It owns a share of the session and no
 * other data, so several adapters on one session show the same state. Results returned by const
 * reference are borrowed and should be copied if they must outlast a change, while those returned
 * by value are snapshots. The methods are tied to the interfaces by override, so a signature
 * changed on one side alone stops the build.
 */
#pragma once

#include "editor/session/EditorSessionLibraryView.h"
#include "editor/session/EditorSessionView.h"

#include <memory>

namespace ostrel {

// The name alone is enough for a shared_ptr member, so files that include this header do not pull
// in the session's own header. Code that calls into the session must include that one itself.
class EditorSession;

// The real session behind the view-facing interface. It keeps the session alive as long as the
// window that holds it.
class EditorSessionViewAdapter final : public EditorSessionView, public EditorSessionLibraryView {
public:
    // Explicit, so a shared_ptr to a session is not silently turned into an adapter where one is
    // expected.
    explicit EditorSessionViewAdapter(std::shared_ptr<EditorSession> session);

    // Returns a reference to the adapter's pointer, which lives only as long as the adapter. Copy
    // the shared_ptr to keep the session beyond that.
    const std::shared_ptr<EditorSession>& session() const { return session_; }

    Signal<>& objectWillChange() override;
    SessionCommandKey commandKey() const override;

    const std::optional<PCMEffect>& effect() const override;
    const NativePresetFileList& nativePresetFiles() const override;
    int nativePresetsDownloading() const override;
    bool hasReceivedRegisterBanks() const override;
    const std::optional<std::string>& errorText() const override;
    const std::optional<std::string>& readStatus() const override;
    const std::optional<StartupCreativeRandomDecision>& pendingStartupCreativeRandomDecision() const override;
    const std::optional<PCMStateRecovery>& pendingPCMStateRecovery() const override;
    const Published<std::optional<PCMStateRecovery>>& publishedPCMStateRecovery() const override;
    bool offlineMode() const override;
    bool isCreativeRandomBusy() const override;
    bool hasMIDIDestination() const override;
    bool opensFactoryPresetsOffline() const override;
    bool hasRandomizableParameterRanges() const override;

    void setErrorText(std::optional<std::string> text) override;
    void setReadStatus(std::optional<std::string> text) override;
    void log(const std::string& line) override;
    void writeLastSessionNow() override;
    void scanNativePresetFolder() override;
    void observeRouteReadiness() override;
    void refreshMIDIEndpoints() override;
    bool isRoutingReady() const override;
    void setOfflineMode(bool on) override;
    bool canRevertToLoadedPreset() const override;
    void revertToLoadedPreset() override;
    void readPCM() override;
    void randomFX(double fadeDuration) override;
    void wildFX(double fadeDuration) override;
    void resolveStartupCreativeRandomDecision(StartupCreativeRandomChoice choice) override;

    AnyPCM91Transport& transport() override;
    EditorDiagnosticPresentationState& diagnosticPresentation() override;
    const std::vector<std::string>& eventLogBuffer() const override;
    int deviceID() const override;
    void setDeviceID(int deviceID) override;
    int midiChannel() const override;
    void setMidiChannel(int channel) override;
    int adjustFeedbackCC() const override;
    void setAdjustFeedbackCC(int controller) override;
    bool onlineEditing() const override;
    void setOnlineEditing(bool on) override;
    bool followHardwareChanges() const override;
    void setFollowHardwareChanges(bool on) override;
    bool isReadingCurrentBuffer() const override;
    bool offlineSoundAwaitsSend() const override;
    PCMProductID sourceProduct() const override;
    bool restoredLastSession() const override;
    std::optional<PCMLibraryPreset> confirmedLoadedRegisterPreset() const override;
    std::string routeUnavailableReason(bool needsInput, bool needsOutput) const override;
    void sendToPCM() override;
    bool canStartOperation(const std::string& operation) override;
    void sendMIDIOutputTest() override;
    // One of two overloads. This one takes no completion, while the one in the library group takes
    // a callback as its second argument.
    void loadLibraryPresetForEditing(const PCMLibraryPreset& preset) override;

    std::vector<uint8_t> sysExExportDocument() const override;
    void importDumpFile(const PCMImportedDump& dump) override;

    std::filesystem::path documentFolder(DocumentFolder folder) override;
    WallClock documentClock() const override;
    std::optional<SnapshotSetFileDocument> snapshotSetDocumentForSaving() override;
    std::optional<PresetFileDocument> offlinePresetDocument() const override;
    void openOfflinePreset(const PCM91PresetDocument& document) override;
    std::optional<NativePresetFileDocument> nativePresetDocumentForSaving() override;
    // Shares its name with the library overload that takes a NativePresetFileDocument. The first
    // argument's type chooses between them, so a bare {} there would not make clear which is
    // meant.
    void openNativePreset(const PCM91NativePreset& preset, std::function<void()> opened) override;
    std::optional<SnapshotFileDocument> pcmBackupDocument() const override;
    void openBackupOrSnapshotSet(std::span<const uint8_t> bytes) override;
    PCM91OfflineProject offlineProjectDocument() const override;
    void openOfflineProject(const PCM91OfflineProject& project, const std::string& displayName) override;
    std::optional<PCMLibraryPreset> currentSoundPresetLocation() const override;
    void setSavedModifiedEffect(const PCMEffect& effect) override;
    bool isDirty() const override;

    bool canUndo() const override;
    bool canRedo() const override;
    const std::string& undoActionName() const override;
    const std::string& redoActionName() const override;
    const std::optional<std::string>& undoUnavailableReason() const override;
    std::vector<EditHistoryStep> editHistorySteps() const override;
    int historyPosition() const override;
    bool hasQueuedHistorySteps() const override;
    void undo() override;
    void redo() override;
    void moveToHistoryPosition(int position) override;
    PCMEffect comparableEffect(const PCMEffect& effect) const override;
    void restoreEditedSoundToPCM(const PCMStateRecovery& recovery) override;
    void keepPCMState(const PCMStateRecovery& recovery) override;
    void keepOfflineSound(const PCMStateRecovery& recovery) override;
    std::optional<NativePresetFileDocument> nativePresetDocumentForRecovery(const PCMStateRecovery& recovery) override;
    void dismissPCMStateRecovery(const UUID& id) override;
    void reofferPCMStateRecovery(const PCMStateRecovery& recovery) override;
    void didSaveRecoveredSoundAsNativePreset(const std::filesystem::path& file) override;
    std::filesystem::path nativePresetsFolder() override;
    // Separate from objectWillChange, as is parameterDisplayWillChange below. A view that shows
    // metadata or parameter texts has to subscribe to the signal for what it shows.
    Signal<>& metadataWillChange() override;
    Signal<>& parameterDisplayWillChange() override;
    const std::vector<EditorParameterMetadata>& editorMetadata() const override;
    int64_t parameterDisplayRevision() const override;
    // An empty result means there is no value for this type and offset, which is different from a
    // value of zero, so test the optional before using it.
    std::optional<PCMParameterValue> parameterValue(PCMParameterType type, int offset) const override;
    std::string parameterDisplayText(const PCMParameterKey& key, const PCMParameterValue& value) override;
    // Can answer with nothing, while parameterDisplayText returns a string in every case. A caller
    // that needs some text to show has to bring its own fallback here.
    std::optional<std::string> deviceDisplayText(PCMParameterType type, int offset,
                                                 const PCMParameterValue& value) const override;
    bool parameterDiffersFromBaseline(PCMParameterType type, int offset) const override;
    bool canRevertParameterToBaseline(PCMParameterType type, int offset) const override;
    void revertParameterToBaseline(PCMParameterType type, int offset) override;
    void setType1Value(int offset, const PCMParameterValue& value) override;
    void setType2Value(int offset, const PCMParameterValue& value) override;
    // Opens a gesture and gives the id that the preview, commit and end calls below require. An
    // empty result means there is no gesture, and thus no id to pass to them. The order is begin,
    // any number of previews, then the end.
    std::optional<UUID> beginExpertParameterGesture(PCMParameterType type, int offset) override;
    void previewExpertParameter(PCMParameterType type, int offset, const PCMParameterValue& value,
                                const UUID& gesture) override;
    void commitExpertParameterDrag(PCMParameterType type, int offset, const PCMParameterValue& value,
                                   const UUID& gesture) override;
    // The gesture is found by its id alone, and the flag tells whether its result is kept. The id
    // must be the one that beginExpertParameterGesture returned.
    void endExpertParameterGesture(const UUID& gesture, bool commit) override;
    std::optional<PCMMatrixLayout> pcmMatrixLayout() override;
    // The outer optional keeps "no texts known" apart from a list that happens to be empty, so
    // both cases need thought when it is read.
    std::optional<std::vector<std::string>> offlineValueTexts(const PCMParameterKey& key) override;
    // A list of pairs keeps its order and could hold the same key twice, which a map would not.
    // Look-ups by key have to search it.
    std::vector<std::pair<PCMParameterKey, std::string>> displayInfluencerKeys(PCMParameterType type,
                                                                                int offset) override;
    std::string unitEntryExplanation(PCMParameterType type, int offset) override;
    TempoPlainScalarContext tempoPlainScalarContext() const override;
    bool canEditParameters() override;
    const std::optional<PCMEffect>& loadedEffectBaseline() const override;
    bool controlsMixRandomizationLocked() const override;
    void setControlsMixRandomizationLocked(bool locked) override;
    // The value is one byte, 0 to 255. A larger int is narrowed without an error in a plain call:
    // 300 arrives as 44, because 300 - 256 = 44. Clamp before calling.
    void setControlValue(int index, uint8_t value) override;
    void sendControlValueLive(int index, uint8_t value) override;
    // The field argument is a pointer to member that picks which std::string of the control is
    // set, so one method serves all its text fields. Members of another type do not convert, and
    // the compiler rejects them.
    void setControlText(int index, std::string PCMCustomControl::*field, const std::string& text) override;
    // The mutation changes the patch in place through the reference it is given, and must not keep
    // that reference after it returns. The gesture may be left empty here, unlike in the expert
    // parameter calls, for an edit that belongs to no gesture.
    void editPatch(int index, std::optional<UUID> gesture, const std::function<void(PCMPatch&)>& mutation) override;

    // ---- The library (EditorSessionViewAdapterLibrary.cpp)
    const std::vector<PCMLibraryPreset>& libraryPresets() const override;
    const std::vector<PCMLibraryBank>& libraryBanks() const override;
    const std::string& libraryStatus() const override;
    double libraryProgress() const override;
    bool isScanningLibrary() const override;
    std::optional<NativePresetListingProgress> nativePresetListing() const override;
    // Keyed by bank number in ascending order. The map is const, so operator[] does not compile on
    // it; use find, and expect that a bank may be absent.
    const std::map<uint8_t, PCM91SnapshotBank>& offlineRegisterBanks() const override;
    bool isStoreRangeRunning() const override;
    const std::string& snapshotStatus() const override;
    std::string lastMIDIDumpText() const override;
    bool hasMIDISource() const override;
    const std::map<uint8_t, std::vector<uint8_t>>& offlineSlotsAwaitingSend() const override;
    const std::optional<OfflineRegisterSend>& offlineRegisterSend() const override;
    // Zero percent is a real value and differs from the empty optional. Testing the optional
    // itself asks whether there is a figure at all, not whether it is above zero.
    std::optional<int> registerBankReceivePercent() const override;
    const std::optional<std::string>& pcmStillSendingBank() const override;
    // Bank comes first and program second, here and in the other register methods. Both are
    // uint8_t, so swapped arguments compile and address another slot.
    bool offlineSlotDiffersFromPCM(uint8_t bank, uint8_t program) const override;
    bool registerSlotHasDumpedEffect(uint8_t bank, uint8_t program) const override;
    bool registerSlotInReceivedDump(uint8_t bank, uint8_t program) const override;
    std::optional<PCMEffect> offlineRegisterEffect(uint8_t bank, uint8_t program) const override;
    bool canSendOfflineRegisters() const override;
    std::string factoryPresetDescription() const override;
    std::optional<std::string> factoryPresetAdjustDescription() const override;
    std::optional<StoredRegisterNote> storedRegisterNoteForLoadedPreset() const override;
    void readLibrary(bool readsRegisterBanks) override;
    void loadPresetInPCM(const PCMLibraryPreset& preset) override;
    // The completion may be an empty std::function. Calling an empty one throws
    // std::bad_function_call, so whoever runs it has to test it first.
    void loadLibraryPresetForEditing(const PCMLibraryPreset& preset, std::function<void()> completion) override;
    void loadLibraryPreset(const PCMLibraryPreset& preset, std::function<void()> completion) override;
    void openNativePreset(const NativePresetFileDocument& document, std::function<void()> completion) override;
    void storeInRegister(uint8_t bank, uint8_t program, const std::string& name) override;
    // The programs are an explicit list and need not be adjacent. The type allows an empty list,
    // repeated numbers and any order, so none of these can be ruled out by the signature.
    void storeRange(uint8_t bank, const std::vector<uint8_t>& programs, const std::string& name) override;
    // The source is a preset, while the target is given as bank and program. In
    // writePresetFileToRegister the target is itself a PCMLibraryPreset, so the two calls are not
    // built alike.
    void copyPresetToRegister(const PCMLibraryPreset& source, uint8_t bank, uint8_t program,
                              const std::string& name) override;
    void renameRegisterPreset(const PCMLibraryPreset& preset, const std::string& name) override;
    std::optional<PresetFileDocument> registerPresetFileDocument(uint8_t bank, uint8_t program) override;
    void writePresetFileToRegister(const PresetFileDocument& document, const PCMLibraryPreset& destination) override;
    void storeToOpenedRegister() override;
    void sendOfflineRegisterBank(uint8_t bank, bool backupFirst) override;

    EditorPresetFacts presetFacts() const override;
    void setPresetName(const std::string& text) override;
    void refreshParameterMetadata() override;
    EditorMetadataDiscoveryPresentationState& metadataDiscoveryPresentation() override;
    EditorSoftRowPresentationState& softRowPresentation() override;
    std::optional<DeviceMapPreset> loadedFactoryPresetForCurrentAlgorithm() const override;
    bool isOfflineSound() const override;
    bool offlineSoundUsesMap() const override;
    // The name is optional because the position can identify the row by itself.
    // mappedSoftRowMetadata has no position to go by and therefore requires a name.
    std::optional<EditorParameterMetadata> softRowMetadata(uint8_t position,
                                                           const std::optional<std::string>& name) override;
    std::optional<EditorParameterMetadata> mappedSoftRowMetadata(const std::string& name) override;
    bool controlDiffersFromBaseline(int index) const override;
    void randomParameters(ParameterRandomizationIntensity intensity, double fadeDuration) override;

    // The elements are optional so that an empty slot keeps its place and the indexes of the
    // others do not shift. Test an element before reading it, and do not take the size of the
    // vector for the number of captured snapshots.
    const std::vector<std::optional<PCM91ComparisonSnapshot>>& comparisonSnapshots() const override;
    // Slot 0 is a valid answer and differs from an empty result, so compare the contained number
    // only after testing that there is one.
    std::optional<int> activeComparisonSnapshotSlot() const override;
    const std::string& comparisonSnapshotSetName() const override;
    void setComparisonSnapshotSetName(const std::string& name) override;
    bool canCaptureComparisonSnapshot() const override;
    int capturedComparisonSnapshotCount() const override;
    bool snapshotRecallRequiresBaseChange(const PCM91ComparisonSnapshot& snapshot) const override;
    void captureComparisonSnapshot(int slot) override;
    void recallComparisonSnapshot(int slot, double fadeDuration) override;
    void renameComparisonSnapshot(int slot, const std::string& name) override;
    void clearComparisonSnapshot(int slot) override;

    // ---- The plug-in's asks (EditorSessionViewAdapterPlugin.cpp)
    MainQueue& mainQueue() override;
    const std::shared_ptr<DiagnosticLogFile>& diagnosticLogFile() const override;
    // The file is taken by value as a shared_ptr, so the caller can keep its own share or move it
    // in and give it up.
    void attachDiagnosticLog(std::shared_ptr<DiagnosticLogFile> file, const std::string& linePrefix) override;
    // The time comes from the caller, so the method need not read a clock. It returns a structured
    // record, while applyRestoredSession takes bytes: the record has to be encoded before it can
    // come back that way.
    PersistedEditorSession persistedSession(TimePoint savedAt) const override;
    // The bytes are only borrowed for the call. The result must be checked, since false is the one
    // sign the caller gets that the session was not applied.
    bool applyRestoredSession(std::span<const uint8_t> bytes) override;
    bool takesAutomatedValues() const override;
    // Answers with a value and not a bool. Go on with the returned value instead of the one passed
    // in, and write nothing when the optional is empty.
    std::optional<PCMParameterValue> validateScalarWrite(PCMParameterType type, int offset,
                                                         const PCMParameterValue& value) override;
    // Taken by value, so a caller that is finished with its effect can move it in and avoid a
    // copy.
    void replaceEditedEffect(PCMEffect effect) override;
    bool isLiveEditingEnabled() const override;
    void writeAutomatedParameter(PCMParameterType type, int offset, const PCMParameterValue& value,
                                 Seconds ignoreEchoUntil) override;

private:
    // The adapter's only data member. Because it is a shared owner, closing one window does not
    // end the session while another adapter still holds it; the session goes when its last owner
    // lets go.
    std::shared_ptr<EditorSession> session_;
};

} // namespace ostrel
