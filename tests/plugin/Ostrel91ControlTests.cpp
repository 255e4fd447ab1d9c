/*
 * Decides which of several plug-in instances may use the device, and when all of them must yield
 * to the standalone application. A coordinator registers the instances, activates each after a
 * delay and keeps looking at whether the application runs. Its timers run on a manual queue, so
 * the tests move time by hand and see state changes at exact moments. The last test checks the
 * banner text that goes with each state.
 */
#include "plugin/shared/Ostrel91Control.h"

#include "platform/ManualMainQueue.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using State = Ostrel91InstanceControl::State;

// The coordinator uses the queue and reads the flag through its callback, so both are declared
// before it. A test changes appRuns to start or quit the application, and must then advance the
// queue for the coordinator to notice.
struct ControlFixture : ::testing::Test {
    ManualMainQueue queue;
    bool appRuns = false;
    std::shared_ptr<Ostrel91ControlCoordinator> coordinator =
        Ostrel91ControlCoordinator::create(queue, [this] { return appRuns; });

    std::shared_ptr<Ostrel91InstanceControl> open(bool validator = false)
    {
        auto control = std::make_shared<Ostrel91InstanceControl>();
        coordinator->registerControl(control, nullptr, validator);
        return control;
    }
};

TEST_F(ControlFixture, TheNewestInstanceTakesTheDeviceHalfASecondAfterItStarts)
{
    auto first = open();
    EXPECT_EQ(first->state(), State::starting);
    queue.advance(0.2);
    auto second = open();
    // The first instance is due at 0.5 and the second, opened at 0.2, at 0.7. The clock now reads
    // 0.49; the next steps bring it to 0.51 and 0.71, just past each activation.
    queue.advance(0.29);
    EXPECT_EQ(first->state(), State::starting);
    queue.advance(0.02);
    EXPECT_EQ(first->state(), State::active);
    EXPECT_EQ(second->state(), State::starting);
    queue.advance(0.2);
    EXPECT_EQ(second->state(), State::active);
    EXPECT_EQ(first->state(), State::otherInstance);
    EXPECT_EQ(coordinator->activeControl(), second);

    // Closing the active one hands the device back to the one active before it.
    coordinator->unregisterControl(second.get());
    EXPECT_EQ(first->state(), State::active);
    EXPECT_EQ(coordinator->activeControl(), first);
}

TEST_F(ControlFixture, TheApplicationTakesTheDeviceAndConnectTakesItBack)
{
    auto first = open();
    auto second = open();
    queue.advance(0.6);
    ASSERT_EQ(second->state(), State::active);

    appRuns = true;
    queue.advance(0.5);
    EXPECT_TRUE(coordinator->appIsRunning());
    EXPECT_EQ(first->state(), State::appRunning);
    EXPECT_EQ(second->state(), State::appRunning);
    EXPECT_EQ(coordinator->activeControl(), nullptr);

    // While the application runs, closing an instance hands nothing on.
    coordinator->activate(first);
    // An explicit activate wins even though the application still runs, and the periodic look
    // keeps reporting it as running.
    EXPECT_EQ(first->state(), State::active);
    EXPECT_TRUE(coordinator->appIsRunning());
    coordinator->unregisterControl(first.get());
    EXPECT_EQ(second->state(), State::appRunning);

    appRuns = false;
    queue.advance(0.5);
    // Quitting changes the reason shown but activates nobody, unlike closing an instance, which
    // hands the device on.
    EXPECT_EQ(second->state(), State::appQuit);
    queue.advance(5);
    EXPECT_EQ(second->state(), State::appQuit) << "nobody takes the device until Connect";
    coordinator->activate(second);
    EXPECT_EQ(second->state(), State::active);
}

TEST_F(ControlFixture, AnInstanceOpenedWhileTheApplicationRunsStaysBack)
{
    appRuns = true;
    queue.advance(0.5);
    auto control = open();
    EXPECT_EQ(control->state(), State::appRunning);
    queue.advance(2);
    EXPECT_EQ(control->state(), State::appRunning);
}

TEST_F(ControlFixture, TheApplicationStartingBeforeTheFirstActivationWins)
{
    auto control = open();
    appRuns = true; // before the next look at the lock
    // The activation delay and the next look at the application both fall within this half second;
    // the instance must not end up active.
    queue.advance(0.5);
    EXPECT_EQ(control->state(), State::appRunning);
}

TEST_F(ControlFixture, AValidatorNeverTakesTheDevice)
{
    auto validator = open(true);
    auto real = open();
    queue.advance(1);
    EXPECT_EQ(validator->state(), State::starting);
    EXPECT_EQ(real->state(), State::active);
    appRuns = true;
    queue.advance(0.5);
    // The application's start does not change a validator's state either, whereas an ordinary
    // instance would now read appRunning.
    EXPECT_EQ(validator->state(), State::starting);
}

TEST_F(ControlFixture, UnregisteringBeforeTheFirstActivationLeavesTheDeviceFree)
{
    auto control = open();
    coordinator->unregisterControl(control.get());
    queue.advance(1);
    // The test still owns the control, but its pending activation no longer has any effect once it
    // is unregistered.
    EXPECT_EQ(control->state(), State::starting);
    EXPECT_EQ(coordinator->activeControl(), nullptr);
}

TEST(ControlBanner, ShowsWhyAnInstanceIsNotConnected)
{
    // These two states have no banner: one is connected and the other is still waiting for its
    // turn.
    EXPECT_FALSE(ostrel91ControlBannerText(State::active));
    EXPECT_FALSE(ostrel91ControlBannerText(State::starting));
    const struct {
        State state;
        const char* title;
    } cases[] = {
        {State::appRunning, "The Ostrel 91 app controls the PCM"},
        {State::appQuit, "The Ostrel 91 app has quit"},
        {State::otherInstance, "Another Ostrel 91 plug-in controls the PCM"},
    };
    for (const auto& c : cases) {
        const auto text = ostrel91ControlBannerText(c.state);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->title, c.title);
        EXPECT_FALSE(text->detail.empty());
    }
}

} // namespace
} // namespace ostrel
