// The MD-BT01 over Bluetooth LE as the application runs it: the session made by the application's
// own factory, its connector on a stand-in bluetoothd (python-dbusmock's bluez5 template) on a
// private system bus, and the VOR 91 emulator behind the ALSA ports that bluetoothd's MIDI plugin
// would publish for the connected adapter.
#include "EmulatorSession.h"
#include "bluetooth/MockBlueZ.h"
#include "editor/session/DiagnosticLogFile.h"
#include "editor/session/EditorSessionViewAdapter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace ostrel {
namespace {

const std::string kAddress = "C4:4F:33:0A:1B:2C";

struct BluetoothSession : ::testing::Test {
    MockBlueZ bluez; // first: the session finds it as its system bus
    std::string adapterPath;
    std::string devicePath;
    ManualMainQueue queue;
    testsupport::ScratchFolder root{"bluetooth-session"};
    AppPaths paths = AppPaths::underRoot(root.path());
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(paths.defaultsFile());
    VOR91Emulator device{queue};
    FakeMidiSystem* midi = nullptr;
    std::optional<uint32_t> port; // the adapter's ALSA port while it is connected
    std::shared_ptr<EditorSession> session;
    std::unique_ptr<EditorSessionViewAdapter> view; // the session as the window sees it

    void SetUp() override
    {
        ASSERT_TRUE(bluez.isRunning()) << bluez.error();
        adapterPath = bluez.addAdapter();
        devicePath = bluez.addDevice(kAddress, "MD-BT01 Bluetooth");

        EditorSessionEnvironment env;
        env.mainQueue = &queue;
        // The history's times are the virtual clock's, so a test can read the retry delays off it.
        env.wallClock = [this] {
            return TimePoint{std::chrono::microseconds(int64_t(queue.now() * 1e6))};
        };
        env.paths = paths;
        env.defaults = defaults;
        env.random = std::make_shared<std::mt19937_64>(91);
        env.makeMidiSystem = [this] {
            auto system = std::make_unique<FakeMidiSystem>();
            midi = system.get();
            return system;
        };
        env.makeSerialQueue = [](std::string label) -> std::unique_ptr<SerialQueue> {
            return std::make_unique<ManualSerialQueue>(std::move(label), ManualSerialQueue::Mode::inlined);
        };
        // The application's session, as the shell makes it; then what its window does at once.
        session = EditorSession::create(env);
        view = std::make_unique<EditorSessionViewAdapter>(session);
        view->observeRouteReadiness();
    }

    void TearDown() override
    {
        view.reset();
        session.reset();
        queue.runUntilIdle();
    }

    // bluetoothd's MIDI plugin: a connected adapter is an ALSA port, a disconnected one is none.
    void followTheAdapter()
    {
        const bool connected = bluez.isConnected(devicePath);
        if (connected && !port) {
            MIDIEndpointProperties p;
            p.name = "MD-BT01 Bluetooth";
            p.displayName = "MD-BT01 Bluetooth MIDI 1";
            p.driverOwner = "BlueZ (bluetoothd)";
            p.uniqueID = 4242;
            port = midi->addPort(p, true, true);
            device.attach(*midi, *port, *port);
            midi->announce();
        } else if (!connected && port) {
            midi->removePort(*port);
            port.reset();
            midi->announce();
        }
    }

    // Runs the virtual clock in small steps, giving the bus and the input thread real time for
    // their replies, until the condition holds or `limit` virtual seconds have passed. While a
    // route waits for its proof the steps are finer, so a slow machine cannot outrun the probe's
    // time-out with the virtual clock.
    bool runUntil(const std::function<bool()>& condition, Seconds limit)
    {
        for (Seconds waited = 0; waited < limit;) {
            for (int turn = 0; turn < 3; ++turn) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                queue.runUntilIdle();
                followTheAdapter();
            }
            if (condition())
                return true;
            const auto& transport = session->transport();
            const Seconds step = transport.isRouteBound() && !transport.isRoutingReady() ? 0.005 : 0.05;
            queue.advance(step);
            waited += step;
        }
        return condition();
    }
    bool routeIsReady() { return session->transport().isRoutingReady(); }

    // The session's log, oldest line first.
    std::vector<std::string> log() const
    {
        const auto& lines = view->eventLogBuffer();
        return {lines.rbegin(), lines.rend()};
    }
    // Whether the log holds each text, in this order, from line `from` on; the index after the last.
    std::optional<size_t> loggedInOrder(const std::vector<std::string>& texts, size_t from = 0) const
    {
        const auto lines = log();
        size_t at = from;
        for (const auto& text : texts) {
            while (at < lines.size() && lines[at].find(text) == std::string::npos)
                ++at;
            if (at == lines.size()) {
                ADD_FAILURE() << "not logged in order: " << text;
                return std::nullopt;
            }
            ++at;
        }
        return at;
    }
    size_t methodCount(const std::string& path, const std::string& method)
    {
        const auto calls = bluez.calls(path);
        return size_t(std::count(calls.begin(), calls.end(), method));
    }

    void connectAndProve()
    {
        ASSERT_TRUE(runUntil([&] { return routeIsReady(); }, 30)) << session->transport().statusText() << "\n"
                                                                    << logText();
    }
    std::string logText() const
    {
        std::string text;
        for (const auto& line : log())
            text += line + "\n";
        return text;
    }
};

TEST_F(BluetoothSession, TheConnectorScansConnectsTheAdapterAndTheRouteIsProven)
{
    connectAndProve();
    EXPECT_GE(methodCount(adapterPath, "StartDiscovery"), 1u);
    EXPECT_EQ(methodCount(devicePath, "Connect"), 1u);
    EXPECT_TRUE(loggedInOrder({"Connection: System Bluetooth MIDI scan is looking for MD-BT01\u2026",
                               "Connection: MD-BT01 found \u00B7 performing system Connect\u2026",
                               "Connection: MD-BT01 route bound \u00B7 ALSA input/output endpoints \u00B7 waiting for "
                               "VOR 91 round-trip verification\u2026",
                               "Connection: MD-BT01 connection restored \u00B7 VOR 91 answered the read-only route "
                               "probe"}));
    // The route is the adapter's, proven by the device behind it; no Bluetooth trouble is claimed.
    const auto& transport = session->transport();
    const auto sources = transport.sources();
    const auto selected = std::find_if(sources.begin(), sources.end(),
                                       [&](const auto& d) { return d.id == transport.selectedSourceID(); });
    ASSERT_NE(selected, sources.end());
    EXPECT_TRUE(selected->isYamahaMDBT01());
    EXPECT_FALSE(selected->isDirectBluetooth);
    EXPECT_FALSE(session->transport().bluetoothUnavailableReason());

    // The run's log file has the same story.
    const auto& file = view->diagnosticLogFile();
    ASSERT_TRUE(file);
    std::ifstream in(file->url());
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("MD-BT01 found \u00B7 performing system Connect\u2026"), std::string::npos);
}

TEST_F(BluetoothSession, AnAdapterThatGoesAndComesBackIsReconnectedOnTheRetryDelays)
{
    connectAndProve();
    const size_t before = log().size();
    bluez.removeDevice(devicePath);
    ASSERT_TRUE(runUntil([&] { return !session->transport().isRouteBound(); }, 2));
    // The adapter is back in range, not yet connected.
    devicePath = bluez.addDevice(kAddress, "MD-BT01 Bluetooth");
    ASSERT_TRUE(runUntil([&] { return routeIsReady(); }, 30)) << session->transport().statusText();

    // The first retry came 1.5 s after the loss was noticed.
    const auto at = [&](const std::string& start) -> std::optional<TimePoint> {
        for (const auto& entry : session->transport().connectionStatusHistory())
            if (entry.message.rfind(start, 0) == 0)
                return entry.timestamp;
        return std::nullopt;
    };
    const auto lost = at("MD-BT01 disappeared. Automatic reconnection is preparing a full route reset");
    const auto retried = at("Automatic reconnection is performing the full MD-BT01 Disconnect -> Connect reset");
    ASSERT_TRUE(lost && retried);
    EXPECT_NEAR(std::chrono::duration<double>(*retried - *lost).count(), 1.5, 0.06);
    EXPECT_TRUE(loggedInOrder(
        {"Connection: MD-BT01 disappeared. Automatic recovery is preparing a full Bluetooth MIDI route reset.",
         "Connection: MD-BT01 disappeared. Automatic reconnection is preparing a full route reset; reset in 1.5 s "
         "(attempt 1).",
         "Connection: Automatic reconnection is performing the full MD-BT01 Disconnect -> Connect reset (attempt "
         "1)\u2026",
         "Connection: MD-BT01 system Disconnect confirmed \u00B7 performing Connect\u2026",
         "Connection: MD-BT01 route bound \u00B7 ALSA endpoints rebound after system Disconnect and Connect",
         "Connection: MD-BT01 connection restored \u00B7 VOR 91 answered the read-only route probe"},
        before))
        << logText();
    EXPECT_EQ(methodCount(devicePath, "Connect"), 1u); // on the device as it came back
}

TEST_F(BluetoothSession, ReconnectNowDisconnectsAndConnectsTheAdapterAndProvesTheRouteAgain)
{
    connectAndProve();
    ASSERT_EQ(bluez.calls(devicePath), std::vector<std::string>{"Connect"});
    const size_t before = log().size();

    // What the Device page's "Reconnect MD-BT01 now" does.
    session->transport().reconnectBluetoothMIDI();
    EXPECT_FALSE(routeIsReady());
    ASSERT_TRUE(runUntil([&] { return routeIsReady(); }, 30)) << session->transport().statusText();

    EXPECT_EQ(bluez.calls(devicePath), (std::vector<std::string>{"Connect", "Disconnect", "Connect"}));
    EXPECT_TRUE(loggedInOrder({"Connection: Reconnect now requested \u00B7 resetting the MD-BT01 route before "
                               "verification",
                               "Connection: MD-BT01 route did not answer \u00B7 performing system Disconnect\u2026",
                               "Connection: MD-BT01 system Disconnect confirmed \u00B7 performing Connect\u2026",
                               "Connection: MD-BT01 connection restored \u00B7 VOR 91 answered the read-only route "
                               "probe"},
                              before));
}

} // namespace
} // namespace ostrel
