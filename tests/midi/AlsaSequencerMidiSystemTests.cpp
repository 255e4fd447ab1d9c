/*
 * Tests the ALSA sequencer backend in three parts: its port numbering and identity, its client and
 * port lists, and the routing of libasound's messages. The first part is plain computation and
 * runs anywhere. The second needs /dev/snd/seq and is skipped without it, while the third adapts
 * its checks to whether the device exists.
 */
#include "midi/AlsaSequencerMidiSystem.h"

#include "platform/Logger.h"
#include "process/OutputCapture.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace ostrel;

TEST(AlsaSequencerMidiSystem, PortIdentityIsStableAcrossRenumbering)
{
    // The same device under new client numbers keeps its unique ID; another port does not share it.
    EXPECT_EQ(AlsaSequencerMidiSystem::uniqueID("UM-ONE", "UM-ONE MIDI 1"),
              AlsaSequencerMidiSystem::uniqueID("UM-ONE", "UM-ONE MIDI 1"));
    EXPECT_NE(AlsaSequencerMidiSystem::uniqueID("UM-ONE", "UM-ONE MIDI 1"),
              AlsaSequencerMidiSystem::uniqueID("UM-ONE", "UM-ONE MIDI 2"));
    // Both pairs join to "ABC", so the border between client and port name has to count in the ID.
    EXPECT_NE(AlsaSequencerMidiSystem::uniqueID("AB", "C"), AlsaSequencerMidiSystem::uniqueID("A", "BC"));
    // The client number sits above the low eight bits: 24 is 0x18, and port 1 gives 0x1801.
    EXPECT_EQ(AlsaSequencerMidiSystem::reference(24, 1), 0x1801u);
}

TEST(AlsaSequencerMidiSystem, OpensItsClientAndListsOnlyOtherClientsPorts)
{
    if (!std::filesystem::exists("/dev/snd/seq"))
        GTEST_SKIP() << "no ALSA sequencer on this machine";
    AlsaSequencerMidiSystem system;
    // These calls return an error if there is one, so nullopt means success. The client comes
    // first because ports belong to it.
    ASSERT_EQ(system.createClient("Cantorel", [] {}), std::nullopt);
    ASSERT_EQ(system.createInputPort("VOR 91 Input", [](uint32_t, std::span<const uint8_t>, int64_t) {}), std::nullopt);
    ASSERT_EQ(system.createOutputPort("VOR 91 Output"), std::nullopt);
    for (const auto& list : {system.sources(), system.destinations()})
        for (const auto& port : list) {
            EXPECT_NE(port.name, "Cantorel");
            EXPECT_NE(port.name, "Midi Through");
            EXPECT_EQ(port.offline, 0);
        }
    // No port is expected at this address, so connecting must return an error instead of nullopt.
    EXPECT_TRUE(system.connectSource(AlsaSequencerMidiSystem::reference(250, 250)).has_value());
}

TEST(AlsaSequencerMidiSystem, LibasoundsOwnMessagesGoToTheProgramsLogNotToStandardError)
{
    std::vector<std::string> logged;
    const auto previous = Logger::setSink([&](LogLevel, std::string_view, std::string_view category, std::string_view message) {
        // Other categories are dropped, so front() and back() below are libasound's messages.
        if (category == "ALSA")
            logged.emplace_back(message);
    });
    testsupport::OutputCapture errors(STDERR_FILENO);
    ASSERT_TRUE(errors.isCapturing());
    {
        // Created before the direct libasound call, which bypasses this class but whose message
        // must reach the log all the same.
        AlsaSequencerMidiSystem system;
        // A sequencer no configuration names fails on every machine, with libasound's own message.
        snd_seq_t* seq = nullptr;
        EXPECT_LT(snd_seq_open(&seq, "no-such-sequencer", SND_SEQ_OPEN_DUPLEX, 0), 0);
        // And where there is no sequencer at all, the client the program opens fails as well.
        if (!std::filesystem::exists("/dev/snd/seq")) {
            EXPECT_TRUE(system.createClient("Cantorel", [] {}).has_value());
        }
    }
    const auto written = errors.text();
    // Restored before the checks below, because the sink refers to the local vector and a failed
    // ASSERT leaves the function at once.
    Logger::setSink(previous);
    EXPECT_EQ(written.find("ALSA lib"), std::string::npos) << written;
    ASSERT_FALSE(logged.empty());
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(logged.front().rfind("ALSA lib ", 0), 0u) << logged.front();
    EXPECT_NE(logged.front().find("no-such-sequencer"), std::string::npos) << logged.front();
    if (!std::filesystem::exists("/dev/snd/seq")) {
        // Without the device, createClient failed after the named open, so its message is the last
        // one.
        ASSERT_GE(logged.size(), 2u);
        EXPECT_NE(logged.back().find("/dev/snd/seq"), std::string::npos) << logged.back();
    }
}
