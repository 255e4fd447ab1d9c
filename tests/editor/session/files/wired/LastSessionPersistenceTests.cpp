/*
 * Starts editor sessions on a simulated clock and checks what they restore from the session file
 * and the register bank cache, and what they write back to disk. The usual path is to put a file
 * in place, start a session through the harness, ask the view adapter or the log what came of it,
 * then change something and advance the queue. The file has to exist before the session is
 * created, because restoring is part of the start. A change to the session reaches the disk only
 * when the queue has passed the write delay, while a bank given to the cache is written at once.
 * Each test builds its own harness, so no session state passes from one test to another.
 */
#include "SessionTestSupport.h"

#include "editor/documents/PersistedRegisterBankCache.h"
#include "editor/session/files/LastSessionFile.h"
#include "editor/session/library/RegisterBankCache.h"
#include "files/KeptFileDamages.h"
#include "platform/FileIO.h"

#include <fstream>

#include "editor/session/EditorSessionViewAdapter.h"
#include "editor/session/library/Library.h"
#include "editor/session/snapshots/ComparisonSnapshots.h"
#include "editor/session/snapshots/Snapshots.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ostrel {
namespace {
namespace fs = std::filesystem;
using namespace sessiontest;

// A file that cannot be read gives a null value, so a comparison on the result fails as an
// ordinary expectation. Malformed text is different: parse throws, and the test ends there.
nlohmann::json readJSON(const fs::path& file)
{
    std::error_code error;
    const auto text = readFileText(file, error);
    return text ? nlohmann::json::parse(*text) : nlohmann::json();
}

// The folders are made first because an output stream does not create them. The stream is a
// temporary that closes at the end of its statement, so the text is in the file before a session
// is started on it.
void writeJSON(const fs::path& file, const nlohmann::json& json)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << json.dump(2);
}

// Goes through the program's own encoder, so the required keys are present. The tests then
// overwrite, add or erase single keys in the JSON, which lets them build records that the typed
// structure could not hold.
nlohmann::json minimalRecord()
{
    PersistedEditorSession record;
    record.savedAt = at(2026, 8, 1, 9, 0, 0);
    record.comparisonSnapshotSetName = "Set";
    return nlohmann::json(record);
}

// Logical banks 9 and 10 are the registers R0 and R1, hence the subtraction: bank 10 gets the
// label "R1". Effects are named by prefix and index, so a name found later tells both which bank
// it came from and which slot it had.
PCM91SnapshotBank registerBank(uint8_t logicalBank, const std::string& prefix, size_t count = 50)
{
    PCM91SnapshotBank bank;
    bank.logicalBank = logicalBank;
    bank.bankLabel = "R" + std::to_string(logicalBank - 9);
    bank.rowLabels = {"0", "1", "2", "3", "4"};
    for (size_t i = 0; i < count; ++i)
        bank.effects.push_back(effectNamed(prefix + std::to_string(i)));
    return bank;
}

// Covers the whole life of the delayed write: one file for a burst of edits, its permissions and
// text form, and which later changes cause another write.
TEST(LastSessionPersistence, ABurstOfEditsWritesOnce045SecondsAfterTheLast)
{
    SessionHarness h;
    auto session = h.application();
    // Work queued by the start is drained first, so that the time measured below belongs to the
    // edits alone.
    h.queue.runUntilIdle();
    const fs::path file = h.paths.lastSessionFile();
    for (int i = 0; i < 10; ++i) {
        PCMEffect effect = effectNamed("Edit");
        // Each edit carries its own number, so the value in the file shows which edit was written.
        // The last one has i = 9, and 9 is what the low byte must be.
        effect.type1Parameters[3] = PCMParameterValue::fromAbsoluteValue(uint16_t(i));
        session->setEffect(effect);
        h.queue.advance(0.03);
    }
    // The loop has already let 0.03 s pass after the last edit, so this stops at 0.449 s and the
    // next step reaches 0.451 s. The ten edits span 0.27 s: a delay counted from the first one
    // would have ended at 0.45 s, well before this point at about 0.72 s, and the file would
    // exist.
    h.queue.advance(0.45 - 0.03 - 0.001);
    EXPECT_FALSE(fs::exists(file));
    h.queue.advance(0.002);
    ASSERT_TRUE(fs::exists(file));
    // The folders it made in the user's data are the user's alone.
    EXPECT_EQ(fs::status(h.paths.dataHome).permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(file.parent_path()).permissions(), fs::perms::owner_all);
    const auto json = readJSON(file);
    EXPECT_EQ(json["schemaVersion"], 2);
    EXPECT_EQ(json["effect"]["type1Parameters"][3]["lowByte"], 9);
    // The offline keys are left out while they are off. The end of this test shows the mode
    // appearing once it is switched on.
    EXPECT_FALSE(json.contains("offlineMode"));
    EXPECT_FALSE(json.contains("offlineSound"));
    std::error_code error;
    const auto text = *readFileText(file, error);
    EXPECT_LT(text.find("\"adjustFeedbackCC\""), text.find("\"sourceProduct\"")); // sorted, pretty-printed
    // The line break and two spaces pin the indentation, and the zero shows that a default value
    // is written rather than omitted.
    EXPECT_NE(text.find("\n  \"deviceID\": 0"), std::string::npos);

    // A status text is not part of the record: nothing is written for it.
    fs::remove(file);
    // The file was removed just before, so its absence after two seconds proves that no write
    // happened, which an unchanged file would not.
    session->setReadStatus("Reading…");
    h.queue.advance(2.0);
    EXPECT_FALSE(fs::exists(file));
    EditorSessionViewAdapter(session).setOfflineMode(true);
    h.queue.advance(0.5);
    EXPECT_EQ(readJSON(file)["offlineMode"], true);
}

// Both schema versions must restore alike, so the same out-of-range record runs under each, with a
// new harness per version.
TEST(LastSessionPersistence, RestoreClampsSettingsAndAppliesVersionOneAndTwo)
{
    for (int version : {1, 2}) {
        SessionHarness h;
        auto json = minimalRecord();
        json["schemaVersion"] = version;
        // Each setting is brought to the nearest end of its range: channel 40 becomes 16, device
        // 300 becomes 127 and controller 0 becomes 1. 300 does not fit in a byte and would wrap to
        // 44, so the 127 expected below also shows that the limit is applied to the full number.
        json["midiChannel"] = 40;
        json["deviceID"] = 300;
        json["adjustFeedbackCC"] = 0;
        json["effect"] = effectNamed("Kept");
        // An unknown key must not make the record invalid.
        json["unknownFutureKey"] = true;
        writeJSON(h.paths.lastSessionFile(), json);
        auto session = h.application();
        const EditorSessionViewAdapter view(session);
        EXPECT_EQ(view.midiChannel(), 16);
        EXPECT_EQ(view.deviceID(), 127);
        EXPECT_EQ(view.adjustFeedbackCC(), 1);
        ASSERT_TRUE(session->effect());
        EXPECT_EQ(session->effect()->name, "Kept");
        EXPECT_EQ(view.loadedEffectBaseline(), session->effect()); // its own baseline
        EXPECT_TRUE(view.restoredLastSession());
        EXPECT_EQ(
            session->readStatus(),
            "Restored the last editing session. Use Read PCM to replace it with the hardware Current Edit Buffer.");
        // Nothing is written back until something changes.
        const auto before = fs::last_write_time(h.paths.lastSessionFile());
        // Two seconds is far beyond the 0.45 s delay, so a write started by the restore itself
        // would show as a new modification time.
        h.queue.advance(2.0);
        EXPECT_EQ(fs::last_write_time(h.paths.lastSessionFile()), before);
    }
}

// Restoring is all or nothing. The effect and the channel in this file are readable, yet one
// missing required key keeps both out of the session.
TEST(LastSessionPersistence, AnIncompleteFileIsLoggedAndNothingIsApplied)
{
    SessionHarness h;
    auto json = minimalRecord();
    json["effect"] = effectNamed("Half");
    json["midiChannel"] = 5;
    json.erase("isDirty");
    writeJSON(h.paths.lastSessionFile(), json);
    auto session = h.application();
    EXPECT_TRUE(logContains(*session, "Could not restore the last session: "));
    EXPECT_FALSE(session->effect());
    const EditorSessionViewAdapter view(session);
    // The file says 5; the default of 1 shows that the channel was not applied before the missing
    // key was noticed.
    EXPECT_EQ(view.midiChannel(), 1);
    EXPECT_FALSE(view.restoredLastSession());
}

// A file with a higher schema version may hold data this program cannot represent, so it is moved
// to a name of its own before the session writes in its place.
TEST(LastSessionPersistence, ANewerFileIsKeptAsideNeverOverwritten)
{
    SessionHarness h;
    auto json = minimalRecord();
    json["schemaVersion"] = 3;
    json["effect"] = effectNamed("Future");
    writeJSON(h.paths.lastSessionFile(), json);
    auto session = h.application();
    EXPECT_FALSE(session->effect());
    const fs::path aside = h.paths.applicationSupport() / "Last Session (schema 3).json";
    ASSERT_TRUE(fs::exists(aside));
    EXPECT_EQ(readJSON(aside), json);
    EXPECT_TRUE(logContains(*session, "newer version (schema 3); kept it as “Last Session (schema 3).json”"));
    // The change forces a write at the normal path. Afterwards that path holds a schema 2 record,
    // and the copy aside must still equal the original.
    session->setIsDirty(true);
    h.queue.advance(1.0);
    EXPECT_EQ(readJSON(h.paths.lastSessionFile())["schemaVersion"], 2);
    EXPECT_EQ(readJSON(aside), json);
}

// The dates make a full round trip from text to time and back. A 64-bit count of nanoseconds from
// 1970 reaches only from about 1677 to 2262, so a clock of that resolution would overflow on all
// three.
TEST(LastSessionPersistence, SnapshotDatesFromYearOneToNineThousandNineHundredNinetyNineComeBackUnchanged)
{
    // The first and last seconds of the range, and a leap day: 1600 is divisible by 400, so it has
    // a 29 February although it is a century year.
    const std::vector<std::string> dates = {"0001-01-01T00:00:00Z", "1600-02-29T12:00:00Z", "9999-12-31T23:59:59Z"};
    SessionHarness h;
    auto json = minimalRecord();
    json["effect"] = effectNamed("Dated");
    for (size_t i = 0; i < dates.size(); ++i) {
        PCM91ComparisonSnapshot snapshot;
        // Every snapshot needs a slot of its own, because a later one in the same slot replaces
        // the earlier one.
        snapshot.slot = int64_t(i);
        snapshot.baseFactoryBank = 1;
        snapshot.baseFactoryProgram = 1;
        snapshot.baseKind = PCM91ComparisonSnapshotBaseKind::factory;
        snapshot.name = "Dated " + std::to_string(i);
        snapshot.effect = effectNamed(snapshot.name);
        nlohmann::json written = snapshot;
        // The dates are put in as text after encoding, so the starting strings do not depend on
        // the code that formats times.
        written["createdAt"] = written["modifiedAt"] = dates[i];
        json["comparisonSnapshots"].push_back(written);
    }
    writeJSON(h.paths.lastSessionFile(), json);
    auto session = h.application();
    ASSERT_TRUE(EditorSessionViewAdapter(session).restoredLastSession());
    // A restore alone writes nothing, so a change is needed to have the record encoded again.
    session->setIsDirty(true);
    h.queue.advance(1.0);

    const auto snapshots = readJSON(h.paths.lastSessionFile())["comparisonSnapshots"];
    ASSERT_EQ(snapshots.size(), dates.size());
    for (size_t i = 0; i < dates.size(); ++i) {
        EXPECT_EQ(snapshots[i]["createdAt"], dates[i]);
        EXPECT_EQ(snapshots[i]["modifiedAt"], dates[i]);
    }
}

// The record mixes the cases on purpose: a bank with too many effects, a second copy of the same
// bank, a valid bank and one outside the registers.
TEST(LastSessionPersistence, OfflineRegistersKeepOnlyR0AndR1WithTheirFiftySlots)
{
    SessionHarness h;
    auto json = minimalRecord();
    json["effect"] = effectNamed("Offline");
    json["offlineSound"] = true;
    // Of the two entries for bank 9 the first wins, cut from 60 effects to 50; bank 10 passes;
    // bank 11 is dropped. Two banks remain.
    json["offlineRegisterBanks"] = {registerBank(9, "first", 60), registerBank(9, "second"), registerBank(10, "r1"),
                                    registerBank(11, "foreign")};
    writeJSON(h.paths.lastSessionFile(), json);
    auto session = h.application();
    const EditorSessionViewAdapter view(session);
    const auto& banks = view.offlineRegisterBanks();
    ASSERT_EQ(banks.size(), 2u);
    EXPECT_EQ(banks.at(9).effects.size(), 50u);
    EXPECT_EQ(banks.at(9).effects[0].name, "first0");
    // The name is the prefix "r1" followed by index 0, not the number of the bank.
    EXPECT_EQ(banks.at(10).effects[0].name, "r10");
    // Offline mode and an offline sound are separate facts. The record sets only the sound, so the
    // session is not offline but still has something to send.
    EXPECT_FALSE(view.offlineMode());
    EXPECT_TRUE(view.offlineSoundAwaitsSend());
    EXPECT_EQ(session->readStatus(), "Restored the offline sound. Edits stay in the editor until Send to PCM; Read PCM "
                                     "replaces it with the PCM's sound.");
}

// An invalid snapshot costs only itself, whereas an unsupported schema version refuses the whole
// record.
TEST(LastSessionPersistence, SnapshotsAreDroppedOneByOneWhenInvalid)
{
    SessionHarness h;
    PersistedEditorSession record;
    record.comparisonSnapshotSetName = "Set";
    auto snapshot = [](int64_t slot, uint8_t bank, uint8_t program, std::optional<PCM91ComparisonSnapshotBaseKind> kind,
                       const std::string& name) {
        PCM91ComparisonSnapshot s;
        s.slot = slot;
        s.baseFactoryBank = bank;
        s.baseFactoryProgram = program;
        s.baseKind = kind;
        s.name = name;
        s.effect = effectNamed(name);
        return s;
    };
    using Kind = PCM91ComparisonSnapshotBaseKind;
    // "a" and "b" have slots outside the range, "c" has program 50 where programs run from 0 to
    // 49, and "d" claims a register base in bank 3, which is no register bank. "e" and "f" share
    // slot 5, and the later one stays.
    record.comparisonSnapshots = {snapshot(24, 0, 0, {}, "a"),           snapshot(-1, 0, 0, {}, "b"),
                                  snapshot(2, 0, 50, {}, "c"),           snapshot(3, 3, 0, Kind::register_, "d"),
                                  snapshot(5, 1, 1, Kind::factory, "e"), snapshot(5, 9, 1, Kind::register_, "f")};
    // The record is handed over directly through the view here, so no file takes part.
    auto session = h.injected();
    EditorSessionViewAdapter view(session);
    ASSERT_TRUE(view.applyRestoredSession(record.encoded()));
    const auto& slots = view.comparisonSnapshots();
    // Counting all the slots also catches a snapshot that was moved to another slot instead of
    // being dropped.
    int occupied = 0;
    for (const auto& slot : slots)
        occupied += slot.has_value();
    EXPECT_EQ(occupied, 1);
    ASSERT_TRUE(slots[5]);
    EXPECT_EQ(slots[5]->name, "f");

    record.schemaVersion = 0;
    EXPECT_FALSE(view.applyRestoredSession(record.encoded()));
}

// A failed write must stay pending: the record does not change again after the failure, yet a
// later announcement has to bring it to disk.
TEST(LastSessionPersistence, AFailedWriteIsTriedAgainOnTheNextChange)
{
    SessionHarness h;
    int attempts = 0;
    bool failing = true;
    auto env = h.environment();
    // The writer refers to the counter and the flag in this function. Both are declared before the
    // session, so they outlive it and its last possible write.
    env.fileWriter = [&](const fs::path& file, std::span<const uint8_t> bytes) {
        ++attempts;
        return failing ? std::make_error_code(std::errc::no_space_on_device) : writeFileAtomically(file, bytes);
    };
    auto session = EditorSession::create(env);
    session->setIsDirty(true);
    // One second has room for two delays of 0.45 s. The first attempt fails and sets the error
    // text, which starts the second; that one fails with the same text, so nothing new is
    // announced and the count stops at 2.
    h.queue.advance(1.0);
    // The failure is told in the window once; that change of the session is the first retry.
    ASSERT_TRUE(session->errorText());
    // Searching backwards from position 0 can match only at the start, so this tests a prefix. The
    // rest of the message comes from the system and is not pinned.
    EXPECT_EQ(session->errorText()->rfind("Could not remember the last session: ", 0), 0u) << *session->errorText();
    EXPECT_EQ(attempts, 2);
    EXPECT_TRUE(logContains(*session, "Could not remember the last session: "));
    failing = false;
    // A status text normally causes no write. Here it does, because the earlier record is still
    // waiting.
    session->setReadStatus("anything that announces a change");
    h.queue.advance(1.0);
    EXPECT_EQ(attempts, 3);
    EXPECT_EQ(readJSON(h.paths.lastSessionFile())["isDirty"], true);
}

TEST(LastSessionPersistence, AWriteCutOffBeforeTheRenameLeavesThePreviousFile)
{
    SessionHarness h;
    auto session = h.application();
    session->setIsDirty(true);
    h.queue.advance(1.0);
    const auto previous = readJSON(h.paths.lastSessionFile());
    ASSERT_EQ(previous["isDirty"], true);

    // The process dies after the temporary file is on disk and before it replaces the target.
    session.reset();
    auto env = h.environment();
    // Leaves half of the bytes under a temporary name and reports an error without touching the
    // target, as if the work had stopped before the rename.
    env.fileWriter = [](const fs::path& file, std::span<const uint8_t> bytes) {
        std::ofstream(file.parent_path() / ("." + file.filename().string() + ".partial.tmp"))
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size() / 2));
        return std::make_error_code(std::errc::interrupted);
    };
    auto next = EditorSession::create(env);
    // The restored session is dirty, so setting false is a real change and a write is attempted.
    // Had it reached the target, the file would now say false instead of true.
    next->setIsDirty(false);
    h.queue.advance(1.0);
    EXPECT_EQ(readJSON(h.paths.lastSessionFile()), previous);
}

// The cache lists R1 before R0, but the library must place them by bank number.
TEST(RegisterBankCache, RestoresBothBanksInLibraryOrder)
{
    SessionHarness h;
    PersistedRegisterBankCache cache;
    auto r1 = registerBank(10, "r1 ");
    r1.effects[3].flags = 0; // an empty register
    r1.effects[3].algorithmID = 2;
    cache.banks = {{10, at(2026, 8, 2, 10, 0, 0), r1}, {9, at(2026, 8, 1, 10, 0, 0), registerBank(9, "r0 ")}};
    fs::create_directories(h.paths.applicationSupport());
    // The writer returns an error code, so false means that the file was written.
    ASSERT_FALSE(writeFileAtomically(h.paths.registerBanksFile(), cache.encoded()));

    auto session = h.application();
    const EditorSessionViewAdapter view(session);
    const std::string dates = view.lastMIDIDumpText();
    EXPECT_EQ(dates.find("no saved dump"), std::string::npos) << dates;
    const auto& presets = view.libraryPresets();
    // Eleven banks of 50 give 550 presets, and a preset sits at bank * 50 + slot. R0 therefore
    // starts at 9 * 50 = 450, R1 at 500, and the empty register in slot 3 of R1 is preset 503.
    ASSERT_EQ(presets.size(), 550u);
    EXPECT_EQ(presets[450].name, "r0 0");
    EXPECT_EQ(presets[500].name, "r1 0");
    EXPECT_EQ(presets[503].name, "Empty register");
    EXPECT_EQ(view.libraryBanks().size(), 11u);
    // The empty register came with the dump, yet it does not count as received; its neighbour in
    // slot 4 does.
    EXPECT_FALSE(view.registerSlotInReceivedDump(10, 3));
    EXPECT_TRUE(view.registerSlotInReceivedDump(10, 4));
    EXPECT_EQ(view.snapshotStatus(), "Snapshot contains: R0 + R1");
    EXPECT_EQ(view.libraryStatus().rfind("Restored saved R0/R1 names · Last successful MIDI dump — R0: ", 0), 0u);
    EXPECT_TRUE(logContains(*session, "Restored 2 register bank dump(s) from local cache"));
    // Installing a bank again is library/RegisterBankCacheTests.cpp's.
}

// The two files number their schemas separately: 2 is current for the session file but unsupported
// for the cache.
TEST(RegisterBankCache, AnotherVersionIsLoggedAndReplacedByTheNextBank)
{
    SessionHarness h;
    fs::create_directories(h.paths.applicationSupport());
    std::ofstream(h.paths.registerBanksFile()) << R"({"schemaVersion":2,"banks":[]})";
    auto session = h.application();
    EXPECT_TRUE(logContains(*session, "Could not restore saved R0/R1 dumps: Unsupported register-bank cache version."));
    // The cache writes during this call, so the queue need not be advanced before reading the
    // file. Only the new bank is in it, since nothing was taken over from the refused one.
    partsOf(*session).library.bankCache().writeRegisterBankCache(registerBank(10, "new "), at(2026, 9, 1, 8, 0, 0));
    std::error_code error;
    const auto bytes = readFileBytes(h.paths.registerBanksFile(), error);
    ASSERT_TRUE(bytes);
    const auto cache = PersistedRegisterBankCache::decodeDumps(*bytes);
    ASSERT_EQ(cache.banks.size(), 1u);
    EXPECT_EQ(cache.banks[0].logicalBank, 10);
}

// The application's session started on each damage of its two kept files: it starts with its
// defaults, tells what happened (the session file in the window, both in the log), and the user's
// bytes are kept aside while the new files are written.
TEST(KeptSessionFiles, EveryDamageStartsTheSessionAndKeepsTheUsersBytesAside)
{
    const std::string validSession = minimalRecord().dump(2);
    PersistedRegisterBankCache cache;
    cache.banks = {{9, at(2026, 8, 1, 10, 0, 0), registerBank(9, "r0 ")}};
    const auto cacheBytes = cache.encoded();
    const std::string validCache(cacheBytes.begin(), cacheBytes.end());
    // Each file has its own size limit, from which the list can build a file that is too large for
    // that reader.
    auto sessionDamages = testsupport::keptFileDamages(validSession, LastSessionFile::maximumFileBytes);
    auto cacheDamages = testsupport::keptFileDamages(validCache, RegisterBankCache::maximumFileBytes);
    // A schema version that no version of the program writes is damage, not a newer version's file.
    for (const int version : {0, -1}) {
        auto session = minimalRecord();
        session["schemaVersion"] = version;
        // The text is moved into the closure because the JSON it comes from ends with this turn of
        // the loop, long before the damage is made.
        sessionDamages.push_back({"schema version " + std::to_string(version),
                                  [text = session.dump(2)](const fs::path& f) { testsupport::writeBytes(f, text); },
                                  "(schema version " + std::to_string(version) + ")"});
        auto cacheRecord = nlohmann::json::parse(validCache);
        cacheRecord["schemaVersion"] = version;
        cacheDamages.push_back({"schema version " + std::to_string(version),
                                [text = cacheRecord.dump()](const fs::path& f) { testsupport::writeBytes(f, text); },
                                "Unsupported register-bank cache version."});
    }
    // One index runs through both lists, so every damage added to one needs its partner in the
    // other. Unequal lengths would read past the end of the shorter.
    ASSERT_EQ(sessionDamages.size(), cacheDamages.size());
    for (size_t i = 0; i < sessionDamages.size(); ++i) {
        SCOPED_TRACE(sessionDamages[i].name);
        // Root is not held back by file permissions, so a damage that relies on them would not be
        // one for that user.
        if (sessionDamages[i].needsOrdinaryUser && ::geteuid() == 0)
            continue;
        // A new harness per damage gives an empty folder, so the names for the copies aside are
        // free each time.
        SessionHarness h;
        const auto folder = h.paths.applicationSupport();
        fs::create_directories(folder);
        sessionDamages[i].make(h.paths.lastSessionFile());
        cacheDamages[i].make(h.paths.registerBanksFile());
        // Taken before the start, because the session moves the damaged files while it is being
        // created.
        const auto sessionBefore = testsupport::fingerprint(h.paths.lastSessionFile());
        const auto cacheBefore = testsupport::fingerprint(h.paths.registerBanksFile());

        auto session = h.application();
        EXPECT_TRUE(logContains(*session, "Could not restore the last session: "));
        EXPECT_TRUE(logContains(*session, "Could not restore saved R0/R1 dumps: "));
        EXPECT_TRUE(logContains(*session, sessionDamages[i].said));
        EXPECT_TRUE(logContains(*session, cacheDamages[i].said));
        ASSERT_TRUE(session->errorText());
        // Both are told in the window, each once.
        const auto& told = *session->errorText();
        EXPECT_NE(told.find("The last session could not be restored: "), std::string::npos) << told;
        EXPECT_NE(told.find("Last Session (damaged).json"), std::string::npos) << told;
        EXPECT_NE(told.find("The saved R0/R1 dumps could not be restored: "), std::string::npos) << told;
        EXPECT_NE(told.find("Register Banks (damaged).json"), std::string::npos) << told;
        // The first and the last occurrence are at the same place, so the message is there exactly
        // once.
        EXPECT_EQ(told.find("Register Banks (damaged).json"), told.rfind("Register Banks (damaged).json")) << told;
        EXPECT_EQ(testsupport::fingerprint(folder / "Last Session (damaged).json"), sessionBefore);
        EXPECT_EQ(testsupport::fingerprint(folder / "Register Banks (damaged).json"), cacheBefore);

        // The new files take their places; the aside copies stay as they were.
        session->setIsDirty(true);
        // The cache file is replaced during this call; the session file follows when its delay
        // ends in the step below.
        partsOf(*session).library.bankCache().writeRegisterBankCache(registerBank(10, "new "), at(2026, 9, 1, 8, 0, 0));
        h.queue.advance(1.0);
        EXPECT_EQ(readJSON(h.paths.lastSessionFile())["schemaVersion"], 2);
        std::error_code error;
        const auto written = readFileBytes(h.paths.registerBanksFile(), error);
        ASSERT_TRUE(written) << error.message();
        EXPECT_EQ(PersistedRegisterBankCache::decodeDumps(*written).banks.size(), 1u);
        EXPECT_EQ(testsupport::fingerprint(folder / "Last Session (damaged).json"), sessionBefore);
        EXPECT_EQ(testsupport::fingerprint(folder / "Register Banks (damaged).json"), cacheBefore);
    }
}

// A write cut short (the program killed, the disk full) leaves its temporary file beside the kept
// file; the next start clears those old enough to be nobody's write in progress.
TEST(KeptSessionFiles, WhatInterruptedWritesLeftBesideThemGoesAtTheNextStart)
{
    SessionHarness h;
    const auto folder = h.paths.applicationSupport();
    fs::create_directories(folder);
    // Old enough to count as abandoned, while a file written during the test is not.
    const auto twentyMinutesAgo = fs::file_time_type::clock::now() - std::chrono::minutes(20);
    std::vector<fs::path> stale, kept;
    for (const auto* name : {"Last Session.json", "Register Banks.json"}) {
        // A left-over is recognised by both its name and its age. This one has the pattern, a dot,
        // the kept file's name and 16 hexadecimal digits, and is made old below.
        stale.push_back(folder / ("." + std::string(name) + ".0123456789abcdef.tmp"));
        kept.push_back(folder / ("." + std::string(name) + ".fedcba9876543210.tmp")); // being written now
        kept.push_back(folder / ("." + std::string(name) + ".notours.tmp"));
    }
    for (const auto& path : stale)
        testsupport::writeBytes(path, "{\"schemaVersion\": 2");
    for (const auto& path : kept)
        testsupport::writeBytes(path, "{");
    // Writing a file renews its time, so the times are set back only after all the contents are
    // there.
    for (const auto& path : stale)
        fs::last_write_time(path, twentyMinutesAgo);
    // The list holds two entries per kept file, so indexes 1 and 3 are the "notours" names. They
    // are as old as the stale ones and must survive by name alone; indexes 0 and 2 have the right
    // name and survive by age alone.
    fs::last_write_time(kept[1], twentyMinutesAgo);
    fs::last_write_time(kept[3], twentyMinutesAgo);

    auto session = h.application();
    for (const auto& path : stale)
        EXPECT_FALSE(fs::exists(path)) << path;
    for (const auto& path : kept)
        EXPECT_TRUE(fs::exists(path)) << path;
    EXPECT_FALSE(session->errorText()) << "left-overs are no damage to tell";
}

// The cache's messages say what happened, not only that the format was wrong.
TEST(RegisterBankCache, ACacheThatCannotBeReadSaysWhy)
{
    SessionHarness h;
    // This makes a folder at the path of the cache file itself, which gives a read error that is
    // the same for every user.
    fs::create_directories(h.paths.registerBanksFile());
    auto session = h.application();
    EXPECT_TRUE(logContains(*session, "Could not restore saved R0/R1 dumps: The file “Register Banks.json” couldn’t be "
                                      "opened: Is a directory."));
    EXPECT_TRUE(logContains(*session, "Kept the unreadable R0/R1 dump cache as "));
    // The window tells it too: the Library starts without the dumps it showed last time.
    const auto aside = h.paths.applicationSupport() / "Register Banks (damaged).json";
    // The whole text is compared, so this also shows that the absent session file adds no message:
    // a first start is not a damage.
    EXPECT_EQ(session->errorText(), "The saved R0/R1 dumps could not be restored: The file “Register Banks.json” "
                                    "couldn’t be opened: Is a directory. The file was kept as “" +
                                        aside.string() + "”.");
}

// The line names only what is present: the edit buffer because an effect is set, and R1 but not R0
// because one bank was received.
TEST(RegisterBankCache, SnapshotStatusNamesWhatTheSessionHolds)
{
    SessionHarness h;
    auto session = h.injected();
    session->setEffect(effectNamed("Edit"));
    partsOf(*session).library.bankCache().putReceivedBank(10, registerBank(10, "x"));
    // The status line is refreshed explicitly after the bank is put in, before it is read.
    partsOf(*session).snapshots.comparisonSnapshots().refreshStatus();
    EXPECT_EQ(partsOf(*session).snapshots.comparisonSnapshots().statusLine(),
              "Snapshot contains: Current Edit Buffer + R1");
}

} // namespace
} // namespace ostrel
