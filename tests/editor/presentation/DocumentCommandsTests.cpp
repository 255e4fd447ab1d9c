/*
 * Plays the window's document commands from the menu call to the file on disk. A command opens a
 * scripted panel, the test answers it with a path or a cancel, and the outcome is read from the
 * written bytes, the fake session's status, error and call list, and the events the window's hooks
 * recorded. Questions to the user are kept as closures, so a test can look at the state before and
 * after the user agrees. Files live in a scratch folder that serves as the library root.
 */
#include "FakeEditorSessionView.h"
#include "ScriptedPanels.h"

#include "devicemap/ScratchFolder.h"
#include "editor/documents/NativePresetFileDocument.h"
#include "editor/documents/OfflineProjectFileDocument.h"
#include "editor/presentation/ContentViewDocuments.h"
#include "emulator/VOR91Emulator.h"
#include "platform/FileIO.h"
#include "protocol/PCM91SysEx.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using presentationtest::FakeEditorSessionView;
using presentationtest::ScriptedPanels;

// Holds the session, the queue and the panels as long as the documents object that works with
// them. A test arranges the session, calls a command, answers the panel and then reads events and
// session.
struct DocumentsFixture : ::testing::Test {
    testsupport::ScratchFolder home;
    ManualMainQueue queue;
    std::shared_ptr<FakeEditorSessionView> session = std::make_shared<FakeEditorSessionView>();
    std::shared_ptr<ScriptedPanels> panels = std::make_shared<ScriptedPanels>();
    std::vector<std::string> events; // what the window was asked to do
    // Replacing a file and reloading from the device both leave their closure here, so one call
    // stands for the user's yes to either question. A newer question overwrites an older one.
    std::function<void()> pendingReplace; // the answer the window would give on confirmation
    std::unique_ptr<ContentViewDocuments> documents;

    // The library root is set before the documents object is built. The hooks only record what the
    // window would do, and none of them answers a question by itself.
    void SetUp() override
    {
        session->libraryRoot = home.path();
        ContentViewDocuments::Hooks hooks;
        hooks.select = [this](AppSection section) { events.push_back("select " + std::string(rawValue(section))); };
        hooks.resetTempoMemory = [this] { events.push_back("reset tempo"); };
        hooks.askToReplace = [this](const fs::path& file, std::function<void()> replace) {
            events.push_back("replace? " + file.filename().string());
            pendingReplace = std::move(replace);
        };
        hooks.askToReload = [this](const std::string& informative, std::function<void()> reload) {
            events.push_back("reload? " + informative);
            pendingReplace = std::move(reload);
        };
        hooks.reveal = [this](const fs::path& folder) -> std::optional<std::string> {
            events.push_back("reveal " + folder.filename().string());
            return std::nullopt;
        };
        hooks.chooseDump = [this](PendingDumpImport pending) {
            events.push_back("choose " + pending.filename + " " + std::to_string(pending.dumps.size()));
        };
        // The clock is fixed because the proposed names of backups and projects contain the date.
        // This moment lies well inside 2026, so the prefixes ending in 2026- hold in any time
        // zone.
        hooks.now = [] { return TimePoint(std::chrono::seconds(1'788'000'000)); };
        documents = std::make_unique<ContentViewDocuments>(session, queue, panels, std::move(hooks));
    }

    // A file that is missing or cannot be read gives an empty list, just like an empty file. A
    // check for not empty therefore proves that something was written.
    std::vector<uint8_t> bytesOf(const fs::path& file)
    {
        std::error_code error;
        return readFileBytes(file, error).value_or(std::vector<uint8_t>{});
    }
};

// The effect is always named Edited, unlike the preset itself, so a proposed file name shows which
// of the two names it came from.
PCM91NativePreset nativePreset(const std::string& name)
{
    PCM91NativePreset preset;
    preset.name = name;
    preset.baseFactoryBank = 1;
    preset.baseFactoryProgram = 3;
    preset.effect = VOR91Emulator::makeEffect("Edited");
    return preset;
}

TEST_F(DocumentsFixture, SavesProposeTheirNamesRepairTheChosenOneAndReportTheWrite)
{
    // Names made of blanks are no use as file names, so the offline preset is proposed as PCM91
    // Preset.
    session->effectValue = VOR91Emulator::makeEffect("   ");
    session->offlinePreset = PresetFileDocument{{1, {}, {}, PCMProductID::pcm91, VOR91Emulator::makeEffect("   ")}};
    // The known factory location is what lets saveNativePreset make a native preset; without it
    // the command offers the offline preset instead.
    session->soundLocation = PCMLibraryPreset{1, 3, "Hall"};
    // The slash and the colon cannot stay in the file name: A/B:C is proposed as A-B-C.
    session->nativePreset = NativePresetFileDocument{nativePreset("A/B:C")};
    session->backup = SnapshotFileDocument{};
    session->project.deviceID = 3;

    struct Case {
        // A pointer to the member function lets one loop run the different save commands through
        // the same steps.
        void (ContentViewDocuments::*save)();
        std::string title;
        std::string proposed;    // the prefix of the proposed file name
        std::string folder;
        std::string typed;       // what the user types
        std::string written;     // the file written
        std::string status;
    };
    // An accepted extension is kept as typed, whatever its case, as with plain.json and
    // Mine.PCM91NATIVE. Any other ending counts as part of the name and the right extension is
    // added behind it, so notes.txt becomes notes.txt.pcm91native. The project's status names the
    // project without its extension, unlike the others.
    const Case cases[] = {
        {&ContentViewDocuments::saveOfflinePreset, "Save Offline Preset", "PCM91 Preset.pcm91preset", "Offline Presets",
         "blank", "blank.pcm91preset", "Saved offline preset to blank.pcm91preset."},
        {&ContentViewDocuments::saveOfflinePreset, "Save Offline Preset", "PCM91 Preset.pcm91preset", "Offline Presets",
         "plain.json", "plain.json", "Saved offline preset to plain.json."},
        {&ContentViewDocuments::saveNativePreset, "Save as Native Preset", "A-B-C.pcm91native", "Native Presets",
         "Mine.PCM91NATIVE", "Mine.PCM91NATIVE", "Saved Native Preset to Mine.PCM91NATIVE."},
        {&ContentViewDocuments::saveNativePreset, "Save as Native Preset", "A-B-C.pcm91native", "Native Presets",
         "notes.txt", "notes.txt.pcm91native", "Saved Native Preset to notes.txt.pcm91native."},
        {&ContentViewDocuments::savePCMBackup, "Save PCM Backup", "VOR 91 Backup 2026-", "PCM Backups", "whole",
         "whole.pcm91backup", "Saved PCM Backup to whole.pcm91backup."},
        {&ContentViewDocuments::saveOfflineProject, "Save Offline Project", "VOR 91 Project 2026-", "Offline Projects",
         "Gig", "Gig.pcm91project", "Saved Offline Project Gig."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        (documents.get()->*c.save)();
        ASSERT_TRUE(panels->open);
        EXPECT_EQ(panels->open->title, c.title);
        EXPECT_TRUE(panels->open->save);
        EXPECT_EQ(panels->open->start.parent_path(), home.path() / c.folder);
        // Searching backwards from position 0 can only match at the start, so this tests for a
        // prefix. That is needed for the names that go on with a date.
        EXPECT_EQ(panels->open->start.filename().string().rfind(c.proposed, 0), 0u) << panels->open->start;
        const auto folder = panels->open->start.parent_path();
        panels->answer(folder / c.typed);
        EXPECT_FALSE(bytesOf(folder / c.written).empty());
        EXPECT_EQ(session->readStatus(), c.status);
    }
    // A name typed in the panel becomes the Native Preset's own name; the library lists it.
    EXPECT_EQ(NativePresetFileDocument::decodePreset(bytesOf(home.path() / "Native Presets" / "Mine.PCM91NATIVE")).name,
              "Mine");
    EXPECT_EQ(NativePresetFileDocument::decodePreset(bytesOf(home.path() / "Native Presets" / "notes.txt.pcm91native"))
                  .name,
              "notes.txt");
    // Two of the cases save a native preset, and each save has the session scan the folder once.
    EXPECT_EQ(std::count(session->calls.begin(), session->calls.end(), "scanNativePresetFolder"), 2);
    EXPECT_EQ(OfflineProjectFileDocument::decodeProject(bytesOf(home.path() / "Offline Projects" / "Gig.pcm91project"))
                  .deviceID,
              3);
    // None of the typed names led to an existing file, so the window was never asked to replace
    // one.
    EXPECT_TRUE(events.empty());
}

// However long the sound's name, the proposed file is one the disk takes: the name gives way at its
// end, never inside a character, and the proposal saves as it stands.
TEST_F(DocumentsFixture, ALongNameProposesAFileNameTheDiskTakes)
{
    const std::string emoji = "\xF0\x9F\x8E\xB9"; // four bytes
    // The extension .pcm91native takes 12 bytes, so 243 bytes of name make a file name of 255. Of
    // the two-byte letters 121 fit, as 242 bytes, while one more would end at 244. The emoji would
    // run from 241 to 245, so it is dropped whole.
    const struct {
        std::string name;
        std::string kept; // what of the name the file name keeps
    } cases[] = {
        {std::string(300, 'a'), std::string(243, 'a')},
        {[] { std::string e; for (int i = 0; i < 150; ++i) e += "\xC3\xA9"; return e; }(),
         [] { std::string e; for (int i = 0; i < 121; ++i) e += "\xC3\xA9"; return e; }()},
        {std::string(241, 'a') + emoji + "tail", std::string(241, 'a')},   // the emoji would end past the limit
        {std::string(242, 'a') + " " + std::string(50, 'b'), std::string(242, 'a')}, // no blank at the end
        {std::string(243, 'a'), std::string(243, 'a')},                    // exactly fits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.size());
        session->nativePreset = NativePresetFileDocument{nativePreset(c.name)};
        documents->saveNativePreset();
        ASSERT_TRUE(panels->open);
        const auto proposed = panels->open->start;
        EXPECT_EQ(proposed.filename().string(), c.kept + ".pcm91native");
        // The limit counts bytes, not characters, which is why the cases mix letters of one, two
        // and four bytes.
        EXPECT_LE(proposed.filename().string().size(), fileNameByteLimit);
        // The proposal is sent back unchanged, as when the user just confirms the panel.
        panels->answer(proposed);
        EXPECT_FALSE(bytesOf(proposed).empty());
        EXPECT_EQ(session->readStatus(), "Saved Native Preset to " + proposed.filename().string() + ".");
        // The first and the last case propose the same name. Without the removal the file of the
        // first would satisfy the check for the last, even if nothing had been written.
        fs::remove(proposed);
    }
}

TEST_F(DocumentsFixture, ASoundWithoutAFactoryStartIsSavedWholeAndOnlyAChangedSoundCountsAsSaved)
{
    const auto loaded = VOR91Emulator::makeEffect("Loaded");
    session->effectValue = loaded;
    // The baseline is what the saved sound is compared with to decide whether it counts as a saved
    // change.
    session->baseline = loaded;
    session->offlinePreset = PresetFileDocument{{1, {}, {}, PCMProductID::pcm91, loaded}};
    // This preset is on offer but must not be used, since the session has no factory location for
    // the sound.
    session->nativePreset = NativePresetFileDocument{nativePreset("Never")};

    // No known starting point: Save Native Preset offers the offline preset instead.
    documents->saveNativePreset();
    ASSERT_TRUE(panels->open);
    EXPECT_EQ(panels->open->title, "Save Offline Preset");
    panels->answer(home.path() / "same");
    // The file holds the loaded sound itself: the sound is not marked as saved.
    EXPECT_FALSE(session->savedModified);

    // Only the effect inside the offline preset is changed; the session's current effect stays as
    // loaded. The sound marked as saved is thus the one that went into the file.
    auto edited = loaded;
    edited.name = "Edited";
    session->offlinePreset->preset.effect = edited;
    documents->saveOfflinePreset();
    panels->answer(home.path() / "edited");
    EXPECT_EQ(session->savedModified, edited);
}

TEST_F(DocumentsFixture, ARepairedNameThatExistsIsReplacedOnlyAfterTheUserAgrees)
{
    // With a location set, the command stays a native save and does not turn into an offline one.
    session->soundLocation = PCMLibraryPreset{1, 3, "Hall"};
    session->nativePreset = NativePresetFileDocument{nativePreset("Take")};
    const auto existing = home.path() / "Native Presets" / "Take.pcm91native";
    // The write returns an error code, so false means that it succeeded.
    ASSERT_FALSE(writeFileAtomically(existing, std::string_view("old")));

    documents->saveNativePreset();
    // The user typed Take, a name that does not exist, so a panel that looks at the typed path has
    // nothing to warn about. The clash with Take.pcm91native appears only after the extension is
    // added, and so the command itself has to ask.
    panels->answer(home.path() / "Native Presets" / "Take");
    EXPECT_EQ(events, (std::vector<std::string>{"replace? Take.pcm91native"}));
    EXPECT_EQ(bytesOf(existing), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_FALSE(session->readStatus());
    // Until this call the old bytes are in place and no status is set; the closure does both the
    // write and the report.
    pendingReplace();
    EXPECT_EQ(NativePresetFileDocument::decodePreset(bytesOf(existing)).name, "Take");
    EXPECT_EQ(session->readStatus(), "Saved Native Preset to Take.pcm91native.");
}

TEST_F(DocumentsFixture, OpenedFilesReachTheSessionAndUnreadableOnesChangeNothing)
{
    const auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        const auto file = home.path() / name;
        EXPECT_FALSE(writeFileAtomically(file, bytes));
        return file;
    };
    // These are 8 bytes, the number that reappears in the session call for the file that is not a
    // backup.
    const std::vector<uint8_t> junk{'n', 'o', 't', ' ', 'j', 's', 'o', 'n'};
    const auto preset = write("Room.pcm91preset",
                              PresetFileDocument::encodePreset({1, {}, {}, PCMProductID::pcm91, VOR91Emulator::makeEffect("Room")}));
    const auto backup = write("All.pcm91backup", SnapshotFileDocument::encodeSnapshot(PCM91Snapshot{}));
    const auto project = write("Gig.pcm91project", OfflineProjectFileDocument::encodeProject(PCM91OfflineProject{}));
    const auto bad = write("bad.json", junk);

    struct Case {
        void (ContentViewDocuments::*open)();
        std::string title;
        fs::path file;
        std::vector<std::string> calls;
        std::vector<std::string> events;
        // A question mark stands for an error whose wording is left open; any other text must be
        // the start of the message.
        std::string errorPrefix; // empty: no error
    };
    // A readable file resets the tempo memory and selects a section, while a preset or project
    // that cannot be decoded stops before the session. The backup command differs: it passes on
    // any bytes it could read, so the bad file still reaches the session, and only the missing one
    // ends in an error.
    const Case cases[] = {
        {&ContentViewDocuments::openOfflinePreset, "Open Offline Preset", preset, {"openOfflinePreset Room"},
         {"reset tempo", "select Edit"}, ""},
        {&ContentViewDocuments::openOfflinePreset, "Open Offline Preset", bad, {}, {}, "?"},
        {&ContentViewDocuments::openPCMBackup, "Open PCM Backup", backup,
         {"openBackupOrSnapshotSet " + std::to_string(bytesOf(backup).size())}, {"reset tempo", "select Library"}, ""},
        // Not a backup: the session decides whether it is a snapshot set; the tempo memory stays.
        {&ContentViewDocuments::openPCMBackup, "Open PCM Backup", bad, {"openBackupOrSnapshotSet 8"},
         {"select Library"}, ""},
        {&ContentViewDocuments::openPCMBackup, "Open PCM Backup", home.path() / "gone.pcm91backup", {}, {},
         "PCM Backup could not be opened: "},
        {&ContentViewDocuments::openOfflineProject, "Open Offline Project", project, {"openOfflineProject Gig"},
         {"reset tempo", "select Edit"}, ""},
        {&ContentViewDocuments::openOfflineProject, "Open Offline Project", bad, {}, {},
         "Offline Project could not be opened: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        // Calls, events and error are cleared for each case, so a failing case cannot be hidden by
        // what the one before it left.
        session->calls.clear();
        events.clear();
        session->errorTextValue = std::nullopt;
        (documents.get()->*c.open)();
        ASSERT_TRUE(panels->open);
        EXPECT_EQ(panels->open->title, c.title);
        EXPECT_FALSE(panels->open->save);
        panels->answer(c.file);
        EXPECT_EQ(session->calls, c.calls);
        EXPECT_EQ(events, c.events);
        if (c.errorPrefix.empty()) {
            EXPECT_FALSE(session->errorText());
        } else {
            ASSERT_TRUE(session->errorText());
            if (c.errorPrefix != "?") {
                EXPECT_EQ(session->errorText()->rfind(c.errorPrefix, 0), 0u) << *session->errorText();
            }
            // The message has to be longer than its prefix, so that a reason really follows it.
            EXPECT_GT(session->errorText()->size(), c.errorPrefix.size());
        }
    }
    // Cancelling a panel does nothing.
    session->calls.clear();
    documents->openOfflineProject();
    panels->answer(std::nullopt);
    EXPECT_TRUE(session->calls.empty());
}

TEST_F(DocumentsFixture, ANativePresetOpensAfterTheMenuClosedAndShowsTheEditorOnceItsSoundIsIn)
{
    const auto file = home.path() / "Native Presets" / "Hall.pcm91native";
    ASSERT_FALSE(writeFileAtomically(file, NativePresetFileDocument::encodePreset(nativePreset("Hall"))));
    documents->scheduleNativePresetOpen();
    // After 0.19 seconds nothing has opened, and at 0.21 seconds in total the panel is there, so
    // the delay lies between the two.
    queue.advance(0.19);
    EXPECT_FALSE(panels->open);
    queue.advance(0.02);
    ASSERT_TRUE(panels->open);
    EXPECT_EQ(panels->open->title, "Open Native Preset");
    EXPECT_EQ(panels->open->start, home.path() / "Native Presets");
    panels->answer(file);
    // The preset has been handed to the session, but its sound is not in yet, so the window must
    // not switch. The session's callback below is what resets the tempo memory and selects the
    // editor.
    EXPECT_EQ(session->calls, (std::vector<std::string>{"openNativePreset Hall"}));
    EXPECT_TRUE(events.empty());
    session->nativePresetOpened();
    EXPECT_EQ(events, (std::vector<std::string>{"reset tempo", "select Edit"}));
}

TEST_F(DocumentsFixture, FoldersThatCannotBeMadeStopThePanelOrMoveItsStart)
{
    session->effectValue = VOR91Emulator::makeEffect("Room");
    session->offlinePreset = PresetFileDocument{{1, {}, {}, PCMProductID::pcm91, VOR91Emulator::makeEffect("Room")}};
    // Every folder fails at once, which shows that the commands deal with it differently: the
    // offline presets command and the folder command stop with an error, while the backup and
    // project commands still open their panels.
    session->failingFolders = {DocumentFolder::offlinePresets, DocumentFolder::nativePresets,
                               DocumentFolder::pcmBackups, DocumentFolder::offlineProjects};

    documents->openOfflinePreset();
    EXPECT_FALSE(panels->open);
    EXPECT_EQ(session->errorText(), ContentViewDocuments::offlinePresetsFolderError);
    // The error is wiped so that the next check sees the one from showing the folder and not the
    // one from the panel.
    session->errorTextValue = std::nullopt;
    documents->showNativePresetsFolder();
    EXPECT_FALSE(panels->open);
    ASSERT_TRUE(session->errorText());
    EXPECT_TRUE(events.empty());

    // The backup panel starts in the library itself; the project panel where the toolkit likes.
    documents->openPCMBackup();
    ASSERT_TRUE(panels->open);
    EXPECT_EQ(panels->open->start, home.path() / "");
    panels->answer(std::nullopt);
    documents->openOfflineProject();
    ASSERT_TRUE(panels->open);
    EXPECT_TRUE(panels->open->start.empty());
    panels->answer(std::nullopt);

    // A failure is not remembered: once the folder can be made, the same command reveals it.
    session->failingFolders.clear();
    documents->showNativePresetsFolder();
    EXPECT_EQ(events, (std::vector<std::string>{"reveal Native Presets"}));
}

// The export proposes the sound's name, gives a typed name its .syx, asks before a repaired name
// replaces another file, and says what went wrong when nothing could be written.
TEST_F(DocumentsFixture, TheSysExExportRepairsTheNameAsksBeforeReplacingAndReportsTheWrite)
{
    session->effectValue = VOR91Emulator::makeEffect("A/B:C");
    // The file must later hold exactly these bytes, so the export may neither add nor change
    // anything.
    session->exportBytes = {0xF0, 0x06, 0x11, 0xF7};
    session->presetsFolder = home.path() / "Native Presets";
    // Two obstacles are set up: a file that a repaired name will run into, and a folder that
    // already has the name of an export file.
    ASSERT_FALSE(writeFileAtomically(home.path() / "taken.syx", std::string_view("old")));
    fs::create_directories(home.path() / "folder.syx");

    const std::string written = "Exported byte-exact Current Edit Buffer to ";
    struct Case {
        std::string typed;
        std::string file;                 // the file the bytes go to
        std::vector<std::string> events;  // what the window was asked
        std::string status;               // empty: none
        std::string error;                // the error text's start; empty: none
    };
    // Loud.SYX keeps its spelling and notes.txt gets .syx added behind it. For taken the repaired
    // name exists, so the question comes first. The name folder.syx needs no repair, so no
    // question is asked and the write itself fails.
    const Case cases[] = {
        {"plain", "plain.syx", {}, written + "plain.syx.", ""},
        {"Loud.SYX", "Loud.SYX", {}, written + "Loud.SYX.", ""},
        {"notes.txt", "notes.txt.syx", {}, written + "notes.txt.syx.", ""},
        {"taken", "taken.syx", {"replace? taken.syx"}, written + "taken.syx.", ""},
        {"folder.syx", "folder.syx", {}, "", "SysEx export failed: "}, // a folder of that name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        events.clear();
        session->readStatusValue = std::nullopt;
        session->errorTextValue = std::nullopt;
        documents->exportCurrentEffectAsSysEx();
        ASSERT_TRUE(panels->open);
        EXPECT_EQ(panels->open->title, "Export Current Effect as Standard SysEx");
        EXPECT_TRUE(panels->open->save);
        EXPECT_EQ(panels->open->start, home.path() / "A-B-C.syx");
        EXPECT_EQ(panels->open->patterns, "*.syx");
        panels->answer(home.path() / c.typed);
        EXPECT_EQ(events, c.events);
        if (!c.events.empty()) {
            // Nothing is written before the user agrees.
            EXPECT_EQ(bytesOf(home.path() / c.file), (std::vector<uint8_t>{'o', 'l', 'd'}));
            EXPECT_FALSE(session->readStatus());
            // The user's yes runs the kept closure, and the status and bytes checked below come
            // from it.
            pendingReplace();
        }
        EXPECT_EQ(session->readStatus().value_or(""), c.status);
        if (c.error.empty()) {
            EXPECT_FALSE(session->errorText());
            EXPECT_EQ(bytesOf(home.path() / c.file), session->exportBytes);
        } else {
            ASSERT_TRUE(session->errorText());
            // The error has to begin with the given text and, by the next check, go on with a
            // reason.
            EXPECT_EQ(session->errorText()->rfind(c.error, 0), 0u) << *session->errorText();
            EXPECT_GT(session->errorText()->size(), c.error.size());
        }
    }

    // A sound the session cannot export opens no panel and says why.
    session->errorTextValue = std::nullopt;
    // The session refuses before a file is chosen, so its reason is put behind the same prefix
    // that a failed write uses.
    session->exportFailure = "No effect is loaded.";
    documents->exportCurrentEffectAsSysEx();
    EXPECT_FALSE(panels->open);
    EXPECT_EQ(session->errorText(), "SysEx export failed: No effect is loaded.");
}

// An imported file's dumps go to the window for the user's choice; a file that holds none, or
// cannot be read, says so after "Dump import failed: " and offers nothing.
TEST_F(DocumentsFixture, AnImportedFilesDumpsAreOfferedAndAFileWithoutOneSaysWhy)
{
    const auto dump = PCM91SysEx::singleEffectDump(VOR91Emulator::makeEffect("Cathedral"), 0, PCMProductID::pcm91, 127, 127);
    const auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        const auto file = home.path() / name;
        EXPECT_FALSE(writeFileAtomically(file, bytes));
        return file;
    };
    const auto whole = write("Hall.syx", dump);
    // The first half of the dump lacks its end, so the file holds no complete dump to offer.
    const auto cut = write("cut.syx", std::vector<uint8_t>(dump.begin(), dump.begin() + long(dump.size() / 2)));
    // These are the same complete bytes as in Hall.syx under another extension. The import fails
    // all the same, so the name is judged too and not just the content.
    const auto text = write("notes.txt", dump);

    struct Case {
        fs::path file;
        std::vector<std::string> events;
        bool fails;
    };
    // The number after the file name counts the dumps found, here the single one written above.
    // The three failing files offer nothing, each for its own reason: cut short, wrong extension,
    // not there.
    const Case cases[] = {
        {whole, {"choose Hall.syx 1"}, false},
        {cut, {}, true},
        {text, {}, true},
        {home.path() / "gone.syx", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        events.clear();
        session->errorTextValue = std::nullopt;
        documents->importDump();
        ASSERT_TRUE(panels->open);
        EXPECT_EQ(panels->open->title, "Import PCM 90/91 SysEx or MIDI Dump");
        EXPECT_FALSE(panels->open->save);
        // Dumps are the user's files: the panel starts in the documents folder.
        EXPECT_EQ(panels->open->start, home.path());
        panels->answer(c.file);
        EXPECT_EQ(events, c.events);
        EXPECT_TRUE(session->calls.empty()) << "nothing is opened before the user chooses";
        if (c.fails) {
            ASSERT_TRUE(session->errorText());
            // The prefix is shared by the different failures, so the length check that follows
            // makes sure that each of them also gives a reason.
            EXPECT_EQ(session->errorText()->rfind("Dump import failed: ", 0), 0u) << *session->errorText();
            EXPECT_GT(session->errorText()->size(), std::string("Dump import failed: ").size());
        } else {
            EXPECT_FALSE(session->errorText());
        }
    }
}

TEST_F(DocumentsFixture, ReloadFromPCMReadsAtOnceAsksOrRefusesAsTheSoundAndRouteRequire)
{
    // The flags describe the session at the moment of the command, in the order in which they are
    // set below, and the outcome is what the user would notice first.
    struct Case {
        bool reading, source, destination, live, awaitsSend, offline, dirty;
        std::string outcome;
    };
    const std::string ask = "reload? ";
    // A read in progress wins over everything else, and then both a source and a destination are
    // needed. Live editing reads at once even with changes, and so does an unchanged sound without
    // live editing. Changes without live editing bring a question, as does a sound that still
    // awaits sending, even an unchanged one. The last case shows that offline outweighs live: it
    // asks with the text for live editing being off.
    const Case cases[] = {
        {true, true, true, true, false, false, false, "nothing"},
        {false, true, false, true, false, false, false, "needs route"},
        {false, false, true, true, false, false, false, "needs route"},
        {false, true, true, true, false, false, true, "readPCM"}, // live: the device has every change
        {false, true, true, false, false, false, false, "readPCM"},
        {false, true, true, false, false, false, true, ask + ContentViewDocuments::reloadLiveEditOffText},
        {false, true, true, true, true, false, false, ask + ContentViewDocuments::reloadOfflineSoundText},
        {false, true, true, true, false, true, true, ask + ContentViewDocuments::reloadLiveEditOffText},
    };
    session->effectValue = VOR91Emulator::makeEffect("Room");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outcome);
        session->calls.clear();
        events.clear();
        session->readStatusValue = std::nullopt;
        session->reading = c.reading;
        // An empty choice takes the port away again, which matters because the transport is shared
        // by all the cases of this loop.
        session->fakeTransport->selectSource(c.source ? std::optional<std::string>("in") : std::nullopt);
        session->fakeTransport->selectDestination(c.destination ? std::optional<std::string>("out") : std::nullopt);
        session->live = c.live;
        session->awaitsSend = c.awaitsSend;
        session->offline = c.offline;
        session->dirty = c.dirty;
        documents->reloadFromPCM();
        // The outcome is reduced to one text: a question counts first, then a session call, then
        // the refusal in the status. If none of them happened it stays at nothing.
        std::string outcome = "nothing";
        if (!events.empty())
            outcome = events.front();
        else if (!session->calls.empty())
            outcome = session->calls.front();
        else if (session->readStatus() == ContentViewDocuments::reloadNeedsRouteText)
            outcome = "needs route";
        EXPECT_EQ(outcome, c.outcome);
        if (!events.empty()) {
            // Only the confirming answer reads.
            EXPECT_TRUE(session->calls.empty());
            // The reload question keeps its closure in the same place as the replace question, so
            // this is the user's yes to the reload.
            pendingReplace();
            EXPECT_EQ(session->calls, (std::vector<std::string>{"readPCM"}));
        }
    }
}

} // namespace
} // namespace ostrel
