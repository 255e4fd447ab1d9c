#include "editor/session/EditorSession.h"

#include <algorithm>
#include <utility>

// Register writes, R0/R1 bank requests, edit-buffer reads and Library preset requests: the device
// refuses them with a Failure that names no request, and it declines metadata and display requests
// the same way. While one of those may still be answered, such a request would take the decline for
// its own refusal. So a running discovery stops, the request goes once the metadata reply lane has
// been quiet, and the discovery resumes when no register request is left (a read or load starts
// its own); no display retry goes while one waits for its answer.

namespace ostrel {

void EditorSession::stopMetadataForUnkeyedRequest()
{
    if (metadata.metadataToken) {
        library.metadataResumesAfterRegisterRequest = true;
        exchangeOperationToken(std::nullopt, metadata.metadataToken,
                               [this](const std::optional<UUID>& old) { endMetadataDiscovery(old); });
        armMetadataReplyQuarantine(false);
    }
}

bool EditorSession::metadataReplyLaneIsQuiet() const
{
    const auto& m = metadata;
    if (m.metadataContextReplyQuarantineIsArmed || !m.retiredMetadataWireSendIDs.empty() ||
        !m.metadataWireSendsInFlight.empty())
        return false;
    const auto& requests = metadataReads.parameterDisplayRequests;
    return std::none_of(requests.begin(), requests.end(),
                        [](const auto& entry) { return entry.second.lane && entry.second.lane->isOpen(); });
}

void EditorSession::afterMetadataReplyLaneQuiet(std::function<bool(const EditorSession&)> wanted,
                                                std::function<void(EditorSession&)> send, Seconds latest)
{
    if (!wanted(*this))
        return;
    // An output that never confirms the metadata sends holds the request no longer than it would
    // hold a send of its own.
    if (!metadataReplyLaneIsQuiet() && mainQueue().now() < latest) {
        mainQueue().asyncAfter(
            0.05, [weak = weak_from_this(), wanted = std::move(wanted), send = std::move(send), latest]() mutable {
                if (auto self = weak.lock())
                    self->afterMetadataReplyLaneQuiet(std::move(wanted), std::move(send), latest);
            });
        return;
    }
    send(*this);
}

bool EditorSession::holdForQuietMetadataReplies(const std::string& label,
                                                std::function<bool(const EditorSession&)> wanted,
                                                std::function<void(EditorSession&)> send)
{
    if (metadataReplyLaneIsQuiet())
        return false;
    log(label + " waits for the metadata reply lane to become quiet");
    afterMetadataReplyLaneQuiet(std::move(wanted), std::move(send),
                                mainQueue().now() + timings.verboseModeCommandTimeout);
    return true;
}

bool EditorSession::unkeyedRequestIsHeldBack() const
{
    const auto& l = library;
    const auto& r = reading;
    return (l.pendingRegisterWriteToken && !l.pendingRegisterWriteIsOut) ||
           (l.registerBankRequestToken && l.registerBankRequestSentToken != l.registerBankRequestToken) ||
           (r.activeReadToken && (r.activeReadRequestSentToken != r.activeReadToken ||
                                  r.activeReadRequestHeldForMetadata == r.activeReadToken)) ||
           (l.libraryLoadToken && (l.libraryLoadRequestSentToken != l.libraryLoadToken ||
                                   l.libraryLoadRequestHeldForMetadata == l.libraryLoadToken));
}

bool EditorSession::unkeyedRequestOwnsTheWire() const
{
    return library.pendingRegisterWriteToken || library.registerBankRequestToken;
}

void EditorSession::resumeMetadataAfterUnkeyedRequest()
{
    asyncOnMain([](EditorSession& session) {
        if (session.unkeyedRequestOwnsTheWire())
            return; // the next register request resumes it when it ends
        session.resumeDeferredParameterDisplayRetries();
        if (std::exchange(session.library.metadataResumesAfterRegisterRequest, false))
            session.refreshParameterMetadata();
    });
}

} // namespace ostrel
