/*
 * Tests a Bluetooth MIDI connector against a fake central on a manual clock, so that time limits
 * can be checked just before and exactly when they expire. Calls on the connector show up in the
 * fake's call log and as status lines passed to a callback. Two routes are covered: the system's,
 * where an ALSA port appears and the connector steps back, and the direct one, where it reads and
 * writes the adapter itself. Failures lead to a new search or to a full system reset. Tests set
 * alsaPorts and routingReady by hand to play the transport's part.
 */
#include "FakeBleCentral.h"
#include "devicemap/ScratchFolder.h"

#include "midi/ble/BLEMIDIAutoConnector.h"
#include "midi/ble/BLEMIDIConnector.h"
#include "midi/ble/BLEMIDIPacketCodec.h"
#include "midi/ble/BLEMIDIReceiveDecoder.h"
#include "platform/ManualMainQueue.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

using namespace ostrel;

namespace {

using Bytes = std::vector<uint8_t>;

const std::string kAddr = "C4:4F:33:0A:1B:2C";
// Tail of the status lines that announce a new search. The delay and the attempt number are part
// of the text, so it matches a first attempt only.
const std::string kSearching = " Automatic reconnection is searching; next scan in 1.5 s (attempt 1).";
const std::string kPanelAdvice =
    " In your desktop's Bluetooth settings, click Disconnect for MD-BT01, wait until Connect appears, then click "
    "Connect. The route will be reported as restored only after VOR 91 answers the verification probe.";

struct ConnectorFixture : ::testing::Test {
    ManualMainQueue queue;
    testsupport::ScratchFolder folder{"ble"};
    UserDefaults defaults{folder / "defaults.json"};
    std::shared_ptr<FakeBleCentral> central = std::make_shared<FakeBleCentral>(queue);

    // The transport, as far as the connector sees it.
    bool alsaPorts = false;    // ALSA offers MD-BT01 ports
    bool routingReady = false; // the transport's selected pair is those ports
    bool autoReconnect = true;
    int refreshes = 0;
    std::vector<std::string> statuses;
    Bytes received;

    // Members are initialised in the order they are declared. This initialiser uses queue,
    // defaults and central, and its callbacks read the flags and fill the vectors above, so moving
    // it up would let it reach members that do not exist yet.
    std::shared_ptr<BLEMIDIAutoConnector> connector = BLEMIDIAutoConnector::create(
        queue, defaults, central,
        {[this](const std::string& s) { statuses.push_back(s); }, [this] { ++refreshes; },
         [this](const Bytes& bytes) { received.insert(received.end(), bytes.begin(), bytes.end()); },
         [this] { return alsaPorts; }, [this] { return routingReady; }, [this] { return autoReconnect; }});

    // Looks through the whole history. One advance can pass through several states, so a line from
    // the middle is found here while statuses.back() shows only the last.
    bool saw(const std::string& status) const
    {
        return std::find(statuses.begin(), statuses.end(), status) != statuses.end();
    }
    size_t count(const std::string& status) const { return std::count(statuses.begin(), statuses.end(), status); }
    // The log holds each call as a verb and an address, and it grows over the whole test, so an
    // earlier call still counts unless the log is cleared.
    bool called(const std::string& call) const
    {
        return std::find(central->calls.begin(), central->calls.end(), call) != central->calls.end();
    }

    // Reconnect now on the direct route starts a scan at once; the adapter answers it.
    void connectThroughScan(const std::string& name = "MD-BT01")
    {
        // A peripheral added earlier is kept, so a test can first give it its own characteristics
        // or a notify error; name is then ignored.
        if (!central->hasPeripheral(kAddr))
            central->addPeripheral({kAddr, name, std::nullopt});
        connector->reconnectNow(true);
        central->advertise(kAddr);
        queue.runUntilIdle();
    }

    // No ALSA port appears, so the connector reads the adapter itself.
    void reachDirectRoute()
    {
        connectThroughScan();
        // 3.0 s covers the three one-second waits for an ALSA port, 4.0 s the stabilizing time of
        // the direct route. This works only while alsaPorts stays false.
        queue.advance(3.0);
        queue.advance(4.0);
        // A failed ASSERT leaves this helper only; the calling test carries on with the failure
        // recorded.
        ASSERT_TRUE(connector->isDirectMIDIReady());
    }

    Bytes decodeWrites(size_t from = 0) const
    {
        // One decoder is fed the writes in order, so a SysEx split over several packets comes back
        // as one run of bytes.
        BLEMIDIReceiveDecoder decoder;
        Bytes out;
        for (size_t i = from; i < central->writes.size(); ++i) {
            const auto part = decoder.decode(central->writes[i].value);
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    }
};

} // namespace

TEST_F(ConnectorFixture, FindsTheAdapterByScanAndHandsItsLinkToALSA)
{
    central->addPeripheral({kAddr, "MD_BT01 Bluetooth", std::nullopt});
    connector->start();
    EXPECT_EQ(statuses.back(), "System Bluetooth MIDI scan is looking for MD-BT01…");
    EXPECT_EQ(central->systemListOpenCount, 1);

    // Nothing in the system's list for a minute: the connector's own scan follows.
    queue.advance(59.9);
    EXPECT_FALSE(saw("System Bluetooth MIDI did not find a usable MD-BT01 route." + kSearching));
    // 59.9 + 0.1 reaches the 60 s limit. The system list is closed at that moment, and the
    // connector's own scan follows after the 1.5 s named in the status line.
    queue.advance(0.1);
    EXPECT_TRUE(saw("System Bluetooth MIDI did not find a usable MD-BT01 route." + kSearching));
    EXPECT_EQ(central->systemListOpenCount, 0);
    queue.advance(1.5);
    EXPECT_EQ(statuses.back(), "Scanning for Yamaha MD-BT01…");
    ASSERT_TRUE(central->isScanning());

    central->advertise(kAddr);
    queue.runUntilIdle();
    EXPECT_TRUE(saw("Connecting to MD_BT01 Bluetooth…"));
    EXPECT_TRUE(saw("MD-BT01 MIDI I/O confirmed · activating ALSA…"));
    EXPECT_EQ(statuses.back(), "BLE link ready · asking BlueZ for MIDI endpoints…");
    EXPECT_FALSE(central->isScanning());
    EXPECT_EQ(defaults.stringValue(BLEMIDIAutoConnector::lastPeripheralIdentifierKey), kAddr);
    EXPECT_EQ(defaults.stringValue(BLEMIDIAutoConnector::lastPeripheralNameKey), "MD_BT01 Bluetooth");

    // bluetoothd's MIDI plugin publishes the ALSA port; the transport selects it.
    alsaPorts = routingReady = true;
    // No call announces the port: the connector finds it through its callbacks within half a
    // second. The release follows 0.1 s later as a step of its own, so the two status lines can be
    // checked separately.
    queue.advance(0.5);
    EXPECT_EQ(statuses.back(), "MD-BT01 registered with ALSA · releasing scanner connection…");
    queue.advance(0.1);
    EXPECT_EQ(statuses.back(),
              "MD-BT01 route bound · ALSA input/output endpoints · waiting for VOR 91 round-trip verification…");
    EXPECT_TRUE(called("release " + kAddr));
    EXPECT_FALSE(called("cancel " + kAddr)) << "cancelling the one BlueZ link would remove the ALSA port";
    EXPECT_EQ(central->peripheral(kAddr).notifying, false) << "bluetoothd reads the characteristic, not us";

    // Connecting voided the scan timeout; nothing else happens.
    const size_t before = statuses.size();
    queue.advance(60);
    EXPECT_EQ(statuses.size(), before);
}

TEST_F(ConnectorFixture, AHandOffBeforeTheRouteIsReadyStartsNoSearch)
{
    connectThroughScan();
    alsaPorts = true; // listed, but not yet the transport's route
    // 0.5 s finds the port and 0.1 s more releases the scanner link, as in the test above, but
    // without a ready route the line reports a hand-off instead of a bound route.
    queue.advance(0.6);
    EXPECT_EQ(statuses.back(),
              "MD-BT01 scanner connection was intentionally handed off to ALSA; no duplicate search will start.");
    queue.advance(60);
    EXPECT_FALSE(central->isScanning());
    EXPECT_EQ(std::count(central->calls.begin(), central->calls.end(),
                         "scan " + std::string(BLEMIDIAutoConnector::midiServiceUUID)),
              1);
}

TEST_F(ConnectorFixture, AScanWithoutACandidateFailsAfterFifteenSeconds)
{
    // The name has no separator between md and bt01, so the report is ignored and does not stop
    // the 15 s timer.
    central->addPeripheral({"00:11:22:33:44:55", "mdbt01 keyboard", std::nullopt});
    connector->reconnectNow(true);
    EXPECT_EQ(statuses.back(), "Scanning for Yamaha MD-BT01…");
    central->advertise("00:11:22:33:44:55");
    queue.advance(14.9);
    EXPECT_TRUE(central->calls.end() == std::find_if(central->calls.begin(), central->calls.end(),
                                                     [](auto& c) { return c.rfind("connect", 0) == 0; }));
    EXPECT_FALSE(saw("MD-BT01 was not found during the scan." + kSearching));
    queue.advance(0.1);
    EXPECT_EQ(statuses.back(), "MD-BT01 was not found during the scan." + kSearching);
    EXPECT_FALSE(central->isScanning());
}

TEST_F(ConnectorFixture, ChoosesTheAdapterByRememberedAddressOrByName)
{
    struct Case {
        std::optional<std::string> advertised;
        // The peripheral's other name, which counts only when nothing is advertised: MD-BT01 here
        // does not help a device that advertises itself as Keyboard.
        std::optional<std::string> name;
        bool remembered;
        bool candidate;
    };
    const Case cases[] = {
        {"md_bt01 midi adapter", std::nullopt, false, true},
        {std::nullopt, "Yamaha MD BT01", false, true},
        {"mdbt01", std::nullopt, false, false},
        {"Keyboard", "MD-BT01", false, false}, // the advertised name is the one read
        {"Keyboard", std::nullopt, true, true},
        {std::nullopt, std::nullopt, false, false},
    };
    int index = 0;
    for (const auto& c : cases) {
        const std::string id = "00:00:00:00:00:0" + std::to_string(index++);
        // index has already been raised, so index - 1 gives the id just built: in the fifth case
        // id ends in 4 and index is 5. The value stays stored for the sixth case, whose id ends in
        // 5 and so does not match it.
        if (c.remembered)
            defaults.set(BLEMIDIAutoConnector::lastPeripheralIdentifierKey,
                         "00:00:00:00:00:0" + std::to_string(index - 1));
        central->addPeripheral({id, c.advertised, c.name});
        connector->reconnectNow(true);
        central->advertise(id);
        queue.runUntilIdle();
        EXPECT_EQ(called("connect " + id), c.candidate) << id;
        // Ends the attempt before the next case, so that reconnectNow starts from a stopped
        // connector each time.
        connector->stop();
        queue.runUntilIdle();
    }
}

TEST_F(ConnectorFixture, ASecondReportOfTheConnectingAdapterStartsNoSecondConnection)
{
    central->addPeripheral({kAddr, "MD-BT01", std::nullopt}).connectOutcome = FakeBleCentral::ConnectOutcome::hang;
    connector->reconnectNow(true);
    central->advertise(kAddr);
    queue.runUntilIdle();
    connector->centralDidDiscover({kAddr, "MD-BT01", std::nullopt});
    EXPECT_EQ(std::count(central->calls.begin(), central->calls.end(), "connect " + kAddr), 1);

    // A pending connection has its own 15 s limit. When it expires, the connection is cancelled
    // and a new search is announced.
    queue.advance(15);
    EXPECT_EQ(statuses.back(), "MD-BT01 connection timed out." + kSearching);
    EXPECT_TRUE(called("cancel " + kAddr));
}

TEST_F(ConnectorFixture, WithoutAnALSAPortTheConnectorCarriesTheMIDIItself)
{
    connectThroughScan();
    const double start = queue.now();
    // Activation is asked for at 0, 1 and 2 s; at 3 s, with still no port, notifications are
    // switched on. The checks after 0.99 s pin the steps to the full second.
    EXPECT_EQ(central->activations, 1);
    queue.advance(0.99);
    EXPECT_EQ(central->activations, 1);
    queue.advance(0.01);
    EXPECT_EQ(central->activations, 2);
    EXPECT_EQ(statuses.back(), "Creating MD-BT01 MIDI endpoints… attempt 2");
    queue.advance(1.0);
    EXPECT_EQ(central->activations, 3);
    queue.advance(0.99);
    EXPECT_FALSE(called("notify on " + kAddr));
    queue.advance(0.01);
    EXPECT_DOUBLE_EQ(queue.now() - start, 3.0);
    EXPECT_TRUE(called("notify on " + kAddr));
    EXPECT_TRUE(saw("No ALSA port appeared for MD-BT01 · starting direct BLE MIDI…"));
    EXPECT_EQ(statuses.back(), "MD-BT01 input/output confirmed · stabilizing direct MIDI…");
    // Input and output are confirmed here, but the route is not ready until 4 s have passed: 3.9 s
    // leaves it waiting and 0.1 s more completes it.
    EXPECT_FALSE(connector->isDirectMIDIReady());
    queue.advance(3.9);
    EXPECT_FALSE(connector->isDirectMIDIReady());
    queue.advance(0.1);
    ASSERT_TRUE(connector->isDirectMIDIReady());
    EXPECT_EQ(central->activations, 3) << "asked exactly three times";
    EXPECT_EQ(statuses.back(),
              "MD-BT01 route bound · direct BLE input/output endpoints · waiting for VOR 91 round-trip verification…");

    // Out: BLE-MIDI packets no longer than the link takes, written without response.
    central->maximumWriteLength = 3;
    std::vector<std::optional<BLEMIDIDirectError>> results;
    connector->sendDirect({0xF0, 0x01, 0x02, 0xF7}, [&](const auto& r) { results.push_back(r); });
    ASSERT_EQ(central->writes.size(), 3u);
    EXPECT_EQ(central->writes[0].type, BleWriteType::withoutResponse);
    EXPECT_EQ(decodeWrites(), (Bytes{0xF0, 0x01, 0x02, 0xF7}));
    // One result for the message, not one per packet, and it is there without running the queue.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].has_value());

    // In: notifications decoded into one MIDI stream.
    central->notify(kAddr, {0xB5, 0xBC, 0xF0, 0x06, 0x11});
    central->notify(kAddr, {0xB5, 0x00, 0x01});
    central->notify(kAddr, {0xB5, 0xBC, 0xF7});
    queue.runUntilIdle();
    EXPECT_EQ(received, (Bytes{0xF0, 0x06, 0x11, 0x00, 0x01, 0xF7}));
}

TEST_F(ConnectorFixture, WritesWaitForTheLinkAndFailWhenTheRouteIsReleased)
{
    reachDirectRoute();
    // Two credits let through two of the first message's three packets. The second message waits
    // behind it, so the one credit granted later finishes the first and leaves nothing for the
    // second.
    central->writeCredits = 2;
    central->maximumWriteLength = 3;
    std::vector<std::string> results;
    auto record = [&](const std::optional<BLEMIDIDirectError>& r) { results.push_back(r ? r->what() : "ok"); };
    connector->sendDirect({0xF0, 0x01, 0x02, 0xF7}, record); // three packets
    connector->sendDirect({0x90, 0x40, 0x7F}, record);
    EXPECT_EQ(central->writes.size(), 2u);
    central->grantWriteCredits(1);
    queue.runUntilIdle();
    EXPECT_EQ(central->writes.size(), 3u);
    EXPECT_EQ(results, std::vector<std::string>{"ok"});

    // The ALSA port takes over: the direct route lets go without dropping the link.
    connector->releaseDirectRoute();
    // The release answers the waiting message before it returns, so its sender is not left without
    // a result.
    EXPECT_EQ(results, (std::vector<std::string>{"ok", "MD-BT01 disconnected while sending MIDI."}));
    EXPECT_TRUE(called("release " + kAddr));
    EXPECT_FALSE(called("cancel " + kAddr));
    EXPECT_FALSE(connector->isDirectMIDIReady());
    queue.runUntilIdle();
    EXPECT_FALSE(saw("MD-BT01 disappeared." + kSearching)) << "its disconnection report starts no search";

    connector->sendDirect({0x90, 0x40, 0x7F}, record);
    EXPECT_EQ(results.back(), "The direct MD-BT01 MIDI connection is not ready.");
}

TEST_F(ConnectorFixture, WritesWithResponseGoOnePacketPerReport)
{
    // This characteristic leads the connector to write with response. It has to be set before
    // reachDirectRoute, whose scan helper keeps a peripheral that is already there.
    central->addPeripheral({kAddr, "MD-BT01", std::nullopt}).characteristics = {
        {BLEMIDIAutoConnector::midiCharacteristicUUID, true, false, true}};
    reachDirectRoute();
    central->maximumWriteLength = 3;
    std::vector<std::string> results;
    connector->sendDirect({0xF0, 0x01, 0x02, 0xF7}, [&](const auto& r) { results.push_back(r ? r->what() : "ok"); });
    ASSERT_EQ(central->writes.size(), 1u);
    EXPECT_EQ(central->writes[0].type, BleWriteType::withResponse);
    // A successful completion report lets one more packet go. The failing second report drops the
    // third packet and gives the whole message a single error.
    central->completeWriteWithResponse();
    queue.runUntilIdle();
    EXPECT_EQ(central->writes.size(), 2u);
    central->completeWriteWithResponse(BleError("org.bluez.Error.Failed", "Operation failed with ATT error: 0x0e"));
    queue.runUntilIdle();
    EXPECT_EQ(central->writes.size(), 2u) << "the third packet is never written";
    EXPECT_EQ(results, std::vector<std::string>{"MD-BT01 MIDI write failed: Operation failed with ATT error: 0x0e"});

    // An empty message has no packets to wait for: it succeeds at once and the write count stays
    // at 2.
    connector->sendDirect({}, [&](const auto& r) { results.push_back(r ? r->what() : "ok"); });
    EXPECT_EQ(results.back(), "ok");
    EXPECT_EQ(central->writes.size(), 2u);
}

TEST_F(ConnectorFixture, DirectReadsAreCapturedForTheFramingDiagnostics)
{
    reachDirectRoute();
    EXPECT_EQ(connector->directInputFramingDiagnostics(),
              "route=direct-GATT; read=0; no decoded SysEx capture; lastRaw=none; lastDecoded=none");

    // The two requests differ in their sixth byte alone, 01 and then 02. Only the second raises
    // the read counter, and a null completion is accepted for both.
    connector->sendDirect({0xF0, 0x06, 0x11, 0x00, 0x7F, 0x01, 0x7F, 0x7F, 0x00, 0x00, 0x00, 0xF7}, nullptr);
    EXPECT_NE(connector->directInputFramingDiagnostics().find("read=0;"), std::string::npos);
    connector->sendDirect({0xF0, 0x06, 0x11, 0x00, 0x7F, 0x02, 0x7F, 0x7F, 0x00, 0x00, 0x00, 0xF7}, nullptr);
    EXPECT_NE(connector->directInputFramingDiagnostics().find("read=1;"), std::string::npos);

    // Feeds one whole SysEx as three notifications: F0, the data bytes, F7. The decoded length is
    // dataBytes + 2, so 126 gives 128.
    auto read = [&](int dataBytes) {
        connector->peripheralDidUpdateValue(kAddr, BLEMIDIAutoConnector::midiCharacteristicUUID, {0xB5, 0xBC, 0xF0},
                                            std::nullopt);
        Bytes middle{0xB5};
        middle.insert(middle.end(), static_cast<size_t>(dataBytes), 0x01);
        connector->peripheralDidUpdateValue(kAddr, BLEMIDIAutoConnector::midiCharacteristicUUID, middle, std::nullopt);
        connector->peripheralDidUpdateValue(kAddr, BLEMIDIAutoConnector::midiCharacteristicUUID, {0xB5, 0xBC, 0xF7},
                                            std::nullopt);
    };
    connector->peripheralDidUpdateValue(kAddr, BLEMIDIAutoConnector::midiCharacteristicUUID, {0xB5, 0xBC, 0xF0, 0x01},
                                        std::nullopt);
    // A notification that decodes to nothing still counts as raw bytes, but delivers nothing.
    received.clear();
    connector->peripheralDidUpdateValue(kAddr, BLEMIDIAutoConnector::midiCharacteristicUUID, {0xB5, 0xBC},
                                        std::nullopt);
    EXPECT_TRUE(received.empty());
    // Raw bytes are 4 + 2 = 6, decoded bytes 2 + 0 = 2, and framingDelta is the difference, 4. The
    // second notification changes rawLast but not decodedLast, as it decoded to nothing.
    EXPECT_EQ(connector->directInputFramingDiagnostics(),
              "route=direct-GATT; read=1; active; notifications=2; rawBLE=6; decodedMIDI=2; framingDelta=4; F0=1; "
              "F7=0; rawFirst=B5 BC F0 01; decodedFirst=F0 01; rawLast=B5 BC; decodedLast=F0 01");
    connector->peripheralDidUpdateValue(kAddr, BLEMIDIAutoConnector::midiCharacteristicUUID, {0xB5, 0xBC, 0xF7},
                                        std::nullopt);
    EXPECT_NE(connector->directInputFramingDiagnostics().find("read=1; complete; notifications=3;"), std::string::npos);

    read(126); // 128 decoded bytes: substantial
    read(125); // 127: replaces the last completed, not the last substantial one
    // The report still shows the 128-byte read although a 127-byte one finished later, so a short
    // answer does not hide the longer capture.
    EXPECT_NE(connector->directInputFramingDiagnostics().find("decodedMIDI=128;"), std::string::npos);

    // A read longer than 1,000,000 raw bytes without an end becomes the last substantial one.
    Bytes huge{0xB5, 0xBC, 0xF0};
    // resize keeps the three bytes already there, so the notification is 1,000,001 bytes in total,
    // one above the limit. It is reported as complete although no F7 came.
    huge.resize(1'000'001, 0x02);
    connector->peripheralDidUpdateValue(kAddr, BLEMIDIAutoConnector::midiCharacteristicUUID, huge, std::nullopt);
    EXPECT_NE(connector->directInputFramingDiagnostics().find("complete; notifications=1; rawBLE=1000001;"),
              std::string::npos);
    // F0 opens a new capture without a new request, and an active capture is reported ahead of the
    // stored ones. Its raw count starts again at 4.
    connector->peripheralDidUpdateValue(kAddr, BLEMIDIAutoConnector::midiCharacteristicUUID, {0xB5, 0xBC, 0xF0, 0x05},
                                        std::nullopt);
    EXPECT_NE(connector->directInputFramingDiagnostics().find("active; notifications=1; rawBLE=4;"), std::string::npos);
}

TEST_F(ConnectorFixture, LossesOfTheDirectRouteFailItsSendsAndStartRecovery)
{
    reachDirectRoute();
    // Without credits the send stays queued, so there is something to fail when the link drops.
    central->writeCredits = 0;
    std::vector<std::string> results;
    connector->sendDirect({0x90, 0x40, 0x7F}, [&](const auto& r) { results.push_back(r ? r->what() : "ok"); });
    central->dropLink(kAddr, BleError("org.bluez.Error.Failed", "Connection reset by peer"));
    queue.runUntilIdle();
    EXPECT_EQ(results, std::vector<std::string>{"MD-BT01 disconnected while sending MIDI."});
    EXPECT_EQ(statuses.back(), "MD-BT01 disconnected: Connection reset by peer." + kSearching);
    EXPECT_FALSE(connector->isDirectMIDIReady());
}

TEST_F(ConnectorFixture, StopCancelsAPendingConnectionAndFailsQueuedSends)
{
    reachDirectRoute();
    central->writeCredits = 0;
    std::vector<std::string> results;
    // The index put before each result shows that queued sends are failed in the order they were
    // made.
    for (int i = 0; i < 2; ++i)
        connector->sendDirect({0x90, 0x40, static_cast<uint8_t>(i)},
                              [&, i](const auto& r) { results.push_back(std::to_string(i) + (r ? r->what() : "ok")); });
    connector->stop();
    EXPECT_EQ(results, (std::vector<std::string>{"0MD-BT01 disconnected while sending MIDI.",
                                                 "1MD-BT01 disconnected while sending MIDI."}));
    EXPECT_TRUE(called("cancel " + kAddr));
    EXPECT_FALSE(connector->isRunning());

    central->peripheral(kAddr).connectOutcome = FakeBleCentral::ConnectOutcome::hang;
    // The first stop already logged a cancel; clearing the log makes the check below answer for
    // the second stop alone.
    central->calls.clear();
    connector->reconnectNow(true);
    central->advertise(kAddr);
    queue.runUntilIdle();
    ASSERT_EQ(central->peripheralState(kAddr), BlePeripheralState::connecting);
    connector->stop();
    EXPECT_TRUE(called("cancel " + kAddr));
    EXPECT_EQ(central->peripheralState(kAddr), BlePeripheralState::disconnected);
}

TEST_F(ConnectorFixture, ANotificationThatCannotStartIsAFailedAttempt)
{
    central->addPeripheral({kAddr, "MD-BT01", std::nullopt}).notifyError =
        BleError("org.bluez.Error.NotPermitted", "Notify not permitted");
    connectThroughScan();
    // The notify error shows only after 3 s, when the connector gives up on an ALSA port and turns
    // notifications on itself. The link is then cancelled and a search announced.
    queue.advance(3.0);
    EXPECT_EQ(statuses.back(), "Direct MD-BT01 input could not start: Notify not permitted." + kSearching);
    EXPECT_TRUE(called("cancel " + kAddr));
}

TEST_F(ConnectorFixture, BluetoothStateLinesAndThePowerOnReport)
{
    central->setState(BluetoothState::poweredOff);
    queue.runUntilIdle();
    EXPECT_EQ(statuses, std::vector<std::string>{"Bluetooth is off"});
    // No scan begins while Bluetooth is off, but the request to run is kept: the power-on report
    // below begins the system scan without a second start.
    connector->start();
    EXPECT_EQ(statuses.back(), "Bluetooth is off");
    central->setState(BluetoothState::unsupported);
    queue.runUntilIdle();
    EXPECT_EQ(statuses.back(), "Bluetooth LE is unavailable on this computer");
    central->setState(BluetoothState::poweredOn);
    queue.runUntilIdle();
    EXPECT_EQ(statuses.back(), "System Bluetooth MIDI scan is looking for MD-BT01…");
}

TEST_F(ConnectorFixture, TheSystemRouteIsConnectedFromTheSystemsDeviceList)
{
    central->addSystemDevice({kAddr, "MD-BT01 Bluetooth", false});
    central->addSystemDevice({"11:11:11:11:11:11", "Speaker", false});
    connector->start();
    // The listed adapter is connected during start itself, with no clock step; the speaker on the
    // same list is left alone.
    EXPECT_TRUE(saw("MD-BT01 found · performing system Connect…"));
    EXPECT_TRUE(called("systemConnect " + kAddr));
    EXPECT_FALSE(called("systemConnect 11:11:11:11:11:11"));
    alsaPorts = routingReady = true;
    queue.advance(0.5);
    EXPECT_EQ(statuses.back(),
              "MD-BT01 route bound · ALSA input/output endpoints · waiting for VOR 91 round-trip verification…");
    EXPECT_EQ(central->systemListOpenCount, 0);
}

TEST_F(ConnectorFixture, ASilentSystemRouteIsResetByDisconnectAndConnect)
{
    defaults.set(BLEMIDIAutoConnector::lastPeripheralIdentifierKey, kAddr);
    central->addSystemDevice({kAddr, "Studio adapter", true}); // known by its address, not its name
    alsaPorts = routingReady = true;
    connector->start();
    EXPECT_EQ(statuses.back(),
              "MD-BT01 route bound · ALSA input/output endpoints · waiting for VOR 91 round-trip verification…");

    // false marks the failed route as the system's, which is reset; the direct route passes true
    // and is searched for again instead.
    connector->routeVerificationFailed(false);
    EXPECT_EQ(statuses.back(), "MD-BT01 endpoints were bound, but VOR 91 did not answer the verification probe. "
                               "Automatic reconnection is preparing a full route reset; reset in 1.5 s (attempt 1).");
    EXPECT_FALSE(connector->routeBecameReady()) << "a reset is owed";
    // The reset begins after 1.5 s with a Disconnect. The old port is still listed at that point,
    // which is why routeBecameReady has to refuse: accepting it would take the old route for the
    // rebuilt one.
    queue.advance(1.5);
    EXPECT_TRUE(saw("The MD-BT01 system MIDI route is unavailable or did not answer the VOR 91 route probe. "
                    "Resetting Bluetooth MIDI (Disconnect -> Connect)…"));
    EXPECT_EQ(statuses.back(), "MD-BT01 route did not answer · performing system Disconnect…");
    EXPECT_TRUE(called("systemDisconnect " + kAddr));
    EXPECT_FALSE(connector->routeBecameReady()) << "not while disconnecting";

    alsaPorts = routingReady = false; // the port went with the link
    // A step half a second later sees the link gone and goes on to Connect. Both status lines come
    // from this one advance, hence saw for the first.
    queue.advance(0.5);
    EXPECT_TRUE(saw("MD-BT01 system Disconnect confirmed · waiting for Connect…"));
    EXPECT_EQ(statuses.back(), "MD-BT01 system Disconnect confirmed · performing Connect…");
    EXPECT_TRUE(called("systemConnect " + kAddr));

    alsaPorts = routingReady = true;
    EXPECT_TRUE(connector->routeBecameReady()) << "the transport's refresh completes the reset";
    EXPECT_EQ(statuses.back(), "MD-BT01 route bound · ALSA endpoints rebound after system Disconnect and Connect · "
                               "waiting for VOR 91 round-trip verification…");
    const size_t before = statuses.size();
    queue.advance(30);
    EXPECT_EQ(statuses.size(), before);
    EXPECT_FALSE(called("cancel " + kAddr));

    connector->routeVerificationSucceeded();
    EXPECT_EQ(statuses.back(), "MD-BT01 connection restored · VOR 91 round-trip verified");
}

// The endpoints can come back, and the device answer through them, before BlueZ reports the
// adapter connected: the reset still ends as a rebound route before the restored one.
TEST_F(ConnectorFixture, AProofThatArrivesBeforeBlueZSaysConnectedStillEndsTheResetAsRebound)
{
    central->addSystemDevice({kAddr, "MD_BT01", false});
    central->systemConnectConnects = false; // BlueZ's word that it is connected comes later
    connector->reconnectNow(false);
    ASSERT_EQ(statuses.back(), "MD-BT01 system Disconnect confirmed · performing Connect…");
    alsaPorts = routingReady = true;
    // The port is back, but BlueZ does not yet report the link, so readiness alone does not end
    // the reset. The proof does, and adds two lines at once: rebound, then restored.
    EXPECT_FALSE(connector->routeBecameReady());
    connector->routeVerificationSucceeded();
    ASSERT_GE(statuses.size(), 2u);
    EXPECT_EQ(statuses[statuses.size() - 2], "MD-BT01 route bound · ALSA endpoints rebound after system Disconnect "
                                             "and Connect · waiting for VOR 91 round-trip verification…");
    EXPECT_EQ(statuses.back(), "MD-BT01 connection restored · VOR 91 round-trip verified");
    const size_t after = statuses.size();
    queue.advance(30); // nothing of the reset is left to run
    EXPECT_EQ(statuses.size(), after);
}

TEST_F(ConnectorFixture, AResetOfAnAlreadyDisconnectedAdapterConnectsInItsFirstStep)
{
    central->addSystemDevice({kAddr, "MD_BT01", false});
    // The adapter is not connected, so Disconnect counts as confirmed and Connect is asked for
    // without a clock step.
    connector->reconnectNow(false);
    EXPECT_TRUE(called("systemConnect " + kAddr));
    EXPECT_EQ(statuses.back(), "MD-BT01 system Disconnect confirmed · performing Connect…");

    connector->reconnectNow(false);
    EXPECT_EQ(statuses.back(), "Reconnect now was requested; the system Bluetooth MIDI Disconnect -> Connect reset is "
                               "already in progress.");

    // The step completes the reset itself once the system shows it connected and the route is ready.
    alsaPorts = routingReady = true;
    queue.advance(0.5);
    EXPECT_EQ(statuses.back(), "MD-BT01 route bound · ALSA endpoints rebound after system Disconnect and Connect · "
                               "waiting for VOR 91 round-trip verification…");
}

TEST_F(ConnectorFixture, AResetThatSeesNoDisconnectFallsBackToBlueZThenToTheUser)
{
    defaults.set(BLEMIDIAutoConnector::lastPeripheralIdentifierKey, kAddr);
    alsaPorts = routingReady = true; // the old port stays listed; the system lists no device
    // The remembered address makes the fallback possible: the system lists no device, so after 2 s
    // the disconnect is requested by that address. Without one the user is asked at that point, as
    // in the next test.
    connector->reconnectNow(false);
    queue.advance(1.99);
    EXPECT_FALSE(called("systemDisconnect " + kAddr));
    queue.advance(0.01);
    EXPECT_TRUE(called("systemDisconnect " + kAddr));
    EXPECT_EQ(statuses.back(), "MD-BT01 system Disconnect requested through BlueZ · waiting for confirmation…");
    const std::string panel = "Automatic system Bluetooth MIDI reset has not completed." + kPanelAdvice;
    queue.advance(7.99);
    EXPECT_FALSE(saw(panel));
    // 2 + 8 = 10 s after the reset began, the user is asked to do it by hand. The minute that
    // follows checks that neither the advice nor the disconnect request is repeated.
    queue.advance(0.01);
    EXPECT_EQ(statuses.back(), panel);
    queue.advance(60);
    EXPECT_EQ(count(panel), 1u);
    EXPECT_EQ(std::count(central->calls.begin(), central->calls.end(), "systemDisconnect " + kAddr), 1);
}

TEST_F(ConnectorFixture, AResetWithoutARememberedAdapterAsksTheUserAtOnce)
{
    alsaPorts = routingReady = true;
    connector->reconnectNow(false);
    queue.advance(2.0);
    const std::string panel = "The MD-BT01 Bluetooth identifier is unavailable." + kPanelAdvice;
    EXPECT_EQ(statuses.back(), panel);
    queue.advance(60);
    EXPECT_EQ(count(panel), 1u);
    EXPECT_FALSE(saw("Automatic system Bluetooth MIDI reset has not completed." + kPanelAdvice));

    // The user does it by hand; the steps read the system's state whoever changed it.
    central->addSystemDevice({kAddr, "MD-BT01", false});
    alsaPorts = routingReady = false;
    // More than a minute after it began the reset is still watching: within half a second of the
    // adapter showing as disconnected, it asks for Connect.
    queue.advance(0.5);
    EXPECT_TRUE(called("systemConnect " + kAddr));
}

TEST_F(ConnectorFixture, ReconnectNowWithAutomaticReconnectionOffOnlySaysSo)
{
    autoReconnect = false;
    connector->reconnectNow(false);
    connector->reconnectNow(true);
    // Both kinds of request add the same line once, hence two copies. No call reaches the central
    // and the connector does not start running.
    EXPECT_EQ(statuses, std::vector<std::string>(2, "MD-BT01 is disconnected. Automatic BLE MIDI reconnection is off, "
                                                    "so the adapter is not being searched for."));
    EXPECT_TRUE(central->calls.empty());
    EXPECT_FALSE(connector->isRunning());
}

TEST_F(ConnectorFixture, ASilentDirectRouteIsDroppedAndTheAdapterSearchedAgain)
{
    reachDirectRoute();
    // true names the direct route. Its link is cancelled rather than reset through the system, and
    // a new scan begins after the 1.5 s the line announces.
    connector->routeVerificationFailed(true);
    EXPECT_EQ(statuses.back(),
              "The direct MD-BT01 route was bound, but VOR 91 did not answer its verification probe." + kSearching);
    EXPECT_TRUE(called("cancel " + kAddr));
    EXPECT_FALSE(connector->isDirectMIDIReady());
    queue.advance(1.5);
    EXPECT_EQ(statuses.back(), "Scanning for Yamaha MD-BT01…");
}

TEST(BLEMIDIConnector, AnswersTheTransportInItsOwnTerms)
{
    ManualMainQueue queue;
    testsupport::ScratchFolder folder{"ble"};
    UserDefaults defaults(folder / "defaults.json");
    auto central = std::make_shared<FakeBleCentral>(queue);
    std::vector<std::string> statuses;
    BLEMIDIConnector owner(queue, defaults, central,
                           {[&](const std::string& s) { statuses.push_back(s); }, [] {}, [](const Bytes&) {},
                            [] { return false; }, [] { return false; }, [] { return true; }});

    std::optional<MIDISendResult> result;
    // Nothing has been connected, so the send fails before sendDirect returns. The result carries
    // both the text and the typed error, whose kind can be tested without comparing strings.
    owner.sendDirect({0x90, 0x40, 0x7F}, [&](const MIDISendResult& r) { result = r; });
    ASSERT_TRUE(result && result->failed());
    EXPECT_EQ(result->errorDescription(), "The direct MD-BT01 MIDI connection is not ready.");
    ASSERT_NE(result->errorAs<BLEMIDIDirectError>(), nullptr);
    EXPECT_EQ(result->errorAs<BLEMIDIDirectError>()->kind(), BLEMIDIDirectError::Kind::unavailable);

    // The endpoint refresh's reports reach the reconnect coordinator.
    owner.start();
    // With a reset marked as pending, a ready route is refused, and a disconnection announces a
    // reset rather than the search in kSearching.
    owner.setSystemRouteResetIsPending(true);
    EXPECT_FALSE(owner.routeBecameReady());
    owner.adapterDisconnected(std::nullopt, true);
    EXPECT_EQ(statuses.back(), "MD-BT01 disappeared. Automatic reconnection is preparing a full route reset; reset in "
                               "1.5 s (attempt 1).");
}
