/*
 * Checks the values that the connection bar, the MIDI endpoint picker and the diagnostics panel
 * derive from a session. Each test sets up a fake session or plain descriptors, calls a static
 * function such as `of`, and compares the result. That result is a value taken at the moment of
 * the call, so a test that changes the session calls `of` again to see the effect.
 */
#include "FakeEditorSessionView.h"

#include "editor/presentation/MIDIEndpointPickerItem.h"
#include "editor/presentation/PCM91ConnectionBarState.h"
#include "editor/presentation/PCM91DeviceDiagnostics.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using presentationtest::FakeEditorSessionView;

TEST(PCM91ConnectionBarState, ControlsAreEnabledOnlyWhereTheSessionWouldAct)
{
    // The flags on the first line are put into the session, those on the second are the expected
    // controls. Rows are filled by position, so the order of the members matters.
    struct Case {
        const char* name;
        bool source, destination, offline, effect, reading, loadedRegister;
        bool live, follow, read, send, overwrite, saveNative, store;
        const char* storeTitle;
    };
    // Read together, the rows show what each control depends on. Live edit needs the online state
    // and follow also a source. Reading needs both endpoints, online and no read under way;
    // sending needs a destination, online and an effect, and goes on during a read. Overwriting
    // works without an effect but needs a loaded register. Storing needs an effect and either a
    // destination or the offline state.
    const Case cases[] = {
        {"no destination", true, false, false, true, false, true,
         true, true, false, false, false, true, false, "Store in R0/R1\xe2\x80\xa6"},
        {"destination, no source", false, true, false, true, false, false,
         true, false, false, true, false, true, true, "Store in R0/R1\xe2\x80\xa6"},
        {"offline without a route", false, false, true, true, false, true,
         false, false, false, false, false, true, true, "Store in Offline R0/R1\xe2\x80\xa6"},
        {"offline with a route", true, true, true, true, false, true,
         false, false, false, false, false, true, true, "Store in Offline R0/R1\xe2\x80\xa6"},
        {"reading", true, true, false, true, true, false,
         true, true, false, true, false, true, true, "Store in R0/R1\xe2\x80\xa6"},
        {"no effect", true, true, false, false, false, true,
         true, true, true, false, true, false, false, "Store in R0/R1\xe2\x80\xa6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new session for each row, so nothing set for one case carries over to the next.
        FakeEditorSessionView session;
        if (c.source)
            session.fakeTransport->selectSource(std::string("in"));
        if (c.destination)
            session.fakeTransport->selectDestination(std::string("out"));
        session.offline = c.offline;
        if (c.effect)
            session.effectValue = PCMEffect{};
        session.reading = c.reading;
        if (c.loadedRegister)
            session.loadedRegister = PCMLibraryPreset{9, 3, "Plate", "Plate"};
        const auto bar = PCM91ConnectionBarState::of(session);
        EXPECT_EQ(bar.liveEditEnabled, c.live);
        EXPECT_EQ(bar.followEnabled, c.follow);
        EXPECT_EQ(bar.readEnabled, c.read);
        EXPECT_EQ(bar.sendEnabled, c.send);
        EXPECT_EQ(bar.overwriteEnabled, c.overwrite);
        EXPECT_EQ(bar.saveNativeEnabled, c.saveNative);
        EXPECT_EQ(bar.storeEnabled, c.store);
        EXPECT_EQ(bar.storeTitle, c.storeTitle);
        EXPECT_EQ(bar.onlineTitle, c.offline ? "Offline" : "Online");
        EXPECT_EQ(bar.outputIsSelected, c.destination);
        // The description follows destination and reading alone; being offline or lacking a source
        // does not change it.
        EXPECT_EQ(bar.dotDescription, std::string(c.destination ? "MIDI output selected" : "MIDI output unavailable") +
                                          (c.reading ? ", reading PCM" : ", PCM read complete"));
    }
}

TEST(PCM91ConnectionBarState, TheLiveEditHelpFollowsTheOfflineSoundWhenDrawn)
{
    FakeEditorSessionView session;
    session.awaitsSend = true;
    // Only the opening words are compared, so the rest of the help text may change without
    // breaking the test.
    EXPECT_EQ(PCM91ConnectionBarState::of(session).liveEditHelp.rfind("Offline sound: the PCM runs another sound", 0),
              0u);
    session.awaitsSend = false;
    EXPECT_EQ(PCM91ConnectionBarState::of(session).liveEditHelp.rfind("When enabled, each parameter change", 0), 0u);
}

TEST(MIDIEndpointPickerItem, OnlyBluetoothThroughTheSystemsMIDIIsMarked)
{
    MIDIEndpointDescriptor wired{.id = "20:0", .name = "UM-ONE"};
    MIDIEndpointDescriptor system{.id = "128:0", .name = "MD-BT01 Bluetooth"};
    MIDIEndpointDescriptor direct{.id = "ble:1", .name = "MD-BT01 Bluetooth", .isDirectBluetooth = true};
    // The check below means something only if this endpoint counts as Bluetooth, so the test stops
    // here otherwise.
    ASSERT_TRUE(system.isLikelyBluetooth());
    // The last two endpoints share a name, yet only the one reached through the system gets the
    // mark; the direct one is flagged as such and keeps its plain name. The input order is kept.
    EXPECT_EQ(MIDIEndpointPickerItem::items({wired, system, direct}),
              (std::vector<MIDIEndpointPickerItem>{{"20:0", "UM-ONE"},
                                                   {"128:0", "MD-BT01 Bluetooth  \xc2\xb7 BLE"},
                                                   {"ble:1", "MD-BT01 Bluetooth"}}));
    EXPECT_TRUE(MIDIEndpointPickerItem::items({}).empty());
}

TEST(PCM91DeviceDiagnostics, RowsShowCountersHeadersAndTheNewestLogLines)
{
    FakeEditorSessionView session;
    // Nothing received or sent yet: the counters read zero and the message rows are absent.
    auto quiet = PCM91DeviceDiagnostics::of(session, true);
    std::vector<std::pair<std::string, std::string>> shown;
    for (const auto& row : quiet.rows)
        shown.emplace_back(row.label, row.value);
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, std::string>>{{"Raw MIDI input", "0 bytes"},
                                                                        {"MIDI packets", "0"},
                                                                        {"Complete SysEx", "0"},
                                                                        {"Partial SysEx", "0 bytes"},
                                                                        {"Last received", "0 bytes"},
                                                                        {"Last sent", "0 bytes"},
                                                                        {"Last dump product ID", "0x11"}}));
    EXPECT_FALSE(quiet.canCopyLog);
    EXPECT_TRUE(quiet.historyTitle.empty());

    // A long message each way: the header shows its start, the copy takes all of it.
    std::vector<uint8_t> sent{0xF0, 0x06, 0x11};
    // 24 bytes in all, longer than the 20 that the header of a sent message shows, so shortened
    // and full text differ.
    sent.resize(24, 0x0A);
    sent.back() = 0xF7;
    session.fakeTransport->send(sent);
    std::vector<uint8_t> received{0xF0, 0x06, 0x11, 0x00};
    // 21 bytes, while the header of a received message stops at 16. Sent and received messages are
    // shortened at different lengths.
    received.resize(21, 0x7F);
    received.back() = 0xF7;
    session.fakeTransport->receiveFragment(received);
    session.ownQueue.advance(1);
    session.product = PCMProductID::pcm90;
    // Five lines more than the panel shows, so that the limit takes effect.
    for (int i = 0; i < 35; ++i)
        session.eventLog.push_back("line " + std::to_string(i));
    session.readStatusValue = std::string("Reading");

    const auto busy = PCM91DeviceDiagnostics::of(session, true);
    // Gives back an empty row for an unknown label, so a missing row shows up as a failed
    // comparison.
    const auto row = [&](const std::string& label) {
        for (const auto& r : busy.rows)
            if (r.label == label)
                return r;
        return PCM91DeviceDiagnostics::Row{};
    };
    const auto sentRow = row("Sent SysEx header");
    EXPECT_EQ(sentRow.value, PCM91DeviceDiagnostics::hexLine(std::span(sent).first(20)));
    EXPECT_EQ(sentRow.copyText, PCM91DeviceDiagnostics::hexLine(sent));
    EXPECT_EQ(sentRow.copyTitle, "Copy last sent SysEx as hex");
    const auto receivedRow = row("Received SysEx header");
    EXPECT_EQ(receivedRow.value, "F0 06 11 00 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F");
    // Two digits for each byte and a space between neighbours: 21 × 3 − 1 = 62 characters.
    EXPECT_EQ(receivedRow.copyText.size(), 21u * 3 - 1);
    EXPECT_EQ(row("Last dump product ID").value, "0x08");
    EXPECT_EQ(busy.readStatus, "Reading");
    // With the second argument false the read status is left out, although the session still has
    // one.
    EXPECT_FALSE(PCM91DeviceDiagnostics::of(session, false).readStatus);
    // Must hold before `front` and `back` are used, which are undefined on an empty vector.
    ASSERT_EQ(busy.logRows.size(), 30u);
    EXPECT_EQ(busy.logRows.front(), (PCM91DiagnosticLogRow{0, "line 0"}));
    EXPECT_EQ(busy.logRows.back(), (PCM91DiagnosticLogRow{29, "line 29"}));
    EXPECT_TRUE(busy.canCopyLog);
}

TEST(PCM91DeviceDiagnostics, LinesAndTextsForTheClipboard)
{
    const std::vector<std::string> lines{"c", "b", "a"};
    struct Case {
        int limit;
        size_t count;
    };
    // A limit below zero gives no rows, and one beyond the end gives as many as there are.
    for (const auto c : {Case{-1, 0}, Case{0, 0}, Case{2, 2}, Case{30, 3}})
        EXPECT_EQ(PCM91DeviceDiagnostics::diagnosticRows(lines, c.limit).size(), c.count) << c.limit;
    // Line breaks stand only between lines, with none after the last, and the order is kept.
    EXPECT_EQ(PCM91DeviceDiagnostics::logText(lines), "c\nb\na");
    EXPECT_EQ(PCM91DeviceDiagnostics::logText({}), "");
    const std::vector<uint8_t> bytes{0xF0, 0x06, 0x11};
    EXPECT_EQ(PCM91DeviceDiagnostics::hexLine(bytes), "F0 06 11");
    EXPECT_EQ(PCM91DeviceDiagnostics::hexLine({}), "");
}

} // namespace
} // namespace ostrel
