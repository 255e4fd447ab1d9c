#include "../SessionTestSupport.h"
#include "VerboseDisplay.h"

#include "devicemap/SyntheticDeviceMap.h"
#include "editor/catalog/EditorParameterMetadata.h"
#include "editor/session/EditorSessionViewAdapter.h"
#include "protocol/PCM91SysEx.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ostrel {
namespace {

using namespace sessiontest;

// A session created on the VOR 91 emulator through the injected-transport initialiser, on the
// virtual clock. Tests use its commands and judge it by what the device heard, what it publishes
// and what it logs.
struct DeviceSession {
    ManualMainQueue queue;
    testsupport::ScratchFolder root;
    VOR91Emulator device{queue};
    std::shared_ptr<EditorSession> session;
    std::shared_ptr<EditorSessionViewAdapter> adapter;

    explicit DeviceSession(std::shared_ptr<const DeviceMap> map = nullptr)
    {
        EditorSessionEnvironment env;
        env.mainQueue = &queue;
        env.wallClock = [] { return at(2026, 8, 31, 14, 5, 9); };
        env.paths = AppPaths::underRoot(root.path());
        env.random = std::make_shared<std::mt19937_64>(91);
        env.makeSerialQueue = inlineQueue;
        if (map)
            env.deviceMap = [map] { return map; };
        session = EditorSession::create(env, device.transport());
        adapter = std::make_shared<EditorSessionViewAdapter>(session);
        queue.runUntilIdle();
    }
    ~DeviceSession()
    {
        adapter.reset();
        session.reset();
        queue.runUntilIdle();
    }
    EditorSession& s() { return *session; }
    // The session as the window sees and commands it.
    EditorSessionView& view() { return *adapter; }
    EditorSessionLibraryView& library() { return *adapter; }

    // Reads the edit buffer and lets the metadata discovery that follows the read run to its end
    // and the device fall quiet, so that what is asked afterwards is the test's own. The discovery
    // holds the device's verbose display off until it ends.
    void readAndSettle()
    {
        view().readPCM();
        // The read holds the verbose display off as well.
        for (Seconds waited = 0; view().isReadingCurrentBuffer() && waited < 15; waited += 0.01)
            queue.advance(0.01);
        ASSERT_FALSE(view().isReadingCurrentBuffer()) << "the read ends";
        const auto discovering = [this] { return e2e::verboseDisplayHeldOff(device); };
        for (Seconds waited = 0; !discovering() && waited < 2; waited += 0.01)
            queue.advance(0.01);
        ASSERT_TRUE(discovering()) << "a discovery follows the read";
        for (Seconds waited = 0; discovering() && waited < 120; waited += 0.01)
            queue.advance(0.01);
        ASSERT_FALSE(discovering()) << "the discovery ends";
        queue.advance(2);
    }

    // Data requests (0x7F) the device heard for one kind of message, as their parameters.
    std::vector<std::vector<uint8_t>> requestsFor(uint8_t requested) const
    {
        std::vector<std::vector<uint8_t>> result;
        for (const auto& m : device.received)
            if (m.size() >= 8 && m[0] == 0xF0 && m[4] == PCM91SysEx::dataRequestMessageID && m[5] == requested)
                result.emplace_back(m.begin() + 6, m.end() - 1);
        return result;
    }
    const PCMLibraryPreset& libraryEntry(int bank, int program)
    {
        const auto& presets = library().libraryPresets();
        return *std::find_if(presets.begin(), presets.end(),
                             [&](const PCMLibraryPreset& p) { return p.bank == bank && p.program == program; });
    }
};

PCMParameterValue plain(uint16_t value)
{
    return PCMParameterValue::fromAbsoluteValue(value);
}

TEST(LoadInPCME2E, APlaceholderRegisterIsAskedForItsNameFirstAndLoadsUnderTheDevicesName)
{
    DeviceSession d;
    d.device.programs[{9, 12}] = VOR91Emulator::makeEffect("Cathedral", 2);
    const auto slot = d.libraryEntry(9, 12);
    ASSERT_EQ(slot.name, "Register slot");
    d.library().loadPresetInPCM(slot);
    EXPECT_EQ(d.requestsFor(PCM91SysEx::effectInformationMessageID),
              (std::vector<std::vector<uint8_t>>{{9, 12, 0, 0, 0}}));
    d.queue.advance(0.5);
    EXPECT_EQ(d.libraryEntry(9, 12).name, "Cathedral");
    EXPECT_TRUE(logContains(d.s(), "Name of 9:12: \"Cathedral\""));
    // The load went on once, with the name the device holds: the slot's program is selected.
    const auto& selections = d.device.transport()->sentProgramSelections();
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_EQ(selections[0].program, 12);
    EXPECT_TRUE(logContains(d.s(), "Cathedral"));
    EXPECT_EQ(d.requestsFor(PCM91SysEx::effectInformationMessageID).size(), 1u);
}

TEST(ParameterDisplayE2E, AMissingTextIsAskedOnceAndTheDevicesAnswerIsShown)
{
    DeviceSession d;
    d.device.displayTexts[{PCMParameterType::patchable, 5, 5}] = "12 ms";
    d.readAndSettle();
    ASSERT_EQ(d.s().effect()->name, "Deep Blue");
    const PCMParameterKey key{1, 5};
    const auto asked = d.requestsFor(PCM91SysEx::parameterDisplayMessageID).size();
    EXPECT_EQ(d.view().parameterDisplayText(key, plain(5)), "—");
    EXPECT_EQ(d.view().parameterDisplayText(key, plain(5)), "—"); // a card drawn twice asks once
    d.queue.advance(0.2);
    auto requests = d.requestsFor(PCM91SysEx::parameterDisplayMessageID);
    requests.erase(requests.begin(), requests.begin() + std::ptrdiff_t(asked));
    EXPECT_EQ(requests, (std::vector<std::vector<uint8_t>>{{1, 5, 0, 0, 0}}));
    EXPECT_EQ(d.view().parameterDisplayText(key, plain(5)), "12 ms");
    d.queue.advance(2);
    EXPECT_EQ(d.requestsFor(PCM91SysEx::parameterDisplayMessageID).size(), asked + 1);
}

TEST(ParameterDisplayE2E, AValueTheDeviceMapKnowsShowsItsTextAndSendsNothing)
{
    testsupport::ScratchFolder folder;
    const auto map = testsupport::SyntheticDeviceMap().load(folder.path() / "bundle");
    ASSERT_TRUE(map);
    DeviceSession d(map);
    d.readAndSettle();
    ASSERT_TRUE(d.s().effect());
    const uint8_t algorithm = d.s().effect()->algorithmID;
    const auto mapped = map->valueText(algorithm, PCMParameterType::patchable, 0, 40, false);
    ASSERT_TRUE(mapped) << "the map measured this parameter's texts";
    const auto heard = d.device.received.size();
    EXPECT_EQ(d.view().parameterDisplayText({1, 0}, plain(40)), *mapped);
    EXPECT_EQ(d.view().deviceDisplayText(PCMParameterType::patchable, 0, plain(40)), mapped);
    d.queue.advance(2);
    EXPECT_EQ(d.device.received.size(), heard);
}

TEST(ParameterDisplayE2E, ALiveEditsTextIsAskedForOnlyAfterTheDeviceSettles)
{
    DeviceSession d;
    d.device.displayTexts[{PCMParameterType::patchable, 5, 30}] = "30 ms";
    d.readAndSettle();
    // The range a metadata discovery would publish; the discovery's passes are not this test's.
    EditorParameterMetadata delay;
    delay.key = {1, 5};
    delay.rowName = "Delay";
    delay.parameterName = "Pre Delay";
    delay.maximumValue = 100;
    delay.cameFromDeviceMap = true;
    d.s().setEditorMetadata({delay});
    const Seconds editedAt = d.queue.now();
    d.view().setType1Value(5, plain(30));
    EXPECT_EQ(d.device.currentEditBuffer.type1Parameters[5], plain(30)) << "the edit is on the device";
    // The throttle alone would ask after 0.18 s; the display settles 0.5 s after the write, and
    // the device may refuse the write until the reply lane's quiet interval after it went: a
    // decline of the display request then would read as the write's refusal.
    const Seconds quiet = metadataReplyQuietInterval(d.s().timings());
    const auto asked = d.requestsFor(PCM91SysEx::parameterDisplayMessageID).size();
    d.queue.advance(quiet - 0.01);
    EXPECT_EQ(d.requestsFor(PCM91SysEx::parameterDisplayMessageID).size(), asked);
    d.queue.advance(0.03);
    auto requests = d.requestsFor(PCM91SysEx::parameterDisplayMessageID);
    requests.erase(requests.begin(), requests.begin() + std::ptrdiff_t(asked));
    EXPECT_EQ(requests, (std::vector<std::vector<uint8_t>>{{1, 5, 0, 0, 0}}));
    EXPECT_GE(d.queue.now() - editedAt, quiet);
    d.queue.advance(0.2);
    EXPECT_EQ(d.view().parameterDisplayText({1, 5}, plain(30)), "30 ms");
}

} // namespace
} // namespace ostrel
