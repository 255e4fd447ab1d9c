/*
 * Checks how a load of a register slot with a placeholder name is held back while the device is
 * asked for the real name. A probe that returns true has taken over the load, and running the
 * queue then lets the request go out. An answer, silence or a matching Failure hands a preset to
 * the callback, which the fixture collects in `loaded`, while a probe of another slot drops the
 * earlier load. After an answer the name comes from the scans' list, so the list has to be updated
 * before `answered` is called.
 */
#include "editor/session/library/RegisterNameProbes.h"

#include "LibraryRigs.h"
#include "editor/session/library/LibraryScans.h"
#include "protocol/PCM91SysEx.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ostrel {
namespace {

struct Fixture : NameProbesFixture {
    Fixture()
    {
        // Both slots start in the list under placeholder names, so a resumed load that shows any
        // other name must have got it during the test.
        scans.putPreset({9, 1, "Register slot", "User register"});
        scans.putPreset({9, 2, "Empty register", "User register"});
    }
    // Probes `preset`; the loads it resumes land in `loaded`.
    bool probe(const PCMLibraryPreset& preset)
    {
        return probes.probe(preset, [this](const PCMLibraryPreset& p) { loaded.push_back(p); });
    }
    std::vector<PCMLibraryPreset> loaded;
};

TEST(RegisterNameProbes, OnlyARegisterWithAPlaceholderNameIsAskedForItsName)
{
    struct Case {
        const char* name;
        PCMLibraryPreset preset;
        bool withInput;
        bool probed;
    };
    const Case cases[] = {
        {"an R0 slot", {9, 1, "Register slot", "User register"}, true, true},
        {"an empty R1 slot", {10, 4, "Empty register", "User register"}, true, true},
        {"a register with a real name", {9, 1, "Hall A", "Hall"}, true, false},
        {"a factory slot", {0, 1, "Empty register", "Hall"}, true, false},
        {"no MIDI input", {9, 1, "Register slot", "User register"}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        if (!c.withInput)
            f.editor.source.reset();
        EXPECT_EQ(f.probe(c.preset), c.probed);
        // The queue runs before either check, so the empty case also catches a request that was
        // merely deferred.
        f.queue.runUntilIdle();
        if (c.probed)
            EXPECT_EQ(f.editor.requestsSent, (std::vector<std::vector<uint8_t>>{PCM91SysEx::requestEffectInformation(
                                                 0, PCMProductID::pcm91, c.preset.bank, c.preset.program)}));
        else
            EXPECT_TRUE(f.editor.requestsSent.empty());
        EXPECT_EQ(f.probes.awaits(c.preset.id()), c.probed);
    }
}

TEST(RegisterNameProbes, TheAnswerResumesTheLoadOnceUnderTheListedNameAndItsNextLoadGoesUnasked)
{
    Fixture f;
    ASSERT_TRUE(f.probe({9, 1, "Register slot", "User register"}));
    f.queue.runUntilIdle();
    f.scans.putPreset({9, 1, "Stored Name", "Hall"}); // what the dispatcher does with the answer
    f.probes.answered("9:1", "\"Stored Name\"");
    f.probes.answered("9:1", "\"Stored Name\"");
    // Five seconds is well past the probe's wait, so a timeout left running after the answer would
    // show up as a second load.
    f.queue.advance(5);
    EXPECT_EQ(f.loaded, (std::vector<PCMLibraryPreset>{{9, 1, "Stored Name", "Hall"}}));
    EXPECT_TRUE(f.context.logged("Name of 9:1: \"Stored Name\""));
    // The resumed load, and only it, skips the probe.
    EXPECT_FALSE(f.probe({9, 1, "Register slot", "User register"}));
    // The call before used up the one-time skip, so the same slot is probed again.
    EXPECT_TRUE(f.probe({9, 1, "Register slot", "User register"}));
}

TEST(RegisterNameProbes, SilenceForTheWaitFromTheSendResumesTheLoadUnderItsOldName)
{
    Fixture f;
    ASSERT_TRUE(f.probe({9, 1, "Register slot", "User register"}));
    f.queue.runUntilIdle(); // sent and confirmed
    // The two steps bracket a wait of about 1.2 s: nothing at 1.19 s, resumed by 1.21 s.
    f.queue.advance(1.19);
    EXPECT_TRUE(f.loaded.empty());
    f.queue.advance(0.02);
    EXPECT_TRUE(f.context.logged("Name of 9:1: no answer"));
    EXPECT_EQ(f.loaded, (std::vector<PCMLibraryPreset>{{9, 1, "Register slot", "User register"}}));
}

TEST(RegisterNameProbes, AFailureFromTheProbedDeviceEmptiesTheSlot)
{
    struct Case {
        const char* name;
        PCMSysExHeader header;
        bool taken;
    };
    const Case cases[] = {
        {"from the device", {PCMProductID::pcm91, 0, 0x1A}, true},
        {"to all devices", {PCMProductID::pcm91, 127, 0x1A}, true},
        {"another Device ID", {PCMProductID::pcm91, 5, 0x1A}, false},
        {"a PCM 90", {PCMProductID::pcm90, 0, 0x1A}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        ASSERT_TRUE(f.probe({9, 1, "Register slot", "User register"}));
        f.queue.runUntilIdle();
        EXPECT_EQ(f.probes.failureArrived(c.header), c.taken);
        // A Failure that is taken means the slot holds nothing, so the load resumes as "Empty
        // register" although the slot was listed as "Register slot". One that is not taken leaves
        // the load waiting.
        const auto resumed = c.taken ? std::vector<PCMLibraryPreset>{{9, 1, "Empty register", "User register"}}
                                     : std::vector<PCMLibraryPreset>{};
        EXPECT_EQ(f.loaded, resumed);
    }
    Fixture f;
    EXPECT_FALSE(f.probes.failureArrived({PCMProductID::pcm91, 0, 0x1A})); // no probe waits
}

TEST(RegisterNameProbes, AProbeOfAnotherSlotAbandonsTheFirstAndItsLoad)
{
    Fixture f;
    ASSERT_TRUE(f.probe({9, 1, "Register slot", "User register"}));
    ASSERT_TRUE(f.probe({9, 2, "Empty register", "User register"}));
    f.probes.answered("9:1", "\"Late\"");
    EXPECT_TRUE(f.loaded.empty());
    EXPECT_TRUE(f.probes.awaits("9:2"));
    f.probes.answered("9:2", "\"Second\"");
    // The list was not updated here, so the load keeps the listed name: the text given to
    // `answered` does not rename the preset.
    EXPECT_EQ(f.loaded, (std::vector<PCMLibraryPreset>{{9, 2, "Empty register", "User register"}}));
}

} // namespace
} // namespace ostrel
