#pragma once

#include "platform/MainQueue.h"
#include "platform/Published.h"

#include <functional>
#include <memory>
#include <vector>

namespace ostrel {

// How a persistent view follows published state: every announcement it observes asks for one
// refresh, and the refresh runs once, on the next turn of the main queue, when the announced
// changes have taken effect. Announcements are made before a change, so reading at once would see
// the old values; a burst of changes within a turn costs one refresh. Main thread only.
class CoalescedRefresh {
public:
    CoalescedRefresh(MainQueue& queue, std::function<void()> refresh)
        : queue_(queue), refresh_(std::move(refresh))
    {
    }
    CoalescedRefresh(const CoalescedRefresh&) = delete;
    CoalescedRefresh& operator=(const CoalescedRefresh&) = delete;

    // Refreshes after every announcement of `signal`, for as long as this object lives.
    void observe(Signal<>& signal)
    {
        subscriptions_.push_back(signal.connect([this] { schedule(); }));
    }

    void schedule()
    {
        if (scheduled_)
            return;
        scheduled_ = true;
        queue_.async([this, alive = std::weak_ptr<int>(lifetime_)] {
            if (alive.expired())
                return;
            scheduled_ = false;
            refresh_();
        });
    }

private:
    MainQueue& queue_;
    std::function<void()> refresh_;
    std::vector<Subscription> subscriptions_;
    bool scheduled_ = false;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace ostrel
