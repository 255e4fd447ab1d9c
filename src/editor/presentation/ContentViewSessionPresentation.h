#pragma once

#include "editor/presentation/ContentViewSessionSnapshot.h"
#include "platform/MainQueue.h"
#include "platform/Published.h"

#include <cstdint>
#include <memory>

namespace ostrel {

// Stands between the session's many change announcements and the main window's frame: rebuilds
// the snapshot at most once per main-queue turn, after the announced changes took effect, and
// publishes it only when it differs. Main thread only.
class ContentViewSessionPresentation final : public ObservableObject {
public:
    ContentViewSessionPresentation(std::shared_ptr<EditorSessionView> session, MainQueue& queue);

    Published<ContentViewSessionSnapshot> value;

    // How many times the snapshot was rebuilt (published or not).
    uint64_t rebuildCount() const { return rebuildCount_; }

private:
    void scheduleUpdate();
    void publishSnapshot();

    std::shared_ptr<EditorSessionView> session_;
    MainQueue& queue_;
    bool updateScheduled_ = false;
    uint64_t rebuildCount_ = 0;
    Subscription subscription_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace ostrel
