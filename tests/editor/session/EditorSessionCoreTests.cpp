/*
 * Builds whole editor sessions on a SessionHarness and checks their starting state, log, published
 * changes and shutdown. A session comes from `application`, from `injected`, or from
 * `EditorSession::create` with a changed environment. Much of its work is put off to the harness
 * queue, so the tests advance `h.queue` before they look at a result, or look first to show that
 * it is not there yet. HistoryTransport replaces the MIDI side where a test needs to control the
 * destination or the connection history. Several tests release the session and then run the queue
 * on, to show that leftover work copes without it.
 */
#include "SessionTestSupport.h"

#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/RegisterBankCache.h"
#include "platform/FileIO.h"

#include "editor/session/files/DeviceSettings.h"
#include "editor/session/files/Files.h"
#include "editor/session/identity/Identity.h"
#include "editor/session/identity/SoundIdentity.h"
#include "editor/session/library/Library.h"
#include "editor/session/live/Live.h"
#include "editor/session/live/LiveEdits.h"
#include "editor/session/metadata/Metadata.h"
#include "editor/session/metadata/ParameterDisplayTexts.h"
#include "editor/session/reading/Reading.h"
#include "editor/session/reading/StartupRead.h"
#include "editor/session/snapshots/ComparisonSnapshots.h"
#include "editor/session/snapshots/Snapshots.h"
#include "editor/session/wiring/EditorSessionContext.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include <gtest/gtest.h>

namespace ostrel {
namespace {
namespace fs = std::filesystem;
using namespace sessiontest;

// A transport whose connection history the test writes.
class HistoryTransport : public PCM91TransportProtocol {
public:
    std::vector<MIDIEndpointDescriptor> sources() const override { return {}; }
    std::vector<MIDIEndpointDescriptor> destinations() const override { return {}; }
    std::optional<std::string> selectedSourceID() const override { return std::nullopt; }
    std::optional<std::string> selectedDestinationID() const override { return destination; }
    std::string statusText() const override { return {}; }
    bool bleAutoReconnectEnabled() const override { return false; }
    void setBleAutoReconnectEnabled(bool) override {}
    std::string bleConnectionStatus() const override { return {}; }
    std::vector<MIDIConnectionStatusEntry> connectionStatusHistory() const override { return history; }
    bool isRoutingReady() const override { return false; }
    int64_t lastReceivedByteCount() const override { return 0; }
    int64_t lastSentByteCount() const override { return 0; }
    int64_t totalRawBytesReceived() const override { return 0; }
    int64_t totalPacketsReceived() const override { return 0; }
    int64_t totalSysExMessagesReceived() const override { return 0; }
    int64_t bufferedSysExByteCount() const override { return 0; }
    bool isReceivingSysEx() const override { return false; }
    std::vector<uint8_t> lastReceivedSysEx() const override { return {}; }
    std::vector<uint8_t> lastReceivedChannelMessage() const override { return {}; }
    std::vector<uint8_t> lastSentSysEx() const override { return {}; }
    std::vector<uint8_t> lastSentChannelMessages() const override { return {}; }
    MIDIMessageCallback onSysEx() const override { return {}; }
    void setOnSysEx(MIDIMessageCallback) override {}
    MIDIMessageCallback onChannelMessage() const override { return {}; }
    void setOnChannelMessage(MIDIMessageCallback) override {}
    void refreshEndpoints() override {}
    void reconnectBluetoothMIDI() override {}
    void selectSource(const std::optional<std::string>&) override {}
    void selectDestination(const std::optional<std::string>& id) override
    {
        // Announced while the old destination is still in place. A listener that reads the route
        // inside this call gets the old value and has to look again later.
        sendWillChange();
        destination = id;
    }
    // Drops the completion without calling it, so a send through this transport is never
    // confirmed.
    void send(std::vector<uint8_t>, MIDISendCompletion) override {}
    void sendProgramSelection(uint8_t, uint8_t, int64_t, MIDISendCompletion) override {}

    // Announces even when `entries` is empty, which gives a test a change notice with nothing new
    // behind it.
    void add(std::vector<MIDIConnectionStatusEntry> entries)
    {
        sendWillChange(); // announced before the change, as every transport does
        history.insert(history.end(), entries.begin(), entries.end());
    }

    // Public, so that a test can fill in old entries without an announcement before the session
    // exists.
    std::vector<MIDIConnectionStatusEntry> history;
    std::optional<std::string> destination;
};

TEST(EditorSessionConstruction, AFreshSessionStartsEmptyWithTheFullLibrary)
{
    SessionHarness h;
    auto session = h.application();
    EXPECT_FALSE(session->effect());
    EXPECT_EQ(session->sourceProduct(), PCMProductID::pcm90);
    EXPECT_EQ(session->parts().files.settings().deviceID(), 0);
    EXPECT_EQ(session->parts().files.settings().midiChannel(), 1);
    EXPECT_EQ(session->parts().files.settings().adjustFeedbackCC(), 1);
    EXPECT_TRUE(session->parts().files.settings().onlineEditing());
    EXPECT_TRUE(session->parts().files.settings().followHardwareChanges());
    // 24 snapshot places, all of them empty.
    EXPECT_EQ(session->parts().snapshots.comparisonSnapshots().snapshots(),
              std::vector<std::optional<PCM91ComparisonSnapshot>>(24));
    EXPECT_EQ(session->parts().snapshots.comparisonSnapshots().currentSetName(), "Untitled Snapshots");
    EXPECT_EQ(session->parts().snapshots.comparisonSnapshots().statusLine(), "Snapshot: no PCM data captured yet");
    EXPECT_EQ(session->parts().library.scans().bankList(), PCMLibraryBank::all());

    const auto& presets = session->parts().library.scans().presetList();
    ASSERT_EQ(presets.size(), 550u);
    // The last 100 entries are two banks of 50 register slots. For example i = 63 is entry 513:
    // bank 10, program 13.
    for (size_t i = 0; i < 100; ++i) {
        const auto& slot = presets[450 + i];
        EXPECT_EQ(slot.bank, i < 50 ? 9 : 10);
        EXPECT_EQ(slot.program, i % 50);
        EXPECT_EQ(slot.name, "Register slot");
    }
    EXPECT_EQ(session->timings().readTimeoutDelay, 3.5);
    EXPECT_EQ(session->timings().comparisonSnapshotMaximumMorphRounds, 30);
    EXPECT_EQ(session->metadataStatus(), "Using offline parameter catalog");
    // The library folders the session asks for exist after start-up.
    EXPECT_TRUE(fs::is_directory(h.paths.libraryFolder() / "Offline Presets"));
    EXPECT_TRUE(fs::is_directory(h.paths.libraryFolder() / "Snapshots"));
}

TEST(EditorSessionConstruction, TheApplicationSessionAnnouncesItsLogFile)
{
    SessionHarness h;
    auto session = h.application();
    ASSERT_TRUE(session->parts().context.eventLog().file());
    const fs::path url = session->parts().context.eventLog().file()->url();
    EXPECT_EQ(url, h.paths.applicationLogs() / "2026-08-31 14-05-09.log");
    ASSERT_FALSE(session->parts().context.eventLog().lines().empty());
    // The search text starts with the two spaces that follow the time, so the check does not
    // depend on the time itself.
    EXPECT_NE(session->parts().context.eventLog().lines().front().find("  Diagnostic log file: " + url.string()),
              std::string::npos);
    session.reset(); // closes the file after its last line
    std::error_code error;
    const auto text = readFileText(url, error);
    ASSERT_TRUE(text);
    // The newline in front shows that the line stands below the header, and the one behind it that
    // the line is complete.
    EXPECT_NE(text->find("\n14:05:09.000  Diagnostic log file: " + url.string() + "\n"), std::string::npos) << *text;
}

TEST(EditorSessionConstruction, TheInjectedTransportSessionKeepsNoFilesOfItsOwn)
{
    SessionHarness h;
    auto session = h.injected();
    EXPECT_FALSE(session->parts().context.eventLog().file());
    EXPECT_FALSE(session->parts().library.bankCache().savedCopyFile());
    EXPECT_TRUE(session->parts().context.eventLog().lines().empty());
    // Marks the session as changed and gives it 5 s, so that a planned save would have had its
    // chance before the files are looked for.
    session->setIsDirty(true);
    h.queue.advance(5);
    EXPECT_FALSE(fs::exists(h.paths.lastSessionFile()));
    EXPECT_FALSE(fs::exists(h.paths.applicationLogs()));
}

TEST(EditorSessionConstruction, BenchmarkSettingsRunWithoutALogFile)
{
    SessionHarness h;
    auto env = h.environment();
    // The presence of this setting is what turns the log file off; nothing is expected at the path
    // it names.
    env.developerEnvironment = {{"PCM91_GUIDE_CAPTURE_DIR", "/tmp/x"}};
    auto session = EditorSession::create(env);
    EXPECT_FALSE(session->parts().context.eventLog().file());
    EXPECT_FALSE(logContains(*session, "Diagnostic log file"));
}

TEST(EditorSessionConstruction, LogsOnlyConnectionEntriesThatArriveLater)
{
    SessionHarness h;
    auto transport = std::make_shared<HistoryTransport>();
    // Put straight into the history before the session is created, so these entries count as
    // already known.
    for (uint64_t id = 1; id <= 5; ++id)
        transport->history.push_back({id, {}, "old " + std::to_string(id)});
    auto env = h.environment();
    env.makeSystemTransport = [transport] { return transport; };
    auto session = EditorSession::create(env);
    h.queue.runUntilIdle();
    EXPECT_FALSE(logContains(*session, "Connection: old"));

    // Number 7 comes before 6. A session that remembered only the highest number seen could take 6
    // for an old entry and lose it.
    transport->add({{7, {}, "seventh"}, {6, {}, "sixth"}});
    h.queue.runUntilIdle();
    ASSERT_GE(session->parts().context.eventLog().lines().size(), 2u);
    // `lines` has the newest line first. Seventh at the front means that sixth was logged before
    // it, so a batch is logged from its back to its front.
    EXPECT_NE(session->parts().context.eventLog().lines()[0].find("Connection: seventh"), std::string::npos);
    EXPECT_NE(session->parts().context.eventLog().lines()[1].find("Connection: sixth"), std::string::npos);
    // A notice without new entries: those already logged must not be logged again.
    transport->add({});
    h.queue.runUntilIdle();
    EXPECT_EQ(logCount(*session, "Connection: sixth"), 1);
}

TEST(EditorSessionConstruction, RouteChangesAreSeenOneTurnLaterAndNeverAfterRelease)
{
    SessionHarness h;
    auto transport = std::make_shared<HistoryTransport>();
    transport->destination = "dest-1";
    auto session = EditorSession::create(h.environment(), transport);
    EXPECT_EQ(session->parts().reading.startupRead().observedDestination(), "dest-1");
    transport->selectDestination("dest-2");
    // The notice came before the change, so the session puts off reading the route until the next
    // turn of the queue. Until then it still holds the old one.
    EXPECT_EQ(session->parts().reading.startupRead().observedDestination(), "dest-1");
    h.queue.runUntilIdle();
    EXPECT_EQ(session->parts().reading.startupRead().observedDestination(), "dest-2");

    std::weak_ptr<EditorSession> weak = session;
    // Leaves two pieces of work in the queue when the session goes: publishing this line and
    // reading the new route.
    session->parts().context.eventLog().log("pending publication");
    transport->selectDestination("dest-3");
    session.reset();
    // Expired at once, which shows that the queued work does not keep the session alive.
    EXPECT_TRUE(weak.expired());
    EXPECT_NO_THROW(h.queue.advance(1.0)); // the scheduled work finds no session
}

TEST(EditorSessionConstruction, ParameterValueReadsTheEditedEffect)
{
    SessionHarness h;
    auto session = h.injected();
    // Without an effect there is nothing to read, so the result is empty.
    EXPECT_FALSE(session->parameterValue(PCMParameterType::patchable, 0));
    PCMEffect effect = effectNamed("Test");
    effect.type2Parameters[3] = 0x1234;
    effect.type1Parameters[7] = PCMParameterValue{true, 5, 6};
    session->setEffect(effect);
    // The 16-bit value is split with the low byte first: 0x1234 gives 0x34, then 0x12. The type 1
    // parameter is returned as it was stored.
    EXPECT_EQ(session->parameterValue(PCMParameterType::nonPatchable, 3), (PCMParameterValue{false, 0x34, 0x12}));
    EXPECT_EQ(session->parameterValue(PCMParameterType::patchable, 7), (PCMParameterValue{true, 5, 6}));
    // An index equal to the size is the first one out of range. Like -1 and the system type, which
    // an effect does not hold, it gives an empty result and no error.
    EXPECT_FALSE(session->parameterValue(PCMParameterType::nonPatchable, int(effect.type2Parameters.size())));
    EXPECT_FALSE(session->parameterValue(PCMParameterType::patchable, -1));
    EXPECT_FALSE(session->parameterValue(PCMParameterType::system, 0));
}

TEST(EditorSessionEventLog, ABurstPublishesOnceAndKeepsTheNewest200)
{
    SessionHarness h;
    auto session = h.injected();
    int revisions = 0;
    auto watch = session->diagnosticPresentation().revision.sink([&](const uint64_t&) { ++revisions; });
    int sessionAnnouncements = 0;
    auto watchSession = session->objectWillChange().connect([&] { ++sessionAnnouncements; });
    for (int i = 0; i < 250; ++i) {
        session->parts().context.eventLog().log("line " + std::to_string(i));
        // 250 steps of 0.0003 s make 0.075 s. No publication may happen in that time, so the whole
        // burst ends up in the single one that follows.
        h.queue.advance(0.0003);
    }
    EXPECT_EQ(revisions, 0);
    h.queue.advance(0.1);
    EXPECT_EQ(revisions, 1);
    EXPECT_EQ(sessionAnnouncements, 0);
    ASSERT_EQ(session->parts().context.eventLog().lines().size(), 200u);
    EXPECT_TRUE(session->parts().context.eventLog().lines().front().ends_with("  line 249"));
    EXPECT_TRUE(session->parts().context.eventLog().lines().back().ends_with("  line 50"));

    // Works for one publication only: the next one also reaches the session's listeners, and the
    // setting is off again afterwards.
    session->parts().context.eventLog().setPublishesOnSessionForTesting(true);
    session->parts().context.eventLog().log("again");
    h.queue.advance(0.1);
    EXPECT_EQ(revisions, 2);
    EXPECT_EQ(sessionAnnouncements, 1);
    EXPECT_FALSE(session->parts().context.eventLog().publishesOnSessionForTesting());

    // Replacing the lines publishes at once, without a turn of the queue.
    session->parts().context.eventLog().replace({"a", "b"});
    EXPECT_EQ(revisions, 3);
    EXPECT_EQ(session->parts().context.eventLog().lines(), (std::vector<std::string>{"a", "b"}));
}

TEST(EditorSessionEventLog, AnErrorTextIsLoggedWhenItIsNew)
{
    SessionHarness h;
    auto session = h.injected();
    int announcements = 0;
    // The sink does not report the current value when it is attached, so the count starts with the
    // first assignment.
    auto watch = session->publishedErrorText().sink([&](const auto&) { ++announcements; });
    session->setErrorText("MIDI output lost");
    session->setErrorText("MIDI output lost");
    EXPECT_EQ(logCount(*session, "Error shown: MIDI output lost"), 1);
    EXPECT_EQ(announcements, 2); // the text itself is published on every assignment
    // Clearing the text logs nothing, but it makes the same text count as new the next time.
    session->setErrorText(std::nullopt);
    EXPECT_EQ(logCount(*session, "Error shown:"), 1);
    session->setErrorText("MIDI output lost");
    EXPECT_EQ(logCount(*session, "Error shown: MIDI output lost"), 2);
}

TEST(EditorSessionEventLog, ThePlugInPrefixGoesToTheFileOnly)
{
    SessionHarness h;
    auto session = h.application();
    // Attaches the file that is already open once more, now with a prefix for each line written to
    // it.
    session->parts().context.eventLog().writeTo(session->parts().context.eventLog().file(), "[3] ");
    session->parts().context.eventLog().log("hello");
    EXPECT_TRUE(session->parts().context.eventLog().lines().front().ends_with("  hello"));
    EXPECT_EQ(session->parts().context.eventLog().lines().front().find("[3]"), std::string::npos);
    const fs::path url = session->parts().context.eventLog().file()->url();
    session.reset();
    std::error_code error;
    EXPECT_NE(readFileText(url, error)->find("14:05:09.000  [3] hello\n"), std::string::npos);
}

TEST(EditorSessionPresentation, ObjectsStartEmptyAndAnnounceOnlyRealChanges)
{
    SessionHarness h;
    auto session = h.injected();
    EXPECT_EQ(session->metadataDiscoveryPresentation().progress.get(), 0.0);
    EXPECT_EQ(session->parameterDisplayPresentation().revision.get(), 0);
    EXPECT_EQ(session->diagnosticPresentation().revision.get(), 0u);
    EXPECT_EQ(session->softRowCatalogState(), SoftRowCatalogState::idle());
    EXPECT_TRUE(session->editorMetadata().empty());
    EXPECT_EQ(session->softRowPresentation().presetAssignments.get(), std::vector<std::optional<uint8_t>>(10));

    int softRow = 0, discovery = 0, sessionWide = 0;
    auto a = session->softRowPresentation().objectWillChange().connect([&] { ++softRow; });
    auto b = session->metadataDiscoveryPresentation().objectWillChange().connect([&] { ++discovery; });
    auto c = session->objectWillChange().connect([&] { ++sessionWide; });
    // Three of these five assignments count: reading, unavailable "declined" and unavailable
    // "other". Setting idle again or repeating "declined" changes nothing, while a different
    // reason is a change.
    session->setSoftRowCatalogState(SoftRowCatalogState::idle());
    session->setSoftRowCatalogState(SoftRowCatalogState::reading());
    session->setSoftRowCatalogState(SoftRowCatalogState::unavailable("declined"));
    session->setSoftRowCatalogState(SoftRowCatalogState::unavailable("declined"));
    session->setSoftRowCatalogState(SoftRowCatalogState::unavailable("other"));
    EXPECT_EQ(softRow, 3);
    // The same text that a fresh session already shows, and 0.0 is the starting progress, so only
    // the 0.5 is announced.
    session->publishMetadataDiscoveryStatus("Using offline parameter catalog");
    session->setMetadataProgress(0.0);
    session->setMetadataProgress(0.5);
    EXPECT_EQ(discovery, 1);
    EXPECT_EQ(sessionWide, 0);

    // The revision wraps from the largest value to 0 and does not stick there. A later revision
    // can therefore be the smaller number.
    session->diagnosticPresentation().revision = std::numeric_limits<uint64_t>::max();
    session->diagnosticPresentation().raiseRevision();
    EXPECT_EQ(session->diagnosticPresentation().revision.get(), 0u);
}

TEST(EditorSessionState, ChangeOnlyAccessorsAndEffectChangeNotes)
{
    SessionHarness h;
    auto session = h.injected();
    int announcements = 0;
    auto watch = session->objectWillChange().connect([&] { ++announcements; });
    const PCMLibraryPreset preset{0, 1, "Large Hall", "Halls"};
    session->parts().identity.soundIdentity().setLoadedLibraryPreset(preset);
    session->parts().identity.soundIdentity().setLoadedLibraryPreset(preset);
    EXPECT_EQ(announcements, 1);
    // Same bank and program but another name: the whole preset is compared, so this is a change.
    session->parts().identity.soundIdentity().setLoadedLibraryPreset(PCMLibraryPreset{0, 1, "Renamed", "Halls"});
    EXPECT_EQ(announcements, 2);
    // The session is already unchanged, so this is not announced. The two status assignments below
    // each are, which takes the count from 2 to 4.
    session->setIsDirty(false);
    session->setReadStatus("same");
    session->setReadStatus("same");
    EXPECT_EQ(announcements, 4); // the status is published on every assignment

    session->parts().identity.soundIdentity().updateActiveFactoryBase(
        PCMLibraryPreset{8, 49, "Matrix Chmb", "Surround"});
    EXPECT_EQ(session->parts().identity.soundIdentity().activeFactoryBaseBank(), 8);
    EXPECT_EQ(session->parts().identity.soundIdentity().activeFactoryBaseProgram(), 49);
    // Bank 9 holds register slots, not factory presets, so both remembered numbers are cleared
    // rather than left at 8 and 49.
    session->parts().identity.soundIdentity().updateActiveFactoryBase(PCMLibraryPreset{9, 3, "x", "y"});
    EXPECT_FALSE(session->parts().identity.soundIdentity().activeFactoryBaseBank());
    EXPECT_FALSE(session->parts().identity.soundIdentity().activeFactoryBaseProgram());

    PCMEffect effect = effectNamed("Notes");
    session->setEffect(effect);
    session->parts().metadata.displayTexts().show({1, 7}, "1.2 s");
    session->parts().live.edits().beginGesture({1, 7});
    // Assigning an equal effect still ends a running drag, while the display texts stay valid and
    // are kept.
    session->setEffect(effect);
    EXPECT_EQ(session->parts().metadata.displayTexts().shown().size(), 1u);             // nothing changed: texts kept
    EXPECT_TRUE(session->parts().live.edits().state().expertParameterGestures.empty()); // the drag ended with it
    // A change of the tempo flag alone is enough to make the shown texts out of date.
    effect.type1Parameters[7].tempoMode = true;
    session->setEffect(effect);
    EXPECT_TRUE(session->parts().metadata.displayTexts().shown().empty());
}

TEST(EditorSessionWithEmulator, StartsLogsItsFileAndShutsDownCleanly)
{
    SessionHarness h;
    // Declared before the session, so it outlives it and the session's transport keeps its device
    // throughout.
    VOR91Emulator device(h.queue);
    auto env = h.environment();
    env.makeSystemTransport = [&device] { return std::shared_ptr<PCM91TransportProtocol>(device.transport()); };
    env.makeSerialQueue = {}; // real threads, as in the program
    auto session = EditorSession::create(env);
    h.queue.advance(2.0);
    ASSERT_TRUE(session->parts().context.eventLog().file());
    EXPECT_TRUE(
        logContains(*session, "Diagnostic log file: " + session->parts().context.eventLog().file()->url().string()));
    // Owner access only, also for the parent folder that is created on the way to the logs.
    for (const auto& made : {h.paths.stateHome, h.paths.applicationLogs().parent_path(), h.paths.applicationLogs()})
        EXPECT_EQ(fs::status(made).permissions(), fs::perms::owner_all) << made;
    std::weak_ptr<EditorSession> weak = session;
    session.reset();
    EXPECT_TRUE(weak.expired());
    // Runs whatever the session left in the queue. There is nothing to compare here; the test
    // passes if that work ends quietly.
    h.queue.advance(2.0);
}

} // namespace
} // namespace ostrel
