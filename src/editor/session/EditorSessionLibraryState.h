#pragma once

#include "editor/documents/NativePresetLibraryItem.h"
#include "editor/documents/PCM91SnapshotBank.h"
#include "editor/session/PCMLibraryBank.h"
#include "editor/session/PCMLibraryPreset.h"
#include "editor/session/SessionRouteRecords.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/RegisterBankReads.h"
#include "editor/session/library/RegisterWrites.h"
#include "platform/ISO8601.h"
#include "platform/MainQueue.h"
#include "platform/Published.h"
#include "platform/UUID.h"
#include "protocol/PCMEffect.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ostrel {

// The last store of an edit loaded from a Library preset, shown next to that preset.
struct StoredRegisterNote {
    std::string basePresetID; // the id of the preset the edit was loaded from
    std::string originalName; // that preset's name
    std::string location;     // the destination's slot label, e.g. R0 1.2
    std::string name;         // the name stored into the slot
    friend bool operator==(const StoredRegisterNote&, const StoredRegisterNote&) = default;
};

// The edited sound being stored into several slots of one register bank, one write at a time.
struct StoreRangeJob {
    struct Slot {
        uint8_t program = 0;
        std::string name;
        friend bool operator==(const Slot&, const Slot&) = default;
    };
    uint8_t bank = 9;
    PCMEffect effect; // as it was when the store started
    std::vector<Slot> remaining; // the next slot first
    int written = 0;
    int total = 0;
    std::string description; // the slot list text, e.g. R0 1.2–1.6
    friend bool operator==(const StoreRangeJob&, const StoreRangeJob&) = default;
};

// A Send R0/R1 of the offline registers in progress.
struct OfflineRegisterSend {
    uint8_t bank = 9;
    std::vector<uint8_t> remaining; // programs still to write, the next first
    std::vector<uint8_t> sent;      // programs confirmed, in order
    int total = 0;
    bool readingBackup = false; // the device's bank is being read for the backup first
    friend bool operator==(const OfflineRegisterSend&, const OfflineRegisterSend&) = default;
};

// A register copy waiting for the read of the sound it copies.
struct PendingRegisterCopy {
    UUID token;
    PCMLibraryPreset preset;
    uint8_t registerBank = 9;
    uint8_t program = 0;
    std::string name;
    friend bool operator==(const PendingRegisterCopy&, const PendingRegisterCopy&) = default;
};

// The probe of one R0/R1 register's current name before it is loaded.
struct RegisterNameProbe {
    std::string id; // the slot id "bank:program"
    std::function<void(const PCMLibraryPreset&)> continuation;
};

// The Library lists, the register banks received from the device and the offline registers.
struct EditorSessionLibraryState {
    EditorSessionLibraryState(ObservableObject& owner, LibraryScans& scans, RegisterBankReads& bankReads,
                              const RegisterWrites& writes)
        : libraryBanks(scans.banks()), libraryPresets(scans.presets()), libraryStatus(scans.status()),
          libraryProgress(scans.progress()), isScanningLibrary(scans.scanning()),
          libraryScanStartedToken(scans.walkStartedToken()), registerBankDumpDates(owner, {}),
          nativePresetFiles(owner, {}), nativePresetsDownloading(owner, 0), registerBankReceivePercent(bankReads.receivePercent()),
          pcmStillSendingBank(bankReads.stillSending()), offlineRegisterBanks(owner, {}), offlineSlotsAwaitingSend(owner, {}),
          storeRangeJob(owner, std::nullopt), lastStoredRegister(owner, std::nullopt),
          offlineRegisterSend(owner, std::nullopt), pendingRegisterWriteToken(writes.token())
    {
    }

    // The Library read's lists, status line and progress, owned by the read.
    Published<std::vector<PCMLibraryBank>>& libraryBanks;
    Published<std::vector<PCMLibraryPreset>>& libraryPresets;
    Published<std::string>& libraryStatus;
    Published<double>& libraryProgress;
    Published<bool>& isScanningLibrary;
    const std::optional<UUID>& libraryScanStartedToken; // the read whose walk has begun
    Published<std::map<uint8_t, TimePoint>> registerBankDumpDates;
    Published<std::vector<NativePresetLibraryItem>> nativePresetFiles;
    Published<int> nativePresetsDownloading;
    // How much of the bank being read has arrived, and the bank the device still sends after its
    // read ended, owned by the bank reads.
    Published<std::optional<int>>& registerBankReceivePercent;
    Published<std::optional<std::string>>& pcmStillSendingBank;
    Published<std::map<uint8_t, PCM91SnapshotBank>> offlineRegisterBanks;
    Published<std::map<uint8_t, std::vector<uint8_t>>> offlineSlotsAwaitingSend;
    Published<std::optional<StoreRangeJob>> storeRangeJob;
    Published<std::optional<StoredRegisterNote>> lastStoredRegister;
    Published<std::optional<OfflineRegisterSend>> offlineRegisterSend;
    // Where the backups before Send R0/R1 go instead of the PCM Backups folder.
    std::optional<std::filesystem::path> sendBackupDirectoryOverride;

    std::map<std::string, PCMEffect> bankDumpEffects; // by slot id "bank:program"
    std::map<uint8_t, PCM91SnapshotBank> receivedRegisterBanks;

    std::optional<RegisterNameProbe> registerNameProbe;
    std::optional<std::string> registerNameProbeBypassID; // the slot whose next load skips the probe

    // The Library preset load: its Current Edit Buffer and the completion waiting for it.
    bool isLoadingLibraryPreset = false;
    std::optional<UUID> libraryLoadToken;
    std::optional<UUID> libraryLoadRequestSentToken;
    std::optional<VerboseSuppressionRoute> libraryLoadRequestRoute;
    std::optional<PCMLibraryPreset> pendingLibraryPreset;
    std::function<void()> pendingLibraryLoadCompletion;

    // The register write waiting for its confirmation, owned by the writes.
    const std::optional<UUID>& pendingRegisterWriteToken;
    // Confirmed stores: per bank a count, per slot the bank's count at its last store. A bank dump
    // requested before a store cannot overwrite the slot stored after it.
    std::map<uint8_t, uint64_t> registerBankStoreGenerations;
    std::map<uint8_t, std::map<uint8_t, uint64_t>> registerProgramStoreGenerations;

    std::optional<PendingRegisterCopy> pendingRegisterCopy;
};

} // namespace ostrel
