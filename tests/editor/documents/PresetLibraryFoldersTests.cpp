/*
 * Checks where the preset library lives on disk, how an older library folder is moved or merged
 * into the current one, and how old file names are brought up to date. The fixture gives each test
 * its own temporary documents folder and settings file. Migration runs when a
 * `PresetLibraryFolders` is constructed, or directly through `migrateLegacyRoot`, and moves files
 * without overwriting. Sub-folders are made only when asked for, and that same request copies
 * presets from the old "Presets" folder and gives type-suffixed files a copy with the current
 * extension.
 */
#include "DocumentTestSupport.h"
#include "devicemap/ScopedEnvironmentVariable.h"

#include "editor/documents/PresetLibraryFolders.h"
#include "platform/AppPaths.h"
#include "platform/UserDefaults.h"

#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace ostrel::testing;
namespace fs = std::filesystem;

// Members are initialised in the order they are declared, and the paths and settings all derive
// from `temporary`, so it has to stay first. It is also destroyed last, after the settings object
// that uses a file inside it.
class PresetLibraryFoldersTest : public ::testing::Test {
protected:
    TemporaryFolder temporary;
    AppPaths paths = AppPaths::underRoot(temporary.path());
    UserDefaults defaults{temporary / "defaults.json"};
    fs::path documents = paths.documents;
    fs::path legacy = documents / "VOR 91";
    fs::path root = documents / "Ostrel";

    // Builds the form in which the favourites setting names a preset file. It contains the full
    // path, which is why moving the library means rewriting the setting as well.
    std::string nativeID(const fs::path& libraryRoot, const std::string& relative)
    {
        return "native:" + (libraryRoot / relative).string();
    }
};

TEST_F(PresetLibraryFoldersTest, WithoutALegacyFolderNothingMovesAndNothingIsCreated)
{
    fs::create_directories(documents);
    // The trailing empty lines act as a marker: a rewrite of the list would drop them, so finding
    // them again proves the setting was not touched.
    defaults.set(PresetLibraryFolders::favoritesKey, "factory:0:1\n\n");
    const PresetLibraryFolders folders(paths, defaults);
    EXPECT_EQ(folders.root(), root);
    // Constructing the object only works out the path; the library folder is not created by it.
    EXPECT_FALSE(fs::exists(root));
    EXPECT_EQ(defaults.stringValue(PresetLibraryFolders::favoritesKey), "factory:0:1\n\n");

    // A file where the legacy folder would be is left alone too.
    writeText(legacy, "not a folder");
    PresetLibraryFolders::migrateLegacyRoot(legacy, root, defaults);
    EXPECT_TRUE(fs::is_regular_file(legacy));
    EXPECT_FALSE(fs::exists(root));
}

TEST_F(PresetLibraryFoldersTest, TheLegacyFolderIsRenamedWhenItIsTheOnlyOne)
{
    writeText(legacy / "Native Presets/Pads/Big Hall.pcm91native", "big hall");
    writeText(legacy / "PCM Backups/.hidden", "kept with the folder");
    // One favourite of each sort: a factory entry, an empty line, a file inside the legacy folder,
    // and a file in a sibling folder whose name merely starts with the same text.
    const std::string favorites = "factory:1:2\n\n" + nativeID(legacy, "Native Presets/Pads/Big Hall.pcm91native")
        + "\n" + nativeID(documents / "VOR 91 Old", "Native Presets/X.pcm91native");
    defaults.set(PresetLibraryFolders::favoritesKey, favorites);

    // The constructor does the migration, so the files have moved before any folder is requested.
    const PresetLibraryFolders folders(paths, defaults);

    EXPECT_FALSE(fs::exists(legacy));
    EXPECT_EQ(readText(root / "Native Presets/Pads/Big Hall.pcm91native"), "big hall");
    // The whole folder is renamed, so hidden files inside it come along.
    EXPECT_TRUE(fs::exists(root / "PCM Backups/.hidden"));
    // The empty line goes; the sibling folder's id keeps its name because the prefix ends with "/".
    EXPECT_EQ(defaults.stringValue(PresetLibraryFolders::favoritesKey),
              "factory:1:2\n" + nativeID(root, "Native Presets/Pads/Big Hall.pcm91native") + "\n"
                  + nativeID(documents / "VOR 91 Old", "Native Presets/X.pcm91native"));
}

TEST_F(PresetLibraryFoldersTest, FavouritesWithoutTheLegacyPrefixAreNotRewritten)
{
    writeText(legacy / "Native Presets/A.pcm91native", "a");
    // The files still move, but no line here starts with the legacy folder's id, so the text stays
    // as it is, empty lines included.
    defaults.set(PresetLibraryFolders::favoritesKey, "factory:1:2\n\nfactory:3:4\n");
    PresetLibraryFolders::migrateLegacyRoot(legacy, root, defaults);
    EXPECT_TRUE(fs::exists(root / "Native Presets/A.pcm91native"));
    EXPECT_EQ(defaults.stringValue(PresetLibraryFolders::favoritesKey), "factory:1:2\n\nfactory:3:4\n");
}

// Covers the three outcomes of a merge: A exists on both sides, so each copy stays where it is; B
// is free in the new folder and moves; "Snapshots" exists only in the legacy folder and moves with
// its contents.
TEST_F(PresetLibraryFoldersTest, BothFoldersAreMergedWithoutOverwriting)
{
    writeText(legacy / "Native Presets/A.pcm91native", "legacy A");
    writeText(legacy / "Native Presets/B.pcm91native", "legacy B");
    writeText(legacy / "Snapshots/Set.pcm91snapshots", "legacy set");
    writeText(root / "Native Presets/A.pcm91native", "new A");
    defaults.set(PresetLibraryFolders::favoritesKey, nativeID(legacy, "Native Presets/B.pcm91native"));

    PresetLibraryFolders::migrateLegacyRoot(legacy, root, defaults);

    EXPECT_EQ(readText(root / "Native Presets/A.pcm91native"), "new A");
    EXPECT_EQ(readText(root / "Native Presets/B.pcm91native"), "legacy B");
    EXPECT_EQ(readText(root / "Snapshots/Set.pcm91snapshots"), "legacy set");
    // The loser of the name clash is left in place and not deleted, so no user data is lost and
    // the legacy folder survives.
    EXPECT_EQ(readText(legacy / "Native Presets/A.pcm91native"), "legacy A");
    EXPECT_FALSE(fs::exists(legacy / "Native Presets/B.pcm91native"));
    EXPECT_FALSE(fs::exists(legacy / "Snapshots"));
    // The favourite follows the file that moved, even though the legacy folder still exists.
    EXPECT_EQ(defaults.stringValue(PresetLibraryFolders::favoritesKey), nativeID(root, "Native Presets/B.pcm91native"));

    // The next run merges again and changes nothing.
    PresetLibraryFolders::migrateLegacyRoot(legacy, root, defaults);
    EXPECT_EQ(readText(root / "Native Presets/A.pcm91native"), "new A");
    EXPECT_EQ(readText(legacy / "Native Presets/A.pcm91native"), "legacy A");
}

// Hidden entries are the user's too (notes, a version-control folder, a draft): they move with the
// rest, and the old folder goes only once nothing at all is left in it.
TEST_F(PresetLibraryFoldersTest, AMergeKeepsHiddenFilesAndFoldersAndRemovesOnlyAnEmptyFolder)
{
    writeText(legacy / "Offline Presets/Pad.pcm91preset", "pad");
    writeText(legacy / ".notes.txt", "my notes");
    writeText(legacy / ".git/HEAD", "ref: refs/heads/main");
    // This one sits inside a sub-folder, so hidden files have to be handled below the top level
    // too.
    writeText(legacy / "Native Presets/.Draft.pcm91native", "draft");
    writeText(legacy / ".clash", "legacy clash");
    writeText(root / ".clash", "new clash");

    PresetLibraryFolders::migrateLegacyRoot(legacy, root, defaults);

    EXPECT_EQ(readText(root / "Offline Presets/Pad.pcm91preset"), "pad");
    EXPECT_EQ(readText(root / ".notes.txt"), "my notes");
    EXPECT_EQ(readText(root / ".git/HEAD"), "ref: refs/heads/main");
    EXPECT_EQ(readText(root / "Native Presets/.Draft.pcm91native"), "draft");
    // A clash keeps both, so the old folder stays with what could not move.
    EXPECT_EQ(readText(root / ".clash"), "new clash");
    EXPECT_EQ(readText(legacy / ".clash"), "legacy clash");

    // With the blocking file gone, the next migration can move the last entry, and only then does
    // the emptied legacy folder disappear.
    fs::remove(root / ".clash");
    PresetLibraryFolders::migrateLegacyRoot(legacy, root, defaults);
    EXPECT_EQ(readText(root / ".clash"), "legacy clash");
    EXPECT_FALSE(fs::exists(legacy));
}

// The name "Snapshots" is a folder on one side and a file on the other. The two cannot be merged,
// so both stay untouched and the migration returns without throwing.
TEST_F(PresetLibraryFoldersTest, AFileInTheWayOfAFolderStaysInTheLegacyRoot)
{
    writeText(legacy / "Snapshots/Set.pcm91snapshots", "set");
    writeText(root / "Snapshots", "a file, not a folder");
    PresetLibraryFolders::migrateLegacyRoot(legacy, root, defaults);
    EXPECT_EQ(readText(legacy / "Snapshots/Set.pcm91snapshots"), "set");
    EXPECT_EQ(readText(root / "Snapshots"), "a file, not a folder");
}

TEST_F(PresetLibraryFoldersTest, SubFoldersAreCreatedOnEveryRequest)
{
    const PresetLibraryFolders folders(paths, defaults);
    EXPECT_EQ(folders.pcmBackups(), root / "PCM Backups");
    EXPECT_EQ(folders.offlineProjects(), root / "Offline Projects");
    EXPECT_EQ(folders.offlinePresets(), root / "Offline Presets");
    EXPECT_EQ(folders.snapshots(), root / "Snapshots");
    EXPECT_EQ(folders.nativePresets(), root / "Native Presets");
    for (const char* name : {"PCM Backups", "Offline Projects", "Offline Presets", "Snapshots", "Native Presets"})
        EXPECT_TRUE(fs::is_directory(root / name)) << name;
    // The same object is asked again after the folder was deleted, so having created it once must
    // not be taken as proof that it still exists.
    fs::remove_all(root / "Snapshots");
    folders.snapshots();
    EXPECT_TRUE(fs::is_directory(root / "Snapshots"));
}

// A plain file occupies the library's own path. Construction still succeeds, because nothing is
// created there; the error comes from each request for a sub-folder, so callers have to expect it
// at that point.
TEST_F(PresetLibraryFoldersTest, AFolderThatCannotBeCreatedThrows)
{
    writeText(root, "a file where the library should be");
    const PresetLibraryFolders folders(paths, defaults);
    EXPECT_THROW(folders.nativePresets(), fs::filesystem_error);
    EXPECT_THROW(folders.pcmBackups(), fs::filesystem_error);
}

// The extension is matched without regard to case and the copy keeps the name as written, so
// "Old.PCM91NATIVE" is taken. "Taken" already exists in the new folder and wins over the old copy,
// and the text file is ignored.
TEST_F(PresetLibraryFoldersTest, NativePresetsOfTheOldPresetsFolderAreCopiedWhileTheirNameIsFree)
{
    writeText(root / "Presets/Old.PCM91NATIVE", "old");
    writeText(root / "Presets/Taken.pcm91native", "legacy copy");
    writeText(root / "Presets/Notes.txt", "notes");
    writeText(root / "Native Presets/Taken.pcm91native", "user's own");
    const PresetLibraryFolders folders(paths, defaults);

    folders.nativePresets();
    EXPECT_EQ(readText(root / "Native Presets/Old.PCM91NATIVE"), "old");
    EXPECT_EQ(readText(root / "Native Presets/Taken.pcm91native"), "user's own");
    EXPECT_FALSE(fs::exists(root / "Native Presets/Notes.txt"));
    // The preset is copied, not moved, so the old folder keeps its original.
    EXPECT_TRUE(fs::exists(root / "Presets/Old.PCM91NATIVE"));

    // Removed by the user, it comes back while the old folder still holds it.
    fs::remove(root / "Native Presets/Old.PCM91NATIVE");
    folders.nativePresets();
    EXPECT_TRUE(fs::exists(root / "Native Presets/Old.PCM91NATIVE"));
}

// After the first request the tidying up acts on what changed since: an old "Presets" folder made
// later, a type-suffixed file saved later, a copy removed while its original remains; a folder
// whose contents did not change is not listed again, yet nothing is missed.
TEST_F(PresetLibraryFoldersTest, WhatChangesLaterIsTidiedAtTheNextRequest)
{
    // One object serves all requests in this test, since the case depends on what it remembers
    // from one request to the next.
    const PresetLibraryFolders folders(paths, defaults);
    writeText(root / "Native Presets/Mine.pcm91native", "mine");
    folders.nativePresets();

    // Two changes at once, in different folders: a preset in an old "Presets" folder that did not
    // exist at the first request, and a type-suffixed file inside "Native Presets" itself.
    writeText(root / "Presets/Late.pcm91native", "late");
    writeText(root / "Native Presets/Pad.com.cantorel.native-preset", "pad");
    folders.nativePresets();
    EXPECT_EQ(readText(root / "Native Presets/Late.pcm91native"), "late");
    EXPECT_EQ(readText(root / "Native Presets/Pad.pcm91native"), "pad");

    writeText(root / "Presets/Later.PCM91NATIVE", "later");
    // Both copies are removed while their originals remain, one in each folder, so the next
    // request has to restore both.
    fs::remove(root / "Native Presets/Pad.pcm91native");
    fs::remove(root / "Native Presets/Late.pcm91native");
    folders.nativePresets();
    EXPECT_EQ(readText(root / "Native Presets/Later.PCM91NATIVE"), "later");
    EXPECT_EQ(readText(root / "Native Presets/Pad.pcm91native"), "pad");
    EXPECT_EQ(readText(root / "Native Presets/Late.pcm91native"), "late");

    // Once the type-suffixed original is gone, its copy is the user's to remove.
    fs::remove(root / "Native Presets/Pad.com.cantorel.native-preset");
    folders.nativePresets();
    fs::remove(root / "Native Presets/Pad.pcm91native");
    EXPECT_EQ(folders.nativePresets(), root / "Native Presets");
    EXPECT_FALSE(fs::exists(root / "Native Presets/Pad.pcm91native"));
    EXPECT_EQ(readText(root / "Native Presets/Mine.pcm91native"), "mine");

    // The folder removed and made again by the request is tidied whole.
    fs::remove_all(root / "Native Presets");
    // Files are taken from "Presets" by their native extension only. This name has the type suffix
    // instead, so it is not carried over.
    writeText(root / "Presets/Pad.com.cantorel.native-preset", "not native: only copied by its type");
    folders.nativePresets();
    EXPECT_EQ(readText(root / "Native Presets/Late.pcm91native"), "late");
    EXPECT_EQ(readText(root / "Native Presets/Later.PCM91NATIVE"), "later");
    EXPECT_FALSE(fs::exists(root / "Native Presets/Pad.com.cantorel.native-preset"));
}

TEST_F(PresetLibraryFoldersTest, TypeSuffixedNamesGetACopyWithTheirExtension)
{
    const PresetLibraryFolders folders(paths, defaults);
    // The suffix is found in any letter case, and the copy gets the lower-case extension: "Big
    // Hall.COM.CANTOREL.PRESET" yields "Big Hall.pcm91preset".
    writeText(root / "Offline Presets/Big Hall.COM.CANTOREL.PRESET", "hall");
    writeText(root / "Offline Presets/Room.com.cantorel.preset", "suffixed room");
    // The target name is already in use here, so both "Room" files must keep their own contents.
    writeText(root / "Offline Presets/Room.pcm91preset", "existing room");
    writeText(root / "Snapshots/Mix.com.cantorel.snapshot-set", "mix");
    writeText(root / "Native Presets/Pad.com.cantorel.native-preset", "pad");

    // Each request handles its own folder, so all three are needed before the checks.
    folders.offlinePresets();
    folders.snapshots();
    folders.nativePresets();

    EXPECT_EQ(readText(root / "Offline Presets/Big Hall.pcm91preset"), "hall");
    EXPECT_EQ(readText(root / "Offline Presets/Big Hall.COM.CANTOREL.PRESET"), "hall");
    EXPECT_EQ(readText(root / "Offline Presets/Room.pcm91preset"), "existing room");
    EXPECT_EQ(readText(root / "Offline Presets/Room.com.cantorel.preset"), "suffixed room");
    EXPECT_EQ(readText(root / "Snapshots/Mix.pcm91snapshots"), "mix");
    EXPECT_EQ(readText(root / "Native Presets/Pad.pcm91native"), "pad");
}

TEST_F(PresetLibraryFoldersTest, AChosenBackupWithATypeSuffixIsReadFromItsCopy)
{
    // The helper is static and works beside the given file, in this case in a folder outside the
    // library.
    const fs::path folder = temporary / "Downloads";
    writeText(folder / "Room.com.cantorel.snapshot", "backup");
    EXPECT_EQ(PresetLibraryFolders::normalizedSnapshotURL(folder / "Room.com.cantorel.snapshot"), folder / "Room.pcm91snapshot");
    EXPECT_EQ(readText(folder / "Room.pcm91snapshot"), "backup");

    EXPECT_EQ(PresetLibraryFolders::normalizedSnapshotURL(folder / "Room.pcm91backup"), folder / "Room.pcm91backup");
    // A snapshot set has a longer suffix that merely begins like the single snapshot's, and its
    // name is returned unchanged.
    EXPECT_EQ(PresetLibraryFolders::normalizedSnapshotURL(folder / "Set.com.cantorel.snapshot-set"),
              folder / "Set.com.cantorel.snapshot-set");
    // The copy fails (there is nothing to copy) and no target exists: the given file is read.
    EXPECT_EQ(PresetLibraryFolders::normalizedSnapshotURL(folder / "Gone.com.cantorel.snapshot"),
              folder / "Gone.com.cantorel.snapshot");
    EXPECT_FALSE(fs::exists(folder / "Gone.pcm91snapshot"));
}

// The zone lives in an inner block so that the variable is restored when the block ends. `tzset`
// makes the C library read `TZ` again, so it is called after the change and once more after the
// block; without the second call later tests could keep the shifted zone.
TEST(PresetLibraryFolders, DefaultNamesCarryTheLocalDate)
{
    {
        // Fourteen hours ahead of UTC, so the local date differs from the UTC one.
        testsupport::ScopedEnvironmentVariable zone("TZ", "KIRI-14");
        ::tzset();
        // In a POSIX zone string a minus sign means ahead of UTC. 10:30 UTC plus 14 hours is 00:30
        // the next day, hence 31 August.
        const TimePoint lateUTC = testing::at(2026, 8, 30, 10, 30, 0);
        EXPECT_EQ(PresetLibraryFolders::defaultProjectName(lateUTC), "VOR 91 Project 2026-08-31");
        EXPECT_EQ(PresetLibraryFolders::defaultBackupName(lateUTC), "VOR 91 Backup 2026-08-31");
        // The prefix is used as given, including its space, and month and day are padded to two
        // digits.
        EXPECT_EQ(PresetLibraryFolders::datedName("X ", testing::at(2026, 1, 5, 0, 0, 0)), "X 2026-01-05");
    }
    ::tzset();
}

} // namespace
} // namespace ostrel
