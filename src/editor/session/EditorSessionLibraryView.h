#pragma once

#include "editor/documents/NativePresetFileDocument.h"
#include "editor/documents/PCM91SnapshotBank.h"
#include "editor/documents/PresetFileDocument.h"
#include "editor/session/EditorSessionView.h"
#include "editor/session/core/LibraryRecords.h"
#include "editor/session/core/PCMLibraryBank.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "protocol/PCMEffect.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// What the library views see of the session: the library lists, the register banks and the
// offline registers, and the commands that load, store, copy, rename and send. Main thread only;
// changes are announced on the session's objectWillChange().
class EditorSessionLibraryView {
public:
    virtual ~EditorSessionLibraryView() = default;

    // The library face of a session's view; none for a stand-in without one.
    static EditorSessionLibraryView* of(EditorSessionView& view) { return dynamic_cast<EditorSessionLibraryView*>(&view); }

    // ---- Published state
    virtual const std::vector<PCMLibraryPreset>& libraryPresets() const = 0;
    virtual const std::vector<PCMLibraryBank>& libraryBanks() const = 0;
    virtual const std::string& libraryStatus() const = 0;
    virtual double libraryProgress() const = 0;
    virtual bool isScanningLibrary() const = 0;
    virtual const std::map<uint8_t, PCM91SnapshotBank>& offlineRegisterBanks() const = 0;
    virtual bool isStoreRangeRunning() const = 0;
    virtual const std::string& snapshotStatus() const = 0;
    virtual std::string lastMIDIDumpText() const = 0;
    virtual bool hasMIDISource() const = 0;
    virtual const std::map<uint8_t, std::vector<uint8_t>>& offlineSlotsAwaitingSend() const = 0;
    virtual const std::optional<OfflineRegisterSend>& offlineRegisterSend() const = 0;
    virtual std::optional<int> registerBankReceivePercent() const = 0;
    virtual const std::optional<std::string>& pcmStillSendingBank() const = 0;
    // How far the Native Presets listing has read, while it reads many files on its own thread.
    virtual std::optional<NativePresetListingProgress> nativePresetListing() const = 0;

    // ---- Slot facts
    virtual bool offlineSlotDiffersFromPCM(uint8_t bank, uint8_t program) const = 0;
    virtual bool registerSlotHasDumpedEffect(uint8_t bank, uint8_t program) const = 0;
    virtual bool registerSlotInReceivedDump(uint8_t bank, uint8_t program) const = 0;
    virtual std::optional<PCMEffect> offlineRegisterEffect(uint8_t bank, uint8_t program) const = 0;
    virtual bool canSendOfflineRegisters() const = 0;

    // ---- Texts of the edited sound
    // The factory description of the loaded factory slot, else of a factory preset of the same name.
    virtual std::string factoryPresetDescription() const = 0;
    virtual std::optional<std::string> factoryPresetAdjustDescription() const = 0;
    // The last store of the loaded preset's sound into another slot; none otherwise.
    virtual std::optional<StoredRegisterNote> storedRegisterNoteForLoadedPreset() const = 0;

    // ---- Commands; each reports its outcome in the session's status and error texts
    virtual void readLibrary(bool readsRegisterBanks) = 0;
    virtual void loadPresetInPCM(const PCMLibraryPreset& preset) = 0;
    virtual void loadLibraryPresetForEditing(const PCMLibraryPreset& preset, std::function<void()> completion) = 0;
    virtual void loadLibraryPreset(const PCMLibraryPreset& preset, std::function<void()> completion) = 0;
    virtual void openNativePreset(const NativePresetFileDocument& document, std::function<void()> completion) = 0;
    virtual void storeInRegister(uint8_t bank, uint8_t program, const std::string& name) = 0;
    virtual void storeRange(uint8_t bank, const std::vector<uint8_t>& programs, const std::string& name) = 0;
    virtual void copyPresetToRegister(const PCMLibraryPreset& source, uint8_t bank, uint8_t program,
                                      const std::string& name) = 0;
    virtual void renameRegisterPreset(const PCMLibraryPreset& preset, const std::string& name) = 0;
    // None, with the session's error text, for a slot without a received dump.
    virtual std::optional<PresetFileDocument> registerPresetFileDocument(uint8_t bank, uint8_t program) = 0;
    virtual void writePresetFileToRegister(const PresetFileDocument& document, const PCMLibraryPreset& destination) = 0;
    virtual void storeToOpenedRegister() = 0;
    virtual void sendOfflineRegisterBank(uint8_t bank, bool backupFirst) = 0;
};

} // namespace ostrel
