/*
 * Checks which device settings are accepted, refused or clamped, and which changes reach the
 * editor. The tests drive the settings directly, then compare the getters with the calls the fake
 * editor host recorded and, for refused IDs, the log lines the fake context kept.
 */
#include "../FakeSessionContext.h"
#include "FakeFilesHost.h"

#include "editor/session/files/DeviceSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel {
namespace {

// The settings object is built from the other three members, so it must stay last: members are
// initialised in declaration order and destroyed in reverse.
struct Fixture {
    FakeSessionContext context;
    FakeFilesHost editor;
    ObservableObject owner;
    DeviceSettings settings{context, editor, owner};
};

TEST(DeviceSettings, ANewDeviceIDIsStoredOnlyWhenItFitsOneByteAndThenForgetsTheOldDevice)
{
    struct Case {
        int id;
        int kept;
        std::vector<std::string> calls;
        bool logged;
    };
    const Case cases[] = {
        {0, 0, {}, false}, // the same ID: nothing happens
        {16, 16, {"device ID 16"}, false},
        {255, 255, {"device ID 255"}, false},
        {-1, 0, {}, true},
        {256, 0, {}, true},
    };
    for (const auto& c : cases) {
        // A fresh fixture starts at ID 0, which the first case relies on and the expected log line
        // names as kept.
        Fixture f;
        f.settings.setDeviceID(c.id);
        EXPECT_EQ(f.settings.deviceID(), c.kept) << c.id;
        EXPECT_EQ(f.editor.calls, c.calls) << c.id;
        const std::vector<std::string> log = {"Ignored Device ID " + std::to_string(c.id) + "; kept Device ID 0"};
        EXPECT_EQ(f.context.logLines, c.logged ? log : std::vector<std::string>{}) << c.id;
    }
}

TEST(DeviceSettings, OnlySwitchingFollowOffEndsAWaitingFollowRead)
{
    Fixture f;
    f.settings.setFollowHardwareChanges(true);
    EXPECT_TRUE(f.editor.calls.empty());
    f.settings.setFollowHardwareChanges(false);
    EXPECT_FALSE(f.settings.followHardwareChanges());
    EXPECT_EQ(f.editor.calls, std::vector<std::string>{"follow off"});

    // Settings that do not address the device ask nothing of the editor.
    f.settings.setMidiChannel(4);
    f.settings.setAdjustFeedbackCC(12);
    f.settings.setOnlineEditing(false);
    EXPECT_EQ(f.settings.midiChannel(), 4);
    EXPECT_EQ(f.settings.adjustFeedbackCC(), 12);
    EXPECT_FALSE(f.settings.onlineEditing());
    // Calls accumulate, so the one counted here is still the earlier "follow off".
    EXPECT_EQ(f.editor.calls.size(), 1u);
}

TEST(DeviceSettings, SavedSettingsComeBackInRange)
{
    struct Case {
        int64_t deviceID, channel, controller;
        int expectedID, expectedChannel, expectedController;
    };
    // Each value goes to the nearest limit: 300, 40 and 0 become 127, 16 and 1, while -5, 0 and
    // 200 become 0, 1 and 119.
    const Case cases[] = {
        {300, 40, 0, 127, 16, 1},
        {-5, 0, 200, 0, 1, 119},
        {17, 9, 44, 17, 9, 44},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.settings.restore(c.deviceID, c.channel, c.controller, false, false);
        EXPECT_EQ(f.settings.deviceID(), c.expectedID) << c.deviceID;
        EXPECT_EQ(f.settings.midiChannel(), c.expectedChannel) << c.channel;
        EXPECT_EQ(f.settings.adjustFeedbackCC(), c.expectedController) << c.controller;
        EXPECT_FALSE(f.settings.onlineEditing());
        EXPECT_FALSE(f.settings.followHardwareChanges());
        std::vector<std::string> calls;
        // Restoring -5 gives 0, the ID already held, so no ID call is expected; 300 gives "device
        // ID 127", which must precede "follow off".
        if (c.expectedID != 0)
            calls.push_back("device ID " + std::to_string(c.expectedID));
        calls.push_back("follow off");
        EXPECT_EQ(f.editor.calls, calls);
    }
}

} // namespace
} // namespace ostrel
