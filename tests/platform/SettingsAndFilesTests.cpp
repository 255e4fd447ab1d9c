/*
 * Checks the settings store, the file helpers beneath it and the paths that both are used with.
 * UserDefaults reads its file when constructed, moves a damaged one aside, holds changes in memory
 * and writes them on flush or when released. Most tests therefore open a store in a block or as a
 * temporary, then read the file or open a second store to see what reached the disk. Work takes
 * place in scratch folders; the umask is process-wide state, which a guard object restores.
 */
#include "devicemap/ScratchFolder.h"
#include "files/KeptFileDamages.h"
#include "platform/AppPaths.h"
#include "platform/FileIO.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sys/stat.h>

using namespace ostrel;
namespace fs = std::filesystem;

namespace {
// Returns the bytes unchanged, which the byte-for-byte comparisons rely on. A file that cannot be
// opened reads as empty.
std::string readAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The permission bits as stored: root may ignore them, but stat reports them as they are.
unsigned modeOf(const fs::path& p)
{
    // A failed stat gives 0, which matches none of the modes the tests expect.
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

// The usual umask for the test's span, so that a folder made "like any other" would come out 0755.
struct UsualUmask {
    // umask sets the new mask and returns the old one, so this initialiser both applies the usual
    // mask and remembers what to restore.
    mode_t previous = ::umask(022);
    ~UsualUmask() { ::umask(previous); }
};
} // namespace

TEST(UserDefaults, TypedReadsTreatAnotherTypeAsAbsent)
{
    const testsupport::ScratchFolder temp{"settings"};
    const auto file = temp.path() / "defaults.json";
    {
        std::ofstream out(file);
        // Each value probes one conversion: text read as a boolean, 2.5 read as a whole number,
        // and 4.0, a floating-point number in JSON that still reads as the integer 4.
        out << R"({"pcm91BLEAutoReconnect": "yes", "pcm91SnapshotFadeDuration": 2.5, "count": 3, "whole": 4.0})";
    }
    UserDefaults defaults(file);
    EXPECT_EQ(defaults.boolValue("pcm91BLEAutoReconnect"), std::nullopt);
    // With a fallback given, a value of the wrong type yields the fallback; "yes" is not
    // converted.
    EXPECT_TRUE(defaults.boolValue("pcm91BLEAutoReconnect", true));
    EXPECT_EQ(defaults.stringValue("pcm91BLEAutoReconnect"), "yes");
    EXPECT_EQ(defaults.doubleValue("pcm91SnapshotFadeDuration"), 2.5);
    EXPECT_EQ(defaults.integerValue("pcm91SnapshotFadeDuration"), std::nullopt);
    EXPECT_EQ(defaults.integerValue("count"), 3);
    EXPECT_EQ(defaults.integerValue("whole"), 4);
    EXPECT_EQ(defaults.stringValue("count"), std::nullopt);
}

TEST(UserDefaults, PersistsChangesAndKeepsRegisteredDefaultsOutOfTheFile)
{
    const testsupport::ScratchFolder temp{"settings"};
    // The folder "Ostrel 91" does not exist yet, so the first write has to create it.
    const auto file = temp.path() / "Ostrel 91" / "defaults.json";
    {
        UserDefaults defaults(file);
        // A registered default answers reads until a value is set for the same name.
        defaults.registerDefaults({{"pcm91StartupLayout", "compact"}});
        EXPECT_EQ(defaults.stringValue("pcm91StartupLayout"), "compact");
        defaults.set("pcm91LastMIDISourceName", "VOR 91");
        defaults.set("pcm91StartupLayout", "goExpert");
        defaults.set("obsolete", 1);
        defaults.remove("obsolete");
        EXPECT_TRUE(defaults.flush());
        // A second store reads the file while the first is still open, so the value must have been
        // written by flush and not by the destructor.
        EXPECT_EQ(UserDefaults(file).stringValue("pcm91StartupLayout"), "goExpert");
        defaults.set("pcm91SnapshotFadeDuration", 2.0); // written when the settings are released
    }
    UserDefaults reread(file);
    EXPECT_EQ(reread.stringValue("pcm91LastMIDISourceName"), "VOR 91");
    EXPECT_EQ(reread.stringValue("pcm91StartupLayout"), "goExpert");
    // The layout is listed because it was set explicitly, and "obsolete" is absent because it was
    // removed again before the write.
    EXPECT_EQ(reread.keys(),
              (std::vector<std::string>{"pcm91LastMIDISourceName", "pcm91SnapshotFadeDuration", "pcm91StartupLayout"}));
}

TEST(UserDefaults, ABurstOfChangesBecomesOneWriteOfTheLatestValues)
{
    const testsupport::ScratchFolder temp{"settings"};
    const auto file = temp.path() / "defaults.json";
    UserDefaults defaults(file);
    for (int i = 0; i <= 100; ++i)
        defaults.set("pcm91PreviewDryWet", i);
    ASSERT_TRUE(defaults.flush());
    const auto firstWrite = fs::last_write_time(file);
    EXPECT_EQ(nlohmann::json::parse(readAll(file)).at("pcm91PreviewDryWet"), 100);
    EXPECT_TRUE(defaults.flush()); // nothing changed: no further write
    EXPECT_EQ(fs::last_write_time(file), firstWrite);
}

TEST(UserDefaults, AFailedWriteIsReportedByFlushAndRetriedOnTheNextChange)
{
    const testsupport::ScratchFolder temp{"settings"};
    const auto file = temp.path() / "defaults.json";
    UserDefaults defaults(file);
    // Made after the constructor has looked for the file, so this meets the failing write and not
    // the handling of a damaged file.
    fs::create_directories(file); // a folder where the file should be: the write must fail
    defaults.set("pcm91BLEAutoReconnect", true);
    EXPECT_FALSE(defaults.flush());
    // The failed write does not undo the change: the value in memory stays the current one.
    EXPECT_EQ(defaults.boolValue("pcm91BLEAutoReconnect"), true);
    fs::remove(file);
    // Both the value and the obstacle have changed by now, so this flush has something to write
    // and somewhere to put it.
    defaults.set("pcm91BLEAutoReconnect", false);
    EXPECT_TRUE(defaults.flush());
    EXPECT_EQ(UserDefaults(file).boolValue("pcm91BLEAutoReconnect"), false);
}

TEST(UserDefaults, ADamagedFileIsMovedAsideNotOverwritten)
{
    const testsupport::ScratchFolder temp{"settings"};
    const auto file = temp.path() / "defaults.json";
    {
        std::ofstream out(file);
        out << "{ not json";
    }
    UserDefaults defaults(file);
    EXPECT_FALSE(defaults.value("anything"));
    // The constructor has already moved the file, before anything was set. The name is free for
    // the new settings.
    EXPECT_EQ(readAll(temp.path() / "defaults.json.damaged"), "{ not json");
    defaults.set("pcm91BLEAutoReconnect", false);
    ASSERT_TRUE(defaults.flush());
    EXPECT_EQ(UserDefaults(file).boolValue("pcm91BLEAutoReconnect"), false);
}

TEST(UserDefaults, TextThatIsNotUTF8IsKeptByteForByteAndNeverEndsTheProgram)
{
    const testsupport::ScratchFolder temp{"settings"};
    const auto file = temp.path() / "defaults.json";
    // Another program's ALSA client in Latin-1, a sample's file name in Latin-1, a favourite
    // list holding one, next to ordinary values.
    const std::string source = "Caf\xE9 MIDI";
    // C9 and E9 are accented letters in Latin-1 but form no valid UTF-8 here. nlohmann's dump
    // throws on such text by default, so it cannot be handed over as it is.
    const std::string sample = "/home/u/Hall \xC9t\xE9.wav";
    const nlohmann::json favorites = {"Plate", "R\xE9verb", "Room"};
    {
        UserDefaults defaults(file);
        defaults.set("pcm91PreviewDryWet", 40);
        defaults.set("pcm91LastMIDISourceName", "VOR 91");
        ASSERT_TRUE(defaults.flush());
        defaults.set("pcm91LastMIDISourceName", source);
        defaults.set("pcm91PreviewSamplePath", sample);
        defaults.set("pcm91Favorites", favorites);
        ASSERT_TRUE(defaults.flush());
        EXPECT_EQ(defaults.stringValue("pcm91LastMIDISourceName"), source);
    }
    // The parser refuses malformed UTF-8 as well, so a successful parse shows that the file is
    // proper JSON and holds those bytes in some other form.
    const auto written = nlohmann::json::parse(readAll(file));
    EXPECT_EQ(written.at("pcm91PreviewDryWet"), 40);
    // Two plain values, the path and the list: the special form adds no top-level member of its
    // own.
    EXPECT_EQ(written.size(), 4u);

    UserDefaults reread(file);
    EXPECT_EQ(reread.stringValue("pcm91LastMIDISourceName"), source);
    EXPECT_EQ(reread.stringValue("pcm91PreviewSamplePath"), sample);
    // The odd text sits inside an array here, so restoring it has to reach into nested values.
    EXPECT_EQ(reread.value("pcm91Favorites"), favorites);
    EXPECT_EQ(reread.integerValue("pcm91PreviewDryWet"), 40);
}

TEST(UserDefaults, AMemberNameThatIsNotUTF8IsRefusedAndTheOldValueKept)
{
    const testsupport::ScratchFolder temp{"settings"};
    const auto file = temp.path() / "defaults.json";
    UserDefaults defaults(file);
    defaults.set("pcm91Favorites", nlohmann::json{{"Plate", 1}});
    ASSERT_TRUE(defaults.flush());
    // The bad name is inside the value, yet the whole assignment is refused: {"Plate": 1} stays,
    // and no partial object replaces it.
    defaults.set("pcm91Favorites", nlohmann::json{{"R\xE9verb", 2}});
    defaults.set("Caf\xE9", true);
    // A refused name does not count as a failed write, so flush still reports success.
    ASSERT_TRUE(defaults.flush());
    EXPECT_EQ(defaults.value("pcm91Favorites"), (nlohmann::json{{"Plate", 1}}));
    EXPECT_EQ(defaults.keys(), std::vector<std::string>{"pcm91Favorites"});
    EXPECT_EQ(nlohmann::json::parse(readAll(file)), (nlohmann::json{{"pcm91Favorites", {{"Plate", 1}}}}));
}

TEST(FileIO, AFailedAtomicWriteLeavesTheOldFileIntact)
{
    const testsupport::ScratchFolder temp{"settings"};
    const auto file = temp.path() / "Last Session.json";
    // The function returns an error, so false means success here and in the tests below.
    ASSERT_FALSE(writeFileAtomically(file, std::string_view("first")));
    EXPECT_EQ(readAll(file), "first");
    ASSERT_FALSE(writeFileAtomically(file, std::string_view("second")));
    EXPECT_EQ(readAll(file), "second");

    // A target that is a folder cannot be replaced: the error is reported, nothing else changes.
    fs::create_directories(temp.path() / "folder" / "child");
    EXPECT_TRUE(writeFileAtomically(temp.path() / "folder", std::string_view("x")));
    // The child makes the target a folder that is not empty, and both must outlast the failed
    // write.
    EXPECT_TRUE(fs::is_directory(temp.path() / "folder" / "child"));
    size_t leftovers = 0;
    for (const auto& entry : fs::directory_iterator(temp.path()))
        leftovers += entry.path().filename().string().ends_with(".tmp");
    // The new bytes go to a temporary file first, so a write that fails at the last step has to
    // remove that file again.
    EXPECT_EQ(leftovers, 0u);
}

TEST(UserDefaults, TheFoldersItMakesAreTheUsersAlone)
{
    // Must be set before any folder is made, since the mask acts at creation.
    const UsualUmask umask;
    const testsupport::ScratchFolder temp{"settings"};
    const auto config = temp.path() / "config";
    UserDefaults defaults(config / "Ostrel 91" / "defaults.json");
    defaults.set("pcm91StartupLayout", "compact");
    ASSERT_TRUE(defaults.flush());
    // Both missing levels must be private, not just the innermost one.
    EXPECT_EQ(modeOf(config), 0700u);
    EXPECT_EQ(modeOf(config / "Ostrel 91"), 0700u);
}

TEST(FileIO, PrivateFoldersAreMadeOnlyWhereMissing)
{
    const UsualUmask umask;
    const testsupport::ScratchFolder temp{"folders"};
    const auto shared = temp.path() / "shared";
    fs::create_directory(shared);
    // Set outright, so that the check below starts from a known mode whatever the folder was
    // created with.
    fs::permissions(shared, fs::perms(0755));
    std::ofstream(temp.path() / "file") << "x";

    ASSERT_FALSE(createPrivateFolders(shared / "a" / "b"));
    EXPECT_EQ(modeOf(shared), 0755u); // it was there: its mode is the user's choice
    EXPECT_EQ(modeOf(shared / "a"), 0700u);
    EXPECT_EQ(modeOf(shared / "a" / "b"), 0700u);
    EXPECT_FALSE(createPrivateFolders(shared / "a" / "b")); // all there: nothing to do

    // A file where a folder should be is an error, and stays a file.
    EXPECT_EQ(createPrivateFolders(temp.path() / "file"), std::errc::not_a_directory);
    // The obstacle is now a parent and not the last part of the path, and the error is the same.
    EXPECT_EQ(createPrivateFolders(temp.path() / "file" / "inner"), std::errc::not_a_directory);
    EXPECT_EQ(readAll(temp.path() / "file"), "x");
}

TEST(FileIO, BoundedReadsRefuseOversizedFiles)
{
    const testsupport::ScratchFolder temp{"settings"};
    const auto file = temp.path() / "dump.syx";
    ASSERT_FALSE(writeFileAtomically(file, std::string(1000, 'x')));
    std::error_code error;
    // The limit is inclusive: 1000 bytes pass with a limit of 1000 and are refused with 999.
    EXPECT_EQ(readFileBytes(file, error, 1000)->size(), 1000u);
    EXPECT_FALSE(readFileBytes(file, error, 999));
    EXPECT_EQ(error, std::make_error_code(std::errc::file_too_large));
    EXPECT_FALSE(readFileBytes(temp.path() / "missing", error));
    EXPECT_TRUE(error);
}


// The size at the open is only where reading starts: a file that says it is empty (as the kernel's
// own files do) is read whole, and the zeros asked for follow the file's bytes, not replace them.
TEST(FileIO, ReadsAFileWholeWhateverItsSizeSaidAndPadsItWhenAsked)
{
    const testsupport::ScratchFolder temp{"padded"};
    const auto file = temp.path() / "map.json";
    const std::string text(70000, 'm');
    ASSERT_FALSE(writeFileAtomically(file, text));
    std::error_code error;
    // The arguments are a limit of 1 MiB and 64 zeros to append, so 70000 bytes come back as
    // 70064.
    const auto padded = readFileBytes(file, error, uintmax_t(1) << 20, 64);
    ASSERT_TRUE(padded) << error.message();
    ASSERT_EQ(padded->size(), text.size() + 64);
    EXPECT_EQ(std::string(padded->begin(), padded->begin() + std::ptrdiff_t(text.size())), text);
    EXPECT_TRUE(std::all_of(padded->end() - 64, padded->end(), [](uint8_t byte) { return byte == 0; }));

    // The second half depends on this: the kernel reports size 0 for a file that does have
    // content. A reader that trusted the size would return nothing.
    ASSERT_EQ(fs::file_size("/proc/self/status"), 0u);
    const auto status = readFileText("/proc/self/status", error);
    ASSERT_TRUE(status) << error.message();
    EXPECT_TRUE(status->starts_with("Name:")) << *status;
    // This field stands below the first line, so finding it shows that reading went on past the
    // start.
    EXPECT_NE(status->find("\nPid:"), std::string::npos);
    // And the bound holds for what was read, not for what the size said.
    EXPECT_FALSE(readFileBytes("/proc/self/status", error, 10));
    EXPECT_EQ(error, std::errc::file_too_large);
}
TEST(AppPaths, FollowsTheXdgVariablesWithTheirFallbacks)
{
    // The state folder is given as a relative path, which the XDG rules say to ignore, so the logs
    // below land in .local/state under the home folder. The configuration and cache variables are
    // unset and fall back as well.
    std::map<std::string, std::string> env{
        {"HOME", "/home/ann"}, {"XDG_DATA_HOME", "/data"}, {"XDG_STATE_HOME", "relative/ignored"}};
    // Stands in for the process environment, which the test therefore need not change.
    auto lookup = [&](const std::string& key) -> std::optional<std::string> {
        auto it = env.find(key);
        return it == env.end() ? std::nullopt : std::optional(it->second);
    };
    const auto paths = AppPaths::fromEnvironment(lookup);
    EXPECT_EQ(paths.defaultsFile(), fs::path("/home/ann/.config/Ostrel 91/defaults.json"));
    EXPECT_EQ(paths.lastSessionFile(), fs::path("/data/Cantorel/Last Session.json"));
    EXPECT_EQ(paths.registerBanksFile(), fs::path("/data/Cantorel/Register Banks.json"));
    EXPECT_EQ(paths.applicationLogs(), fs::path("/home/ann/.local/state/Cantorel/Logs"));
    EXPECT_EQ(paths.pluginLogs(), fs::path("/home/ann/.local/state/Ostrel 91 Plug-in/Logs"));
    EXPECT_EQ(paths.libraryFolder(), fs::path("/home/ann/Documents/Ostrel"));
    EXPECT_EQ(paths.fftWisdomFile(), fs::path("/home/ann/.cache/Ostrel 91/fftw-wisdom"));
}

TEST(AppPaths, ReadsTheDocumentsFolderFromUserDirs)
{
    const fs::path home = "/home/ann";
    // $HOME is replaced by the folder passed in, not by the one in the environment.
    EXPECT_EQ(parseUserDirsDocuments("# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", home),
              fs::path("/home/ann/Dokumente"));
    // An absolute path is taken as it is, and the line counts even without a line break at its
    // end.
    EXPECT_EQ(parseUserDirsDocuments("XDG_DOCUMENTS_DIR=\"/srv/docs\"", home), fs::path("/srv/docs"));
    EXPECT_EQ(parseUserDirsDocuments("XDG_MUSIC_DIR=\"$HOME/Music\"", home), std::nullopt);
    // A path that is neither absolute nor under $HOME is refused, as if the entry were missing.
    EXPECT_EQ(parseUserDirsDocuments("XDG_DOCUMENTS_DIR=\"docs\"", home), std::nullopt);
}

// Every way the settings file can be found damaged: the program starts with its defaults, says
// what happened, and the user's file survives byte for byte beside the new one.
TEST(UserDefaults, EveryDamagedOrUnreadableFileIsKeptAsideAndTold)
{
    const std::string valid = R"({"pcm91StartupLayout": "goExpert", "somebodyElsesKey": [1, 2, 3]})";
    for (const auto& damage : testsupport::keptFileDamages(valid, UserDefaults::maximumFileBytes)) {
        SCOPED_TRACE(damage.name);
        // Some damages rest on file permissions, which do not hold root back, so they would be no
        // damage in such a run.
        if (damage.needsOrdinaryUser && ::geteuid() == 0)
            continue;
        const testsupport::ScratchFolder temp{"settings"};
        const auto file = temp.path() / "defaults.json";
        damage.make(file);
        // Taken before the store is opened, because the constructor moves the file away from this
        // path.
        const std::string before = testsupport::fingerprint(file);
        {
            UserDefaults defaults(file);
            ASSERT_TRUE(defaults.readProblem());
            EXPECT_NE(defaults.readProblem()->find(damage.said), std::string::npos) << *defaults.readProblem();
            EXPECT_NE(defaults.readProblem()->find("defaults.json.damaged"), std::string::npos);
            // Nothing is salvaged from the damaged file: the layout counts as unset until it is
            // set anew.
            EXPECT_FALSE(defaults.value("pcm91StartupLayout"));
            defaults.set("pcm91StartupLayout", "compact");
            ASSERT_TRUE(defaults.flush());
        }
        EXPECT_EQ(testsupport::fingerprint(temp.path() / "defaults.json.damaged"), before);
        EXPECT_EQ(UserDefaults(file).stringValue("pcm91StartupLayout"), "compact");
    }
}

TEST(UserDefaults, EachDamagedCopyIsKeptBesideTheEarlierOnes)
{
    const testsupport::ScratchFolder temp{"settings"};
    const auto file = temp.path() / "defaults.json";
    // Each round writes the file afresh, since the round before moved it aside. The first copy
    // carries no number and the next ones count from 2, so no earlier copy is overwritten.
    for (const std::string bytes : {"first damage", "second damage", "third damage"}) {
        testsupport::writeBytes(file, bytes);
        UserDefaults defaults(file);
        EXPECT_TRUE(defaults.readProblem());
    }
    EXPECT_EQ(readAll(temp.path() / "defaults.json.damaged"), "first damage");
    EXPECT_EQ(readAll(temp.path() / "defaults.json.damaged 2"), "second damage");
    EXPECT_EQ(readAll(temp.path() / "defaults.json.damaged 3"), "third damage");
}

// A file that can be neither read nor moved is left alone: nothing is ever written over it.
TEST(UserDefaults, AFileThatCannotBeMovedAsideIsNeverReplaced)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads and moves files whatever their mode";
    const testsupport::ScratchFolder temp{"settings"};
    const auto folder = temp.path() / "Ostrel 91";
    fs::create_directory(folder);
    const auto file = folder / "defaults.json";
    testsupport::writeBytes(file, R"({"pcm91StartupLayout": "goExpert"})");
    ::chmod(file.c_str(), 0);
    ::chmod(folder.c_str(), 0500);
    {
        // The file has mode 0 and cannot be read; its folder has mode 0500, and renaming an entry
        // needs write permission on the folder, so it cannot be moved either.
        UserDefaults defaults(file);
        ASSERT_TRUE(defaults.readProblem());
        EXPECT_NE(defaults.readProblem()->find("not saved"), std::string::npos) << *defaults.readProblem();
        defaults.set("pcm91StartupLayout", "compact");
        // The change lives in memory alone, and flush says so instead of replacing the file.
        EXPECT_FALSE(defaults.flush());
    }
    ::chmod(folder.c_str(), 0700);
    ::chmod(file.c_str(), 0600);
    // Readable again because the modes were restored first, which also lets the scratch folder be
    // cleared.
    EXPECT_EQ(readAll(file), R"({"pcm91StartupLayout": "goExpert"})");
}

TEST(UserDefaults, AFailedWriteIsToldOnceAndLogged)
{
    const testsupport::ScratchFolder temp{"settings"};
    // A file where the settings folder should be: every write fails.
    testsupport::writeBytes(temp.path() / "config", "x");
    UserDefaults defaults(temp.path() / "config" / "Ostrel 91" / "defaults.json");
    std::vector<std::string> told;
    // Guards the list on both sides, so the test does not depend on which thread the notice
    // arrives on.
    std::mutex toldLock;
    // The subscription has to be kept for the notices to arrive. Being declared after the list and
    // the lock, it ends before they do.
    const auto subscription = defaults.onWriteProblem([&](const std::string& problem) {
        std::lock_guard lock(toldLock);
        told.push_back(problem);
    });
    for (int i = 0; i < 3; ++i) {
        // A different value each time, so every flush has a change to write and fails anew.
        defaults.set("pcm91StartupLayout", i);
        EXPECT_FALSE(defaults.flush());
    }
    std::lock_guard lock(toldLock);
    // Three failed writes, one notice: a lasting fault must not repeat its message with every
    // change.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("Could not save the settings"), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("Not a directory"), std::string::npos) << told[0];
}

TEST(FileIO, ReadsRefuseAnythingButARegularFileAtOnce)
{
    const testsupport::ScratchFolder temp{"reads"};
    const auto fifo = temp.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Following the link leads to a device that delivers zeros without end, so the type has to be
    // checked on the target and not on the link.
    fs::create_symlink("/dev/zero", temp.path() / "zero");
    fs::create_directory(temp.path() / "folder");
    // Nothing writes to the FIFO: a blocking open would never return.
    std::error_code error;
    EXPECT_FALSE(readFileBytes(fifo, error));
    EXPECT_EQ(error, FileReadError::notRegularFile);
    EXPECT_EQ(error.message(), "Not a regular file");
    EXPECT_FALSE(readFileBytes(temp.path() / "zero", error));
    EXPECT_EQ(error, FileReadError::notRegularFile);
    EXPECT_FALSE(readFileBytes(temp.path() / "folder", error));
    // A folder gets the standard error code, unlike the FIFO and the device.
    EXPECT_EQ(error, std::errc::is_a_directory);
    // A huge file is refused by its size, before anything is read.
    const auto huge = temp.path() / "huge";
    testsupport::writeBytes(huge, "");
    // Extends the empty file to 8 GiB without writing data, far above the 1 MiB limit used below.
    fs::resize_file(huge, uintmax_t(8) << 30);
    EXPECT_FALSE(readFileBytes(huge, error, uintmax_t(1) << 20));
    EXPECT_EQ(error, std::errc::file_too_large);
}

TEST(FileIO, ANameAtTheFileSystemsLimitIsStillWrittenAtomically)
{
    const testsupport::ScratchFolder temp{"names"};
    // 255 bytes, the longest name there is, ending in a character of two bytes.
    const std::string name = std::string(251, 'a') + "\xC3\xA9.x";
    ASSERT_EQ(name.size(), 255u);
    // Temporary names, as the next test shows them, add a dot in front and a dot, 16 digits and
    // .tmp behind: 255 + 22 = 277 bytes, over the limit. The name must be shortened for the
    // temporary file.
    ASSERT_FALSE(writeFileAtomically(temp.path() / name, std::string_view("kept")));
    EXPECT_EQ(readAll(temp.path() / name), "kept");
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(temp.path()))
        ++entries;
    // Just the target remains, with its full name and no temporary file beside it.
    EXPECT_EQ(entries, 1u);
}

TEST(FileIO, StaleTemporaryFilesOfOurOwnNamesAreRemovedYoungOnesAndOthersKept)
{
    const testsupport::ScratchFolder temp{"leftovers"};
    const auto file = temp.path() / "defaults.json";
    const auto stale = temp.path() / ".defaults.json.0123456789abcdef.tmp";
    const auto young = temp.path() / ".defaults.json.fedcba9876543210.tmp";
    // The middle part is not 16 hexadecimal digits, so the name does not have the form of our own
    // temporary files.
    const auto someoneElses = temp.path() / ".defaults.json.notours.tmp";
    // The right form, but for another target than the one being tidied.
    const auto otherFile = temp.path() / ".notes.json.0123456789abcdef.tmp";
    for (const auto& path : {stale, young, someoneElses, otherFile})
        testsupport::writeBytes(path, "x");
    const auto anHourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    // The two foreign files are made as old as the stale one, so it must be their names that save
    // them.
    for (const auto& path : {stale, someoneElses, otherFile})
        fs::last_write_time(path, anHourAgo);
    // The age limit spares the young file, since a fresh temporary file may belong to a write
    // still under way.
    removeStaleTemporaryFiles(file, std::chrono::minutes(10));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(young));
    EXPECT_TRUE(fs::exists(someoneElses));
    EXPECT_TRUE(fs::exists(otherFile));
}
