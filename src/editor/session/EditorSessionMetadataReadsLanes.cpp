#include "editor/session/EditorSession.h"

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

DeviceRequestLane::Policy EditorSession::metadataRequestPolicy(Seconds responseTimeout, int attempts) const
{
    return {.sendConfirmationTimeout = timings.verboseModeCommandTimeout,
            .responseTimeout = responseTimeout,
            .attempts = attempts,
            .quietBeforeRetry = timings.parameterSpecificationResponseDrainDelay,
            .retriesFailedSends = true};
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
