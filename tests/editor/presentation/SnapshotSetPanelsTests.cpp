/*
 * Runs the saving and opening of snapshot sets against a harness session and real files, without
 * showing a file dialog. prepareSave gathers the set, folder and proposed name; save then writes
 * that set to the chosen path, and openChosen reads a file back into the view. Refusals and failed
 * writes are checked through the session's error text, and a successful save through its status
 * text and the set's new name.
 */
#include "PresentationTestSupport.h"

#include "editor/documents/PresetLibraryFolders.h"
#include "editor/documents/SnapshotFileDocument.h"
#include "editor/documents/SnapshotSetFileDocument.h"
#include "editor/presentation/PCM91SnapshotSetPanels.h"
#include "emulator/VOR91Emulator.h"
#include "platform/FileIO.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace presentationtest;
using Panels = PCM91SnapshotSetPanels;

TEST(PCM91SnapshotSetPanels, ProposesAFileNameFromTheSetName)
{
    // Slashes and colons become hyphens, and outer white space and leading dots are dropped. When
    // nothing is left, as with "..", a fixed name stands in.
    const std::pair<std::string, std::string> cases[] = {
        {"Untitled Snapshots", "Untitled Snapshots.pcm91snapshots"},
        {" Live: Hall/Room 2 \n", "Live- Hall-Room 2.pcm91snapshots"},
        {"   ", "PCM91 Snapshots.pcm91snapshots"},
        {"", "PCM91 Snapshots.pcm91snapshots"},
        // Neither hidden nor broken over lines.
        {".Hidden Hall", "Hidden Hall.pcm91snapshots"},
        {"..", "PCM91 Snapshots.pcm91snapshots"},
        {"Two\nLines\tand a tab", "Two Lines and a tab.pcm91snapshots"},
    };
    for (const auto& [name, file] : cases)
        EXPECT_EQ(Panels::proposedFileName(name), file) << name;

    // The extension is added after an existing foreign one instead of replacing it, and is
    // recognized in either case, so a file that has it doesn't get it twice.
    const std::pair<std::string, std::string> chosen[] = {
        {"/s/Set.json", "/s/Set.json.pcm91snapshots"},
        {"/s/Set.PCM91SNAPSHOTS", "/s/Set.PCM91SNAPSHOTS"},
        {"/s/Set", "/s/Set.pcm91snapshots"},
    };
    for (const auto& [in, out] : chosen)
        EXPECT_EQ(Panels::fileToWrite(in), std::filesystem::path(out)) << in;
}

struct PanelFixture : ::testing::Test {
    SessionHarness harness;
    EditorSession& session = *harness.session;

    // Snapshots in every other slot, opened as a set under the set's present name, as the File menu does.
    void capture(int count)
    {
        // Takes the name the view has now, so opening the set doesn't rename it.
        PCM91SnapshotSet set{.name = harness.view->comparisonSnapshotSetName()};
        for (int i = 0; i < count; ++i) {
            PCM91ComparisonSnapshot snapshot;
            snapshot.id = UUID::random();
            // A count of 5 fills slots 0, 2, 4, 6 and 8, named Snapshot 1, 3, 5, 7 and 9. The gaps
            // show that slots are kept and not renumbered; with 24 positions, count can be at most
            // 12.
            snapshot.slot = i * 2;
            snapshot.name = "Snapshot " + std::to_string(i * 2 + 1);
            snapshot.baseFactoryBank = 0;
            snapshot.baseFactoryProgram = uint8_t(i);
            snapshot.baseKind = PCM91ComparisonSnapshotBaseKind::factory;
            snapshot.effect = VOR91Emulator::makeEffect("Hall " + std::to_string(i), 1);
            set.snapshots.push_back(snapshot);
        }
        harness.view->openBackupOrSnapshotSet(SnapshotSetFileDocument::encodeSet(set));
        // ASSERT_EQ returns from the enclosing function, so capture has to stay void, and a
        // failure here ends capture but not the test that called it.
        ASSERT_EQ(harness.view->capturedComparisonSnapshotCount(), count);
    }
    std::filesystem::path write(const std::string& name, std::string_view text)
    {
        const auto file = harness.root.path() / name;
        // The result is false when the write succeeded.
        EXPECT_FALSE(writeFileAtomically(file, text));
        return file;
    }
};

TEST_F(PanelFixture, NothingCapturedNothingToSave)
{
    EXPECT_FALSE(Panels::prepareSave(*harness.view));
    EXPECT_EQ(session.errorText(), "Capture at least one comparison Snapshot before saving a set.");
}

TEST_F(PanelFixture, SavesTheSetAndNamesItAfterTheFile)
{
    capture(5);
    harness.view->setComparisonSnapshotSetName("Mix: A/B");
    const auto request = Panels::prepareSave(*harness.view);
    // Has to stop the test on failure, because the lines below dereference the request.
    ASSERT_TRUE(request);
    EXPECT_EQ(request->folder, session.libraryFolders().snapshots());
    EXPECT_EQ(request->proposedFileName, "Mix- A-B.pcm91snapshots");
    EXPECT_EQ(request->set.snapshots.size(), 5u);

    ASSERT_TRUE(Panels::save(*harness.view, request->set, request->folder / "Evening.json"));
    const auto written = request->folder / "Evening.json.pcm91snapshots";
    // Reads from the completed path, so this checks where save put the file as well as what it
    // wrote.
    EXPECT_EQ(SnapshotSetFileDocument::decodeSet(DocumentJSON::readRegularFile(written)).snapshots,
              request->set.snapshots);
    // Only the set extension is removed to make the name; the ".json" that was typed remains part
    // of it.
    EXPECT_EQ(harness.view->comparisonSnapshotSetName(), "Evening.json");
    EXPECT_EQ(session.readStatus(), "Saved 5 comparison Snapshots to Evening.json.pcm91snapshots.");

    // A folder in the way of the file: the write fails and says so, the name stays.
    std::filesystem::create_directory(request->folder / "Blocked.pcm91snapshots");
    EXPECT_FALSE(Panels::save(*harness.view, request->set, request->folder / "Blocked.pcm91snapshots"));
    EXPECT_TRUE(session.errorText());
    EXPECT_EQ(harness.view->comparisonSnapshotSetName(), "Evening.json");
}

TEST_F(PanelFixture, OpensASetOrABackupAndRefusesAnythingElse)
{
    capture(2);
    const auto request = Panels::prepareSave(*harness.view);
    ASSERT_TRUE(request);
    ASSERT_TRUE(Panels::save(*harness.view, request->set, harness.root.path() / "Two"));
    // These are the two slots capture(2) filled. Emptying them means that the count of 2 after
    // opening can only come from the file.
    for (const int slot : {0, 2})
        harness.view->clearComparisonSnapshot(slot);
    ASSERT_EQ(harness.view->capturedComparisonSnapshotCount(), 0);
    // False doesn't mean failure here: the set was opened, as the count shows. Of the files tried,
    // only the backup gives true, so callers can't use the result to detect errors.
    EXPECT_FALSE(Panels::openChosen(*harness.view, harness.root.path() / "Two.pcm91snapshots"));
    EXPECT_EQ(harness.view->capturedComparisonSnapshotCount(), 2);

    PCM91Snapshot backup;
    backup.currentEffect = VOR91Emulator::makeEffect("Backed Up", 2);
    const auto bytes = SnapshotFileDocument::encodeSnapshot(backup);
    // The encoded bytes are viewed as characters with an explicit size, so a zero byte wouldn't
    // cut the file short.
    const auto backupFile = write("Device.pcm91backup", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    EXPECT_TRUE(Panels::openChosen(*harness.view, backupFile));

    EXPECT_FALSE(Panels::openChosen(*harness.view, write("notes.txt", "not a snapshot")));
    EXPECT_EQ(session.errorText(), "Snapshot could not be opened: The file is neither a valid PCM Backup nor a "
                                   "valid 24-position Snapshot set.");
    EXPECT_FALSE(Panels::openChosen(*harness.view, harness.root.path() / "missing.pcm91snapshots"));
    // Searching backwards from position 0 can only match at the start, so this tests the prefix
    // and leaves the reason after it open.
    EXPECT_EQ(session.errorText()->rfind("Snapshot could not be opened: ", 0), 0u);
}

} // namespace
} // namespace ostrel
