#include "PluginOnEmulator.h"

#include "plugin/shared/Ostrel91PluginState.h"

#include <gtest/gtest.h>

#include <optional>

namespace ostrel::e2e {
namespace {

// A project that a DAW saved and reopens in a new process. The host keeps the plug-in's saved
// state and, after loading it, reads the thirteen parameters back from the plug-in: the values the
// user set must come back, from the restored sound where it answers for them, else as saved.

// The value the host was last given for a parameter, as it reads it after loading.
std::optional<double> hostValue(const HostSide& side, int index)
{
    std::optional<double> value;
    for (const auto& change : side.parameterChanges)
        if (change.index == index)
            value = change.value;
    return value;
}

// Mix 0.3, ADJUST 0.6 and Soft Row 1 at 0.25, moved on the host; then the project is saved.
Bytes projectWithTheUsersValues(bool withDevice)
{
    PluginOnEmulator world;
    world.nextDeviceConnected = withDevice;
    void* handle = world.open();
    world.advanceUntil([&] { return world.instance(0).control().state() == Ostrel91InstanceControl::State::active; }, 5);
    if (withDevice) {
        world.advanceUntil(
            [&] { return world.session(0).effect().has_value() && !world.session(0).isReadingCurrentBuffer(); }, 15);
        world.queue.advance(2);
        publishMixRange(world.session(0));
    } else {
        world.queue.advance(3);
        EXPECT_FALSE(world.session(0).effect().has_value()) << "nothing to read";
    }
    ostrel91_instance_apply_parameter(handle, 2, 0.3);
    ostrel91_instance_apply_parameter(handle, 1, 0.6);
    ostrel91_instance_apply_parameter(handle, 3, 0.25);
    world.queue.advance(1);
    if (withDevice) {
        EXPECT_EQ(world.session(0).effect()->type1Parameters[0].absoluteValue(), 30) << "Mix reached the sound";
        EXPECT_EQ(world.session(0).effect()->adjust.lastValue, 76) << "ADJUST reached the sound";
    }
    return PluginOnEmulator::copyState(handle);
}

TEST(PluginProjectReopenE2E, WithoutADeviceTheHostGetsBackEveryValueTheUserSetAndSavesItAgain)
{
    const auto saved = projectWithTheUsersValues(false);
    const auto record = Ostrel91PluginState::decode(saved);
    ASSERT_TRUE(record.hostParameters);
    ASSERT_EQ(record.hostParameters->size(), 13u);
    EXPECT_EQ((*record.hostParameters)[2], 0.3);
    EXPECT_EQ((*record.hostParameters)[1], 0.6);
    EXPECT_EQ((*record.hostParameters)[3], 0.25);

    PluginOnEmulator world;
    world.nextDeviceConnected = false;
    void* handle = world.open();
    PluginOnEmulator::setState(handle, saved);
    // At once, silently: the host reads the values right after it handed the state over.
    const auto& side = world.side(0);
    EXPECT_EQ(hostValue(side, 2), 0.3);
    EXPECT_EQ(hostValue(side, 1), 0.6);
    EXPECT_EQ(hostValue(side, 3), 0.25);
    for (const auto& change : side.parameterChanges)
        EXPECT_FALSE(change.notifyHost) << "restoring marks nothing as the user's edit";
    EXPECT_EQ(PluginOnEmulator::copyState(handle), saved) << "the project saves them again as it got them";
    world.queue.advance(5);
    EXPECT_EQ(PluginOnEmulator::copyState(handle), saved);
}

TEST(PluginProjectReopenE2E, WithTheDeviceTheRestoredSoundGivesTheHostTheValuesTheUserSet)
{
    const auto saved = projectWithTheUsersValues(true);

    PluginOnEmulator world;
    world.nextDeviceSound = "Other Room";
    void* handle = world.open();
    PluginOnEmulator::setState(handle, saved);
    ASSERT_TRUE(world.session(0).effect());
    EXPECT_EQ(world.session(0).effect()->name, "Emu Hall");
    const auto& side = world.side(0);
    // Every value as saved, for the host restores the same values itself: ADJUST, which the
    // restored sound agrees with (76 of 0 to 127), not moved to the sound's 76/127; Mix, whose range
    // the device has not told yet, and Soft Row 1 waiting for theirs.
    EXPECT_EQ(hostValue(side, 1), 0.6);
    EXPECT_EQ(hostValue(side, 2), 0.3);
    EXPECT_EQ(hostValue(side, 3), 0.25);
    EXPECT_EQ(world.session(0).effect()->type1Parameters[0].absoluteValue(), 30);
    EXPECT_EQ(world.session(0).effect()->adjust.lastValue, 76);
    EXPECT_TRUE(world.logged(0, "Restored the plug-in state from the DAW project ("));
    EXPECT_TRUE(world.logged(0, " bytes): the sound and 4 host parameters"));

}

TEST(PluginProjectReopenE2E, AValueSavedWithoutADeviceReachesTheDeviceOnceItCanTakeIt)
{
    const auto saved = projectWithTheUsersValues(false);

    PluginOnEmulator world;
    void* handle = world.open();
    PluginOnEmulator::setState(handle, saved);
    EXPECT_EQ(hostValue(world.side(0), 2), 0.3);
    // The device is read; once Mix has its range the saved 0.3 goes to it instead of the device's
    // own Mix going to the host.
    world.advanceUntil(
        [&] { return world.session(0).effect().has_value() && !world.session(0).isReadingCurrentBuffer(); }, 15);
    world.queue.advance(2);
    publishMixRange(world.session(0));
    EXPECT_TRUE(world.advanceUntil([&] { return !world.liveValuesHeard(0, 0).empty(); }, 5));
    EXPECT_EQ(world.liveValuesHeard(0, 0), std::vector<uint16_t>{30});
    EXPECT_EQ(world.session(0).effect()->type1Parameters[0].absoluteValue(), 30);
    EXPECT_EQ(hostValue(world.side(0), 2), 0.3) << "the host keeps the user's value";
}

TEST(PluginProjectReopenE2E, AnOlderProjectWithoutHostValuesStillOpens)
{
    auto record = Ostrel91PluginState::decode(projectWithTheUsersValues(true));
    record.hostParameters.reset();
    const auto older = record.encoded();
    PluginOnEmulator world;
    void* handle = world.open();
    PluginOnEmulator::setState(handle, older);
    ASSERT_TRUE(world.session(0).effect());
    EXPECT_EQ(world.session(0).effect()->name, "Emu Hall");
    EXPECT_TRUE(world.logged(0, "Restored the plug-in state from the DAW project ("));
}

TEST(PluginProjectReopenE2E, TheLogSaysWhatAReopenedStateBroughtBack)
{
    const auto withSound = Ostrel91PluginState::decode(projectWithTheUsersValues(true));
    auto olderWithSound = withSound;
    olderWithSound.hostParameters.reset();
    const auto withoutSound = Ostrel91PluginState::decode(projectWithTheUsersValues(false));
    auto nothing = withoutSound;
    nothing.hostParameters.reset();
    Ostrel91PluginState oneValue;
    oneValue.hostParameters = std::vector<std::optional<double>>{std::nullopt, std::nullopt, 0.5};
    const struct {
        const char* what;
        Bytes record;
        bool restores;
        const char* told;
    } cases[] = {
        {"the sound and the values", withSound.encoded(), true, "the sound and 4 host parameters"},
        {"an older project: the sound alone", olderWithSound.encoded(), true, "the sound"},
        {"saved without a device", withoutSound.encoded(), true, "4 host parameters; it holds no sound"},
        {"one value", oneValue.encoded(), true, "1 host parameter; it holds no sound"},
        {"nothing", nothing.encoded(), false, "it holds no sound and no host parameters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PluginOnEmulator world;
        world.nextDeviceConnected = false;
        void* handle = world.open();
        PluginOnEmulator::setState(handle, c.record);
        const auto line = std::string(c.restores ? "Restored the plug-in state from the DAW project ("
                                                 : "Ignored an empty plug-in state from the DAW (") +
                          std::to_string(c.record.size()) + " bytes): " + c.told;
        EXPECT_TRUE(world.logged(0, line)) << line;
        EXPECT_EQ(world.loggedCount(0, " bytes): "), 1) << "one line for one state";
    }
}

TEST(PluginProjectReopenE2E, AStateTooLargeToReadIsRefusedAndTheInstanceKeepsItsOwn)
{
    PluginOnEmulator world;
    void* handle = world.open();
    world.advanceUntil(
        [&] { return world.session(0).effect().has_value() && !world.session(0).isReadingCurrentBuffer(); }, 15);
    world.queue.advance(2);
    const auto before = PluginOnEmulator::copyState(handle);
    const auto changes = world.side(0).parameterChanges.size();
    // A record that reads as one, made as large as the limit allows and one byte larger.
    const auto padded = [](size_t size) {
        Bytes record = Ostrel91PluginState{.hostParameters = std::vector<std::optional<double>>{0.5}}.encoded();
        record.insert(record.begin() + 1, size - record.size(), ' ');
        return record;
    };
    PluginOnEmulator::setState(handle, padded(Ostrel91PluginState::maximumBytes + 1));
    EXPECT_TRUE(world.logged(0, "Plug-in: the DAW project's state is too large to read (16777217 bytes, at most "
                                "16777216); the plug-in keeps the state it has"));
    EXPECT_EQ(PluginOnEmulator::copyState(handle), before);
    EXPECT_EQ(world.side(0).parameterChanges.size(), changes) << "no value of it reaches the host";
    EXPECT_EQ(world.session(0).effect()->name, "Emu Hall");

    PluginOnEmulator::setState(handle, padded(Ostrel91PluginState::maximumBytes));
    EXPECT_TRUE(world.logged(0, "Restored the plug-in state from the DAW project (16777216 bytes): 1 host parameter"));
    EXPECT_EQ(hostValue(world.side(0), 0), 0.5) << "the Snapshot it saved";
}

} // namespace
} // namespace ostrel::e2e
