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
    if (metadataResets_.endRunningDiscovery())
        registerWrites_.metadataStoppedForRequest();
}

bool EditorSession::metadataReplyLaneIsQuiet() const
{
    if (quarantine_.isArmed() || wireSends_.hasRetired() || wireSends_.inFlight())
        return false;
    return !displays_.anyLaneOpen();
}

bool EditorSession::holdForQuietMetadataReplies(const std::string& label, const UUID& token,
                                                std::function<bool(const EditorSession&)> wanted,
                                                std::function<void(EditorSession&)> send)
{
    // The holds live inside the session and run their checks only while it does.
    return holds_.hold(
        label, token, [this, wanted = std::move(wanted)] { return wanted(*this); },
        [this, send = std::move(send)] { send(*this); });
}

bool EditorSession::unkeyedRequestIsHeldBack() const
{
    const auto& l = presetLoads_;
    // A read or load whose retry waits was sent before: the hold's mark tells that it waits again.
    const auto waits = [&](const std::optional<UUID>& token, const std::optional<UUID>& sent) {
        return token && (sent != token || holds_.holds(*token));
    };
    return registerWrites_.isHeldBack() || registerBanks_.isHeldBack() || waits(reads_.token(), reads_.sentToken()) ||
           waits(l.token(), l.sentToken());
}

bool EditorSession::unkeyedRequestOwnsTheWire() const
{
    return registerWrites_.isWriting() || registerBanks_.isRequesting();
}

void EditorSession::resumeMetadataAfterUnkeyedRequest()
{
    asyncOnMain([](EditorSession& session) {
        if (session.unkeyedRequestOwnsTheWire())
            return; // the next register request resumes it when it ends
        session.parameterDisplays().resumeDeferredRetries();
        if (session.registerWrites_.takeMetadataResume())
            session.refreshParameterMetadata();
    });
}

} // namespace ostrel
