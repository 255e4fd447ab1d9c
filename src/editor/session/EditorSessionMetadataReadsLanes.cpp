#include "editor/session/EditorSession.h"
#include "editor/session/metadata/MetadataRequestPolicy.h"

// What the metadata request lanes share: how a request reaches the device, how long the output and
// the device are given, and how a discovery ends when the output stops confirming its sends.

namespace ostrel {

DeviceRequestLane::Send EditorSession::deviceRequestSend()
{
    // The lane lives inside the session and calls this only while it does.
    return [this](std::vector<uint8_t> request, MIDISendCompletion completion) {
        transport->send(std::move(request), std::move(completion));
    };
}

DeviceRequestLane::Send EditorSession::metadataRequestSend()
{
    // Every metadata request is on the wire from its hand-off until the output confirms it,
    // whatever became of the lane that sent it: a late reply may still follow a confirmed send.
    return [this](std::vector<uint8_t> request, MIDISendCompletion completion) {
        const UUID wireSendID = makeToken();
        metadata.metadataWireSendsInFlight[wireSendID] = request.size() > 5 ? request[5] : 0;
        transport->send(std::move(request), [weak = weak_from_this(), wireSendID,
                                             completion = std::move(completion)](const MIDISendResult& result) {
            if (auto self = weak.lock())
                self->mainQueue().async([weak, wireSendID] {
                    if (auto session = weak.lock())
                        session->completeMetadataWireSend(wireSendID);
                });
            completion(result);
        });
    };
}

DeviceRequestLane::Policy EditorSession::metadataRequestPolicy(Seconds responseTimeout, int attempts,
                                                               std::optional<UUID> retriesWaitForPass)
{
    auto policy = ostrel::metadataRequestPolicy(timings, responseTimeout, attempts);
    if (retriesWaitForPass)
        policy.waitForQuiet = [weak = weak_from_this(), owner = *retriesWaitForPass](Seconds quiet,
                                                                                     std::function<void()> due) {
            if (auto self = weak.lock())
                self->startMetadataFailureDrain(owner, quiet, [due = std::move(due)](EditorSession&) { due(); });
        };
    return policy;
}

void EditorSession::stopMetadataDiscoveryForUnconfirmedSend(const UUID& token, const std::string& status,
                                                            const std::string& line)
{
    resolveMetadataSpecificationReadyWaiter(token, false);
    publishMetadataDiscoveryStatus(status);
    log(line);
    metadata.metadataToken.reset();
    endMetadataDiscovery(token);
}

} // namespace ostrel
