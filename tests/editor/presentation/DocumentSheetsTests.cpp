/*
 * Checks the wording and decisions behind several editor sheets without drawing them: the import
 * chooser for PCM dumps, the undo history, the state recovery alert and the device map
 * information. Dump bytes come from emulator effects run through the SysEx encoder, so decoding is
 * tried on what the encoder really produces. The history and recovery tests read a fake session
 * whose fields the test sets and whose call log it compares. Recovery also runs on a manual queue,
 * so its delayed step happens only when a test advances the time.
 */
#include "FakeEditorSessionView.h"

#include "devicemap/DeviceMap.h"
#include "devicemap/DeviceMapResourceSearch.h"
#include "devicemap/ScratchFolder.h"
#include "devicemap/SyntheticDeviceMap.h"
#include "editor/presentation/DeviceMapInfoContent.h"
#include "editor/presentation/PCM91UndoHistoryRows.h"
#include "editor/presentation/PCMStateRecoveryAlert.h"
#include "editor/presentation/PendingDumpImport.h"
#include "emulator/VOR91Emulator.h"
#include "files/RecordedMIDIFile.h"
#include "platform/FileIO.h"
#include "protocol/PCM91SysEx.h"
#include "protocol/PCMDumpFileError.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

using presentationtest::FakeEditorSessionView;

// Wraps one effect dump as an import. Bank and program 127 together give the Current Edit Buffer
// subtitle below.
PCMImportedDump single(const std::string& name, PCMProductID product, uint8_t bank, uint8_t program)
{
    PCMSingleEffectDump dump;
    dump.header.product = product;
    dump.bank = bank;
    dump.program = program;
    dump.effect.name = name;
    return {dump};
}

PCMImportedDump bank()
{
    PCMEffectBankDump dump;
    dump.bank = 9;
    dump.bankLabel = "Halls";
    return {dump};
}

// The open button follows the dump at the selected index: a bank opens in the library, a single
// effect in the editor. An index with no dump, such as 3 in a list of three, gets the neutral
// title instead of a read past the end.
TEST(PendingDumpImport, TheChoiceNamesEachDumpAndTheButtonFollowsTheSelection)
{
    const PendingDumpImport three{
        UUID::random(),
        "three.mid",
        {bank(), single("Plate", PCMProductID::pcm91, 127, 127), single("Room", PCMProductID::pcm90, 0, 5)}};
    EXPECT_EQ(three.countText(), "3 compatible dumps \xc2\xb7 select one");
    EXPECT_EQ(three.openTitle(0), "Open in Library / PCM Backup");
    EXPECT_EQ(three.openTitle(1), "Open Offline in Edit");
    EXPECT_EQ(three.openTitle(3), "Open Offline");
    EXPECT_EQ(PendingDumpImport::subtitle(three.dumps[1]), "Single Effect \xc2\xb7 Current Edit Buffer");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // and the rest of the subtitle stays open.
    EXPECT_EQ(PendingDumpImport::subtitle(three.dumps[0]).rfind("Effect Bank \xc2\xb7 ", 0), 0u);
    EXPECT_EQ(PendingDumpImport::productText(three.dumps[1]), "Product 0x11");
    EXPECT_EQ(PendingDumpImport::productText(three.dumps[2]), "Product 0x08");

    const PendingDumpImport one{UUID::random(), "one.syx", {single("Plate", PCMProductID::pcm91, 127, 127)}};
    EXPECT_EQ(one.countText(), "1 compatible dump");
    const PendingDumpImport none{UUID::random(), "none.syx", {}};
    EXPECT_EQ(none.countText(), "0 compatible dumps \xc2\xb7 select one");
    EXPECT_EQ(none.openTitle(0), "Open Offline");
}

TEST(PendingDumpImport, DecodesByTheFilesExtensionAndPassesTheCodecsErrorOn)
{
    const auto effect = VOR91Emulator::makeEffect("Cathedral");
    const auto bytes = PCM91SysEx::singleEffectDump(effect, 0, PCMProductID::pcm91, 127, 127);
    // The extension is recognised in any letter case, while the shown filename loses its folder
    // and keeps its own case.
    const auto pending = PendingDumpImport::decode("/tmp/Some Dump.SYX", bytes);
    EXPECT_EQ(pending.filename, "Some Dump.SYX");
    ASSERT_EQ(pending.dumps.size(), 1u);
    EXPECT_EQ(pending.dumps[0].name(), effect.name);
    EXPECT_NE(PendingDumpImport::decode("/tmp/a.syx", bytes).id, pending.id);

    // Half a message has neither its last data nor its terminator, so the codec has no whole dump
    // to return and its error must reach the caller.
    const std::vector<uint8_t> truncated(bytes.begin(), bytes.begin() + long(bytes.size() / 2));
    EXPECT_THROW(PendingDumpImport::decode("/tmp/cut.syx", truncated), PCMDumpFileError);
    // The bytes are intact here; the extension alone makes decode refuse them.
    EXPECT_THROW(PendingDumpImport::decode("/tmp/notes.txt", bytes), PCMDumpFileError);
}

// A MIDI file cut short, or with one dump that does not decode, offers the dumps it holds and
// says which was left out and where, as a .syx file does.
TEST(PendingDumpImport, ADamagedMIDIFileOffersItsGoodDumpsAndSaysWhatWasLeftOut)
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> dumps;
    for (const char* name : {"Hall", "Room", "Plate"})
        dumps.emplace_back(
            name, PCM91SysEx::singleEffectDump(VOR91Emulator::makeEffect(name), 0, PCMProductID::pcm91, 127, 127));
    // The first argument decides the track layout that the expected messages rely on: with 1 the
    // third dump is reported in track 3, with 0 the second is reported in track 1.
    const auto recorded = testsupport::recordedMIDIFile(1, dumps);
    const auto& third = recorded.dumps[2];
    // Stopping ten bytes before the third dump's end loses its F7 but leaves the first two dumps
    // whole.
    const std::vector<uint8_t> cut(recorded.bytes.begin(), recorded.bytes.begin() + long(third.end - 10));
    // The checksum is the byte before the closing F7, hence size minus 2. Flipping its lowest bit
    // keeps it a valid seven-bit data byte, so the message framing still reads and only the
    // checksum comparison fails.
    auto badChecksum = dumps[1];
    badChecksum.second[badChecksum.second.size() - 2] ^= 0x01;
    const auto damaged = testsupport::recordedMIDIFile(0, {dumps[0], badChecksum, dumps[2]});

    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        std::vector<std::string> names;
        std::string leftOut;
    } cases[] = {
        {"cut in the third dump",
         cut,
         {"Hall", "Room"},
         fmt::format("The SysEx message at offset {} of track 3 ends before its F7 terminator and was left out.",
                     third.start)},
        {"a wrong checksum in the second dump",
         damaged.bytes,
         {"Hall", "Plate"},
         fmt::format("PCM dump 2, the SysEx message at offset {} of track 1, is damaged or unsupported and was left "
                     "out: Checksum mismatch",
                     damaged.dumps[1].start)},
    };
    for (const auto& c : cases) {
        const auto pending = PendingDumpImport::decode("/tmp/Session.mid", c.bytes);
        std::vector<std::string> names;
        for (const auto& dump : pending.dumps)
            names.push_back(dump.name());
        EXPECT_EQ(names, c.names) << c.what;
        EXPECT_EQ(pending.countText().rfind("2 compatible dumps \xc2\xb7 select one \xc2\xb7 " + c.leftOut, 0), 0u)
            << c.what << ": " << pending.countText();
        // Index 1 is the second survivor, Room in one case and Plate in the other, so titles
        // follow the filtered list and not a dump's place in the file.
        EXPECT_EQ(pending.openTitle(1), "Open Offline in Edit") << c.what;
    }
}

TEST(PendingDumpImport, ExportNamesAndExtensions)
{
    // Slashes and colons become hyphens and outer blanks are trimmed. A name with nothing left
    // falls back to the default, as a null pointer does.
    const std::string slashes = "A/B:C", blanks = "   ", spaced = "  Hall  ";
    EXPECT_EQ(sysExExportFileName(&slashes), "A-B-C.syx");
    EXPECT_EQ(sysExExportFileName(&blanks), "PCM91 Effect.syx");
    EXPECT_EQ(sysExExportFileName(&spaced), "Hall.syx");
    EXPECT_EQ(sysExExportFileName(nullptr), "PCM91 Effect.syx");
    // An existing extension is left as typed, whatever its case. A foreign one such as .mid is
    // kept and .syx goes after it.
    EXPECT_EQ(withSysExExtension("/d/patch.SYX"), "/d/patch.SYX");
    EXPECT_EQ(withSysExExtension("/d/patch"), "/d/patch.syx");
    EXPECT_EQ(withSysExExtension("/d/patch.mid"), "/d/patch.mid.syx");
}

TEST(PCM91UndoHistoryRows, RowsMarkWhereTheEditorStandsAndWhatCanBeReached)
{
    FakeEditorSessionView session;
    // A fixed time text keeps the expected rows independent of clock, time zone and locale.
    const auto noTime = [](TimePoint) { return std::string("12:00"); };
    auto fresh = PCM91UndoHistoryRows::of(session, noTime);
    ASSERT_EQ(fresh.rows.size(), 1u);
    EXPECT_EQ(fresh.rows[0],
              (PCM91UndoHistoryRows::Row{0, "Start", "Nothing to undo yet", true, true, true, "The editor is here"}));
    EXPECT_EQ(fresh.footer, PCM91UndoHistoryRows::hint);

    // Three edits, two of them undone.
    const TimePoint t{std::chrono::seconds(1000)};
    // The position counts the applied steps and so also indexes the current row: row 0 is the
    // start and step 1 is row 1. Three steps therefore give four rows.
    session.steps = {{1, "Mix", t, true}, {2, "Size", t, false}, {3, "Decay", t, false}};
    session.position = 1;
    session.undoable = true;
    session.redoable = true;
    session.queuedSteps = true;
    auto rows = PCM91UndoHistoryRows::of(session, noTime);
    ASSERT_EQ(rows.rows.size(), 4u);
    EXPECT_EQ(rows.rows[0].subtitle, "Before the first step");
    EXPECT_EQ(rows.rows[0].tooltip, "Undo up to here");
    EXPECT_TRUE(rows.rows[1].isCurrent);
    EXPECT_EQ(rows.rows[1].subtitle, "12:00");
    EXPECT_EQ(rows.rows[3], (PCM91UndoHistoryRows::Row{3, "Decay", "12:00", false, false, true, "Redo up to here"}));
    EXPECT_EQ(rows.footer, "Applying\xe2\x80\xa6");

    // While Undo is refused every row below the current one is disabled, the start row included.
    session.undoable = false;
    rows = PCM91UndoHistoryRows::of(session, noTime);
    EXPECT_FALSE(rows.rows[0].isEnabled);
    EXPECT_TRUE(rows.rows[1].isEnabled);
    EXPECT_TRUE(rows.rows[2].isEnabled);
}

TEST(PCM91UndoHistoryRows, MenuTitles)
{
    EXPECT_EQ(undoMenuTitle(false, "", std::nullopt), "Undo");
    EXPECT_EQ(undoMenuTitle(true, "Mix", std::nullopt), "Undo Mix");
    // A refusal reason replaces the action name in the title. An empty reason counts as none, so
    // the title two lines down falls back to the name.
    EXPECT_EQ(undoMenuTitle(false, "Mix", std::string("a PCM read is pending")),
              "Undo unavailable \xe2\x80\x94 a PCM read is pending");
    EXPECT_EQ(undoMenuTitle(false, "Mix", std::string()), "Undo Mix");
    EXPECT_EQ(redoMenuTitle(""), "Redo");
    EXPECT_EQ(redoMenuTitle("Size"), "Redo Size");
    EXPECT_EQ(undoMenuHelp(std::nullopt), "Undo the last editor action");
    EXPECT_EQ(undoMenuHelp(std::string("busy")), "busy");
}

// Connects the alert to a fake session and a manual queue. In place of a file panel, a callback
// records the proposed name and answers at once with the chosen path, so a save runs to its end
// inside answer.
struct RecoveryFixture : ::testing::Test {
    ManualMainQueue queue;
    testsupport::ScratchFolder folder;
    std::shared_ptr<FakeEditorSessionView> session = std::make_shared<FakeEditorSessionView>();
    // Empty stands for a cancelled panel, a path for a confirmed one.
    std::optional<std::filesystem::path> chosen;
    std::string proposed;
    // Declared last because its initialiser uses queue and session. Members are destroyed in
    // reverse order, so the alert goes before the objects it was given.
    std::unique_ptr<PCMStateRecoveryAlert> alert = std::make_unique<PCMStateRecoveryAlert>(
        queue, session, [this](const std::string& name, const std::filesystem::path&, auto done) {
            proposed = name;
            done(chosen);
        });

    PCMStateRecovery offer(PCMStateRecovery::Reason reason, bool edited)
    {
        PCMStateRecovery r;
        r.id = UUID::random();
        r.reason = reason;
        r.effect = VOR91Emulator::makeEffect("  A/B:C ");
        r.baseline = r.effect;
        // The baseline was copied beforehand, so flipping one bit here makes the effect differ
        // from it. Without this step the two are equal and the sound counts as unedited.
        if (edited)
            r.effect.type1Parameters.at(0).lowByte ^= 1;
        session->recovery = r;
        return r;
    }
    std::vector<std::string> titles(const PCMStateRecovery& r) const
    {
        std::vector<std::string> list;
        for (const auto& b : alert->buttons(r))
            list.push_back(b.title);
        return list;
    }
};

TEST_F(RecoveryFixture, ButtonsDependOnTheReasonAndOnWhetherTheSoundWasEdited)
{
    using Reason = PCMStateRecovery::Reason;
    auto same = offer(Reason::differs, false);
    EXPECT_EQ(titles(same), (std::vector<std::string>{"Restore to PCM", "Keep PCM State"}));
    EXPECT_EQ(alert->buttons(same).back().role, PCMStateRecoveryAlert::Role::cancel);
    auto offline = offer(Reason::offlineSound, true);
    EXPECT_EQ(titles(offline), (std::vector<std::string>{"Restore to PCM", "Save as Native Preset\xe2\x80\xa6",
                                                         "Keep PCM State", "Keep in Editor"}));
    // For an offline sound, keeping the PCM's state gives up the offline changes, so that button
    // is destructive and the cancel role moves to Keep in Editor.
    EXPECT_EQ(alert->buttons(offline)[2].role, PCMStateRecoveryAlert::Role::destructive);
    EXPECT_EQ(alert->buttons(offline)[3].role, PCMStateRecoveryAlert::Role::cancel);
    EXPECT_TRUE(alert->buttons(offline)[0].isDefault);
    EXPECT_EQ(PCMStateRecoveryAlert::title(Reason::launched), "VOR 91 no longer holds your edited sound");
    EXPECT_EQ(PCMStateRecoveryAlert::title(Reason::offlineSound), "VOR 91 doesn't have your offline changes");
    EXPECT_EQ(PCMStateRecoveryAlert::title(Reason::differs), "VOR 91 holds another sound than the editor");
}

TEST_F(RecoveryFixture, AnOfferIsAskedOnceAndClosingKeepsTheDeviceStateHalfASecondLater)
{
    using Reason = PCMStateRecovery::Reason;
    const auto first = offer(Reason::reconnected, true);
    ASSERT_EQ(alert->presented(), first);
    alert->answer(first, "Restore to PCM");
    EXPECT_FALSE(alert->presented());
    EXPECT_EQ(session->calls, std::vector<std::string>{"restore"});
    // 0.49 and 0.01 add up to the half second: the follow-up call must not come before it and must
    // be there once it is reached.
    queue.advance(0.49);
    EXPECT_EQ(session->calls.size(), 1u);
    queue.advance(0.01);
    EXPECT_EQ(session->calls, (std::vector<std::string>{"restore", "keepPCMState"}));

    // A new offer is asked again; closing it without a button keeps the offline sound.
    const auto second = offer(Reason::offlineSound, true);
    EXPECT_EQ(alert->presented(), second);
    session->calls.clear();
    // An empty answer stands for closing without a button. For this reason it ends in
    // keepOfflineSound, where the reconnected offer above ended in keepPCMState.
    alert->answer(second, std::nullopt);
    queue.advance(0.5);
    EXPECT_EQ(session->calls, std::vector<std::string>{"keepOfflineSound"});
}

TEST_F(RecoveryFixture, SavingWritesTheNativePresetOrOffersAgain)
{
    const auto r = offer(PCMStateRecovery::Reason::differs, true);
    session->presetsFolder = folder.path();
    PCM91NativePreset preset;
    preset.name = "  A/B:C ";
    preset.effect = r.effect;
    session->recoveryDocument = NativePresetFileDocument{preset};

    // Cancelled: offered again.
    alert->answer(r, "Save as Native Preset\xe2\x80\xa6");
    EXPECT_EQ(proposed, "A-B-C.pcm91native");
    // The offer is dismissed before the path is asked for. Since chosen is still empty, it is then
    // offered again and no save is logged.
    EXPECT_EQ(session->calls, (std::vector<std::string>{"dismiss", "reoffer"}));

    // A name in another case keeps it; the preset takes the name before the extension.
    session->calls.clear();
    chosen = folder.path() / "Mine.PCM91NATIVE";
    alert->answer(r, "Save as Native Preset\xe2\x80\xa6");
    EXPECT_EQ(session->calls, (std::vector<std::string>{"dismiss", "saved Mine.PCM91NATIVE"}));
    std::error_code error;
    const auto bytes = readFileBytes(*chosen, error);
    ASSERT_TRUE(bytes) << error.message();
    EXPECT_EQ(NativePresetFileDocument::decodePreset(*bytes).name, "Mine");

    // Another extension stays part of the name.
    EXPECT_EQ(PCMStateRecoveryAlert::withNativeExtension("/x/Mine.txt"), "/x/Mine.txt.pcm91native");
    EXPECT_EQ(PCMStateRecoveryAlert::proposedFileName("   "), "Edited Sound.pcm91native");

    // Without a factory starting point there is no panel at all.
    session->calls.clear();
    // A save needs this document. When it is missing, answer stops before both the panel and the
    // dismissal, so the proposed name and the call log stay empty.
    session->recoveryDocument.reset();
    proposed.clear();
    alert->answer(r, "Save as Native Preset\xe2\x80\xa6");
    EXPECT_TRUE(proposed.empty());
    EXPECT_TRUE(session->calls.empty());
}

TEST(DeviceMapInfoContent, AVerifiedMapShowsItsBoxesAnUnavailableOneItsReason)
{
    testsupport::ScratchFolder folder;
    testsupport::SyntheticDeviceMap synthetic;
    const auto map = synthetic.load(folder.path() / "map");
    ASSERT_TRUE(map && map->document());
    const auto info = DeviceMapInfoContent::of(*map);
    EXPECT_TRUE(info.verified);
    EXPECT_EQ(info.header, "Device map verified");
    EXPECT_FALSE(info.reason);
    // Rows are addressed by position, so adding or moving one shifts the indices 5 and 9 used
    // below.
    ASSERT_EQ(info.coverage.size(), 11u);
    EXPECT_TRUE(info.coverage[5].isDivider);
    const auto& counts = map->document()->counts;
    EXPECT_EQ(info.coverage[9].value,
              DeviceMapInfoContent::grouped(counts.dependentWithTable + counts.dependentWithoutTable));
    EXPECT_EQ(info.provenance[3].label, "Load and SHA-256 verification");
    // The measured time varies from run to run, so only its unit is checked.
    EXPECT_NE(info.provenance[3].value.find(" ms"), std::string::npos);
    EXPECT_TRUE(info.provenance.back().isDivider);
    EXPECT_EQ(info.sources.size(), map->document()->provenance.sources.size());

    // Nothing was written at this path in the scratch folder, so the search finds no map. The
    // loader still returns an object, and its content carries a reason in place of the tables.
    const auto missing = DeviceMap::loadFromResourceBundle(DeviceMapResourceSearch{{folder.path() / "bin" / "app"}});
    const auto none = DeviceMapInfoContent::of(*missing);
    EXPECT_FALSE(none.verified);
    EXPECT_EQ(none.header, "Device map unavailable");
    ASSERT_TRUE(none.reason);
    EXPECT_EQ(none.reason->rfind("The device map is unavailable", 0), 0u) << *none.reason;
    EXPECT_TRUE(none.coverage.empty() && none.dedup.empty() && none.provenance.empty());

    struct Case {
        long long n;
        const char* text;
    };
    // The cases lie on both sides of the first separator: 999 stays bare and 1000 gains a comma.
    for (const auto c : {Case{0, "0"}, Case{999, "999"}, Case{1000, "1,000"}, Case{1234567, "1,234,567"}})
        EXPECT_EQ(DeviceMapInfoContent::grouped(c.n), c.text);
}

} // namespace
} // namespace ostrel
