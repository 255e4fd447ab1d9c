/*
 * Delays a request by polling until the metadata reply lane is quiet or a deadline passes, then
 * runs its `send`. The set of held tokens mirrors the waiting requests.
 */
#include "editor/session/link/MetadataReplyHolds.h"

#include "editor/session/link/LinkHost.h"

#include <utility>

namespace ostrel {

MetadataReplyHolds::MetadataReplyHolds(SessionContext& context, LinkHost& host) : context_(context), host_(host) {}

bool MetadataReplyHolds::hold(const std::string& label, const UUID& token, std::function<bool()> wanted,
                              std::function<void()> send)
{
    // On false nothing was stored and `send` was not run; the caller must send the request itself.
    if (host_.metadataReplyLaneIsQuiet())
        return false;
    context_.log(label + " waits for the metadata reply lane to become quiet");
    held_.insert(token);
    sendOnceQuiet(token, std::move(wanted), std::move(send),
                  context_.now() + context_.timings().verboseModeCommandTimeout);
    return true;
}

void MetadataReplyHolds::sendOnceQuiet(const UUID& token, std::function<bool()> wanted, std::function<void()> send,
                                       Seconds latest)
{
    // Asked at every look, before lane and deadline, so an ended request is never sent.
    if (!wanted()) {
        held_.erase(token);
        return;
    }
    // An output that never confirms the metadata sends holds the request no longer than it would
    // hold a send of its own.
    if (!host_.metadataReplyLaneIsQuiet() && context_.now() < latest) {
        const double poll = EditorSessionPacing::quietRepliesPollInterval;
        context_.after(poll, [this, token, wanted = std::move(wanted), send = std::move(send), latest]() mutable {
            // `latest` is passed on unchanged, so polling cannot extend the wait.
            sendOnceQuiet(token, std::move(wanted), std::move(send), latest);
        });
        return;
    }
    // Released before sending, so `holds()` is already false while `send` runs.
    held_.erase(token);
    send();
}

} // namespace ostrel
