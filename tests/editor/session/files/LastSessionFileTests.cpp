/*
 * Drives the last session's file through fakes, with a temporary folder for each fixture, and
 * checks when it is written and what becomes of a file found at start. On the write path a change
 * reaches editorMayHaveChanged(), the fake clock's advance() lets the delay run out, and the
 * context counts the write. On the read path restore() either hands the record to the editor,
 * which notes its set name in `applied`, or moves the file aside under another name. The set name
 * stands for the whole session content, so a new name is a change and the same name is none.
 */
#include "../FakeSessionContext.h"
#include "FakeFilesHost.h"

#include "editor/session/files/LastSessionFile.h"
#include "files/KeptFileDamages.h"
#include "platform/FileIO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace ostrel {
namespace {

namespace fs = std::filesystem;

// Members are built in the order they are declared, and `file` needs the folder, the context and
// the editor, so it has to stay last. Each fixture gets its own folder, which lets one test hold
// several side by side.
struct Fixture {
    fs::path folder = makeFolder();
    FakeSessionContext context;
    FakeFilesHost editor;
    LastSessionFile file{context, editor, folder / "Last Session.json"};

    Fixture() { context.writesToDisk = true; }

    static fs::path makeFolder()
    {
        // mkdtemp replaces the six X characters in the buffer it is given, so the template has to
        // be a writable string and not a literal.
        std::string name = (fs::temp_directory_path() / "ostrel-last-session-XXXXXX").string();
        return mkdtemp(name.data());
    }
    ~Fixture()
    {
        // With an error code passed in, a failed removal is reported there and not thrown out of
        // the destructor.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    // Precondition: the session file exists and can be read, because the bytes are dereferenced
    // without a check.
    PersistedEditorSession onDisk() const
    {
        std::error_code error;
        return PersistedEditorSession::decode(*readFileBytes(file.file(), error));
    }
    void save(const PersistedEditorSession& record) const
    {
        // ASSERT macros return from the function they stand in, so this helper must return void,
        // and a failure here ends save() but not the calling test.
        ASSERT_FALSE(writeFileAtomically(file.file(), record.encoded()));
    }
    bool logged(const std::string& part) const
    {
        return std::any_of(context.logLines.begin(), context.logLines.end(),
                           [&](const auto& line) { return line.find(part) != std::string::npos; });
    }
};

TEST(LastSessionFile, WritesOnceAfterABurstOfChangesAndOnlyWhenTheContentChanged)
{
    Fixture f;
    // A change reported before startObserving() must not start the delay, or the fresh start-up
    // state could replace the saved file before it is restored.
    f.file.editorMayHaveChanged();
    f.context.advance(1);
    EXPECT_EQ(f.context.writes, 0) << "nothing is written before the session observes";
    EXPECT_FALSE(f.editor.announce);

    f.file.startObserving();
    ASSERT_TRUE(f.editor.announce);
    f.file.editorMayHaveChanged(); // the content read back counts as written
    f.context.advance(1);
    EXPECT_EQ(f.context.writes, 0);

    // The changes come 0.3 s apart and span 0.9 s in all. No write may happen in between, which
    // holds only while the delay is longer than 0.3 s and starts again with each change.
    for (const char* name : {"Set B", "Set C", "Set D"}) {
        f.editor.content = name;
        f.editor.announce(); // the editor's own announcement reaches the file
        f.context.advance(0.3);
    }
    EXPECT_EQ(f.context.writes, 0) << "each change restarts the wait";
    f.context.advance(LastSessionFile::writeDelay);
    EXPECT_EQ(f.context.writes, 1);
    EXPECT_EQ(f.onDisk().comparisonSnapshotSetName, "Set D");
    EXPECT_EQ(f.onDisk().savedAt, f.context.date());

    f.file.editorMayHaveChanged();
    f.context.advance(1);
    EXPECT_EQ(f.context.writes, 1) << "the same content is not written again";
}

// Content counts as written only after a successful write. If a failed attempt were remembered
// too, the second, identical report would be skipped and "Set B" would not reach the disk.
TEST(LastSessionFile, AFailedWriteIsTriedAgainOnTheNextChange)
{
    Fixture f;
    f.file.startObserving();
    f.context.writeError = std::make_error_code(std::errc::io_error);
    f.editor.content = "Set B";
    f.file.editorMayHaveChanged();
    f.context.advance(1);
    // The counter includes failed attempts, which is why the successful retry below makes it 2.
    EXPECT_EQ(f.context.writes, 1);
    EXPECT_TRUE(f.logged("Could not remember the last session: "));

    f.context.writeError = {};
    f.file.editorMayHaveChanged(); // the same content: the failed write counts for nothing
    f.context.advance(1);
    EXPECT_EQ(f.context.writes, 2);
    EXPECT_EQ(f.onDisk().comparisonSnapshotSetName, "Set B");
}

TEST(LastSessionFile, RestoresWhatThisVersionReadsAndKeepsANewerVersionsFile)
{
    Fixture missing;
    missing.file.restore(missing.file.file());
    EXPECT_TRUE(missing.editor.applied.empty());
    EXPECT_TRUE(missing.context.logLines.empty()) << "a first start is not an error";

    Fixture damaged;
    // The JSON breaks off after a key, so decoding fails on syntax before any version can be
    // compared.
    ASSERT_FALSE(writeFileAtomically(damaged.file.file(), std::string_view("{\"schemaVersion\": ")));
    damaged.file.restore(damaged.file.file());
    EXPECT_TRUE(damaged.editor.applied.empty());
    EXPECT_TRUE(damaged.logged("Could not restore the last session: "));

    Fixture readable;
    PersistedEditorSession record;
    record.comparisonSnapshotSetName = "Kept";
    readable.save(record);
    readable.file.restore(readable.file.file());
    EXPECT_EQ(readable.editor.applied, std::vector<std::string>{"Kept"});

    Fixture newer;
    record.schemaVersion = PersistedEditorSession::currentSchemaVersion + 1;
    newer.save(record);
    newer.file.restore(newer.file.file());
    EXPECT_TRUE(newer.editor.applied.empty());
    // The name holds the file's own schema version: the current one is 2, and 2 + 1 gives "schema
    // 3". Raising the current version means changing this literal as well.
    const fs::path aside = newer.folder / "Last Session (schema 3).json";
    EXPECT_TRUE(fs::exists(aside)) << "the newer version finds its file again";
    EXPECT_FALSE(newer.file.keepsForeignFile());
    // Once the newer file has been moved aside, its old place is free, so writeNow() may write
    // there at once without observing or waiting.
    newer.file.writeNow();
    EXPECT_EQ(newer.onDisk().schemaVersion, PersistedEditorSession::currentSchemaVersion);
    std::error_code error;
    EXPECT_EQ(PersistedEditorSession::decode(*readFileBytes(aside, error)).schemaVersion,
              PersistedEditorSession::currentSchemaVersion + 1);
}

// Every way the session file can be found damaged: nothing of it is applied, the user hears of it
// once, and its bytes survive aside while the next quit writes the new session.
TEST(LastSessionFile, EveryDamagedOrUnreadableFileIsKeptAsideAndNeverOverwritten)
{
    PersistedEditorSession valid;
    valid.comparisonSnapshotSetName = "Kept";
    const auto validBytes = valid.encoded();
    auto damages =
        testsupport::keptFileDamages({validBytes.begin(), validBytes.end()}, LastSessionFile::maximumFileBytes);
    // The JSON is well formed and its version is one that is read, so only the absent members can
    // make it fail.
    damages.push_back({"without a required member", [](const fs::path& f) {
                           testsupport::writeBytes(f, R"({"schemaVersion": 2, "deviceID": 0})");
                       }});
    // No version of the program writes a schema version below the first.
    for (const int64_t version : {int64_t(0), int64_t(-1)}) {
        // Versions 0 and -1 must take the damaged path and not the one for newer files, and the
        // log has to name the version, as in "(schema version 0)".
        auto record = valid;
        record.schemaVersion = version;
        const auto bytes = record.encoded();
        // The text is captured by value because `bytes` ends with this iteration, while the damage
        // is made in the later loop.
        damages.push_back({"schema version " + std::to_string(version),
                           [text = std::string(bytes.begin(), bytes.end())](const fs::path& f) {
                               testsupport::writeBytes(f, text);
                           },
                           "(schema version " + std::to_string(version) + ")"});
    }
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.name);
        // Permission bits do not stop root from reading, so damages that rely on them cannot be
        // produced when the tests run as root.
        if (damage.needsOrdinaryUser && ::geteuid() == 0)
            continue;
        Fixture f;
        damage.make(f.file.file());
        // Taken before restore(), so that the comparisons below show the file set aside is
        // unchanged, first after the restore and again after the new session is written.
        const std::string before = testsupport::fingerprint(f.file.file());
        f.file.restore(f.file.file());
        EXPECT_TRUE(f.editor.applied.empty());
        EXPECT_TRUE(f.logged("Could not restore the last session: "));
        EXPECT_TRUE(f.logged(damage.said));
        ASSERT_EQ(f.context.errors.size(), 1u);
        EXPECT_NE(f.context.errors[0].find("Last Session (damaged).json"), std::string::npos) << f.context.errors[0];
        const fs::path aside = f.folder / "Last Session (damaged).json";
        EXPECT_EQ(testsupport::fingerprint(aside), before);
        f.file.writeNow();
        EXPECT_EQ(f.onDisk().comparisonSnapshotSetName, "Set A");
        EXPECT_EQ(testsupport::fingerprint(aside), before);
    }
}

TEST(LastSessionFile, ASecondDamagedFileIsKeptBesideTheFirst)
{
    Fixture f;
    // Both rounds use the same path. The first restore takes the "(damaged)" name, so the second
    // has to pick a free one, with the number placed before the extension.
    for (const std::string bytes : {"first", "second"}) {
        testsupport::writeBytes(f.file.file(), bytes);
        f.file.restore(f.file.file());
    }
    std::error_code error;
    EXPECT_EQ(readFileText(f.folder / "Last Session (damaged).json", error), "first");
    EXPECT_EQ(readFileText(f.folder / "Last Session (damaged) 2.json", error), "second");
}

TEST(LastSessionFile, AFailedWriteIsToldOnceInTheWindowAndLoggedEachTime)
{
    Fixture f;
    f.file.startObserving();
    f.context.writeError = std::make_error_code(std::errc::io_error);
    // Each round has new content and lets the delay run out, giving three real attempts: three log
    // lines, but one message in the window.
    for (const char* name : {"Set B", "Set C", "Set D"}) {
        f.editor.content = name;
        f.file.editorMayHaveChanged();
        f.context.advance(1);
    }
    EXPECT_EQ(f.context.writes, 3);
    EXPECT_EQ(std::count_if(f.context.logLines.begin(), f.context.logLines.end(),
                            [](const auto& line) { return line.starts_with("Could not remember the last session: "); }),
              3);
    ASSERT_EQ(f.context.errors.size(), 1u);
    EXPECT_TRUE(f.context.errors[0].starts_with("Could not remember the last session: ")) << f.context.errors[0];
}

TEST(LastSessionFile, AppliesOnlyTheRecordVersionsItReads)
{
    Fixture f;
    PersistedEditorSession record;
    record.comparisonSnapshotSetName = "Plug-in state";
    for (const int64_t version : {int64_t(1), int64_t(2)}) {
        record.schemaVersion = version;
        EXPECT_TRUE(f.file.applyRestored(record.encoded())) << version;
    }
    // Version 3 is refused before the editor is asked to apply anything, so `applied` stays at the
    // two records from versions 1 and 2.
    record.schemaVersion = 3;
    EXPECT_FALSE(f.file.applyRestored(record.encoded()));
    EXPECT_EQ(f.editor.applied.size(), 2u);
}

} // namespace
} // namespace ostrel
