/*
 * Checks the small value types that the transport is built from: endpoint descriptors, link kinds,
 * the status journal and the error texts. Descriptors are made by hand, from system properties or
 * for the direct Bluetooth route, and their names then decide the link kind of a selection. IDs,
 * JSON strings and messages are compared exactly, because settings and users see them. No
 * transport, queue or fixture is involved, so the tests are independent of each other.
 */
#include "midi/MIDIConnectionStatusJournal.h"
#include "midi/MIDIEndpointDescriptor.h"
#include "midi/MIDIOutputLinkKind.h"
#include "midi/MIDITransportError.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace ostrel;

namespace {
// Fills only the text fields that the name checks read. The ID, the unique ID and the flags keep
// their defaults, so a test that needs them sets them afterwards.
MIDIEndpointDescriptor endpoint(std::string name, std::string manufacturer = {}, std::string model = {},
                                std::string driverOwner = {})
{
    MIDIEndpointDescriptor d;
    d.name = std::move(name);
    d.manufacturer = std::move(manufacturer);
    d.model = std::move(model);
    d.driverOwner = std::move(driverOwner);
    return d;
}
} // namespace

TEST(MIDIEndpointDescriptor, BluetoothAndMDBT01AreToldFromTheNames)
{
    struct Case {
        MIDIEndpointDescriptor endpoint;
        bool likelyBluetooth;
        bool mdbt01;
        MIDIOutputLinkKind kind;
    };
    // The Bluetooth hint and the adapter check are separate questions, and either one is enough
    // for the bluetooth kind. The adapter's name in the driver field gives only the hint, while
    // "md bt01" with a space and in lower case is still recognised as the adapter.
    const Case cases[] = {
        {endpoint("BT MIDI Port 1"), true, false, MIDIOutputLinkKind::bluetooth},
        // The underscore counts as a hyphen for the adapter, not for the Bluetooth hint.
        {endpoint("Port", "", "MD_BT01"), false, true, MIDIOutputLinkKind::bluetooth},
        {endpoint("Port", "", "", "com.example.AppleMIDIBluetoothDriver"), true, false, MIDIOutputLinkKind::bluetooth},
        {endpoint("Port", "", "", "MD-BT01 driver"), true, false, MIDIOutputLinkKind::bluetooth},
        {endpoint("Yamaha md bt01 MIDI"), false, true, MIDIOutputLinkKind::bluetooth},
        {endpoint("UM-ONE", "Roland", "UM-ONE", "snd_usb_audio"), false, false, MIDIOutputLinkKind::wiredOrUSB},
    };
    for (const auto& c : cases) {
        // All rows share the same expectations, so the trace is what tells which row failed.
        SCOPED_TRACE(c.endpoint.name + " / " + c.endpoint.model + " / " + c.endpoint.driverOwner);
        EXPECT_EQ(c.endpoint.isLikelyBluetooth(), c.likelyBluetooth);
        EXPECT_EQ(c.endpoint.isYamahaMDBT01(), c.mdbt01);
        EXPECT_EQ(linkKind(c.endpoint), c.kind);
    }
}

TEST(MIDIEndpointDescriptor, SystemEndpointsFallBackWhenPropertiesCannotBeRead)
{
    MIDIEndpointProperties unreadable;
    // Only the reference is set, as if reading every other property had failed. The ID must still
    // be well formed: direction, unique ID and reference give "destination:0:4097".
    unreadable.reference = 4097;
    auto d = makeEndpointDescriptor(unreadable, MIDIEndpointDirection::destination);
    EXPECT_EQ(d.name, "Unnamed MIDI endpoint");
    EXPECT_EQ(d.uniqueID, 0);
    EXPECT_EQ(d.id, "destination:0:4097");
    EXPECT_FALSE(d.isOffline);

    MIDIEndpointProperties named;
    named.reference = 7;
    // Unique IDs may be negative, and the sign is carried into the ID as it stands.
    named.uniqueID = -12;
    named.name = "Port name";
    named.displayName = "Display name";
    named.offline = 1;
    d = makeEndpointDescriptor(named, MIDIEndpointDirection::source);
    EXPECT_EQ(d.name, "Display name");
    EXPECT_EQ(d.id, "source:-12:7");
    EXPECT_TRUE(d.isOffline);
    // The display name wins while it is there; removing it shows that the plain name is next in
    // line.
    named.displayName.reset();
    EXPECT_EQ(makeEndpointDescriptor(named, MIDIEndpointDirection::source).name, "Port name");
}

TEST(MIDIEndpointDescriptor, TheTwoDirectRouteDescriptorsAreDistinctMDBT01Endpoints)
{
    const auto source = directBluetoothEndpointDescriptor(MIDIEndpointDirection::source);
    const auto destination = directBluetoothEndpointDescriptor(MIDIEndpointDirection::destination);
    EXPECT_EQ(source.id, "direct-ble-md-bt01-source");
    EXPECT_EQ(destination.id, "direct-ble-md-bt01-destination");
    // Written as a subtraction because 2147483648 does not fit a 32-bit int. The direct route
    // takes the two lowest 32-bit values, one for each direction.
    EXPECT_EQ(source.uniqueID, -2147483647 - 1);
    EXPECT_EQ(destination.uniqueID, -2147483647);
    EXPECT_EQ(source.name, "MD-BT01 \u00B7 Direct BLE");
    EXPECT_NE(source, destination);
    for (const auto& d : {source, destination}) {
        EXPECT_TRUE(d.isDirectBluetooth);
        EXPECT_TRUE(d.isYamahaMDBT01());
        EXPECT_TRUE(d.isLikelyBluetooth());
    }
}

TEST(MIDIOutputLinkKind, TheSelectionCountsOnlyWhenAnOnlineEntryHasItsID)
{
    auto usb = endpoint("UM-ONE");
    usb.id = "destination:1:1";
    // This entry would count as Bluetooth by name. Being offline is the only reason its selection
    // gives unknown, the same answer as for no selection or an ID not in the list.
    auto offlineBT = endpoint("BT MIDI");
    offlineBT.id = "destination:2:2";
    offlineBT.isOffline = true;
    const std::vector<MIDIEndpointDescriptor> list{usb, offlineBT};
    EXPECT_EQ(linkKindOfSelection(list, std::nullopt), MIDIOutputLinkKind::unknown);
    EXPECT_EQ(linkKindOfSelection(list, "destination:2:2"), MIDIOutputLinkKind::unknown);
    EXPECT_EQ(linkKindOfSelection(list, "destination:1:1"), MIDIOutputLinkKind::wiredOrUSB);
    EXPECT_EQ(linkKindOfSelection(list, "nowhere"), MIDIOutputLinkKind::unknown);
}

TEST(MIDIOutputLinkKind, CodesAsItsRawValueAndRefusesOthers)
{
    EXPECT_EQ(nlohmann::json(MIDIOutputLinkKind::wiredOrUSB), "wiredOrUSB");
    EXPECT_EQ(nlohmann::json("bluetooth").get<MIDIOutputLinkKind>(), MIDIOutputLinkKind::bluetooth);
    // An unfamiliar string or a number must throw. Falling back to unknown would hide damaged
    // data.
    EXPECT_THROW(nlohmann::json("usb").get<MIDIOutputLinkKind>(), nlohmann::json::exception);
    EXPECT_THROW(nlohmann::json(1).get<MIDIOutputLinkKind>(), nlohmann::json::exception);
    EXPECT_EQ(nlohmann::json("destination").get<MIDIEndpointDirection>(), MIDIEndpointDirection::destination);
    EXPECT_THROW(nlohmann::json("input").get<MIDIEndpointDirection>(), nlohmann::json::exception);
}

TEST(MIDIConnectionStatusJournal, KeepsTheNewestLinesWithoutRepeatingTheLastOne)
{
    // Every entry gets the same time, so the order and the IDs can come only from the sequence of
    // calls.
    const TimePoint at{};
    MIDIConnectionStatusJournal journal(50);
    EXPECT_TRUE(journal.record("A", at));
    // Only the newest line is compared, so "A" is refused here but accepted again after "B". The
    // refused call uses up no ID, which is why the third accepted line has ID 3.
    EXPECT_FALSE(journal.record("A", at));
    EXPECT_TRUE(journal.record("B", at));
    EXPECT_TRUE(journal.record("A", at));
    ASSERT_EQ(journal.entries().size(), 3u);
    EXPECT_EQ(journal.entries()[0], (MIDIConnectionStatusEntry{3, at, "A"}));
    EXPECT_EQ(journal.entries()[2].id, 1u);

    MIDIConnectionStatusJournal bounded(50);
    // One line more than the capacity. The oldest is dropped, leaving IDs 51 down to 2: numbering
    // goes on and is not reused.
    for (int i = 1; i <= 51; ++i)
        bounded.record("line " + std::to_string(i), at);
    ASSERT_EQ(bounded.entries().size(), 50u);
    EXPECT_EQ(bounded.entries().front().id, 51u);
    EXPECT_EQ(bounded.entries().back().id, 2u);
}

TEST(MIDIConnectionStatusJournalDeathTest, RefusesACapacityBelowOne)
{
    // The capacity is a precondition that ends the process, so it needs a death test. GoogleTest
    // runs suites whose names end in DeathTest before the others.
    EXPECT_DEATH(MIDIConnectionStatusJournal(0), "");
}

TEST(MIDITransportError, TextsTellTheUserWhatFailed)
{
    EXPECT_STREQ(MIDITransportError::destinationUnavailable(true).what(),
                 "MD-BT01 MIDI output is not connected; automatic reconnection is searching for the adapter.");
    EXPECT_STREQ(MIDITransportError::destinationUnavailable(false).what(),
                 "No MIDI output endpoint is currently connected, and automatic BLE MIDI reconnection is off.");
    EXPECT_STREQ(MIDITransportError::osStatus("MIDI client creation", -2, "No such file or directory").what(),
                 "MIDI client creation failed with ALSA error -2 (No such file or directory).");
    // Without a system text the message ends after the number, with no empty brackets.
    EXPECT_STREQ(MIDITransportError::osStatus("SysEx send", -50).what(), "SysEx send failed with ALSA error -50.");
    EXPECT_STREQ(MIDITransportError::emptyMessage().what(), "Cannot send an empty MIDI message.");
    EXPECT_STREQ(MIDITransportError::sourceNotFound().what(), "The selected MIDI input endpoint is no longer available.");
    EXPECT_STREQ(MIDITransportError::destinationNotFound().what(),
                 "The selected MIDI output endpoint is no longer available.");
    EXPECT_STREQ(MIDITransportError::destinationNotSelected().what(), "Select a MIDI output endpoint first.");
    EXPECT_STREQ(MIDITransportError::invalidChannelMessage().what(),
                 "The MIDI channel message contains an invalid channel or data byte.");
    // The flag is part of the error's identity, so callers can tell the two unavailable cases
    // apart by comparing the errors.
    EXPECT_NE(MIDITransportError::destinationUnavailable(true), MIDITransportError::destinationUnavailable(false));
}
