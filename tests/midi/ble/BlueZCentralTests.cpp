// The BlueZ client against a stand-in bluetoothd served on a private bus.
#include "FakeBlueZ.h"
#include "bluetooth/PrivateBus.h"
#include "devicemap/ScratchFolder.h"

#include "midi/ble/BLEMIDIAutoConnector.h"
#include "midi/ble/BLEMIDIReceiveDecoder.h"
#include "midi/ble/BlueZCentral.h"
#include "platform/ManualMainQueue.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

using namespace ostrel;

namespace {

using Bytes = std::vector<uint8_t>;
// Serves both as the device address in the BlueZ calls and as the identifier the connector stores
// in the defaults.
const std::string kAddr = "C4:4F:33:0A:1B:2C";

// Runs the main queue until the condition holds, waiting for the bus thread's reports.
bool pumpUntil(ManualMainQueue& queue, const std::function<bool()>& done)
{
    // This is real time, for work done on the bus thread. The connector's own delays run on the
    // queue's clock and pass only when a test advances it, so a test usually needs both. A timeout
    // returns false and leaves the failure to the caller.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        queue.runUntilIdle();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// Joins the real central and connector to a fake BlueZ on a bus of its own. Calls travel from the
// connector through the central to the fake; answers come back through the queue, so they take
// effect when a test pumps it. The ALSA side is just the flags below, which the tests set by hand.
struct BlueZFixture : ::testing::Test {
    PrivateBus bus;
    std::unique_ptr<FakeBlueZ> bluez;
    ManualMainQueue queue;
    testsupport::ScratchFolder folder{"bluez"};
    std::unique_ptr<UserDefaults> defaults;
    std::shared_ptr<BlueZCentral> central;
    std::shared_ptr<BLEMIDIAutoConnector> connector;

    // The transport as the connector sees it: ALSA ports that bluetoothd's MIDI plugin publishes,
    // which it binds (and offers to the connector) when it re-reads its endpoints.
    bool alsaPorts = false;
    // Makes refresh() offer a port once for each time it appears. A test that takes the port away
    // must clear this too, or the next port is never offered.
    bool bound = false;
    // Empty until a route has been offered, then the connector's answer, so a test can tell "not
    // asked" from "refused".
    std::optional<bool> routeAccepted;
    std::vector<std::string> statuses;
    Bytes received;

    void SetUp() override
    {
        ASSERT_TRUE(bus.isRunning()) << bus.error();
        // The fake is on the bus before the central is created, so the wait at the end can reach
        // poweredOn.
        bluez = std::make_unique<FakeBlueZ>(bus.address());
        defaults = std::make_unique<UserDefaults>(folder / "defaults.json");
        central = BlueZCentral::createOnBus(queue, bus.address());
        // In order, the callbacks take status texts, re-read the endpoints, take received MIDI,
        // tell whether a port exists, and re-read before telling. The last one answers true
        // throughout.
        connector = BLEMIDIAutoConnector::create(
            queue, *defaults, central,
            {[this](const std::string& s) { statuses.push_back(s); }, [this] { refresh(); },
             [this](const Bytes& bytes) { received.insert(received.end(), bytes.begin(), bytes.end()); },
             [this] { return alsaPorts; },
             [this] {
                 refresh();
                 return alsaPorts;
             },
             [] { return true; }});
        ASSERT_TRUE(pumpUntil(queue, [&] { return central->state() == BluetoothState::poweredOn; }));
    }

    void TearDown() override
    {
        // Users go before what they use: the connector was given the central and the defaults, and
        // the central talks to the fake. The bus and the queue are plain members and go last.
        connector.reset();
        central.reset();
        bluez.reset();
        defaults.reset();
    }

    void refresh()
    {
        if (alsaPorts && !bound) {
            // Set before the connector is told, so that a refresh made from inside
            // routeBecameReady() does not offer the same port again.
            bound = true;
            routeAccepted = connector->routeBecameReady();
        }
    }

    bool saw(const std::string& status) const
    {
        return std::find(statuses.begin(), statuses.end(), status) != statuses.end();
    }
    bool bluezGot(const std::string& call)
    {
        // The fake's records are read and changed inside run() throughout these tests; a direct
        // read could meet a call being recorded.
        return bluez->run(
            [&] { return std::find(bluez->calls.begin(), bluez->calls.end(), call) != bluez->calls.end(); });
    }

    // Every call the central had made before this point has reached BlueZ: its bus thread sends in
    // order, so a discovery it starts now arrives after them. Needs discovery to be off.
    void drainCallsToBlueZ()
    {
        queue.runUntilIdle();
        // Counts the calls rather than looking for one, since an earlier scan has usually left a
        // StartDiscovery in the list already.
        const auto starts = [&] {
            return bluez->run([&] { return std::count(bluez->calls.begin(), bluez->calls.end(), "StartDiscovery"); });
        };
        const auto before = starts();
        central->openSystemDeviceList();
        ASSERT_TRUE(pumpUntil(queue, [&] { return starts() > before; }));
        // Leaves discovery off again, as this helper found it.
        central->closeSystemDeviceList();
        queue.runUntilIdle();
    }

    void reachDirectRoute()
    {
        scanAndConnect();
        // No ALSA port exists here, so after these 3 s the connector stops waiting for one and
        // turns to the direct route. That route counts as ready only after a further 4 s of
        // stabilizing.
        queue.advance(3.0);
        ASSERT_TRUE(pumpUntil(queue, [&] { return saw("MD-BT01 input/output confirmed · stabilizing direct MIDI…"); }));
        queue.advance(4.0);
        ASSERT_TRUE(connector->isDirectMIDIReady());
    }

    // The connector's own scan finds the adapter by its service and connects it.
    void scanAndConnect()
    {
        // Must come before the scan starts, because the fake brings up the device in response to
        // discovery.
        bluez->run([&] { bluez->advertiseOnDiscovery(kAddr, "MD-BT01 Bluetooth"); });
        connector->reconnectNow(true);
        ASSERT_TRUE(pumpUntil(queue, [&] { return saw("BLE link ready · asking BlueZ for MIDI endpoints…"); }));
    }
};

} // namespace

TEST_F(BlueZFixture, FindsTheAdapterByItsServiceConnectsItAndHandsTheRouteToALSA)
{
    scanAndConnect();
    EXPECT_TRUE(bluezGot("SetDiscoveryFilter " + std::string(BLEMIDIAutoConnector::midiServiceUUID)));
    EXPECT_TRUE(saw("Connecting to MD-BT01 Bluetooth…"));
    EXPECT_TRUE(saw("MD-BT01 MIDI I/O confirmed · activating ALSA…"));
    EXPECT_TRUE(bluezGot("Connect " + kAddr));
    EXPECT_TRUE(pumpUntil(queue, [&] { return bluezGot("StopDiscovery"); }));
    EXPECT_EQ(defaults->stringValue(BLEMIDIAutoConnector::lastPeripheralIdentifierKey), kAddr);

    // bluetoothd's MIDI plugin turns the connected adapter into an ALSA port.
    ASSERT_TRUE(bluez->run([&] { return bluez->device(kAddr).connected; }));
    // Set before the clock moves, so that the connector's next look at the endpoints finds the
    // port.
    alsaPorts = true;
    queue.advance(0.5);
    queue.advance(0.1);
    ASSERT_TRUE(pumpUntil(queue, [&] { return routeAccepted.has_value(); }));
    EXPECT_TRUE(*routeAccepted);
    EXPECT_TRUE(saw("MD-BT01 route bound · ALSA input/output endpoints · waiting for VOR 91 round-trip verification…"));

    // The hand-off keeps the one link: disconnecting it would take the ALSA port away.
    queue.advance(20);
    // The checks below are about calls that must not happen. Without the drain, a Disconnect still
    // on its way to the fake would go unnoticed.
    drainCallsToBlueZ();
    EXPECT_FALSE(bluezGot("Disconnect " + kAddr));
    EXPECT_TRUE(bluez->run([&] { return bluez->device(kAddr).connected; }));
    EXPECT_FALSE(bluezGot("StartNotify " + kAddr)) << "bluetoothd reads the characteristic for the ALSA port";
    // The central has let go of its own session, while the line above shows that BlueZ still holds
    // the link.
    EXPECT_EQ(central->peripheralState(kAddr), BlePeripheralState::disconnected);
}

TEST_F(BlueZFixture, WithoutAnALSAPortTheCharacteristicCarriesTheMIDI)
{
    reachDirectRoute();
    EXPECT_TRUE(bluezGot("StartNotify " + kAddr));
    // Three of the 23 bytes are taken by the ATT header of a write, which leaves 20 for the
    // packet.
    EXPECT_EQ(central->maximumWriteValueLength(kAddr, BleWriteType::withoutResponse), 20u) << "an MTU of 23";

    // Out: writes without response, each no longer than the MTU allows.
    Bytes dump{0xF0, 0x06, 0x11, 0x00};
    for (int i = 0; i < 40; ++i)
        dump.push_back(static_cast<uint8_t>(i));
    dump.push_back(0xF7);
    // The outer optional tells whether the callback has run, the inner one whether it reported an
    // error.
    std::optional<std::optional<BLEMIDIDirectError>> result;
    connector->sendDirect(dump, [&](const auto& r) { result = r; });
    std::vector<FakeBlueZ::Write> writes;
    auto written = [&] {
        writes = bluez->run([&] { return bluez->writes; });
        // Each poll decodes all writes from the beginning with a new decoder, so a half-sent SysEx
        // seen in one poll does not affect the next.
        BLEMIDIReceiveDecoder decoder;
        Bytes out;
        for (const auto& w : writes) {
            const auto part = decoder.decode(w.value);
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    };
    // The callback and the fake's record arrive separately, so the test waits for both and relies
    // on no order between them.
    ASSERT_TRUE(pumpUntil(queue, [&] { return result.has_value() && written() == dump; }));
    EXPECT_FALSE(result->has_value());
    // The dump has 45 bytes. The first packet holds 18 beside its header and timestamp, the second
    // 19 beside its header, and the remaining 8 need a third.
    EXPECT_GE(writes.size(), 3u);
    for (const auto& w : writes) {
        // BlueZ's name for a write without response; a write with response would be "request".
        EXPECT_EQ(w.type, "command");
        EXPECT_LE(w.value.size(), 20u);
    }

    // In: notifications through the characteristic's value.
    bluez->run([&] { bluez->notify(kAddr, {0x80, 0x80, 0xF0, 0x06, 0x11}); });
    // A continuation packet: after the header 0x80 come plain data bytes with no timestamp, so 00
    // and 02 must both arrive. The three packets together carry six MIDI bytes.
    bluez->run([&] { bluez->notify(kAddr, {0x80, 0x00, 0x02}); });
    bluez->run([&] { bluez->notify(kAddr, {0x80, 0x80, 0xF7}); });
    ASSERT_TRUE(pumpUntil(queue, [&] { return received.size() == 6; }));
    EXPECT_EQ(received, (Bytes{0xF0, 0x06, 0x11, 0x00, 0x02, 0xF7}));

    // An ALSA port taking over: stop reading, keep the link.
    connector->releaseDirectRoute();
    ASSERT_TRUE(pumpUntil(queue, [&] { return bluezGot("StopNotify " + kAddr); }));
    EXPECT_FALSE(bluezGot("Disconnect " + kAddr));
}

TEST_F(BlueZFixture, AnAdapterLostByTheSystemIsReportedAndSearchedFor)
{
    reachDirectRoute();
    bluez->run([&] {
        auto& d = bluez->device(kAddr);
        // The fake's state changes before the signal goes out, so that whoever reads it on hearing
        // the signal finds the link gone.
        d.connected = false;
        d.object->emitPropertiesChangedSignal("org.bluez.Device1", {"Connected"});
    });
    ASSERT_TRUE(pumpUntil(queue, [&] { return !connector->isDirectMIDIReady(); }));
    // The delay and number of a first attempt: the scan that made the connection has left nothing
    // on the counter.
    EXPECT_TRUE(saw("MD-BT01 disappeared. Automatic reconnection is searching; next scan in 1.5 s (attempt 1)."));
}

TEST(BlueZCentral, WithoutBluetoothdOrABusBluetoothIsUnavailable)
{
    ManualMainQueue queue;
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning()) << bus.error();
    auto central = BlueZCentral::createOnBus(queue, bus.address());
    // The bus works but nobody on it plays BlueZ, and that is learned through an answer from the
    // bus, so the state has to be waited for.
    EXPECT_TRUE(pumpUntil(queue, [&] { return central->state() == BluetoothState::unsupported; }));
    EXPECT_EQ(central->disconnectSystemDevice(kAddr),
              BleError("org.bluez.Error.DoesNotExist", "Device does not exist"));
    EXPECT_EQ(central->unavailableReason(),
              "Bluetooth is unavailable on this computer: BlueZ (bluetoothd) is not running on the system bus.");

    // Without a bus it is known at once, so the program can go on without Bluetooth from the start.
    auto nowhere = BlueZCentral::createOnBus(queue, "unix:path=/nonexistent/ostrel-bus");
    // Read without pumping the queue, as the failure must already be known when createOnBus()
    // returns.
    EXPECT_EQ(nowhere->state(), BluetoothState::unsupported);
    EXPECT_TRUE(nowhere->systemDevices().empty());
    ASSERT_TRUE(nowhere->unavailableReason());
    // rfind() with position 0 matches at the very start or not at all, so this is a prefix check.
    // The bus error after the parenthesis is left open.
    EXPECT_EQ(nowhere->unavailableReason()->rfind("Bluetooth is unavailable on this computer: the D-Bus at "
                                                  "unix:path=/nonexistent/ostrel-bus cannot be reached (",
                                                  0),
              0u);
}

TEST_F(BlueZFixture, TheSystemRouteIsConnectedAndResetThroughDevice1)
{
    bluez->run([&] { bluez->advertiseOnDiscovery(kAddr, "MD-BT01 Bluetooth"); });
    // Unlike reconnectNow() in the other tests, this takes the path through the system's device
    // list, where BlueZ connects the device as a whole.
    connector->start();
    // The system's list looks for devices in range while it is open.
    ASSERT_TRUE(pumpUntil(queue, [&] { return !central->systemDevices().empty(); }));
    EXPECT_TRUE(bluezGot("StartDiscovery"));
    queue.advance(0.5);
    ASSERT_TRUE(pumpUntil(queue, [&] { return bluezGot("Connect " + kAddr); }));
    EXPECT_TRUE(saw("MD-BT01 found · performing system Connect…"));
    // Waits for the central's own view to change. The Connect call recorded by the fake shows just
    // that the request arrived.
    ASSERT_TRUE(pumpUntil(queue, [&] { return central->systemDevices().front().connected; }));
    alsaPorts = true;
    queue.advance(0.5);
    ASSERT_TRUE(routeAccepted.has_value());
    EXPECT_TRUE(*routeAccepted);
    ASSERT_TRUE(pumpUntil(queue, [&] { return bluezGot("StopDiscovery"); }));

    // The VOR 91 stays silent on that route: Disconnect, wait for it, Connect again.
    connector->routeVerificationFailed(false);
    // The failed verification goes through the reconnect plan, so the reset starts after the first
    // delay of 1.5 s.
    queue.advance(1.5);
    ASSERT_TRUE(pumpUntil(queue, [&] { return !central->systemDevices().front().connected; }));
    EXPECT_TRUE(bluezGot("Disconnect " + kAddr));
    alsaPorts = bound = false; // the port went with the link
    // Cleared so that the has_value() check further down proves a second offer instead of seeing
    // the first one's answer.
    routeAccepted.reset();
    queue.advance(0.5);
    EXPECT_TRUE(saw("MD-BT01 system Disconnect confirmed · performing Connect…"));
    // The port may come back only once the central sees the new link, as a real one would be
    // published after connecting.
    ASSERT_TRUE(pumpUntil(queue, [&] { return central->systemDevices().front().connected; }));
    alsaPorts = true;
    queue.advance(0.5);
    ASSERT_TRUE(routeAccepted.has_value());
    EXPECT_TRUE(*routeAccepted);
    // The text names the reset, which tells this binding apart from the first one made after a
    // plain Connect.
    EXPECT_EQ(statuses.back(), "MD-BT01 route bound · ALSA endpoints rebound after system Disconnect and Connect · "
                               "waiting for VOR 91 round-trip verification…");
}
