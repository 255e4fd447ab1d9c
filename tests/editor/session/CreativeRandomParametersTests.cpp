#include "CreativeTestSupport.h"

#include "devicemap/DeviceMap.h"
#include "devicemap/SyntheticDeviceMap.h"
#include "editor/session/EditorSessionParts.h"

namespace ostrel {
namespace {
using namespace sessiontest;

using Intensity = ParameterRandomizationIntensity;
constexpr uint8_t type1 = 1;
constexpr uint8_t type2 = 2;

int valueWrites(const CreativeHarness& h)
{
    int count = 0;
    for (const auto& m : h.wire->sentSysEx())
        count += m.size() > 4 && m[4] == PCM91SysEx::parameterValueMessageID;
    return count;
}

TEST(CreativeRandomParameters, OnlyActiveParametersWithKnownRangesChange)
{
    CreativeHarness h;
    auto& s = h.s();
    PCMEffect start = effectNamed("Start");
    start.type1Parameters[7] = PCMParameterValue::fromTempo(3, 4);
    h.hold(factorySlot(0, 1), start);
    auto unknown = mapRange(type1, 5, 100);
    unknown.cameFromDeviceMap = false;
    h.publishRanges({
        mapRange(type1, 1, 100),
        mapRange(type1, 2, 100, "Reverb", "Rate", EditorParameterMetadata::tempoLinkableFlag),
        mapRange(type1, 3, 0),
        mapRange(type1, 4, 100, "Reverb", "Size", EditorParameterMetadata::inactiveFlag),
        unknown,
        mapRange(type1, 6, 100, "ADJUST", "Src"), // names count only for Type 2
        mapRange(type1, 7, 100),
        mapRange(type1, 90, 100), // beyond the effect's list
        mapRange(type2, 1, 100, "Mod", "Src"),
        mapRange(type2, 2, 100, "Mod", " T Src "),
        mapRange(type2, 3, 100, "Env", "Trigger"),
        mapRange(type2, 4, 100, "ADJUST", "Level"),
        mapRange(type2, 5, 100, "Custom 1", "Level"),
        mapRange(type2, 6, 100, "Tempo", "Rate"),
        mapRange(type2, 8, 100, "Delay", "Time"),
    });

    EXPECT_EQ(s.parts().randomParameters.randomize(Intensity::medium, 0), 4);
    const PCMEffect& result = *s.effect();
    for (int offset : {1, 6, 7})
        EXPECT_NE(result.type1Parameters[size_t(offset)], start.type1Parameters[size_t(offset)]) << offset;
    EXPECT_FALSE(result.type1Parameters[7].tempoMode) << "a tempo value comes out plain";
    for (int offset : {2, 3, 4, 5})
        EXPECT_EQ(result.type1Parameters[size_t(offset)], start.type1Parameters[size_t(offset)]) << offset;
    for (int offset : {1, 2, 3, 4, 5, 6})
        EXPECT_EQ(result.type2Parameters[size_t(offset)], start.type2Parameters[size_t(offset)]) << offset;
    EXPECT_NE(result.type2Parameters[8], start.type2Parameters[8]);

    // The device follows without a Fade: the status is the scalar send's.
    EXPECT_EQ(s.readStatus(), "Random Parameters · Medium · sending 4 parameter values only…");
    EXPECT_EQ(newestLog(s), "Randomized 4 active parameters · Medium");
    ASSERT_EQ(s.parts().editHistory.undoEntries().size(), 1u);
    EXPECT_EQ(s.parts().editHistory.undoEntries().back().name, "Random Parameters · Medium");
    EXPECT_EQ(s.parts().editHistory.undoEntries().back().before.effect, start);
    EXPECT_EQ(s.parts().editHistory.undoEntries().back().after.effect, result);
}

TEST(CreativeRandomParameters, TheLockedControlsMixKeepsItsExactValue)
{
    for (const auto intensity : allParameterRandomizationIntensities) {
        SCOPED_TRACE(rawValue(intensity));
        CreativeHarness h;
        auto& s = h.s();
        PCMEffect start = effectNamed("Start");
        start.type1Parameters[0] = PCMParameterValue::fromTempo(1, 2);
        h.hold(factorySlot(0, 1), start);
        h.publishRanges({mapRange(type1, 0, 100, "Controls", "Mix"), mapRange(type1, 1, 100)});
        s.parts().creativeActions.setControlsMixLocked(true);
        EXPECT_EQ(s.parts().randomParameters.randomize(intensity, 0), 1);
        EXPECT_EQ(s.effect()->type1Parameters[0], start.type1Parameters[0]);

        // With nothing else to change there is nothing to do.
        h.publishRanges({mapRange(type1, 0, 100, "Controls", "Mix")});
        EXPECT_EQ(s.parts().randomParameters.randomize(intensity, 0), 0);
        EXPECT_EQ(s.readStatus(), "No active parameters were available to randomize.");
    }
    PCMEffect bare = effectNamed("Bare");
    bare.type1Parameters.clear();
    EXPECT_EQ(CreativeActions::withControlsMix(bare, PCMParameterValue::fromAbsoluteValue(40)), bare);
}

TEST(CreativeRandomParameters, WithoutRangesOrWithAnUnsentSoundNothingReachesTheDevice)
{
    CreativeHarness h;
    auto& s = h.s();
    const PCMEffect start = effectNamed("Start");
    h.hold(factorySlot(0, 1), start);
    EXPECT_EQ(s.parts().randomParameters.randomize(Intensity::wild, 0), 0);
    EXPECT_EQ(s.readStatus(), "Random Parameters is waiting for authoritative device-map or live 0x16 ranges.");
    EXPECT_EQ(s.effect(), start);

    h.publishRanges({mapRange(type1, 1, 100), mapRange(type1, 2, 100)});
    s.parts().offline.setSoundAwaitsSend(true);
    EXPECT_EQ(s.parts().randomParameters.randomize(Intensity::wild, 2.0), 2);
    EXPECT_NE(s.effect(), start) << "kept in the editor at once";
    EXPECT_EQ(valueWrites(h), 0);

    // Wild FX's local form records no step of its own.
    s.parts().offline.setSoundAwaitsSend(false);
    const size_t steps = s.parts().editHistory.undoEntries().size();
    EXPECT_EQ(s.parts().randomParameters.randomize(Intensity::wild, 0, false, true), 2);
    EXPECT_EQ(s.parts().editHistory.undoEntries().size(), steps);
    EXPECT_EQ(valueWrites(h), 0);
}

TEST(CreativeRandomParameters, BeforeTheStartupReadAnswersTheRequestWaitsForIt)
{
    CreativeHarness h;
    auto& s = h.s();
    h.device.currentEditBuffer = effectNamed("Device Sound");
    s.parts().startupRead.readinessChanged(); // the start-up read is scheduled
    ASSERT_TRUE(s.parts().startupRead.operation());
    seedHistoryStep(s, "Parameter");

    EXPECT_EQ(s.parts().randomParameters.run(Intensity::subtle, 0), 0);
    EXPECT_EQ(s.readStatus(), "Random Parameters is waiting for startup Read PCM to receive the current state; no "
                              "Program Change will be sent.");
    EXPECT_FALSE(s.parts().undoRedoAvailability.offersUndo());
    const auto parked = s.parts().creativeActions.startupRandomParameters();
    ASSERT_TRUE(parked);
    s.parts().randomParameters.run(Intensity::wild, 0);
    EXPECT_EQ(s.readStatus(), "Wait for Random Parameters to receive the current PCM state before editing parameters.");
    EXPECT_TRUE(s.parts().randomParameters.waitForDeviceState(Intensity::wild, 0));
    EXPECT_EQ(s.readStatus(), "Random Parameters is already waiting for the current PCM state.");
    EXPECT_EQ(s.parts().creativeActions.startupRandomParameters(), parked);

    // The sound read holds no range the editor can vouch for: the range read that follows it asks
    // the device, which describes two parameters.
    for (const uint8_t offset : {1, 2}) {
        PCMParameterSpecification range;
        range.offset = offset;
        range.rowName = "Reverb";
        range.parameterName = "Size";
        range.maximumValue = 100;
        h.device.parameterSpecifications[{PCMParameterType::patchable, offset}] = range;
    }
    for (Seconds waited = 0; s.parts().creativeActions.startupRandomParameters() && waited < 120; waited += 0.1)
        h.advance(0.1);
    EXPECT_FALSE(s.parts().creativeActions.startupRandomParameters());
    ASSERT_TRUE(s.effect());
    EXPECT_NE(s.effect()->type1Parameters, effectNamed("Device Sound").type1Parameters);
    EXPECT_EQ(s.parts().editHistory.undoEntries().back().before.effect, effectNamed("Device Sound"))
        << "Undo returns to it";
    EXPECT_TRUE(logContains(s, "Randomized 2 active parameters · Subtle"));
    EXPECT_TRUE(h.programChanges().empty());
    EXPECT_EQ(h.bufferRequests().size(), 1u) << "the start-up read served, no other";
    EXPECT_EQ(s.parts().undoRedoAvailability.undoName(), "Random Parameters · Subtle");
}

TEST(CreativeRandomParameters, WithoutAStateTheRequestReadsOnceWhenTheInputIsQuiet)
{
    for (const bool busy : {false, true}) {
        SCOPED_TRACE(busy ? "bytes still arriving" : "quiet input");
        CreativeHarness h;
        auto& s = h.s();
        if (busy)
            h.fromDevice({0xF0, 0x06, 0x11, 0x00}); // a message that has not ended
        EXPECT_EQ(s.parts().randomParameters.run(Intensity::medium, 0), 0);
        if (!busy) { // the quiet lane reports its own wait
            EXPECT_EQ(s.readStatus(), "No PCM state is loaded · reading the Current Edit Buffer before Random "
                                      "Parameters; no Program Change will be sent.");
        }
        const auto& action = s.parts().creativeActions.startupRandomParameters();
        ASSERT_TRUE(action);
        if (busy) {
            EXPECT_TRUE(h.bufferRequests().empty());
            ASSERT_TRUE(s.parts().readQuiescence.pending());
            EXPECT_EQ(s.parts().readQuiescence.pending()->owner,
                      PresetReadQuiescenceOwner::startupRandomParametersRead);
            EXPECT_EQ(s.parts().readQuiescence.pending()->ownerID, action->id);
        } else {
            EXPECT_EQ(h.bufferRequests().size(), 1u);
            EXPECT_EQ(action->expectedReadToken, s.parts().currentEditBufferReads.token());
        }
    }

    // Read, but without ranges the device vouches for: the action stops.
    CreativeHarness h;
    auto& s = h.s();
    s.parts().randomParameters.run(Intensity::medium, 0);
    for (Seconds waited = 0; s.parts().creativeActions.startupRandomParameters() && waited < 120; waited += 0.1)
        h.advance(0.1);
    EXPECT_FALSE(s.parts().creativeActions.startupRandomParameters());
    EXPECT_TRUE(std::any_of(h.wire->sentSysEx().begin(), h.wire->sentSysEx().end(), [](const auto& m) {
        return m.size() > 5 && m[4] == PCM91SysEx::dataRequestMessageID &&
               m[5] == PCM91SysEx::parameterSpecificationMessageID;
    })) << "the device was asked for its ranges";
    EXPECT_EQ(s.readStatus(), "Random Parameters stopped because the PCM did not provide authoritative parameter ranges.");
    EXPECT_EQ(s.errorText(), "Random Parameters read the current state, but the PCM did not return the 0x16 ranges "
                             "needed to change it safely.");

    CreativeHarness offline;
    offline.s().transport().selectSource(std::nullopt);
    EXPECT_EQ(offline.s().parts().randomParameters.run(Intensity::medium, 0), 0);
    EXPECT_EQ(offline.s().readStatus(), "Random Parameters was not started because no PCM state is loaded and the MIDI "
                                        "route is unavailable.");
    EXPECT_FALSE(offline.s().parts().creativeActions.startupRandomParameters());
}

TEST(CreativeRandomParameters, PreparingCancelsUnlocatedReadsAndWaitsForALoadingPreset)
{
    CreativeHarness h;
    auto& s = h.s();
    h.hold(factorySlot(0, 1), effectNamed("Start"));
    s.parts().libraryPresetLoads.awaitBuffer(factorySlot(0, 2), {});
    EXPECT_FALSE(s.parts().randomParameters.prepare());
    EXPECT_EQ(s.readStatus(), "Finish loading the selected PCM preset before randomizing its parameters.");
    s.parts().libraryPresetLoads.dropAwaitedBuffer();

    s.parts().startupRead.readinessChanged(); // the start-up read is scheduled
    ASSERT_TRUE(s.parts().startupRead.isScheduled());
    s.parts().currentEditBufferReads.arm(std::nullopt, std::nullopt, false);
    const Seconds now = h.queue.now();
    EXPECT_TRUE(s.parts().randomParameters.prepare());
    EXPECT_FALSE(s.parts().currentEditBufferReads.token());
    EXPECT_FALSE(s.isReadingCurrentBuffer());
    EXPECT_DOUBLE_EQ(s.parts().sysExIngress.unsolicitedEffectsIgnoredUntil(), now + 0.75 + 3.5);
    EXPECT_TRUE(logContains(s, "Cancelled the scheduled startup Current Edit Buffer read before Random Parameters"));
    EXPECT_TRUE(logContains(s, "Cancelled an unlocated Current Edit Buffer read before Random Parameters"));
    EXPECT_FALSE(s.parts().startupRead.isScheduled());
    h.advance(1);
    EXPECT_FALSE(s.parts().readQuiescence.pending()) << "the start-up read did not start";
    EXPECT_FALSE(s.parts().currentEditBufferReads.token());
    EXPECT_EQ(s.effect(), effectNamed("Start")) << "the cancelled read's reply is not applied";
}

TEST(CreativeRandomParameters, TurningFollowOffReadsForAnActionThatWaitedForIt)
{
    for (const bool routed : {true, false}) {
        SCOPED_TRACE(routed ? "route present" : "route gone");
        CreativeHarness h;
        auto& s = h.s();
        const UUID id = s.makeToken();
        s.parts().creativeActions.parkRandomParameters(
            PendingStartupRandomParametersAction{id, Intensity::wild, 0, {}});
        s.parts().programSelection.follow(std::nullopt, "program 3", false);
        ASSERT_TRUE(s.parts().programSelection.hasFollowReadWaiting());
        if (!routed)
            s.transport().selectDestination(std::nullopt);
        s.parts().settings.setFollowHardwareChanges(false);
        EXPECT_FALSE(s.parts().programSelection.hasFollowReadWaiting());
        if (routed) {
            ASSERT_TRUE(s.parts().readQuiescence.pending());
            EXPECT_EQ(s.parts().readQuiescence.pending()->ownerID, id);
            EXPECT_EQ(s.readStatus(), "Follow PCM was turned off · Random Parameters is waiting for one quiet Current "
                                      "Edit Buffer read; no Program Change will be sent.");
        } else {
            EXPECT_FALSE(s.parts().creativeActions.startupRandomParameters());
            EXPECT_EQ(s.readStatus(), "Random Parameters was not started because Follow PCM was turned off and the MIDI "
                                      "route is unavailable.");
            EXPECT_EQ(s.errorText(), "Random Parameters still needs one Current Edit Buffer, but the MIDI route is "
                                     "unavailable.");
        }
    }
}

TEST(CreativeRandomParameters, OfflineWildFXVariesAFactoryPresetOfTheDeviceMap)
{
    static testsupport::ScratchFolder folder;
    static const auto map = [] {
        testsupport::SyntheticDeviceMap synthetic;
        synthetic.addAllLayers();
        return synthetic.load(folder.path() / "bundle");
    }();
    for (const bool hasMap : {true, false}) {
        SCOPED_TRACE(hasMap ? "with the device map" : "without it");
        CreativeHarness h(false, hasMap ? map : nullptr);
        auto& s = h.s();
        const auto start = factorySlot(0, 12);
        h.hold(start, effectNamed("Start"));
        h.publishRanges({mapRange(type1, 1, 100), mapRange(type1, 2, 100)});
        s.parts().offline.restore(true);
        const size_t sent = h.wire->sentSysEx().size();
        int completions = 0;

        const auto preset = s.parts().creativeActions.wildFX(2.0, [&] { ++completions; });
        EXPECT_EQ(h.wire->sentSysEx().size(), sent);
        EXPECT_TRUE(h.programChanges().empty());
        if (!hasMap) {
            EXPECT_FALSE(preset);
            EXPECT_EQ(completions, 0);
            EXPECT_EQ(s.effect(), effectNamed("Start")) << "nothing was opened, so nothing is varied";
            continue;
        }
        ASSERT_TRUE(preset);
        EXPECT_NE(preset->id(), start.id());
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(s.parts().soundIdentity.loadedLibraryPreset(), preset);
        EXPECT_EQ(s.readStatus(), "Offline · Wild FX from " +
                                      PCMLibraryPreset::locationLabel(preset->bank, preset->program) + " " +
                                      preset->name + ".");
        const auto factory = map->factoryEffect(preset->bank, preset->program);
        ASSERT_TRUE(factory && s.effect());
        EXPECT_NE(s.effect()->type1Parameters, factory->type1Parameters);
        EXPECT_EQ(s.effect()->algorithmID, factory->algorithmID);
    }
}

} // namespace
} // namespace ostrel
