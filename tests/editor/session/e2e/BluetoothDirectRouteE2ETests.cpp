// The MD-BT01's direct route as the application runs it: where bluetoothd publishes no ALSA port for
// the adapter, the session's connector carries the MIDI over the adapter's BLE-MIDI characteristic.
// The stand-in bluetoothd here serves GATT (FakeBlueZ) on a private system bus; the VOR 91 emulator
// hears what is written to the characteristic and answers through its notifications.
#include "EmulatorSession.h"
#include "FakeBlueZ.h"
#include "bluetooth/PrivateBus.h"
#include "editor/session/EditorSessionViewAdapter.h"
#include "midi/ble/BLEMIDIPacketCodec.h"
#include "midi/ble/BLEMIDIReceiveDecoder.h"

#include <gtest/gtest.h>

#include <thread>

namespace ostrel {
namespace {

const std::string kAddress = "C4:4F:33:0A:1B:2C";

TEST(BluetoothDirectRoute, WithoutAnALSAPortTheSessionProvesTheRouteOverTheCharacteristic)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning()) << bus.error();
    SystemBusOverride systemBus(bus.address());
    FakeBlueZ bluez(bus.address());
    bluez.run([&] { bluez.advertiseOnDiscovery(kAddress, "MD-BT01 Bluetooth"); });

    ManualMainQueue queue;
    testsupport::ScratchFolder root{"bluetooth-direct"};
    const auto paths = AppPaths::underRoot(root.path());

    // The device on the far side of the adapter: its MIDI jacks are a system of its own.
    VOR91Emulator device(queue);
    FakeMidiSystem far;
    const uint32_t jacks = far.addPort({}, true, true);
    device.attach(far, jacks, jacks);
    std::vector<std::vector<uint8_t>> answers;
    far.createInputPort("adapter", [&](uint32_t, std::span<const uint8_t> bytes, int64_t) {
        answers.emplace_back(bytes.begin(), bytes.end());
    });

    EditorSessionEnvironment env;
    env.mainQueue = &queue;
    env.paths = paths;
    env.defaults = std::make_shared<UserDefaults>(paths.defaultsFile());
    env.random = std::make_shared<std::mt19937_64>(91);
    env.makeMidiSystem = [] { return std::make_unique<FakeMidiSystem>(); }; // no port for the adapter
    env.makeSerialQueue = [](std::string label) -> std::unique_ptr<SerialQueue> {
        return std::make_unique<ManualSerialQueue>(std::move(label), ManualSerialQueue::Mode::inlined);
    };
    auto session = EditorSession::create(env);
    // What the window does at once.
    auto view = std::make_unique<EditorSessionViewAdapter>(session);
    view->observeRouteReadiness();

    // The adapter: what is written to its characteristic reaches the device's MIDI in, and what the
    // device sends comes back as notifications.
    size_t written = 0;
    BLEMIDIReceiveDecoder fromHost;
    std::vector<uint8_t> message;
    const auto carry = [&] {
        const auto writes = bluez.run([&] { return bluez.writes; });
        for (; written < writes.size(); ++written)
            for (const uint8_t byte : fromHost.decode(writes[written].value)) {
                if (byte == 0xF0)
                    message.clear();
                message.push_back(byte);
                if (byte == 0xF7 && far.onWire) {
                    far.onWire(jacks, message);
                    message.clear();
                }
            }
        for (const auto& answer : std::exchange(answers, {}))
            for (const auto& packet : BLEMIDIPacketCodec::packets(answer, 20, 0))
                bluez.run([&] { bluez.notify(kAddress, packet); });
    };
    auto& transport = view->transport();
    bool ready = false;
    // The virtual clock goes in finer steps while the route waits for its proof, so a slow machine
    // cannot outrun the probe's time-out with it.
    for (Seconds waited = 0; waited < 120 && !ready;) {
        for (int turn = 0; turn < 3; ++turn) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            queue.runUntilIdle();
            carry();
        }
        ready = transport.isRoutingReady();
        const Seconds step = transport.isRouteBound() ? 0.005 : 0.05;
        queue.advance(step);
        waited += step;
    }
    ASSERT_TRUE(ready) << transport.statusText();

    const auto sources = transport.sources();
    const auto selected = std::find_if(sources.begin(), sources.end(),
                                       [&](const auto& d) { return d.id == transport.selectedSourceID(); });
    ASSERT_NE(selected, sources.end());
    EXPECT_TRUE(selected->isDirectBluetooth);
    const auto calls = bluez.run([&] { return bluez.calls; });
    EXPECT_NE(std::find(calls.begin(), calls.end(), "StartNotify " + kAddress), calls.end());
    const auto& lines = view->eventLogBuffer();
    const auto logged = [&](const std::string& text) {
        return std::any_of(lines.begin(), lines.end(), [&](const auto& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(logged("Connection: No ALSA port appeared for MD-BT01 \u00B7 starting direct BLE MIDI\u2026"));
    EXPECT_TRUE(logged("Connection: MD-BT01 route bound \u00B7 direct BLE input/output endpoints \u00B7 waiting for "
                       "VOR 91 round-trip verification\u2026"));
    EXPECT_TRUE(logged("Connection: MD-BT01 connection restored \u00B7 VOR 91 answered the read-only route probe"));

    view.reset();
    session.reset();
    queue.runUntilIdle();
}

} // namespace
} // namespace ostrel
