#pragma once

#include "editor/catalog/PCMParameterKey.h"
#include "editor/catalog/ParameterDisplayMemory.h"
#include "editor/session/DeviceRequestLane.h"
#include "midi/MIDISendResult.h"
#include "editor/session/SessionRouteRecords.h"
#include "platform/MainQueue.h"
#include "platform/UUID.h"
#include "protocol/PCMProductID.h"

#include <cstdint>
#include <limits>
#include <functional>
#include <map>
#include <memory>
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

class EditorSession;

// Parameter Display requests sent one after another, each after the previous send was confirmed
// and a gap; a key whose text needs no request is passed over. The batch's owner says where it
// goes and what its steps mean.
struct ParameterDisplayBatch {
    std::vector<PCMParameterKey> keys;
    Seconds gap = 0;
    // The route to ask on while the batch is still wanted; none stops it without a word.
    std::function<std::optional<VerboseSuppressionRoute>(const EditorSession&)> route;
    std::function<void(EditorSession&)> routeChanged; // the route is no longer the selected one
    std::function<void(EditorSession&, const PCMParameterKey&)> unencodable;
    std::function<void(EditorSession&, size_t index)> stepped; // a key was asked for or needed nothing
    std::function<void(EditorSession&, const MIDISendResult&)> sendFailed; // none: the batch goes on
    std::function<void(EditorSession&)> finished;
};

// One Parameter Display request for one value: its lane (the first send and the one retry, which
// sends the lane's own copy of the bytes again), and the caller waiting for the first send.
struct ParameterDisplayRequest {
    std::unique_ptr<DeviceRequestLane> lane;
    std::function<void(const MIDISendResult&)> firstSendSettled; // called once
};

// The request lanes that read display texts (0x17): what each has in flight and what its late
// replies are still matched against. Main thread only.
struct EditorSessionMetadataReadsState {
    using DisplayKey = ParameterDisplayMemory::DisplayKey;
    using DisplayKeyHash = ParameterDisplayMemory::DisplayKeyHash;
    template <class T> using DisplayKeyMap = std::unordered_map<DisplayKey, T, DisplayKeyHash>;
    using DisplayKeySet = std::unordered_set<DisplayKey, DisplayKeyHash>;

    // Parameter Display requests, per value asked for.
    DisplayKeySet parameterDisplayInitialSendsInFlight;
    DisplayKeySet parameterDisplayInitialSendsAwaitingLateCompletion;
    DisplayKeyMap<ParameterDisplayRequest> parameterDisplayRequests;
    DisplayKeySet parameterDisplayRetriesDeferredForMetadata;

    // Forgets every Parameter Display request in flight and every refresh mark.
    void clearParameterDisplayRequests()
    {
        parameterDisplayInitialSendsInFlight.clear();
        parameterDisplayInitialSendsAwaitingLateCompletion.clear();
        parameterDisplayRequests.clear();
        parameterDisplayRetriesDeferredForMetadata.clear();
    }
};

} // namespace ostrel
