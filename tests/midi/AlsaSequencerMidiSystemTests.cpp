#include "midi/AlsaSequencerMidiSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace ostrel;

TEST(AlsaSequencerMidiSystem, PortIdentityIsStableAcrossRenumbering)
{
    // The same device under new client numbers keeps its unique ID; another port does not share it.
    EXPECT_EQ(AlsaSequencerMidiSystem::uniqueID("UM-ONE", "UM-ONE MIDI 1"),
              AlsaSequencerMidiSystem::uniqueID("UM-ONE", "UM-ONE MIDI 1"));
    EXPECT_NE(AlsaSequencerMidiSystem::uniqueID("UM-ONE", "UM-ONE MIDI 1"),
              AlsaSequencerMidiSystem::uniqueID("UM-ONE", "UM-ONE MIDI 2"));
    EXPECT_NE(AlsaSequencerMidiSystem::uniqueID("AB", "C"), AlsaSequencerMidiSystem::uniqueID("A", "BC"));
    EXPECT_EQ(AlsaSequencerMidiSystem::reference(24, 1), 0x1801u);
}

TEST(AlsaSequencerMidiSystem, OpensItsClientAndListsOnlyOtherClientsPorts)
{
    if (!std::filesystem::exists("/dev/snd/seq"))
        GTEST_SKIP() << "no ALSA sequencer on this machine";
    AlsaSequencerMidiSystem system;
    ASSERT_EQ(system.createClient("Cantorel", [] {}), std::nullopt);
    ASSERT_EQ(system.createInputPort("VOR 91 Input", [](uint32_t, std::span<const uint8_t>, int64_t) {}), std::nullopt);
    ASSERT_EQ(system.createOutputPort("VOR 91 Output"), std::nullopt);
    for (const auto& list : {system.sources(), system.destinations()})
        for (const auto& port : list) {
            EXPECT_NE(port.name, "Cantorel");
            EXPECT_NE(port.name, "Midi Through");
            EXPECT_EQ(port.offline, 0);
        }
    EXPECT_TRUE(system.connectSource(AlsaSequencerMidiSystem::reference(250, 250)).has_value());
}
