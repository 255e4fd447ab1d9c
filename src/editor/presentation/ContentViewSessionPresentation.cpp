/*
 * Copies what the window frame needs from the session and publishes it after the session's
 * changes. An announcement queues one rebuild; updateScheduled_ absorbs the others until it runs.
 */
#include "editor/presentation/ContentViewSessionPresentation.h"

namespace ostrel {

ContentViewSessionSnapshot::ContentViewSessionSnapshot(const EditorSessionView& session)
    : hasEffect(session.effect().has_value()),
      nativePresetFiles(session.nativePresetFiles()),
      nativePresetsDownloading(session.nativePresetsDownloading()),
      canSaveSnapshot(session.effect().has_value() || session.hasReceivedRegisterBanks()),
      errorText(session.errorText()),
      startupDecision(session.pendingStartupCreativeRandomDecision()),
      pcmStateRecovery(session.pendingPCMStateRecovery())
{
}

// `value` is declared before session_ and so is built first, while the `session` argument is still
// intact; swapping the members would read a pointer already moved from.
ContentViewSessionPresentation::ContentViewSessionPresentation(std::shared_ptr<EditorSessionView> session,
                                                               MainQueue& queue)
    : value(this, ContentViewSessionSnapshot(*session)), session_(std::move(session)), queue_(queue)
{
    subscription_ = session_->objectWillChange().connect([this] { scheduleUpdate(); });
}

void ContentViewSessionPresentation::scheduleUpdate()
{
    if (updateScheduled_)
        return;
    updateScheduled_ = true;
    // Announced before the change: read the session once the turn that changes it is over.
    queue_.async([this, alive = std::weak_ptr<int>(lifetime_)] {
        if (!alive.expired())
            publishSnapshot();
    });
}

void ContentViewSessionPresentation::publishSnapshot()
{
    // Cleared before publishing, so a change announced by a listener during publication queues a
    // new rebuild.
    updateScheduled_ = false;
    ++rebuildCount_;
    value.setIfChanged(ContentViewSessionSnapshot(*session_));
}

} // namespace ostrel
