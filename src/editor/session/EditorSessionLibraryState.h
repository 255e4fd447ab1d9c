#pragma once

#include "editor/documents/NativePresetLibraryItem.h"
#include "editor/documents/PCM91SnapshotBank.h"
#include "editor/session/PCMLibraryBank.h"
#include "editor/session/PCMLibraryPreset.h"
#include "platform/ISO8601.h"
#include "platform/Published.h"
#include "protocol/PCMEffect.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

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
    bool isLoadingLibraryPreset = false;
};

} // namespace ostrel
