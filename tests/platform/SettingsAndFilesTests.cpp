#include "devicemap/ScratchFolder.h"
#include "platform/AppPaths.h"
#include "platform/FileIO.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sys/stat.h>

using namespace ostrel;
namespace fs = std::filesystem;

namespace {
std::string readAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The permission bits as stored: root may ignore them, but stat reports them as they are.
unsigned modeOf(const fs::path& p)
{
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

// The usual umask for the test's span, so that a folder made "like any other" would come out 0755.
struct UsualUmask {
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
        out << R"({"pcm91BLEAutoReconnect": "yes", "pcm91SnapshotFadeDuration": 2.5, "count": 3, "whole": 4.0})";
    }
    UserDefaults defaults(file);
    EXPECT_EQ(defaults.boolValue("pcm91BLEAutoReconnect"), std::nullopt);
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
    const auto file = temp.path() / "Ostrel 91" / "defaults.json";
    {
        UserDefaults defaults(file);
        defaults.registerDefaults({{"pcm91StartupLayout", "compact"}});
        EXPECT_EQ(defaults.stringValue("pcm91StartupLayout"), "compact");
        defaults.set("pcm91LastMIDISourceName", "VOR 91");
        defaults.set("pcm91StartupLayout", "goExpert");
        defaults.set("obsolete", 1);
        defaults.remove("obsolete");
        EXPECT_TRUE(defaults.flush());
        EXPECT_EQ(UserDefaults(file).stringValue("pcm91StartupLayout"), "goExpert");
        defaults.set("pcm91SnapshotFadeDuration", 2.0); // written when the settings are released
    }
    UserDefaults reread(file);
    EXPECT_EQ(reread.stringValue("pcm91LastMIDISourceName"), "VOR 91");
    EXPECT_EQ(reread.stringValue("pcm91StartupLayout"), "goExpert");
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
    fs::create_directories(file); // a folder where the file should be: the write must fail
    defaults.set("pcm91BLEAutoReconnect", true);
    EXPECT_FALSE(defaults.flush());
    EXPECT_EQ(defaults.boolValue("pcm91BLEAutoReconnect"), true);
    fs::remove(file);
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
    const auto written = nlohmann::json::parse(readAll(file));
    EXPECT_EQ(written.at("pcm91PreviewDryWet"), 40);
    EXPECT_EQ(written.size(), 4u);

    UserDefaults reread(file);
    EXPECT_EQ(reread.stringValue("pcm91LastMIDISourceName"), source);
    EXPECT_EQ(reread.stringValue("pcm91PreviewSamplePath"), sample);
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
    defaults.set("pcm91Favorites", nlohmann::json{{"R\xE9verb", 2}});
    defaults.set("Caf\xE9", true);
    ASSERT_TRUE(defaults.flush());
    EXPECT_EQ(defaults.value("pcm91Favorites"), (nlohmann::json{{"Plate", 1}}));
    EXPECT_EQ(defaults.keys(), std::vector<std::string>{"pcm91Favorites"});
    EXPECT_EQ(nlohmann::json::parse(readAll(file)), (nlohmann::json{{"pcm91Favorites", {{"Plate", 1}}}}));
}

TEST(FileIO, AFailedAtomicWriteLeavesTheOldFileIntact)
{
    const testsupport::ScratchFolder temp{"settings"};
    const auto file = temp.path() / "Last Session.json";
    ASSERT_FALSE(writeFileAtomically(file, std::string_view("first")));
    EXPECT_EQ(readAll(file), "first");
    ASSERT_FALSE(writeFileAtomically(file, std::string_view("second")));
    EXPECT_EQ(readAll(file), "second");

    // A target that is a folder cannot be replaced: the error is reported, nothing else changes.
    fs::create_directories(temp.path() / "folder" / "child");
    EXPECT_TRUE(writeFileAtomically(temp.path() / "folder", std::string_view("x")));
    EXPECT_TRUE(fs::is_directory(temp.path() / "folder" / "child"));
    size_t leftovers = 0;
    for (const auto& entry : fs::directory_iterator(temp.path()))
        leftovers += entry.path().filename().string().ends_with(".tmp");
    EXPECT_EQ(leftovers, 0u);
}

TEST(UserDefaults, TheFoldersItMakesAreTheUsersAlone)
{
    const UsualUmask umask;
    const testsupport::ScratchFolder temp{"settings"};
    const auto config = temp.path() / "config";
    UserDefaults defaults(config / "Ostrel 91" / "defaults.json");
    defaults.set("pcm91StartupLayout", "compact");
    ASSERT_TRUE(defaults.flush());
    EXPECT_EQ(modeOf(config), 0700u);
    EXPECT_EQ(modeOf(config / "Ostrel 91"), 0700u);
}

TEST(FileIO, PrivateFoldersAreMadeOnlyWhereMissing)
{
    const UsualUmask umask;
    const testsupport::ScratchFolder temp{"folders"};
    const auto shared = temp.path() / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms(0755));
    std::ofstream(temp.path() / "file") << "x";

    ASSERT_FALSE(createPrivateFolders(shared / "a" / "b"));
    EXPECT_EQ(modeOf(shared), 0755u); // it was there: its mode is the user's choice
    EXPECT_EQ(modeOf(shared / "a"), 0700u);
    EXPECT_EQ(modeOf(shared / "a" / "b"), 0700u);
    EXPECT_FALSE(createPrivateFolders(shared / "a" / "b")); // all there: nothing to do

    // A file where a folder should be is an error, and stays a file.
    EXPECT_EQ(createPrivateFolders(temp.path() / "file"), std::errc::not_a_directory);
    EXPECT_EQ(createPrivateFolders(temp.path() / "file" / "inner"), std::errc::not_a_directory);
    EXPECT_EQ(readAll(temp.path() / "file"), "x");
}

TEST(FileIO, BoundedReadsRefuseOversizedFiles)
{
    const testsupport::ScratchFolder temp{"settings"};
    const auto file = temp.path() / "dump.syx";
    ASSERT_FALSE(writeFileAtomically(file, std::string(1000, 'x')));
    std::error_code error;
    EXPECT_EQ(readFileBytes(file, error, 1000)->size(), 1000u);
    EXPECT_FALSE(readFileBytes(file, error, 999));
    EXPECT_EQ(error, std::make_error_code(std::errc::file_too_large));
    EXPECT_FALSE(readFileBytes(temp.path() / "missing", error));
    EXPECT_TRUE(error);
}

TEST(AppPaths, FollowsTheXdgVariablesWithTheirFallbacks)
{
    std::map<std::string, std::string> env{
        {"HOME", "/home/ann"}, {"XDG_DATA_HOME", "/data"}, {"XDG_STATE_HOME", "relative/ignored"}};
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
    EXPECT_EQ(parseUserDirsDocuments("# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", home),
              fs::path("/home/ann/Dokumente"));
    EXPECT_EQ(parseUserDirsDocuments("XDG_DOCUMENTS_DIR=\"/srv/docs\"", home), fs::path("/srv/docs"));
    EXPECT_EQ(parseUserDirsDocuments("XDG_MUSIC_DIR=\"$HOME/Music\"", home), std::nullopt);
    EXPECT_EQ(parseUserDirsDocuments("XDG_DOCUMENTS_DIR=\"docs\"", home), std::nullopt);
}
