#pragma once

#include "editor/documents/NativePresetLibraryItem.h"
#include "editor/documents/PCM91SnapshotBank.h"
#include "editor/session/PCMLibraryBank.h"
#include "editor/session/PCMLibraryPreset.h"
#include "editor/session/SessionRouteRecords.h"
#include "platform/ISO8601.h"
#include "platform/MainQueue.h"
#include "platform/Published.h"
#include "platform/UUID.h"
#include "protocol/PCMEffect.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ostrel {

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
    Seconds deadline = 0;
    std::function<void(const PCMLibraryPreset&)> continuation;
};

// The Library lists, the register banks received from the device and the offline registers.
struct EditorSessionLibraryState {
    explicit EditorSessionLibraryState(ObservableObject& owner)
        : libraryBanks(owner, PCMLibraryBank::all()), libraryPresets(owner, {}), libraryStatus(owner, {}),
          libraryProgress(owner, 0.0), isScanningLibrary(owner, false), registerBankDumpDates(owner, {}),
          nativePresetFiles(owner, {}), nativePresetsDownloading(owner, 0), registerBankReceivePercent(owner, std::nullopt),
          pcmStillSendingBank(owner, std::nullopt), offlineRegisterBanks(owner, {}), offlineSlotsAwaitingSend(owner, {})
    {
    }

    Published<std::vector<PCMLibraryBank>> libraryBanks;
    Published<std::vector<PCMLibraryPreset>> libraryPresets;
    Published<std::string> libraryStatus;
    Published<double> libraryProgress;
    Published<bool> isScanningLibrary;
    Published<std::map<uint8_t, TimePoint>> registerBankDumpDates;
    Published<std::vector<NativePresetLibraryItem>> nativePresetFiles;
    Published<int> nativePresetsDownloading;
    Published<std::optional<int>> registerBankReceivePercent;
    Published<std::optional<std::string>> pcmStillSendingBank;
    Published<std::map<uint8_t, PCM91SnapshotBank>> offlineRegisterBanks;
    Published<std::map<uint8_t, std::vector<uint8_t>>> offlineSlotsAwaitingSend;

    std::map<std::string, PCMEffect> bankDumpEffects; // by slot id "bank:program"
    std::map<uint8_t, PCM91SnapshotBank> receivedRegisterBanks;

    // The Library read: System Configuration, then one Effect Information request per slot.
    std::optional<UUID> libraryToken;
    std::optional<UUID> libraryRequestSentToken;
    std::optional<UUID> libraryScanStartedToken;
    std::optional<uint8_t> libraryReadDeviceID;
    std::optional<std::string> libraryReadSourceID;
    std::optional<std::string> libraryReadDestinationID;
    std::set<std::string> libraryRequestedPresetIDs;
    std::set<std::string> libraryConfirmedIDs;
    int libraryEmptySlotReplies = 0;
    std::optional<RegisterNameProbe> registerNameProbe;

    // The Library preset load: its Current Edit Buffer and the completion waiting for it.
    bool isLoadingLibraryPreset = false;
    std::optional<UUID> libraryLoadToken;
    std::optional<UUID> libraryLoadRequestSentToken;
    std::optional<VerboseSuppressionRoute> libraryLoadRequestRoute;
    std::optional<PCMLibraryPreset> pendingLibraryPreset;
    std::function<void()> pendingLibraryLoadCompletion;

    // A register write: the PCM 90-compatible form first, the native form after a Failure.
    std::optional<UUID> pendingRegisterWriteToken;
    int pendingRegisterWriteAttempt = 0;
    std::optional<std::vector<uint8_t>> pendingRegisterWriteFallback;
    std::function<void(const std::string& reason)> pendingRegisterWriteFailure;

    // The R0/R1 bank request.
    std::optional<UUID> registerBankRequestToken;
    std::optional<UUID> registerBankRequestSentToken;
    std::optional<VerboseSuppressionRoute> registerBankRequestRoute;
    std::optional<uint8_t> pendingRegisterBankLogicalBank;
    std::optional<PCMProductID> pendingRegisterBankProduct;
    std::optional<uint8_t> pendingRegisterBankDeviceID;
    std::optional<PendingRegisterCopy> pendingRegisterCopy;
};

} // namespace ostrel
