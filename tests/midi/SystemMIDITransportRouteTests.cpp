/*
 * Runs the MIDI transport against a scripted MIDI system, a fake Bluetooth connector, a settings
 * store and a queue whose clock moves only when a test advances it. Each test adds ports, starts
 * the transport with automatic Bluetooth reconnection on or off, and then follows one route from
 * binding through a read-only probe to verified, silent or lost. Ports that must be present at
 * start are added before start(), and faults are armed just before the call they should hit.
 * Results are read from the status text, the newest-first history, the saved settings and the
 * connector's recorded calls.
 */
#include "SystemMIDITransportFixture.h"
#include "emulator/VOR91Emulator.h"

#include <gtest/gtest.h>

using namespace ostrel;

namespace {
using Bytes = std::vector<uint8_t>;
// Compared as a whole string, so the 3.5 s in this text has to stay in step with the time-out that
// the silent-device test steps across.
const std::string silentDevice =
    "MIDI endpoints exist, but VOR 91 returned no data within 3.5 s after the read-only route probe. The route is "
    "not verified.";
} // namespace

TEST(SystemMIDITransportLifecycle, OpensOneClientWithItsTwoPortsAndBindsWhatItFinds)
{
    TransportFixture f;
    const auto usb = f.addUSB();
    // The argument is the automatic Bluetooth reconnection setting. With false, a plain USB port
    // is bound at start without any selection call.
    f.start(false);
    EXPECT_EQ(f.system->clientNames, std::vector<std::string>{"Cantorel"});
    EXPECT_EQ(f.system->portNames, (std::vector<std::string>{"VOR 91 Input", "VOR 91 Output"}));
    EXPECT_EQ(f.transport->selectedSourceID(), f.sourceID(usb));
    EXPECT_EQ(f.transport->selectedDestinationID(), f.destinationID(usb));
    EXPECT_TRUE(f.transport->isRouteBound());
    EXPECT_EQ(f.transport->statusText(), "MIDI endpoints are bound \u00B7 waiting to verify the VOR 91 data path");
    EXPECT_EQ(f.transport->selectedDestinationLinkKind(), MIDIOutputLinkKind::wiredOrUSB);
    EXPECT_EQ(f.transport->inputFramingDiagnostics(), "route=ALSA-wired/USB; packet lists contain decoded MIDI bytes");
    // The history is newest first: the start-up line is the older entry and the "off" line was
    // recorded after it.
    EXPECT_EQ(f.history(), (std::vector<std::string>{"Automatic BLE MIDI reconnection is off",
                                                     "BLE MIDI is starting\u2026"}));
}

TEST(SystemMIDITransportLifecycle, ASystemThatCannotOpenAPortLeavesItsTextAndNoConnector)
{
    TransportFixture f;
    f.addUSB();
    // Must be armed before start(), because the ports are opened there. The failure also ends the
    // start early, so no connector is made and the source list stays empty although a USB port
    // exists.
    f.system->failCreateOutputPort = MidiSystemError{-12, "Cannot allocate memory"};
    f.start(false);
    EXPECT_EQ(f.transport->statusText(), "MIDI output creation failed with ALSA error -12 (Cannot allocate memory).");
    EXPECT_EQ(f.connector, nullptr);
    EXPECT_TRUE(f.transport->sources().empty());
    std::string outcome;
    // The queue is not advanced after this call, so a non-empty outcome shows that the callback
    // ran inside send() itself.
    f.transport->send({0xF0, 0xF7}, [&](const MIDISendResult& r) { outcome = TransportFixture::outcome(r); });
    EXPECT_FALSE(outcome.empty()); // answered, never left hanging
}

TEST(SystemMIDITransportLifecycle, AutomaticReconnectionKeepsOnlyTheMDBT01Selected)
{
    TransportFixture f;
    f.addUSB();
    f.start(false);
    ASSERT_TRUE(f.transport->isRouteBound());
    // A USB route is bound first so that there is something to drop. Turning reconnection on
    // clears both selections and erases the saved destination ID, since only the adapter may be
    // used from then on.
    f.transport->setBleAutoReconnectEnabled(true);
    EXPECT_FALSE(f.transport->selectedSourceID());
    EXPECT_FALSE(f.transport->selectedDestinationID());
    EXPECT_EQ(f.transport->statusText(), "Waiting for MD-BT01 MIDI input/output endpoints");
    EXPECT_EQ(f.connector->calls.back(), "start");
    EXPECT_FALSE(f.defaults.stringValue("pcm91LastMIDIDestinationID"));

    f.transport->setBleAutoReconnectEnabled(false);
    f.transport->setBleAutoReconnectEnabled(false);
    // The call list has not been cleared since start(), so the count of 2 covers start(false) as
    // well as the two calls above.
    EXPECT_EQ(std::count(f.connector->calls.begin(), f.connector->calls.end(), "stop"), 2);
    EXPECT_EQ(f.history().front(), "Automatic BLE MIDI reconnection is off");
    EXPECT_NE(f.history()[1], "Automatic BLE MIDI reconnection is off"); // recorded once
    EXPECT_EQ(f.defaults.boolValue("pcm91BLEAutoReconnect"), false);
}

TEST(SystemMIDITransportVerification, ASilentDeviceLeavesTheRouteUnverifiedAfterTheTimeOut)
{
    TransportFixture f;
    const auto usb = f.addUSB();
    f.start(false);
    // Taken after start() has written its own lines, so the comparison at the end sees only what
    // the probe adds.
    const auto historyBefore = f.history();
    f.transport->beginRouteRoundTripVerification(0);
    f.transport->beginRouteRoundTripVerification(0); // one probe only
    ASSERT_EQ(f.system->sentSysEx.size(), 1u);
    EXPECT_EQ(f.system->sentSysEx[0], std::make_pair(usb, Bytes{0xF0, 0x06, 0x11, 0x00, 0x7F, 0x1A, 0, 0, 0, 0, 0, 0xF7}));
    EXPECT_EQ(f.transport->statusText(),
              "MIDI endpoints are bound \u00B7 verifying the VOR 91 data path with one read-only request\u2026");
    // 3.49 s is just short of the 3.5 s limit and must still be waiting. The further 0.02 s makes
    // 3.51 s and lets the time-out fire.
    f.queue.advance(3.49);
    EXPECT_EQ(f.transport->routeVerificationState(), MIDIRouteVerificationState::awaitingRoundTrip);
    f.queue.advance(0.02);
    EXPECT_EQ(f.transport->statusText(), silentDevice);
    EXPECT_EQ(f.transport->routeVerificationState(), MIDIRouteVerificationState::unresponsive);
    EXPECT_FALSE(f.transport->isRoutingReady());
    EXPECT_EQ(f.history(), historyBefore); // no connection status for a wired route
}

TEST(SystemMIDITransportVerification, TheDeviceAnsweringTheProbeMakesTheRouteReady)
{
    TransportFixture f;
    const auto usb = f.addUSB();
    f.start(false);
    // The emulator and the probe below are given the same number, 3. The one USB port serves as
    // both ends, so the emulator hears the probe and answers on that port.
    VOR91Emulator device(f.queue, 3);
    device.attach(*f.system, usb, usb);
    std::vector<Bytes> seenBySession;
    // The handler runs while the reply is being delivered, so its check pins the order: the
    // message goes to the session first and only then does the route become ready. The count of 1
    // further down shows that the handler ran at all.
    f.transport->setOnSysEx([&](const Bytes& m) {
        seenBySession.push_back(m);
        EXPECT_FALSE(f.transport->isRoutingReady()); // the session sees the reply first
    });
    f.transport->beginRouteRoundTripVerification(3);
    f.queue.advance(0.1);
    EXPECT_EQ(seenBySession.size(), 1u);
    EXPECT_TRUE(f.transport->isRoutingReady());
    EXPECT_EQ(f.transport->statusText(), "MIDI route verified \u00B7 VOR 91 answered the read-only route probe");

    // Reports carry the generation they belong to. One from generation - 1 concerns an earlier
    // route and must not undo the present verification, while the same report with the current
    // number does.
    const auto generation = f.transport->routeVerificationGeneration();
    f.transport->reportConfirmedRouteRequestReturnedNoData(generation - 1); // stale
    EXPECT_TRUE(f.transport->isRoutingReady());
    f.transport->reportConfirmedRouteRequestReturnedNoData(generation);
    EXPECT_EQ(f.transport->statusText(), "MIDI endpoints exist, but a confirmed VOR 91 request completed with exactly 0 "
                                         "MIDI bytes returned. The route is not verified.");

    // Changing the configuration raises the generation by one and sends a fresh probe without a
    // separate call. The emulator is still attached, so 0.1 s is enough for its answer. The
    // handler set above runs again and checks that the route is not ready before that reply.
    f.transport->routeVerificationConfigurationDidChange(3); // a new generation proves it again
    EXPECT_EQ(f.transport->routeVerificationGeneration(), generation + 1);
    f.queue.advance(0.1);
    EXPECT_TRUE(f.transport->isRoutingReady());
}

TEST(SystemMIDITransportVerification, AnMDBT01RouteThatFailsAsksForRecoveryOnlyWhenAllowed)
{
    // Both settings must end with the same diagnosis but different consequences. A new fixture for
    // each pass keeps history and connector calls from leaking between them.
    for (bool autoReconnect : {true, false}) {
        TransportFixture f;
        f.addMDBT01();
        f.start(autoReconnect);
        ASSERT_TRUE(f.transport->isRouteBound()) << autoReconnect;
        EXPECT_EQ(f.transport->selectedDestinationLinkKind(), MIDIOutputLinkKind::bluetooth);
        // Starting leaves its own entries in the call list. Clearing it here means that the checks
        // below see only what the failed probe caused.
        f.connector->calls.clear();
        f.transport->beginRouteRoundTripVerification(0);
        // 3.6 s is past the 3.5 s limit, so the probe has timed out.
        f.queue.advance(3.6);
        const std::string reason = "VOR 91 returned no data within 3.5 s after the read-only route probe";
        if (autoReconnect) {
            EXPECT_EQ(f.history().front(),
                      "MD-BT01 endpoints exist, but " + reason + ". Resetting the system Bluetooth MIDI route\u2026");
            EXPECT_EQ(f.connector->calls, std::vector<std::string>{"routeVerificationFailed system"});
        } else {
            EXPECT_EQ(f.history().front(), "MD-BT01 endpoints exist, but " + reason + ". Automatic recovery is off.");
            EXPECT_TRUE(f.connector->calls.empty());
        }
    }
}

TEST(SystemMIDITransportEndpoints, ASavedRouteIsRestoredByNameWhenItsIDChanged)
{
    TransportFixture f;
    // No port in this test has these IDs, but the saved names match the second port added. Since
    // the keyboard is added first, simply taking the first listed endpoint would fail the checks.
    f.defaults.set("pcm91LastMIDISourceID", "source:99:4096");
    f.defaults.set("pcm91LastMIDISourceName", "UM-ONE MIDI 1");
    f.defaults.set("pcm91LastMIDIDestinationID", "destination:99:4096");
    f.defaults.set("pcm91LastMIDIDestinationName", "UM-ONE MIDI 1");
    f.addUSB("Keyboard");
    const auto usb = f.addUSB("UM-ONE");
    f.start(false);
    EXPECT_EQ(f.transport->selectedSourceID(), f.sourceID(usb));
    EXPECT_EQ(f.transport->selectedDestinationID(), f.destinationID(usb));
    // The restored route is saved again under its present ID, so the stale one does not survive
    // this start.
    EXPECT_EQ(f.defaults.stringValue("pcm91LastMIDISourceID"), f.sourceID(usb));
}

TEST(SystemMIDITransportEndpoints, HotPlugRefreshesOnTheMainQueueAndKeepsTheSavedChoice)
{
    TransportFixture f;
    const auto usb = f.addUSB();
    f.start(false);
    const auto generation = f.transport->routeVerificationGeneration();
    f.transport->refreshEndpoints(); // an unchanged system changes nothing
    // A new generation would make outstanding reports stale, so a refresh that finds nothing new
    // must leave the number alone.
    EXPECT_EQ(f.transport->routeVerificationGeneration(), generation);

    f.system->removePort(usb);
    // The announcement only queues the refresh. The old list therefore stays visible until the
    // queue runs, which keeps endpoint changes on one thread of control.
    f.system->announce();
    EXPECT_EQ(f.transport->sources().size(), 1u); // not until the main queue runs
    f.queue.runUntilIdle();
    EXPECT_TRUE(f.transport->sources().empty());
    EXPECT_FALSE(f.transport->selectedSourceID());
    EXPECT_EQ(f.transport->routeVerificationState(), MIDIRouteVerificationState::unbound);
    // Unplugging clears the current selection but not the saved name. That is what lets the port
    // be chosen again when it returns, unlike a deselection by the user, which erases the saved
    // source.
    EXPECT_EQ(f.defaults.stringValue("pcm91LastMIDISourceName"), "UM-ONE MIDI 1");

    MIDIEndpointProperties back;
    back.name = "UM-ONE";
    back.displayName = "UM-ONE MIDI 1";
    back.uniqueID = 7;
    const auto again = f.system->addPort(back, true, true);
    // No selection call follows. The saved choice alone must lead back to the returned port and
    // bind both directions.
    f.plugChanged();
    EXPECT_EQ(f.transport->selectedSourceID(), f.sourceID(again));
    EXPECT_TRUE(f.transport->isRouteBound());
}

TEST(SystemMIDITransportEndpoints, TheMDBT01RouteDisappearingStartsItsRecovery)
{
    TransportFixture f;
    const auto adapter = f.addMDBT01();
    f.start(true);
    ASSERT_TRUE(f.transport->isRouteBound());
    // Only the calls caused by the disappearance should remain for the comparison below, which
    // also fixes their order: the pending reset is announced before the connector hears that the
    // adapter is gone.
    f.connector->calls.clear();
    f.system->removePort(adapter);
    f.plugChanged();
    const std::string line = "MD-BT01 disappeared. Automatic recovery is preparing a full Bluetooth MIDI route reset.";
    EXPECT_EQ(f.transport->statusText(), line);
    EXPECT_EQ(f.history().front(), line);
    EXPECT_EQ(f.connector->calls,
              (std::vector<std::string>{"systemRouteResetIsPending true", "adapterDisconnected reset"}));
}

TEST(SystemMIDITransportEndpoints, TheDirectRouteIsListedUntilTheSystemOffersTheAdapter)
{
    TransportFixture f;
    f.start(true);
    // Setting the flag notifies nobody, so the refresh on the next line is needed before the
    // direct endpoints are listed and bound.
    f.connector->directReady = true;
    f.transport->refreshEndpoints();
    ASSERT_EQ(f.transport->sources().size(), 1u);
    EXPECT_EQ(f.transport->sources().back().id, "direct-ble-md-bt01-source");
    EXPECT_EQ(f.transport->selectedSourceID(), "direct-ble-md-bt01-source");
    EXPECT_EQ(f.transport->statusText(),
              "MD-BT01 direct BLE input/output endpoints are bound \u00B7 waiting for VOR 91 round-trip verification");
    EXPECT_EQ(f.transport->inputFramingDiagnostics(), "route=direct-GATT; fake");
    EXPECT_EQ(f.defaults.stringValue("pcm91LastMIDISourceName"), "MD-BT01 \u00B7 Direct BLE");
    EXPECT_FALSE(f.system->connectedSource()); // no system connection for the direct route

    // Bytes of the direct route enter the same input path.
    std::vector<Bytes> sysEx;
    f.transport->setOnSysEx([&](const Bytes& m) { sysEx.push_back(m); });
    // The connector delivers bytes through its callback. The queue is drained before counting, so
    // the test holds even if delivery to the handler is deferred.
    f.connector->callbacks.onMIDIData({0xF0, 0x01, 0xF7});
    f.queue.runUntilIdle();
    EXPECT_EQ(sysEx.size(), 1u);

    const auto adapter = f.addMDBT01();
    // Once the system lists the adapter itself, its entry replaces the direct one and the
    // selection moves to the system ID without a call from the user. Keeping both would offer the
    // same adapter twice.
    f.plugChanged();
    EXPECT_EQ(f.transport->sources().size(), 1u); // the direct entries vanished
    EXPECT_EQ(f.transport->selectedSourceID(), f.sourceID(adapter));
    EXPECT_EQ(f.transport->statusText(),
              "MD-BT01 ALSA input/output endpoints are bound \u00B7 waiting for VOR 91 round-trip verification");
}

TEST(SystemMIDITransportSelection, SourceSelectionFailsCleanlyAndKeepsTheLastGoodChoice)
{
    TransportFixture f;
    const auto usb = f.addUSB();
    const auto keyboard = f.addUSB("Keyboard");
    f.start(false);
    // An ID that is not listed throws and also drops the source that start() had bound.
    EXPECT_THROW(f.transport->selectSource("source:1:1"), MIDITransportError);
    EXPECT_FALSE(f.transport->selectedSourceID());

    f.system->failConnect = MidiSystemError{-1, "Operation not permitted"};
    // The text matters as well as the type, so the exception is caught by hand. FAIL() covers the
    // case where the refused connection goes through silently.
    try {
        f.transport->selectSource(f.sourceID(keyboard));
        FAIL() << "the refused connection must throw";
    } catch (const MIDITransportError& error) {
        EXPECT_STREQ(error.what(), "MIDI input connection failed with ALSA error -1 (Operation not permitted).");
    }
    EXPECT_FALSE(f.transport->selectedSourceID());
    EXPECT_FALSE(f.system->connectedSource());
    // Neither failed attempt may overwrite the settings: the USB source bound at start is still
    // the saved one.
    EXPECT_EQ(f.defaults.stringValue("pcm91LastMIDISourceID"), f.sourceID(usb));

    f.transport->selectDestination(std::nullopt); // unbound, so no binding line follows
    f.transport->selectSource(f.sourceID(keyboard));
    EXPECT_EQ(f.transport->statusText(), "Listening to Keyboard MIDI 1");
    // Selecting nothing on purpose is a user's choice, so here the saved source ID is erased,
    // which the failures above did not do.
    f.transport->selectSource(std::nullopt);
    EXPECT_EQ(f.transport->statusText(), "MIDI input disconnected");
    EXPECT_FALSE(f.defaults.stringValue("pcm91LastMIDISourceID"));

    f.transport->selectDestination(f.destinationID(usb));
    f.transport->selectSource(std::nullopt);
    EXPECT_EQ(f.defaults.stringValue("pcm91LastMIDIDestinationID"), f.destinationID(usb)); // kept
    // Destinations differ from sources here: an unlisted ID is accepted without an exception and
    // becomes the selection, but the last listed one stays in the settings.
    f.transport->selectDestination("destination:5:5"); // not listed: kept, nothing saved
    EXPECT_EQ(f.transport->selectedDestinationID(), "destination:5:5");
    EXPECT_EQ(f.defaults.stringValue("pcm91LastMIDIDestinationID"), f.destinationID(usb));
}

TEST(SystemMIDITransportReconnect, TheUsersRequestRebuildsOnlyAnMDBT01Route)
{
    // With reconnection off, the request only reports that fact. The USB route, its binding and
    // the status text must come through untouched.
    TransportFixture off;
    off.addUSB();
    off.start(false);
    const auto status = off.transport->statusText();
    off.transport->reconnectBluetoothMIDI();
    EXPECT_EQ(off.transport->bleConnectionStatus(), "Automatic BLE MIDI reconnection is off");
    EXPECT_EQ(off.transport->statusText(), status);
    EXPECT_TRUE(off.transport->isRouteBound());

    TransportFixture on;
    const auto usb = on.addUSB();
    on.start(true);
    // With reconnection on, only the adapter is bound automatically, so the USB pair has to be
    // selected by hand before the request can tear it down.
    on.transport->selectSource(on.sourceID(usb));
    on.transport->selectDestination(on.destinationID(usb));
    on.transport->reconnectBluetoothMIDI();
    EXPECT_FALSE(on.transport->selectedSourceID());
    EXPECT_FALSE(on.transport->selectedDestinationID());
    EXPECT_FALSE(on.defaults.stringValue("pcm91LastMIDIDestinationID"));
    EXPECT_EQ(on.transport->statusText(),
              "Reconnect now requested \u00B7 resetting the MD-BT01 route before verification");
    EXPECT_EQ(on.connector->calls.back(), "reconnectNow system");

    // The third case has a verified adapter route. The request keeps both endpoints selected but
    // withdraws the verification, so the route is bound and no longer ready.
    TransportFixture verified;
    const auto adapter = verified.addMDBT01();
    verified.start(true);
    VOR91Emulator device(verified.queue);
    device.attach(*verified.system, adapter, adapter);
    verified.transport->beginRouteRoundTripVerification(0);
    verified.queue.advance(0.1);
    ASSERT_TRUE(verified.transport->isRoutingReady());
    EXPECT_EQ(verified.history().front(),
              "MD-BT01 connection restored \u00B7 VOR 91 answered the read-only route probe");
    verified.transport->reconnectBluetoothMIDI();
    EXPECT_TRUE(verified.transport->isRouteBound()); // the pair stays selected
    EXPECT_EQ(verified.transport->routeVerificationState(), MIDIRouteVerificationState::unresponsive);
}

TEST(SystemMIDITransportLifecycle, AnOfflineOutputIsNoRoute)
{
    TransportFixture f;
    MIDIEndpointProperties p;
    p.name = "Sleepy";
    p.offline = 1;
    const auto sleepy = f.system->addPort(p, true, true);
    // An online port is added too, so start() has something usable to bind before the offline one
    // is chosen explicitly.
    f.addUSB();
    f.start(false);
    f.transport->selectDestination(f.destinationID(sleepy));
    EXPECT_EQ(f.transport->selectedDestinationLinkKind(), MIDIOutputLinkKind::unknown);
    EXPECT_FALSE(f.transport->isRouteBound());
    std::string outcome;
    f.transport->send({0xF0, 0xF7}, [&](const MIDISendResult& r) { outcome = TransportFixture::outcome(r); });
    // Completion waits for the wire time. Two bytes are 20 bits, or 0.64 ms at 31,250 baud, so one
    // second is ample.
    f.queue.advance(1);
    EXPECT_EQ(outcome, "ok"); // still sent to: the selection decides, not the offline flag
}

TEST(SystemMIDITransportLifecycle, TheConnectorsQuestionsAreAnsweredFromTheCurrentEndpoints)
{
    TransportFixture f;
    f.start(true);
    // A reference is enough while the transport lives. The end of the test takes a copy instead,
    // because resetting the transport would leave this reference dangling.
    auto& callbacks = f.connector->callbacks;
    EXPECT_FALSE(callbacks.isMIDIRegistered());
    EXPECT_FALSE(callbacks.isMIDIRoutingReady());
    EXPECT_TRUE(callbacks.automaticReconnectIsEnabled());

    f.addMDBT01(); // no announcement: the questions look for themselves
    EXPECT_TRUE(callbacks.isMIDIRegistered());
    EXPECT_TRUE(callbacks.isMIDIRoutingReady());

    callbacks.onStatus("Bluetooth is off");
    EXPECT_EQ(f.transport->bleConnectionStatus(), "Bluetooth is off");
    // The connector's message reaches the main status only because no verified route has a better
    // one to show.
    EXPECT_EQ(f.transport->statusText(), "Bluetooth is off"); // the route is not verified

    // After activation the system needs a moment: the endpoints are read again later.
    const auto late = f.addUSB("Late");
    // The first read happens inside the call and finds the adapter and the late port, hence 2. The
    // port is then removed without an announcement, so only the delayed read can bring the count
    // down to 1.
    callbacks.onActivated();
    EXPECT_EQ(f.transport->sources().size(), 2u);
    f.system->removePort(late);
    f.queue.advance(0.5);
    EXPECT_EQ(f.transport->sources().size(), 1u);

    const auto kept = callbacks; // the connector goes with the transport
    f.transport.reset();
    EXPECT_FALSE(kept.isMIDIRegistered());
    EXPECT_FALSE(kept.automaticReconnectIsEnabled());
    // Nothing is expected here beyond surviving: the callback, and whatever is still queued over
    // the next 5 s, must not touch the destroyed transport.
    kept.onActivated();
    f.queue.advance(5);
}
