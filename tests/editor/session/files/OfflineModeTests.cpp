/*
 * Switches offline mode on and off over fakes and checks whether the sound must then wait for
 * Send. The test sets the sound before going offline, may swap it while offline, and compares what
 * switchOff() asked of the editor. Requests gather in the editor's `calls`, which is cleared
 * between the two switches so that each direction is checked alone.
 */
#include "../FakeSessionContext.h"
#include "FakeFilesHost.h"
#include "SoundNamed.h"

#include "editor/session/files/OfflineMode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel {
namespace {

TEST(OfflineMode, ComingBackOnlineKeepsTheSoundForSendOnlyWhenThePCMMayNotHoldIt)
{
    struct Case {
        const char* what;
        bool onlineEditing, awaitedSendBefore;
        std::optional<std::string> before, after;
        bool awaitsSend;
        std::vector<std::string> callsAfterOn; // what going online asked of the editor
    };
    // The sound waits for Send if it changed offline, if live edits were off, or if it was already
    // waiting. Otherwise the editor is asked to "keep" it. Two missing sounds count as equal, so
    // the last row behaves like "unchanged".
    const Case cases[] = {
        {"unchanged", true, false, "Hall", "Hall", false, {"keep", "rearm"}},
        {"edited offline", true, false, "Hall", "Plate", true, {"rearm"}},
        {"live edits were off", false, false, "Hall", "Hall", true, {"rearm"}},
        {"the PCM never had it", true, true, "Hall", "Hall", true, {"rearm"}},
        {"no sound", true, false, std::nullopt, std::nullopt, false, {"keep", "rearm"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeSessionContext context;
        FakeFilesHost editor;
        editor.onlineEdits = c.onlineEditing;
        ObservableObject owner;
        int announced = 0;
        const Subscription watching = owner.objectWillChange().connect([&] { ++announced; });
        // The one fake is passed twice because it plays both the session's host and the device
        // link.
        OfflineMode offline(context, editor, editor, owner);
        if (c.before)
            context.sound = soundNamed(*c.before);
        // Has to come before switchOn(), since it describes the sound as it was when the mode
        // began.
        offline.setSoundAwaitsSend(c.awaitedSendBefore);
        offline.switchOn();
        offline.switchOn();
        EXPECT_TRUE(offline.isOn());
        EXPECT_EQ(announced, 1) << "the views hear the mode change";
        EXPECT_EQ(offline.soundUsesMap(), c.before.has_value());
        // A sound adds one request to the two made without it. A second switchOn() that did its
        // work again would raise these counts.
        EXPECT_EQ(editor.calls.size(), c.before ? 3u : 2u) << "switching on twice stops the device work once";
        context.sound = c.after ? std::optional(soundNamed(*c.after)) : std::nullopt;
        editor.calls.clear();

        offline.switchOff();
        EXPECT_FALSE(offline.isOn());
        EXPECT_EQ(offline.soundAwaitsSend(), c.awaitsSend);
        EXPECT_EQ(offline.changesAwaitCompare(), c.awaitsSend);
        EXPECT_FALSE(offline.soundPCMHeldWhenGoingOffline());
        EXPECT_EQ(editor.calls, c.callsAfterOn);
        // One "on" line for two calls to switchOn() shows that the repeated call leaves no trace
        // in the log either.
        EXPECT_EQ(context.logLines, (std::vector<std::string>{"Offline mode on", "Offline mode off"}));
    }
}

// A sound the device does not hold takes its names and Soft Row from the device map and keeps its
// edits for Send; with no sound in the editor there is nothing to mark.
TEST(OfflineMode, AnEditorOnlySoundWaitsForSendAndTakesItsNamesFromTheMap)
{
    for (const bool hasSound : {true, false}) {
        SCOPED_TRACE(hasSound ? "a sound" : "no sound");
        FakeSessionContext context;
        FakeFilesHost editor;
        ObservableObject owner;
        OfflineMode offline(context, editor, editor, owner);
        if (hasSound)
            context.sound = soundNamed("Hall");
        offline.soundBecameEditorOnly();
        EXPECT_EQ(offline.soundUsesMap(), hasSound);
        EXPECT_EQ(offline.soundAwaitsSend(), hasSound);
        // The names are asked for only when there is a sound, so without one the editor receives
        // no request at all.
        EXPECT_EQ(editor.calls, hasSound ? std::vector<std::string>{"map"} : std::vector<std::string>{});
        EXPECT_FALSE(offline.isOn()) << "the mode itself does not change";
    }
}

} // namespace
} // namespace ostrel
