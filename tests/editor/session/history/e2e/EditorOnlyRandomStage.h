#pragma once

#include "SnapshotStage.h"

#include "emulator/DescribedParameters.h"

#include <gtest/gtest.h>

#include <string>

namespace ostrel::e2e {

// Factory P2 0.3 "Start" randomized in the editor only, then P3 0.4 "Other" of another algorithm
// loaded for editing, without a device map.
struct EditorOnlyRandomStage {
    PCMEffect start = VOR91Emulator::makeEffect("Start", 1);
    PCMEffect other = VOR91Emulator::makeEffect("Other", 2);
    PCMEffect before; // Start as the editor read it, before Random Parameters
    PCMEffect random; // what Random Parameters made of it in the editor

    // The editor loads Start; the route then loses one read request and is no longer proven, so
    // the random sound stays in the editor while the device keeps Start. Loading Other proves the
    // route again.
    [[nodiscard]] ::testing::AssertionResult arrange(EmulatorSession& h)
    {
        auto& v = h.view();
        h.device.programs[{2, 3}] = start;
        h.device.programs[{3, 4}] = other;
        for (const auto& sound : {start, other})
            describeEveryParameterOfItsAlgorithm(h.device, sound);
        openAndRead(h);
        h.library().loadPresetInPCM(*libraryEntry(h, 2, 3));
        h.advance(3);

        if (!readPCMLosingItsRequest(h))
            return ::testing::AssertionFailure() << "the lost read did not end\n" << logText(h);
        // The next Read PCM gets its answer: the editor holds what the device plays.
        v.readPCM();
        if (!h.advanceUntil([&] { return v.effect() && v.effect()->name == "Start"; }, 20))
            return ::testing::AssertionFailure() << "Start was not read\n" << logText(h);
        h.advance(5);
        if (v.isRoutingReady())
            return ::testing::AssertionFailure() << "the route is still proven";
        before = *v.effect();
        v.randomParameters(ParameterRandomizationIntensity::medium, 0);
        h.advance(2);
        random = *v.effect();
        if (random.type1Parameters == before.type1Parameters)
            return ::testing::AssertionFailure() << "Random Parameters changed nothing";
        if (v.readStatus().value_or("").find("in the editor only") == std::string::npos)
            return ::testing::AssertionFailure() << "Random Parameters did not stay in the editor\n" << logText(h);
        if (h.device.currentEditBuffer.type1Parameters != start.type1Parameters)
            return ::testing::AssertionFailure() << "the random sound went to the device";

        if (!loadForEditing(h, 3, 4))
            return ::testing::AssertionFailure() << "Other was not loaded\n" << logText(h);
        if (h.device.currentEditBuffer.name != "Other")
            return ::testing::AssertionFailure() << "the device does not play Other";
        return ::testing::AssertionSuccess();
    }
};

} // namespace ostrel::e2e
