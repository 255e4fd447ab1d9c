#include "LiveStage.h"

#include "devicemap/SyntheticDeviceMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel {
namespace {
using namespace e2e;

constexpr auto type1 = PCMParameterType::patchable;
constexpr auto type2 = PCMParameterType::nonPatchable;

const std::string readOnlyText =
    "This parameter is read-only until the measured device map or PCM 0x16 provides its range and active flags.";

std::vector<uint16_t> absoluteValues(const std::vector<PCMParameterValueMessage>& messages)
{
    std::vector<uint16_t> values;
    for (const auto& m : messages)
        values.push_back(m.value.absoluteValue());
    return values;
}

// An edit on a parameter page is kept, is one undo step and reaches the device once; the same
// value again does nothing, and a parameter without a range is refused.
TEST(LiveParameterWriteE2E, AnEditIsStoredRecordedAndWrittenOnce)
{
    LiveStage stage;
    auto& v = stage.v;
    const size_t steps = stage.steps();
    v.setType1Value(12, plain(77));
    v.setType2Value(3, plain(150));
    ASSERT_TRUE(v.effect());
    EXPECT_EQ(v.effect()->type1Parameters[12], plain(77));
    EXPECT_EQ(v.effect()->type2Parameters[3], 150);
    EXPECT_EQ(stage.steps(), steps + 2);
    const auto values = stage.values();
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].type, type1);
    EXPECT_EQ(values[0].offset, 12);
    EXPECT_EQ(values[0].value, plain(77));
    EXPECT_EQ(values[1].type, type2);
    EXPECT_EQ(values[1].value, plain(150));
    EXPECT_EQ(stage.h.device.currentEditBuffer.type1Parameters[12], plain(77));
    EXPECT_EQ(stage.h.device.currentEditBuffer.type2Parameters[3], 150);
    EXPECT_TRUE(stage.h.advanceUntil([&] { return stage.h.logged("Sent Live nonPatchable #3 ("); }, 1));
    EXPECT_TRUE(stage.h.logged("Sent Live patchable #12 ("));

    v.setType1Value(12, plain(77));
    v.setType1Value(40, plain(1));
    EXPECT_EQ(stage.steps(), steps + 2);
    EXPECT_EQ(stage.values().size(), 2u);
    EXPECT_EQ(v.readStatus(), readOnlyText);
    EXPECT_EQ(v.effect()->type1Parameters[40], stage.h.device.currentEditBuffer.type1Parameters[40]);
}

// Offline, an edit stays in the editor; an offline sound still waiting to be sent holds live
// writes off once Offline is turned off, until it is sent.
TEST(LiveParameterWriteE2E, OfflineEditsStayLocal)
{
    LiveStage stage;
    auto& v = stage.v;
    const size_t steps = stage.steps();
    v.setOfflineMode(true);
    v.setType1Value(12, plain(60));
    EXPECT_EQ(v.effect()->type1Parameters[12], plain(60));
    EXPECT_EQ(stage.steps(), steps + 1);
    stage.h.advance(1.0);
    EXPECT_TRUE(stage.values().empty());

    v.setOfflineMode(false);
    ASSERT_TRUE(v.offlineSoundAwaitsSend());
    v.setType1Value(12, plain(61));
    stage.h.advance(1.0);
    EXPECT_TRUE(stage.values().empty());
    EXPECT_EQ(stage.h.device.currentEditBuffer.type1Parameters[12], plain(30));
}

// A write the output refuses shows the transport's error; the edit stays.
TEST(LiveParameterWriteE2E, AFailedSendShowsTheTransportError)
{
    LiveStage stage;
    auto& v = stage.v;
    stage.h.midiSystem->refuseSysEx = MidiSystemError{-19, "No such device"};
    v.setType1Value(12, plain(9));
    stage.h.advance(0.5);
    ASSERT_TRUE(v.errorText());
    EXPECT_TRUE(stage.h.logged("Send failed: " + *v.errorText()));
    EXPECT_EQ(v.effect()->type1Parameters[12], plain(9));
    EXPECT_EQ(stage.h.device.currentEditBuffer.type1Parameters[12], plain(30));
}

// A host's automation writes reach the device, clamped to the range; a repeat of the value just
// written within a quarter second is dropped, and a value the device reports clears the filter.
TEST(LiveParameterWriteE2E, AutomatedRepeatsWithinAQuarterSecondAreDropped)
{
    LiveStage stage;
    auto& v = stage.v;
    v.writeAutomatedParameter(type1, 12, plain(40), 0);
    stage.h.advance(0.1);
    v.writeAutomatedParameter(type1, 12, plain(40), 0); // dropped
    v.writeAutomatedParameter(type1, 12, plain(41), 0); // another value goes
    stage.h.advance(0.1);
    v.writeAutomatedParameter(type1, 12, plain(900), 0); // clamped to 100
    stage.h.advance(0.1);
    v.writeAutomatedParameter(type1, 12, plain(100), 0); // equal after clamping: dropped
    stage.h.advance(0.25);
    v.writeAutomatedParameter(type1, 12, plain(100), 0); // a quarter second later: sent
    stage.h.advance(0.1);
    EXPECT_EQ(absoluteValues(stage.values()), (std::vector<uint16_t>{40, 41, 100, 100}));

    stage.h.device.turnParameterOnFrontPanel(type1, 12, 3);
    stage.h.advance(0.1);
    v.writeAutomatedParameter(type1, 12, plain(100), 0);
    stage.h.advance(0.1);
    EXPECT_EQ(stage.values().size(), 5u);
}

// Edits made while the device settles after a Program Change wait, and then go one by one, the
// latest value of each, spaced for the wired link.
TEST(LiveParameterWriteE2E, WritesDuringTheSettleWindowGoOutLatestFirstAfterIt)
{
    LiveStage stage;
    auto& v = stage.v;
    stage.h.library().loadPresetInPCM(*libraryEntry(stage.h, 0, 13));
    stage.h.advance(0.5);
    v.setType1Value(12, plain(10));
    v.setType1Value(20, plain(21));
    v.setType1Value(12, plain(11));
    EXPECT_TRUE(stage.values().empty());
    EXPECT_EQ(
        stage.h.loggedCount("Deferred live edits for 2.00 s until the PCM accepts writes after the Program Change"), 1);
    stage.h.advance(2.5);
    const auto writes = valueWritesHeard(stage.h, stage.heardBefore);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].second.offset, 20);
    EXPECT_EQ(writes[1].second.offset, 12);
    EXPECT_EQ(writes[1].second.value, plain(11));
    EXPECT_NEAR(writes[1].first - writes[0].first, 0.004, 1e-9);
}

// Another program selected while edits wait drops them.
TEST(LiveParameterWriteE2E, ANewSelectionDropsTheQueuedWrites)
{
    LiveStage stage;
    auto& v = stage.v;
    stage.h.library().loadPresetInPCM(*libraryEntry(stage.h, 0, 13));
    v.setType1Value(12, plain(10));
    v.setType1Value(20, plain(21));
    stage.h.advance(1.0);
    stage.h.library().loadPresetInPCM(*libraryEntry(stage.h, 0, 14));
    EXPECT_TRUE(stage.h.logged("Dropped 2 deferred live edit(s): another program was selected"));
    stage.h.advance(5.0);
    EXPECT_TRUE(stage.values().empty());
}

// A register holding a modification of a factory preset reverts a parameter first to the value it
// was loaded with, then to the factory preset's; each revert is an undo step that reaches the device.
TEST(LiveParameterWriteE2E, RevertGoesToTheLoadedValueThenToTheFactoryValue)
{
    const auto map = testsupport::sharedCompleteMap();
    EmulatorSession h(EmulatorSession::Route::usbInterface, map);
    auto& v = h.view();
    holdFactoryPrograms(h, *map);
    openAndRead(h);
    loadForEditing(h, 0, 5); // with the map's ranges no discovery follows
    ASSERT_TRUE(v.effect());
    const PCMEffect factory = *v.effect();
    std::optional<int> offset;
    for (const auto& m : v.editorMetadata())
        if (m.key.type == 1 && m.cameFromDeviceMap && m.maximumValue >= 100 &&
            size_t(m.key.offset) < factory.type1Parameters.size())
            offset = m.key.offset;
    ASSERT_TRUE(offset);
    const int k = *offset;
    PCMEffect modified = factory;
    modified.type1Parameters[size_t(k)] =
        plain(uint16_t(factory.type1Parameters[size_t(k)].absoluteValue() == 30 ? 31 : 30));
    h.device.programs[{9, 3}] = modified;
    loadForEditing(h, 9, 3);
    ASSERT_EQ(v.effect(), modified) << v.readStatus().value_or("");
    ASSERT_TRUE(h.logged("The PCM holds a modification of factory preset "));
    const size_t steps = v.editHistorySteps().size();

    v.setType1Value(k, plain(50));
    h.advance(0.7); // apart enough to be undo steps of their own
    const auto type = PCMParameterType::patchable;
    EXPECT_TRUE(v.parameterDiffersFromBaseline(type, k));
    EXPECT_FALSE(v.canRevertParameterToBaseline(type, k));
    v.revertParameterToBaseline(type, k);
    EXPECT_EQ(v.effect()->type1Parameters[size_t(k)], modified.type1Parameters[size_t(k)]);

    EXPECT_FALSE(v.parameterDiffersFromBaseline(type, k));
    EXPECT_TRUE(v.canRevertParameterToBaseline(type, k));
    h.advance(0.7);
    v.revertParameterToBaseline(type, k);
    EXPECT_EQ(v.effect()->type1Parameters[size_t(k)], factory.type1Parameters[size_t(k)]);
    EXPECT_EQ(v.editHistorySteps().size(), steps + 3);
    h.advance(0.5);
    EXPECT_EQ(h.device.currentEditBuffer.type1Parameters[size_t(k)], factory.type1Parameters[size_t(k)]);
}

} // namespace
} // namespace ostrel
