#include "PluginOnEmulator.h"

#include "editor/session/core/PersistedEditorSession.h"
#include "plugin/shared/Ostrel91PluginInstance.h"
#include "plugin/shared/Ostrel91PluginState.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <thread>

namespace ostrel::e2e {
namespace {

// Hosts create, restore, save, log and destroy instances from threads of their own while the
// main thread runs the instances' sessions; each instance must end up with what its host gave it.
TEST(PluginThreads, InstancesMadeAndDestroyedOnHostThreadsKeepWhatEachHostGaveThem)
{
    PluginOnEmulator world;
    constexpr size_t count = 4;
    std::array<HostSide, count> sides;
    std::array<std::atomic<void*>, count> handles{};
    std::array<std::string, count> savedAtClose;
    std::array<std::string, count> programNames;
    std::atomic<size_t> opened = 0;
    std::atomic<bool> mayClose = false;
    std::atomic<size_t> closed = 0;

    std::vector<std::thread> threads;
    for (size_t i = 0; i < count; ++i) {
        threads.emplace_back([&, i] {
            void* handle = ostrel91_instance_create(static_cast<int32_t>(i + 1), &sides[i], HostSide::parameterChanged,
                                                    nullptr, nullptr, HostSide::snapshotNamesChanged,
                                                    HostSide::stateChanged, nullptr);
            const std::string record = fmt::format(R"({{"editorScale":{},"format":1}})", 1.0 + 0.25 * double(i));
            ostrel91_instance_set_state(handle, record.data(), static_cast<int32_t>(record.size()));
            ostrel91_instance_log(handle, fmt::format("host thread {}", i).c_str());
            const auto save = [handle](std::string& into) {
                ostrel91_instance_copy_state(handle, nullptr, 0, -1, &into, [](void* destination, const void* data, int32_t length) {
                    static_cast<std::string*>(destination)->assign(static_cast<const char*>(data), size_t(length));
                });
            };
            std::string whileOpening; // what the main thread does meanwhile decides which record this is
            save(whileOpening);
            ostrel91_program_name(static_cast<int32_t>(i), &programNames[i],
                                  [](void* context, const void* utf8, int32_t length) {
                                      static_cast<std::string*>(context)->assign(static_cast<const char*>(utf8),
                                                                                 size_t(length));
                                  });
            handles[i] = handle;
            ++opened;
            while (!mayClose)
                std::this_thread::yield();
            save(savedAtClose[i]);
            ostrel91_instance_destroy(handle);
            ++closed;
        });
    }

    // The main thread runs what the hosts queued as it arrives, then lets one instance take the device.
    while (opened < count)
        world.queue.runUntilIdle();
    world.queue.advance(3);
    size_t driving = 0;
    std::vector<std::weak_ptr<EditorSession>> sessions;
    for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(programNames[i], fmt::format("P0 0.{} ", i) + ostrel91ProgramList()[i].name);
        auto instance = ostrel91InstanceForHandle(handles[i]);
        if (!instance) {
            ADD_FAILURE() << "instance " << i << " was never made"; // the host threads still close theirs
            continue;
        }
        EXPECT_EQ(instance->editorScale(), 1.0 + 0.25 * double(i));
        int lines = 0;
        for (const auto& line : instance->sessionView()->eventLogBuffer())
            lines += line.find(fmt::format("host thread {}", i)) != std::string::npos;
        EXPECT_EQ(lines, 1);
        driving += instance->control().state() == Ostrel91InstanceControl::State::active;
        sessions.push_back(instance->sessionPointer());
    }
    EXPECT_EQ(driving, 1u);

    mayClose = true;
    while (closed < count)
        world.queue.runUntilIdle();
    for (auto& thread : threads)
        thread.join();
    world.queue.advance(2);
    for (size_t i = 0; i < count; ++i) {
        const auto record = Ostrel91PluginState::decode(Bytes(savedAtClose[i].begin(), savedAtClose[i].end()));
        EXPECT_EQ(record.editorScale, 1.0 + 0.25 * double(i));
        EXPECT_TRUE(record.session);
    }
    for (const auto& session : sessions)
        EXPECT_TRUE(session.expired());
    EXPECT_EQ(world.host->coordinator().activeControl(), nullptr);
}

// A host saves on a thread of its own, handing over the values its parameters hold at that moment,
// while the main thread changes the sound and refreshes the state: every save is whole and holds
// exactly the values it was given.
TEST(PluginThreads, ASaveOnAHostThreadWhileTheSoundChangesHoldsTheValuesOfItsMoment)
{
    PluginOnEmulator world;
    void* handle = openAndRead(world);
    world.queue.advance(2);
    publishMixRange(world.session(0));

    constexpr int saves = 300;
    std::atomic<bool> saving{true};
    std::atomic<int> faults{0};
    std::string fault;
    std::thread host([&] {
        for (int n = 0; n < saves; ++n) {
            std::array<double, 13> values{};
            for (size_t i = 0; i < values.size(); ++i)
                values[i] = i == 1 ? std::nan("") : double((n + int(i)) % 64) / 64;
            Bytes bytes;
            ostrel91_instance_copy_state(handle, values.data(), int32_t(values.size()), n % 450, &bytes,
                                         [](void* destination, const void* data, int32_t length) {
                                             const auto* first = static_cast<const uint8_t*>(data);
                                             static_cast<Bytes*>(destination)->assign(first, first + length);
                                         });
            try {
                const auto record = Ostrel91PluginState::decode(bytes);
                const bool right = record.session && record.hostProgram == n % 450 && record.hostParameters &&
                                   record.hostParameters->size() == values.size() &&
                                   (*record.hostParameters)[0] == values[0] && (*record.hostParameters)[12] == values[12];
                if (!right && faults++ == 0)
                    fault = std::string(bytes.begin(), bytes.end());
            } catch (const std::exception& error) {
                if (faults++ == 0)
                    fault = error.what();
            }
        }
        saving = false;
    });
    for (int step = 0; saving; ++step) {
        ostrel91_instance_apply_parameter(handle, 2, double(step % 100) / 100);
        world.queue.advance(0.05);
    }
    host.join();
    EXPECT_EQ(faults.load(), 0) << fault;
}

// An edit made in the plug-in's own editor reaches a save on a host thread once the host sync
// that follows it has run, also while the edits go on; the DAW is still told of the change once,
// after the edits settle.
TEST(PluginThreads, AnEditInThePluginsEditorReachesASaveOnAHostThreadAtItsHostSync)
{
    const auto savedMix = [](void* handle) {
        Bytes bytes;
        std::thread host([&] { bytes = PluginOnEmulator::copyState(handle); });
        host.join();
        const auto record = Ostrel91PluginState::decode(bytes);
        if (!record.session)
            return -1;
        const auto effect = PersistedEditorSession::decode(*record.session).effect;
        return effect ? int(effect->type1Parameters[0].absoluteValue()) : -1;
    };
    const struct {
        const char* what;
        int edits; // one every 0.1 s
    } cases[] = {{"one edit", 1}, {"edits for three seconds", 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PluginOnEmulator world;
        void* handle = openAndRead(world);
        world.queue.advance(2);
        publishMixRange(world.session(0));
        world.queue.advance(2);
        auto instance = ostrel91InstanceForHandle(handle);
        ASSERT_TRUE(instance);
        const int told = world.side(0).stateChanges;
        const int before = int(world.session(0).effect()->type1Parameters[0].absoluteValue());
        for (int n = 1; n <= c.edits; ++n) {
            const int value = (before + 2 * n) % 50 + 1;
            instance->sessionView()->setType1Value(0, PCMParameterValue::fromAbsoluteValue(uint16_t(value)));
            world.queue.advance(Ostrel91PluginInstance::hostSyncDelay + 0.01);
            EXPECT_EQ(savedMix(handle), value) << "edit " << n;
            world.queue.advance(0.1 - Ostrel91PluginInstance::hostSyncDelay - 0.01);
        }
        EXPECT_EQ(world.side(0).stateChanges, told) << "nothing is told while the edits go on";
        world.queue.advance(Ostrel91PluginInstance::stateRefreshDelay + 0.1);
        EXPECT_EQ(world.side(0).stateChanges, told + 1);
        world.queue.advance(2);
        EXPECT_EQ(world.side(0).stateChanges, told + 1);
    }
}

} // namespace
} // namespace ostrel::e2e
