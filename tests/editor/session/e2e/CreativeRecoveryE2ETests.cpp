/*
 * Wild FX runs once per fault, and the session is then compared with copies taken just before the
 * action. Each case carries its fault as a callback and the reason expected inside the error text.
 * That reason also decides whether the fault is set up before the action or strikes while it runs.
 */
#include "SnapshotStage.h"

#include "devicemap/SyntheticDeviceMap.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ostrel {
namespace {
using namespace e2e;

// Wild FX whose final values the device refuses, or whose output goes while they are sent,
// ends and puts back the exact state from before it: the loaded preset and its sound.
TEST(CreativeRecoveryE2E, ARefusedFinalStateRestoresTheStart)
{
    struct Case {
        const char* name;
        std::function<void(SnapshotStage&)> fault;
        std::string reason;
    };
    const Case cases[] = {
        {"a value refused", [](SnapshotStage& stage) { stage.h.device.refuseNextValueWrites(1); },
         "PCM returned Failure for one of the scalar values"},
        {"the output unplugged while the values go",
         [](SnapshotStage& stage) {
             // Waits for a first value write, so the output goes in mid-send and not before the
             // action has sent any.
             stage.h.advanceUntil([&] { return !stage.valueWrites().empty(); }, 10);
             stage.v.transport().selectDestination(std::nullopt);
         },
         "Select a MIDI output endpoint first."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new stage per case keeps one case's deselected output or pending refusal out of the
        // next.
        SnapshotStage stage(testsupport::sharedCompleteMap());
        auto& v = stage.v;
        const PCMEffect start = *v.effect();
        const auto startLocation = v.currentSoundPresetLocation();
        const std::string loadStep = v.undoActionName();
        // "PCM returned…" gives true, so the refusal is armed before any write; "Select a MIDI…"
        // gives false.
        const bool refusesNow = c.reason.starts_with("PCM");
        if (refusesNow)
            c.fault(stage);
        v.wildFX(2.0);
        if (!refusesNow)
            c.fault(stage);
        stage.h.advance(30);
        EXPECT_EQ(v.errorText(), "Wild FX final scalar state was not accepted (" + c.reason +
                                     "). The editor is restoring the exact state from before the action.");
        EXPECT_TRUE(stage.h.logged("Wild FX entered automatic pre-state recovery after scalar failure"));
        EXPECT_EQ(v.effect(), start);
        EXPECT_EQ(v.currentSoundPresetLocation(), startLocation);
        EXPECT_EQ(v.undoActionName(), loadStep) << "the failed action leaves no step";
        EXPECT_FALSE(v.isCreativeRandomBusy());
    }
}

} // namespace
} // namespace ostrel
