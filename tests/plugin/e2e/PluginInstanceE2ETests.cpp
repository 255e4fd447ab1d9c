/*
 * Drives plug-in instances through the C functions a host calls and checks the result on three
 * sides: the messages an emulated device received, the callbacks the host got, and the log. Time
 * moves only when a test advances the manual queue, so delays such as taking over the device,
 * throttling and delayed saving can be checked just before and just after they end. A typical test
 * opens an instance, waits for it to read the device's sound, clears or notes the counters and
 * then acts. State travels as bytes between instances, as a project would carry it.
 */
#include "PluginOnEmulator.h"

#include "editor/presentation/CantorelPresentationModel.h"
#include "editor/preview/IRPreviewAudioOutput.h"
#include "editor/preview/IRPreviewPlayer.h"
#include "plugin/shared/Ostrel91PluginState.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace ostrel::e2e {
namespace {

using State = Ostrel91InstanceControl::State;

std::string textOf(const Bytes& bytes)
{
    return {bytes.begin(), bytes.end()};
}

Bytes bytesOf(const std::string& text)
{
    return {text.begin(), text.end()};
}

// A change of the sound as a host automation makes it.
void changeMix(PluginOnEmulator& world, size_t i, double value)
{
    // The range of the mix comes first, since the host's value is a fraction of it: 0.25 ends up
    // as 25 in the sound.
    publishMixRange(world.session(i));
    ostrel91_instance_apply_parameter(world.handle(i), 2, value);
}

std::string programName(int32_t index)
{
    // The callback is not called for an index outside the list, so this text surviving is how a
    // test recognises one.
    std::string name = "(none)";
    ostrel91_program_name(index, &name, [](void* context, const void* utf8, int32_t length) {
        static_cast<std::string*>(context)->assign(static_cast<const char*>(utf8), static_cast<size_t>(length));
    });
    return name;
}

size_t programSelectionsHeard(PluginOnEmulator& world, size_t i)
{
    size_t count = 0;
    // A MIDI program change has C in the upper half of its status byte and the channel in the
    // lower half, so the mask counts it on any channel. The empty check comes first because the
    // first byte is read right after it.
    for (const auto& m : world.device(i).received)
        count += !m.empty() && (m[0] & 0xF0) == 0xC0;
    return count;
}

TEST(PluginInstanceE2E, TheProgramListHoldsTheFactoryPresetsAndAChoiceDuringTheProjectLoadIsIgnored)
{
    EXPECT_EQ(ostrel91_program_count(), 450);
    EXPECT_EQ(programName(12), "P0 1.2 Vocal Hall2");
    EXPECT_EQ(programName(-1), "(none)");
    EXPECT_EQ(programName(450), "(none)");

    PluginOnEmulator world;
    void* handle = world.open();
    // This comes straight after opening, before a sound was read, and counts as part of the
    // project load. The index is zero-based while the log counts from one, hence program 13.
    ostrel91_instance_set_program(handle, 12);
    EXPECT_TRUE(world.logged(0, "Plug-in: the host chose program 13 while restoring the project; the project's sound "
                                "stays"));
    world.advanceUntil([&] { return world.session(0).effect().has_value(); }, 15);
    world.queue.advance(2);
    EXPECT_EQ(world.session(0).effect()->name, "Emu Hall");
    EXPECT_EQ(programSelectionsHeard(world, 0), 0u);

    // The same call as before, now that the sound is there, is taken as the user's choice and
    // reaches the device.
    ostrel91_instance_set_program(handle, 12);
    EXPECT_TRUE(world.logged(0, "Plug-in: P0 1.2 Vocal Hall2 from the DAW's preset menu"));
    world.queue.advance(3);
    EXPECT_GE(programSelectionsHeard(world, 0), 1u) << "the device was asked to load the preset";
    EXPECT_EQ(ostrel91_instance_current_program(handle), 12);

    // The program that is already current: nothing, not even a log line. (The device describing
    // the loaded preset to the session first falls quiet: for longer than any pause between the
    // requests of a metadata pass.)
    const auto& received = world.device(0).receivedAt;
    ASSERT_TRUE(world.advanceUntil([&] { return world.queue.now() - received.back() >= 2.0; }, 120));
    // Taken only after two quiet seconds; otherwise a late metadata request would raise the count
    // and look like a reaction to the repeated program.
    const size_t heard = world.device(0).received.size();
    ostrel91_instance_set_program(handle, 12);
    world.queue.advance(1);
    EXPECT_EQ(world.loggedCount(0, "from the DAW's preset menu"), 1);
    EXPECT_EQ(world.device(0).received.size(), heard);
}

TEST(PluginInstanceE2E, ASavedProjectBringsTheSameSoundBack)
{
    // Lives outside the block so that the bytes outlast the first world; the second one then
    // starts with nothing but them, as a reopened project does.
    Bytes saved;
    {
        PluginOnEmulator world;
        void* handle = openAndRead(world);
        world.queue.advance(2);
        EXPECT_EQ(world.side(0).stateChanges, 1) << "the sound read from the device changed the state";
        saved = PluginOnEmulator::copyState(handle);
        ASSERT_FALSE(saved.empty());
        EXPECT_EQ(PluginOnEmulator::copyState(handle), saved) << "an unchanged session saves the same bytes";
        world.queue.advance(5);
        EXPECT_EQ(PluginOnEmulator::copyState(handle), saved);
        EXPECT_EQ(world.side(0).stateChanges, 1) << "saving and waiting mark nothing as changed";
    }
    const auto record = Ostrel91PluginState::decode(saved);
    ASSERT_TRUE(record.session);
    EXPECT_EQ(record.editorScale, 1.0);

    PluginOnEmulator world;
    // A different sound on the device makes the name check meaningful: Emu Hall can then come from
    // the saved bytes alone.
    world.nextDeviceSound = "Other Room";
    void* handle = world.open();
    PluginOnEmulator::setState(handle, saved);
    EXPECT_EQ(PluginOnEmulator::copyState(handle), saved);
    // The queue has not been advanced since the state was set, so the restore takes effect within
    // the call.
    ASSERT_TRUE(world.session(0).effect());
    EXPECT_EQ(world.session(0).effect()->name, "Emu Hall");
    EXPECT_TRUE(world.logged(0, "Restored the plug-in state from the DAW project ("));
    EXPECT_TRUE(world.view(0).offlineMode()) << "only the instance that drives the device is online";
    // Long enough for the instance to take the device and meet its other sound, which must not
    // replace the restored one.
    world.queue.advance(5);
    EXPECT_EQ(world.session(0).effect()->name, "Emu Hall") << "the project's sound stays when the device differs";
}

TEST(PluginInstanceE2E, AStateItCannotReadIsReportedAndKeptAsItIs)
{
    Bytes good;
    {
        PluginOnEmulator world;
        good = PluginOnEmulator::copyState(openAndRead(world));
    }
    std::string corrupted = textOf(good);
    // The searched text is 11 characters long, so an offset of 20 lands on the tenth character of
    // the coded session. The JSON stays well formed and just the Base64 is broken, as # is not in
    // its alphabet.
    corrupted[corrupted.find("\"session\":\"") + 20] = '#';
    auto newerSession = PersistedEditorSession::decode(*Ostrel91PluginState::decode(good).session);
    // One above the current schema, which the expected log line spells out as 3; raising the
    // current version means changing that text too.
    newerSession.schemaVersion = PersistedEditorSession::currentSchemaVersion + 1;
    Ostrel91PluginState newerRecord;
    newerRecord.session = newerSession.encoded();
    newerRecord.editorScale = 1.0;
    // Balanced brackets keep this valid JSON, so the depth alone is the reason for refusing it.
    const std::string deep = std::string(30000, '[') + std::string(30000, ']');
    Ostrel91PluginState deepSessionRecord;
    // Wrapped in a sound record, the nesting is hidden inside Base64 text. The record itself
    // decodes, and the refusal comes from the session, with its own log line.
    deepSessionRecord.session = bytesOf("{\"effect\":" + deep + "}");
    // Two stages can fail. Lines that begin with "Plug-in:" belong to the outer record, those that
    // begin with "Could not restore" to the session inside it. Some expected lines stop early
    // because the rest varies.
    const struct {
        const char* name;
        Bytes bytes;
        const char* logLine;
    } cases[] = {
        {"truncated", Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2)),
         "Plug-in: the DAW project's state could not be read ("},
        {"corrupted", bytesOf(corrupted), "Plug-in: the DAW project's state could not be read ("},
        {"newer record", bytesOf(R"({"editorScale":1.0,"format":2,"session":""})"),
         "Plug-in: the record was saved by a newer version (format 2); the project keeps it as it is"},
        {"nested 30000 deep", bytesOf("{\"format\":1,\"x\":" + deep + "}"),
         "Plug-in: the record nests deeper than 100 levels; the project keeps it as it is"},
        {"binary", Bytes{0xFF, 0x00, 0x7F, '{', 0x80}, "Plug-in: the DAW project's state could not be read (5 bytes)"},
        {"a session nested deep", deepSessionRecord.encoded(), "Could not restore the plug-in state from the DAW project: "},
        {"newer session", newerRecord.encoded(),
         "Could not restore the plug-in state from the DAW project: it was saved by a newer version (schema 3)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PluginOnEmulator world;
        world.nextDeviceSound = "Mine";
        void* handle = openAndRead(world);
        world.queue.advance(2);
        // Reading the device has already counted as a change, so the later check compares with
        // this number and not with zero.
        const int changes = world.side(0).stateChanges;
        PluginOnEmulator::setState(handle, c.bytes);
        EXPECT_TRUE(world.logged(0, c.logLine));
        EXPECT_EQ(world.session(0).effect()->name, "Mine");
        world.queue.advance(2);
        // The unreadable bytes are handed back exactly, so saving the project with this plug-in
        // does not destroy what a newer version wrote.
        EXPECT_EQ(PluginOnEmulator::copyState(handle), c.bytes) << "the project keeps what it held";
        EXPECT_EQ(world.side(0).stateChanges, changes);
    }
    // Once the sound here changes, the plug-in's own state takes its place, and says so.
    PluginOnEmulator world;
    void* handle = openAndRead(world);
    world.queue.advance(2);
    const int changes = world.side(0).stateChanges;
    // The queue runs for two seconds after this and the bytes still stand: time alone does not
    // replace them, a change of the sound does.
    PluginOnEmulator::setState(handle, bytesOf("{\"format\":9}"));
    world.queue.advance(2);
    EXPECT_EQ(PluginOnEmulator::copyState(handle), bytesOf("{\"format\":9}"));
    changeMix(world, 0, 0.25);
    world.queue.advance(1);
    EXPECT_TRUE(
        world.logged(0, "Plug-in: this plug-in's sound now replaces the DAW project's state that could not be read"));
    const auto now = Ostrel91PluginState::decode(PluginOnEmulator::copyState(handle));
    ASSERT_TRUE(now.session);
    EXPECT_EQ(PersistedEditorSession::decode(*now.session).effect->type1Parameters[0].absoluteValue(), 25);
    // One more than before: replacing the kept bytes and the change of the mix are reported to the
    // host together.
    EXPECT_EQ(world.side(0).stateChanges, changes + 1);
}

TEST(PluginInstanceE2E, ARecordFromAnotherProgramLoadsItsFactoryPresetOrSaysItIsUnknown)
{
    PluginOnEmulator world;
    void* handle = openAndRead(world);
    world.queue.advance(2);
    PluginOnEmulator::setState(handle, bytesOf(R"({"format":1,"loadPreset":"P0 0.0"})"));
    // The trailing space ends the preset's number; its name follows in the log and is left open
    // here.
    EXPECT_TRUE(world.logged(0, "Plug-in: P0 0.0 "));
    EXPECT_TRUE(world.logged(0, " from a Pro Tools factory preset"));
    PluginOnEmulator::setState(handle, bytesOf(R"({"format":1,"loadPreset":"P9 9.9"})"));
    EXPECT_TRUE(world.logged(0, "Plug-in: unknown factory preset P9 9.9 in a Pro Tools preset"));
    // A name from outside stays one short line of the log, whatever it holds.
    PluginOnEmulator::setState(
        handle, bytesOf(R"({"format":1,"loadPreset":"P9\n12:00:00  forged line )" + std::string(100000, 'x') + R"("})"));
    // The escaped line break in the JSON decodes to a real one and is shown as a replacement
    // character. The name is cut after 40 characters: the part before the filler takes 25, which
    // leaves room for 15 of the x's and then the ellipsis.
    EXPECT_TRUE(world.logged(0, "Plug-in: unknown factory preset P9\uFFFD12:00:00  forged line " + std::string(15, 'x') +
                                    "\u2026 in a Pro Tools preset"));
    // A run of 16 would mean that the cut came later, or that the full name reached the log by
    // another way.
    EXPECT_EQ(world.loggedCount(0, std::string(16, 'x')), 0);

    // The editor's zoom comes back within its limits.
    const struct {
        double given;
        double width;
        double height;
    } scales[] = {{5, 1960, 1360}, {0.1, 735, 510}, {1.5, 1470, 1020}};
    // The sizes are multiples of 980 by 680. A scale of 5 is held at 2, giving 1960 by 1360, and
    // 0.1 is raised to 0.75, giving 735 by 510, while 1.5 passes unchanged.
    for (const auto& c : scales) {
        PluginOnEmulator::setState(handle, bytesOf(fmt::format(R"({{"editorScale":{},"format":1}})", c.given)));
        double width = 0;
        double height = 0;
        ostrel91_instance_editor_size(handle, &width, &height);
        EXPECT_EQ(width, c.width) << c.given;
        EXPECT_EQ(height, c.height) << c.given;
    }
}

TEST(PluginInstanceE2E, TheApplicationTakesTheDeviceFromEveryInstanceAndConnectTakesItBack)
{
    PluginOnEmulator world;
    world.open();
    world.queue.advance(0.2);
    world.open();
    world.queue.advance(0.35);
    // The first instance was opened 0.55 s ago and has the device; the second, 0.35 s old, is
    // still waiting for its turn.
    EXPECT_EQ(world.instance(0).control().state(), State::active);
    EXPECT_FALSE(world.view(0).offlineMode());
    EXPECT_TRUE(world.view(1).offlineMode());
    world.queue.advance(0.2);
    EXPECT_EQ(world.instance(1).control().state(), State::active);
    // The newest instance wins: the device passes to it without any call, and the older one goes
    // offline.
    EXPECT_EQ(world.instance(0).control().state(), State::otherInstance);
    EXPECT_TRUE(world.view(0).offlineMode());

    world.applicationRuns = true;
    world.queue.advance(0.5);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(world.instance(i).control().state(), State::appRunning);
        EXPECT_TRUE(world.view(i).offlineMode());
        EXPECT_TRUE(world.logged(i, "Plug-in control: appRunning"));
    }
    // Both devices are added up, so a message sent by either instance during the next three
    // seconds would show.
    const size_t heard = world.device(0).received.size() + world.device(1).received.size();
    world.queue.advance(3);
    EXPECT_EQ(world.device(0).received.size() + world.device(1).received.size(), heard)
        << "nothing is sent while the application runs";

    world.applicationRuns = false;
    world.queue.advance(0.5);
    // The end of the application does not hand the device back. Both instances stay in this state
    // until one is activated explicitly, and the other then keeps it.
    EXPECT_EQ(world.instance(0).control().state(), State::appQuit);
    EXPECT_EQ(world.instance(1).control().state(), State::appQuit);
    world.host->coordinator().activate(world.instance(0).controlPointer());
    EXPECT_EQ(world.instance(0).control().state(), State::active);
    EXPECT_FALSE(world.view(0).offlineMode());
    EXPECT_EQ(world.instance(1).control().state(), State::appQuit);
}

TEST(PluginInstanceE2E, TheSnapshotParameterRecallsASnapshotAndTheHostFollowsTheSound)
{
    PluginOnEmulator world;
    void* handle = openAndRead(world);
    world.queue.advance(2);
    auto& side = world.side(0);
    // The checks below read the first element, so an empty list has to stop the test here.
    ASSERT_FALSE(side.parameterChanges.empty());
    EXPECT_EQ(side.parameterChanges.front().index, 0);
    EXPECT_FALSE(side.parameterChanges.front().notifyHost) << "the first report is not a user's edit";

    // Two snapshots of a factory preset, captured and named in the editor.
    ostrel91_instance_set_program(handle, 12);
    world.advanceUntil([&] { return ostrel91_instance_current_program(handle) == 12; }, 5);
    world.queue.advance(3);
    // The last capture, 3, is the active slot, so a recall of 12 shows as a change.
    for (int slot : {11, 2}) {
        world.view(0).captureComparisonSnapshot(slot);
        world.view(0).renameComparisonSnapshot(slot, fmt::format("Take {}", slot + 1));
    }
    ASSERT_EQ(world.view(0).activeComparisonSnapshotSlot(), 2);
    world.queue.advance(1);
    ASSERT_FALSE(side.snapshotNames.empty());
    // The position of a name is given by the line breaks before it: two put Take 3 in the third
    // place, eleven put Take 12 in the twelfth. Empty slots keep their line, otherwise later names
    // would move up.
    EXPECT_EQ(side.snapshotNames.back(), "\n\nTake 3\n\n\n\n\n\n\n\n\nTake 12\n\n\n\n\n\n\n\n\n\n\n\n");

    // The parameter has 24 steps above "Off", so 0.5 × 24 = 12 selects Snapshot 12, slot 11 here.
    ostrel91_instance_apply_parameter(handle, 0, 0.5);
    EXPECT_TRUE(world.advanceUntil([&] { return world.view(0).activeComparisonSnapshotSlot() == 11; }, 5))
        << "snapshot 12 is recalled";
    EXPECT_FALSE(world.session(0).errorText().has_value()) << world.session(0).errorText().value_or("");
    // Cleared after the recall, so anything found after the next 1.5 s would be an echo of the
    // host's own value.
    side.parameterChanges.clear();
    world.queue.advance(1.5);
    EXPECT_TRUE(side.parameterChanges.empty()) << "a value that came from the host is not reported back";

    // "Off" recalls and deselects nothing; a slot chosen in the editor reaches the host.
    ostrel91_instance_apply_parameter(handle, 0, 0.0);
    EXPECT_EQ(world.view(0).activeComparisonSnapshotSlot(), 11);
    world.view(0).recallComparisonSnapshot(2, 0);
    world.queue.advance(1.5);
    ASSERT_FALSE(side.parameterChanges.empty());
    EXPECT_EQ(side.parameterChanges.back().index, 0);
    // Slot 2 is Snapshot 3, reported as 3 / 24 = 0.125. This time the host is to be notified,
    // because the choice was made in the editor.
    EXPECT_DOUBLE_EQ(side.parameterChanges.back().value, 3.0 / 24);
    EXPECT_TRUE(side.parameterChanges.back().notifyHost);
}

TEST(PluginInstanceE2E, ASnapshotTheHostRecalledIsNotReportedBackOnceTheHostMovedOnToAnEmptySlot)
{
    PluginOnEmulator world;
    void* handle = openAndRead(world);
    world.queue.advance(2);
    ostrel91_instance_set_program(handle, 12);
    world.advanceUntil([&] { return ostrel91_instance_current_program(handle) == 12; }, 5);
    world.queue.advance(3);
    for (int slot : {11, 2})
        world.view(0).captureComparisonSnapshot(slot);
    ASSERT_EQ(world.view(0).activeComparisonSnapshotSlot(), 2);
    world.queue.advance(1.5);
    auto& side = world.side(0);
    // Capturing the slots made reports of its own; they are dropped so that the loop further down
    // sees just what follows the host's two steps.
    side.parameterChanges.clear();

    // The host's automation steps from Snapshot 12 on to slot 13, which holds nothing, before the
    // host sync that follows the recall of 12.
    ostrel91_instance_apply_parameter(handle, 0, 12.0 / 24);
    // The queue does not run between the two calls, so the host already stands at 13 when the
    // recall of 12 completes.
    ostrel91_instance_apply_parameter(handle, 0, 13.0 / 24);
    EXPECT_TRUE(world.advanceUntil([&] { return world.view(0).activeComparisonSnapshotSlot() == 11; }, 5))
        << "snapshot 12 is recalled";
    world.queue.advance(1.5);
    // The host asked for 12 itself and has moved on since: it keeps 13, and so does the project.
    for (const auto& change : side.parameterChanges)
        EXPECT_NE(change.index, 0) << "the host is told of Snapshot " << change.value * 24;
    const auto saved = Ostrel91PluginState::decode(PluginOnEmulator::copyState(handle));
    ASSERT_TRUE(saved.hostParameters.has_value());
    // The project saves the host's own last value, 13 / 24, although the active slot is the
    // twelfth. Saving 12 would move the host's parameter back when the project is loaded.
    EXPECT_EQ(saved.hostParameters->at(0), 13.0 / 24);

    // What the editor recalls afterwards still reaches the host.
    world.view(0).recallComparisonSnapshot(2, 0);
    world.queue.advance(1.5);
    ASSERT_FALSE(side.parameterChanges.empty());
    EXPECT_EQ(side.parameterChanges.back().index, 0);
    EXPECT_DOUBLE_EQ(side.parameterChanges.back().value, 3.0 / 24);
    EXPECT_TRUE(side.parameterChanges.back().notifyHost);
}

TEST(PluginInstanceE2E, AFastHostRampSendsAtMostOneValueEvery40Milliseconds)
{
    PluginOnEmulator world;
    void* handle = openAndRead(world);
    world.queue.advance(2);
    publishMixRange(world.session(0));

    // Ten values from 0.05 to 0.5 arrive 3 ms apart, 30 ms in all, and so fall within one 40 ms
    // interval.
    for (int step = 1; step <= 10; ++step) {
        ostrel91_instance_apply_parameter(handle, 2, step / 20.0);
        world.queue.advance(0.003);
    }
    // The first value, 0.05, went out at once as 5; the nine that followed are held back.
    EXPECT_EQ(world.liveValuesHeard(0, 0), std::vector<uint16_t>{5});
    world.queue.advance(0.005);
    // Now 35 ms have passed since the ramp began. The next advance brings it to 55 ms, and the one
    // message sent then carries 50, with the values in between skipped.
    EXPECT_EQ(world.liveValuesHeard(0, 0), std::vector<uint16_t>{5}) << "not before 40 ms";
    world.queue.advance(0.02);
    EXPECT_EQ(world.liveValuesHeard(0, 0), (std::vector<uint16_t>{5, 50})) << "then the last value";
    EXPECT_EQ(world.session(0).effect()->type1Parameters[0].absoluteValue(), 50);
    world.queue.advance(1);
    // Still two after another second: a held value is sent once and not repeated.
    EXPECT_EQ(world.liveValuesHeard(0, 0).size(), 2u);

    // An instance that does not drive the device applies nothing.
    world.host->coordinator().unregisterControl(&world.instance(0).control());
    // The state is set by hand once the control has left the coordinator. The host's 0.9 would
    // give 90, so a remaining 50 shows that it was dropped.
    world.instance(0).control().setState(State::otherInstance);
    ostrel91_instance_apply_parameter(handle, 2, 0.9);
    world.queue.advance(1);
    EXPECT_EQ(world.session(0).effect()->type1Parameters[0].absoluteValue(), 50);
}

TEST(PluginInstanceE2E, ASoftRowPositionOfACustomControlAutomatesThatControlAndAnUnconfirmedLabelIsInert)
{
    PluginOnEmulator world;
    void* handle = world.open();
    // Custom control 1 ranges over 10 to 110 in the sound on the device.
    world.device(0).currentEditBuffer.type2Parameters[16] = 110;
    // Entry 16 holds the upper limit and entry 17 the lower. They are changed before the queue
    // runs, so that the session's first read picks them up.
    world.device(0).currentEditBuffer.type2Parameters[17] = 10;
    // Having a sound is not enough: the buffer read must be over too, or it could still overwrite
    // what the test sets up next.
    world.advanceUntil(
        [&] { return world.session(0).effect().has_value() && !world.session(0).isReadingCurrentBuffer(); }, 15);
    world.queue.advance(2);
    auto& session = world.session(0);
    // Soft Row 1 shows custom control 1 under its name, Soft Row 2 a position without a label.
    session.softRowPresentation().customControlNames = std::map<uint8_t, std::string>{{0, "Drive"}};
    session.softRowPresentation().presetAssignments = std::vector<std::optional<uint8_t>>{0xE0, 0x21};

    ostrel91_instance_apply_parameter(handle, 3, 0.5);
    // Half of the range from 10 to 110 is 10 + 0.5 × 100 = 60.
    EXPECT_EQ(session.effect()->customControls[0].lastValue, 60);
    world.queue.advance(0.5);
    // Builds the complete message expected for value 60, so the search compares every byte,
    // including the device's ID and product.
    const auto control =
        PCM91SysEx::customControlValue(world.view(0).deviceID(), world.device(0).product, 0, 60);
    EXPECT_NE(std::find(world.device(0).received.begin(), world.device(0).received.end(), control),
              world.device(0).received.end())
        << "the control went to the device";
    EXPECT_EQ(world.instance(0).automation().hostParameterIndex(PCM91PluginAutomationTarget::softRow(0)), 3);

    // A copy and not a reference; a reference would follow the change and compare equal whatever
    // happened.
    const auto before = *session.effect();
    ostrel91_instance_apply_parameter(handle, 4, 0.8);
    world.queue.advance(0.5);
    EXPECT_EQ(*session.effect(), before) << "an unconfirmed label leaves the host's Soft Row 2 inert";
}

TEST(PluginInstanceE2E, DestroyingFromAnotherThreadWithWorkPendingShutsDownOnTheMainThread)
{
    PluginOnEmulator world;
    void* handle = openAndRead(world);
    // A weak pointer lets the test see when the session is gone without keeping it alive itself.
    std::weak_ptr<EditorSession> session = world.instance(0).sessionPointer();
    changeMix(world, 0, 0.3); // a live send, a host sync and a state refresh are now queued
    ostrel91_instance_log(handle, "from the processor");
    world.close(handle);
    // Nothing of the instance was created or queued from a host thread yet: do that now.
    void* second = world.open();
    world.queue.advance(1);
    std::weak_ptr<EditorSession> secondSession = world.instance(0).sessionPointer();
    changeMix(world, 0, 0.6);
    // All three calls come from a thread other than the one that runs the queue, as a host may
    // make them. The length 12 is that of the JSON text without its terminating zero.
    std::thread host([&] {
        ostrel91_instance_log(second, "from a host thread");
        ostrel91_instance_set_state(second, reinterpret_cast<const uint8_t*>("{\"format\":1}"), 12);
        world.close(second);
    });
    host.join();
    // The thread has finished and the handle is closed, yet the queue has not run, so the session
    // must still exist. Ending it on the host's thread would pull it away from work queued for the
    // main thread.
    EXPECT_FALSE(secondSession.expired()) << "the shutdown waits for the main thread";
    world.queue.advance(2);
    EXPECT_TRUE(session.expired());
    EXPECT_TRUE(secondSession.expired());
    EXPECT_EQ(world.host->coordinator().activeControl(), nullptr);
}

TEST(PluginInstanceE2E, EachInstanceWritesItsLinesIntoTheHostsOneLogFile)
{
    PluginOnEmulator world;
    void* first = world.open();
    // Opened and closed at once: even an instance this short-lived leaves its opening line, under
    // number 2.
    world.close(world.open());
    ostrel91_instance_log(first, "processor line");
    world.close(first);
    // Runs the queue before the file is read, so that lines still waiting there have been written.
    world.queue.advance(1);
    const auto logs = world.paths.pluginLogs();
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(logs))
        files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    std::ifstream in(files[0]);
    std::stringstream text;
    text << in.rdbuf();
    // The number in brackets tells the instances apart, as they share one file.
    EXPECT_NE(text.str().find("  [1] Ostrel 91 plug-in 2026.08.31.1 · instance 1 · host reaper (pid 4242)"),
              std::string::npos);
    EXPECT_NE(text.str().find("  [2] Ostrel 91 plug-in 2026.08.31.1 · instance 2"), std::string::npos);
    EXPECT_NE(text.str().find("  [1] processor line"), std::string::npos);

    PluginOnEmulator validator("pluginval");
    validator.open();
    validator.queue.advance(1);
    // An ordinary instance is active well within a second, so remaining in the starting state
    // shows that this process name is held back.
    EXPECT_EQ(validator.instance(0).control().state(), State::starting) << "a validator never takes the device";
    EXPECT_FALSE(std::filesystem::exists(validator.paths.pluginLogs()));
}

TEST(PluginInstanceE2E, TheEditorAsksTheHostForItsSizeAndTheZoomReachesTheProject)
{
    PluginOnEmulator world;
    void* handle = world.open();
    auto& instance = world.instance(0);
    std::vector<std::pair<double, double>> asked;
    // The list serves as the callback's context. Each size the editor asks for is appended to it,
    // so the test can check the requests and their order.
    void* view = ostrel91_instance_create_view(handle, &asked, [](void* context, double width, double height) {
        static_cast<std::vector<std::pair<double, double>>*>(context)->emplace_back(width, height);
    });
    ASSERT_NE(view, nullptr);

    // Close to the current scale: asked for quietly, at the design's proportions.
    instance.handleHostResizeRequest(1000, 700);
    // The width allows 1000 / 980 ≈ 1.020 and the height 700 / 680 ≈ 1.029. The smaller scale fits
    // both, and 680 × 1.020 rounds to 694.
    EXPECT_EQ(asked, (std::vector<std::pair<double, double>>{{1000, 694}}));
    EXPECT_FALSE(world.logged(0, "Editor scale"));
    instance.presentation().hostResizeRequest({1470, 1020});
    EXPECT_EQ(asked.back(), (std::pair<double, double>{1470, 1020}));
    EXPECT_TRUE(world.logged(0, "Editor scale 1.50 asked for"));

    // The host gives the frame; the new zoom is in the saved state half a second later.
    instance.editorFrameDidChange(1470, 1020);
    EXPECT_EQ(instance.presentation().frameSize.get(), (CantorelSize{1470, 1020}));
    // Slightly more than the half second, so the check does not sit on the edge of the delay.
    world.queue.advance(0.6);
    EXPECT_NE(textOf(PluginOnEmulator::copyState(handle)).find(R"("editorScale":1.5)"), std::string::npos);

    ostrel91_view_release(handle, view);
    EXPECT_EQ(world.viewsReleased, 1);
    instance.handleHostResizeRequest(735, 510);
    EXPECT_TRUE(world.logged(0, "Editor scale 0.75 asked for with no editor open"));
    // The request made without a view reached no callback, so the count stays at two, but the
    // scale itself was taken over.
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(instance.editorScale(), 0.75);

    // Reopened: a new view, released in its turn; the first was released once only.
    void* again = ostrel91_instance_create_view(handle, nullptr, nullptr);
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(world.viewsMade, 2);
    // Making the second view must not release the first again; the count rises only with its own
    // release.
    EXPECT_EQ(world.viewsReleased, 1);
    ostrel91_view_release(handle, again);
    EXPECT_EQ(world.viewsReleased, 2);
}

TEST(PluginInstanceE2E, TheFirstInstanceTakesTheApplicationsSettingsTheyDoNotHoldYet)
{
    PluginOnEmulator world;
    // The stream below does not create folders; without this the settings file would silently not
    // be written.
    std::filesystem::create_directories(world.paths.defaultsFile().parent_path());
    std::ofstream(world.paths.defaultsFile())
        << R"({"cantorelMainWindowSection":"Library","pcm91IRPreviewWetMix":0.5,"pcm91IRPreviewEnabled":false,)"
        << R"("windowFrame":"elsewhere"})";
    // The file says false for this key and the plug-in's own store true, so the check can tell
    // which of them won.
    world.defaults->set("pcm91IRPreviewEnabled", true);
    world.open();
    EXPECT_EQ(world.defaults->stringValue("cantorelMainWindowSection"), "Library");
    EXPECT_EQ(world.defaults->doubleValue("pcm91IRPreviewWetMix"), 0.5);
    EXPECT_EQ(world.defaults->boolValue("pcm91IRPreviewEnabled"), true) << "the plug-in's own value stays";
    EXPECT_FALSE(world.defaults->value("windowFrame")) << "only the application's settings keys";

    // Once per process: a later change of the application's settings is not taken.
    std::ofstream(world.paths.defaultsFile()) << R"({"cantorelViewMode":"expert"})";
    world.open();
    EXPECT_FALSE(world.defaults->value("cantorelViewMode"));
}

// A sound device that plays nothing.
class SilentOutput final : public IRPreviewAudioOutput {
public:
    bool load(std::shared_ptr<const IRPreviewClip>) override { return true; }
    bool isRunning() const override { return false; }
    std::optional<std::string> start() override { return std::nullopt; }
    void stopPlayback() override {}
    // The completion callback is dropped, so no playback ever reports its end.
    void play(std::function<void()>) override {}
    void pause() override {}
};

TEST(PluginInstanceE2E, TheTestPreviewSwitchPreviewsTheFirstFactoryPresetAndSaysHowItWent)
{
    PluginOnEmulator world("reaper", {{"OSTREL91_TEST_PREVIEW", "1"}});
    // Installed before the instance opens, so the test preview finds this player and not one with
    // a real sound device. The factory refers to the world and must not outlive it.
    IRPreviewPlayer::installShared([&] {
        IRPreviewPlayerEnvironment environment;
        environment.mainQueue = &world.queue;
        environment.defaults = world.defaults;
        environment.output = std::make_shared<SilentOutput>();
        // An empty result: there is no library to take a response from, and the printed line is
        // expected to report false with a problem.
        environment.library = [] { return std::optional<IRPreviewLibrary>(); };
        return IRPreviewPlayer::create(std::move(environment));
    });
    world.open();
    const auto startedLines = [&] {
        return std::count_if(world.printed.begin(), world.printed.end(),
                             [](const std::string& line) { return line.find("test preview started") != std::string::npos; });
    };
    // The two advances enclose the four-second delay, at 3.9 and 4.1 s, so starting too early
    // fails as well as starting too late.
    world.queue.advance(3.9);
    EXPECT_EQ(startedLines(), 0) << "four seconds after the instance starts";
    world.queue.advance(0.2);
    EXPECT_EQ(startedLines(), 1);
    ASSERT_FALSE(world.printed.empty());
    // A match at position 0 makes this a test for the beginning of the line; the problem's own
    // text is left open.
    EXPECT_EQ(world.printed.back().rfind("Ostrel 91 test preview started: false, problem: ", 0), 0u)
        << world.printed.back();
    EXPECT_TRUE(IRPreviewPlayer::shared()->isEnabled()) << "the switch turns the preview on";
    // Removes the factory while the world it refers to still exists, so later tests do not reach
    // it.
    IRPreviewPlayer::installShared({});
}

} // namespace
} // namespace ostrel::e2e
