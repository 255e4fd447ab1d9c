// A hosted plug-in instance reaches the MD-BT01 through the same connector as the application: BlueZ
// on the system bus, here a stand-in bluetoothd (python-dbusmock's bluez5 template) on a private bus.
#include "bluetooth/MockBlueZ.h"
#include "devicemap/ScratchFolder.h"
#include "editor/session/EditorSession.h"
#include "emulator/FakeMidiSystem.h"
#include "midi/AnyPCM91Transport.h"
#include "platform/ManualMainQueue.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"
#include "plugin/shared/Ostrel91Bridge.h"
#include "plugin/shared/Ostrel91PluginHost.h"
#include "plugin/shared/Ostrel91PluginInstance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace ostrel {
namespace {

TEST(PluginBluetooth, AHostedInstanceConnectsTheMDBT01WithTheProgramsOwnConnector)
{
    MockBlueZ bluez;
    ASSERT_TRUE(bluez.isRunning()) << bluez.error();
    bluez.addAdapter();
    const auto device = bluez.addDevice("C4:4F:33:0A:1B:2C", "MD-BT01 Bluetooth");

    ManualMainQueue queue;
    testsupport::ScratchFolder root{"plugin-bluetooth"};
    Ostrel91PluginHost::Setup setup;
    // A reference into the setup, so everything has to be filled in through it before the setup is
    // moved into the host.
    auto& env = setup.session;
    env.mainQueue = &queue;
    // Settings and logs get paths under the scratch folder, which keeps the test away from the
    // user's own files.
    env.paths = AppPaths::underRoot(root.path());
    env.defaults = std::make_shared<UserDefaults>(env.paths.defaultsFile());
    env.random = std::make_shared<std::mt19937_64>(91);
    env.makeMidiSystem = [] { return std::make_unique<FakeMidiSystem>(); };
    env.makeSerialQueue = [](std::string label) -> std::unique_ptr<SerialQueue> {
        return std::make_unique<ManualSerialQueue>(std::move(label), ManualSerialQueue::Mode::inlined);
    };
    setup.processName = "reaper";
    setup.environmentVariable = [](const std::string&) -> std::optional<std::string> { return std::nullopt; };
    setup.applicationPresence = [] { return false; };
    setup.standardOutput = [](std::string_view) {};
    auto host = std::make_shared<Ostrel91PluginHost>(std::move(setup));
    Ostrel91PluginHost::install(host);

    // No callbacks are given: this test watches the bus and the session, not what the instance
    // reports to a host.
    void* handle = ostrel91_instance_create(1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    auto instance = ostrel91InstanceForHandle(handle);
    ASSERT_TRUE(instance);
    // The connector finds the adapter in the system's list and connects it.
    const auto connected = [&] {
        const auto calls = bluez.calls(device);
        return std::find(calls.begin(), calls.end(), "Connect") != calls.end();
    };
    for (int step = 0; step < 400 && !connected(); ++step) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        queue.runUntilIdle();
        queue.advance(0.05);
    }
    // The loop also ends when its steps run out, so the condition is checked once more here.
    EXPECT_TRUE(connected());
    std::vector<std::string> history;
    for (const auto& entry : instance->session().transport().connectionStatusHistory())
        history.push_back(entry.message);
    EXPECT_NE(std::find(history.begin(), history.end(), "MD-BT01 found \u00B7 performing system Connect\u2026"),
              history.end());
    EXPECT_FALSE(instance->session().transport().bluetoothUnavailableReason());

    // The order matters: the test gives up its own reference first, so that destroying the handle
    // can end the instance, then the queue runs what the destruction left on it. The host is
    // uninstalled last, while the queue it points to still exists.
    instance.reset();
    ostrel91_instance_destroy(handle);
    queue.runUntilIdle();
    Ostrel91PluginHost::install(nullptr);
}

} // namespace
} // namespace ostrel
