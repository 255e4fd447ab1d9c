#pragma once

#include "editor/catalog/PCMParameterKey.h"
#include "editor/catalog/ParameterDisplayMemory.h"
#include "platform/MainQueue.h"
#include "platform/UUID.h"
#include "protocol/PCMProductID.h"

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ostrel {

// Where a priority batch of Parameter Display requests is addressed.
struct ParameterDisplayTarget {
    PCMProductID product = PCMProductID::pcm91;
    uint8_t deviceID = 0;
    std::optional<std::string> sourceID;
    std::optional<std::string> destinationID;
    friend bool operator==(const ParameterDisplayTarget&, const ParameterDisplayTarget&) = default;
};

// The request lanes that read parameter specifications (0x16), display texts (0x17), Soft Row
// assignments (0x12) and custom-control names (0x1C): what each lane has in flight and what its
// late replies are still matched against. Main thread only.
struct EditorSessionMetadataReadsState {
    using DisplayKey = ParameterDisplayMemory::DisplayKey;
    using DisplayKeyHash = ParameterDisplayMemory::DisplayKeyHash;
    template <class T> using DisplayKeyMap = std::unordered_map<DisplayKey, T, DisplayKeyHash>;
    using DisplayKeySet = std::unordered_set<DisplayKey, DisplayKeyHash>;

    // Parameter Specification pass.
    std::vector<PCMParameterKey> metadataSpecificationKeys;
    std::optional<int> metadataSpecificationSendIndex;

    // Parameter Display requests, per value asked for.
    DisplayKeySet parameterDisplayInitialSendsInFlight;
    DisplayKeySet parameterDisplayInitialSendsAwaitingLateCompletion;
    DisplayKeyMap<UUID> parameterDisplayInitialTrackedWireSendIDs;
    DisplayKeyMap<UUID> parameterDisplayRetryTrackedWireSendIDs;
    DisplayKeySet parameterDisplayRetriesDeferredForMetadata;
    std::optional<int> metadataDisplaySendIndex;


    // Soft Row Assignment pass.
    std::vector<std::optional<uint8_t>> softRowAssignmentWorking;
    std::set<int> softRowAssignmentReceivedSlots;
    std::optional<PCMProductID> softRowAssignmentExpectedProduct;
    std::optional<uint8_t> softRowAssignmentExpectedAlgorithm;
    std::optional<uint64_t> softRowAssignmentExpectedPresetGeneration;
    std::vector<PCMParameterKey> softRowAssignmentSpecificationKeys;
    // Raised whenever the Soft Row metadata owned by the edited preset is forgotten; late 0x12 and
    // 0x1C replies of an older generation are no longer taken.
    uint64_t presetOwnedSoftRowMetadataGeneration = 0;

    // Custom Control Name pass.
    std::optional<PCMProductID> customControlNameExpectedProduct;
    std::optional<uint8_t> customControlNameExpectedAlgorithm;
    std::optional<uint64_t> customControlNameExpectedPresetGeneration;
    std::vector<PCMParameterKey> customControlNameSpecificationKeys;
    Seconds ignoreLateCustomControlNamesUntil = -std::numeric_limits<Seconds>::infinity();

    // Forgets every Parameter Display request in flight and every refresh mark.
    void clearParameterDisplayRequests()
    {
        parameterDisplayInitialSendsInFlight.clear();
        parameterDisplayInitialSendsAwaitingLateCompletion.clear();
        parameterDisplayInitialTrackedWireSendIDs.clear();
        parameterDisplayRetryTrackedWireSendIDs.clear();
        parameterDisplayRetriesDeferredForMetadata.clear();
    }
};

} // namespace ostrel
