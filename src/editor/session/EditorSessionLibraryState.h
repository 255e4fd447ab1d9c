#pragma once

#include "editor/documents/NativePresetLibraryItem.h"
#include "editor/documents/PCM91SnapshotBank.h"
#include "editor/session/PCMLibraryBank.h"
#include "editor/session/PCMLibraryPreset.h"
#include "editor/session/SessionRouteRecords.h"
#include "editor/session/library/LibraryPresetLoads.h"
#include "editor/session/library/LibraryReplies.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/NativePresetFiles.h"
#include "editor/session/library/OfflineRegisters.h"
#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/library/RegisterBankReads.h"
#include "editor/session/library/RegisterStore.h"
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

// The Library lists, the register banks received from the device and the offline registers.
struct EditorSessionLibraryState {
    EditorSessionLibraryState(LibraryScans& scans, RegisterBankReads& bankReads, const RegisterWrites& writes,
                              RegisterStore& store, const LibraryPresetLoads& loads, OfflineRegisters& offline,
                              NativePresetFiles& nativePresets, RegisterBankCache& cache)
        : libraryBanks(scans.banks()), libraryPresets(scans.presets()), libraryStatus(scans.status()),
          libraryProgress(scans.progress()), isScanningLibrary(scans.scanning()),
          libraryScanStartedToken(scans.walkStartedToken()), registerBankDumpDates(cache.dumpDates()),
          nativePresetFiles(nativePresets.files()), nativePresetsDownloading(nativePresets.downloading()),
          registerBankReceivePercent(bankReads.receivePercent()), pcmStillSendingBank(bankReads.stillSending()),
          offlineRegisterBanks(offline.banks()), offlineSlotsAwaitingSend(offline.awaitingSend()),
          storeRangeJob(store.rangeJob()), lastStoredRegister(store.lastStored()), offlineRegisterSend(offline.send()),
          isLoadingLibraryPreset(loads.awaitsBuffer()), pendingLibraryPreset(loads.awaitedPreset()),
          pendingRegisterWriteToken(writes.token()), pendingRegisterCopy(store.pendingCopy()),
          libraryLoadToken(loads.token()), libraryLoadRequestSentToken(loads.sentToken()),
          libraryLoadRequestRoute(loads.route()), bankDumpEffects(cache.bankDumpEffects()),
          receivedRegisterBanks(cache.receivedBanks())
    {
    }

    // The Library read's lists, status line and progress, owned by the read.
    Published<std::vector<PCMLibraryBank>>& libraryBanks;
    Published<std::vector<PCMLibraryPreset>>& libraryPresets;
    Published<std::string>& libraryStatus;
    Published<double>& libraryProgress;
    Published<bool>& isScanningLibrary;
    const std::optional<UUID>& libraryScanStartedToken; // the read whose walk has begun
    // When each received register bank was dumped, owned by the bank cache.
    Published<std::map<uint8_t, TimePoint>>& registerBankDumpDates;
    // The Native Preset files the Library lists, owned by their list.
    Published<std::vector<NativePresetLibraryItem>>& nativePresetFiles;
    Published<int>& nativePresetsDownloading;
    // How much of the bank being read has arrived, and the bank the device still sends after its
    // read ended, owned by the bank reads.
    Published<std::optional<int>>& registerBankReceivePercent;
    Published<std::optional<std::string>>& pcmStillSendingBank;
    // The offline banks, the offline slots the device does not hold yet and Send R0/R1, owned by
    // the offline registers.
    const Published<std::map<uint8_t, PCM91SnapshotBank>>& offlineRegisterBanks;
    Published<std::map<uint8_t, std::vector<uint8_t>>>& offlineSlotsAwaitingSend;
    // The range being stored and the last store of a Library preset's edit, owned by the store.
    Published<std::optional<StoreRangeJob>>& storeRangeJob;
    Published<std::optional<StoredRegisterNote>>& lastStoredRegister;
    Published<std::optional<OfflineRegisterSend>>& offlineRegisterSend;

    // The Library preset load's awaited Current Edit Buffer, owned by the loads.
    const bool& isLoadingLibraryPreset;
    const std::optional<PCMLibraryPreset>& pendingLibraryPreset;

    // The register write waiting for its confirmation, owned by the writes.
    const std::optional<UUID>& pendingRegisterWriteToken;

    // The register copy waiting for the read of the sound it copies, owned by the store.
    const std::optional<PendingRegisterCopy>& pendingRegisterCopy;

    // The Library preset request, the token once it went out and its route, owned by the loads.
    const std::optional<UUID>& libraryLoadToken;
    const std::optional<UUID>& libraryLoadRequestSentToken;
    const std::optional<VerboseSuppressionRoute>& libraryLoadRequestRoute;

    // Per slot id "bank:program" the effect a dump or confirmed write left, and the register banks
    // the device sent, owned by the bank cache.
    const std::map<std::string, PCMEffect>& bankDumpEffects;
    const std::map<uint8_t, PCM91SnapshotBank>& receivedRegisterBanks;
};

} // namespace ostrel
