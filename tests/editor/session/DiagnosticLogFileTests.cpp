/*
 * Checks how dated log files are named, pruned and written, each time in a scratch folder and with
 * a start date given by the test. Most tests open logs through `openAt`, which runs on an inline
 * queue, and then compare the names left in the folder. The test of line order leaves the queue at
 * its default, to check that releasing the log waits for its thread.
 */
#include "SessionTestSupport.h"

#include "editor/session/DiagnosticLogFile.h"
#include "platform/FileIO.h"

#include <fstream>
#include <set>

#include <gtest/gtest.h>

namespace ostrel {
namespace {
namespace fs = std::filesystem;
using sessiontest::at;

// A set, because a directory is listed in no particular order.
std::set<std::string> names(const fs::path& folder)
{
    std::set<std::string> result;
    for (const auto& entry : fs::directory_iterator(folder))
        result.insert(entry.path().filename().string());
    return result;
}

// The temporary stream closes at the end of the statement, so the file is complete on return.
void touch(const fs::path& file)
{
    std::ofstream(file) << "old";
}

std::unique_ptr<DiagnosticLogFile> openAt(const fs::path& folder, int maximumFiles, TimePoint date)
{
    return DiagnosticLogFile::open(folder, maximumFiles, date, "1.2", sessiontest::inlineQueue);
}

TEST(DiagnosticLogFile, TwoRunsInOneSecondGetACounter)
{
    testsupport::ScratchFolder root;
    const fs::path folder = root / "Library/Logs/Cantorel"; // missing parents are created
    auto first = openAt(folder, 5, at(2026, 8, 31, 14, 5, 9));
    // 600 ms later but within the same second. File names go down to seconds only, so the plain
    // name is already taken.
    auto second = openAt(folder, 5, at(2026, 8, 31, 14, 5, 9, 600));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->url().filename(), "2026-08-31 14-05-09.log");
    EXPECT_EQ(second->url().filename(), "2026-08-31 14-05-09 2.log");
}

TEST(DiagnosticLogFile, PrunesOnlyDatedLogsDownToTheLimit)
{
    // The new log counts towards the limit: with limit 5 and 7 old logs, 4 old ones stay. Limits 1
    // and 0 both remove every old log, and the new one still opens.
    struct Case { int limit; size_t previous; size_t kept; };
    for (const Case c : {Case{5, 7, 4}, Case{1, 3, 0}, Case{0, 2, 0}}) {
        testsupport::ScratchFolder folder;
        std::vector<std::string> old;
        for (size_t i = 0; i < c.previous; ++i) {
            old.push_back("2026-08-2" + std::to_string(i) + " 10-00-00.log");
            touch(folder / old.back());
        }
        touch(folder / "notes.log");
        // Close to a log name, but 0 is not a valid counter, so pruning must leave it alone.
        touch(folder / "2026-08-20 10-00-00 0.log");
        auto file = openAt(folder.path(), c.limit, at(2026, 8, 31, 14, 5, 9));
        ASSERT_TRUE(file);
        const auto left = names(folder.path());
        EXPECT_TRUE(left.count("notes.log") && left.count("2026-08-20 10-00-00 0.log"));
        // `old` runs from oldest to newest. For 7 logs with 4 kept, indexes 0 to 2 are gone and 3
        // to 6 remain.
        for (size_t i = 0; i < old.size(); ++i)
            EXPECT_EQ(left.count(old[i]), i >= c.previous - c.kept ? 1u : 0u) << c.limit << " " << old[i];
    }
}

// Short runs in one second each get a counter; they count towards the limit like any other log,
// oldest first, "… 10.log" after "… 9.log".
TEST(DiagnosticLogFile, LogsStartedInTheSameSecondArePrunedInTheOrderTheyWereStarted)
{
    testsupport::ScratchFolder folder;
    // Each log is closed again at once. The first has no counter, the others 2 to 12. Pruning
    // frees the plain name on the way, yet the counter must go on rising, or a later run would
    // look like the oldest.
    for (int run = 0; run < 12; ++run)
        ASSERT_TRUE(openAt(folder.path(), 10, at(2026, 8, 31, 14, 5, 9)));
    auto latest = openAt(folder.path(), 10, at(2026, 8, 31, 14, 5, 10));
    ASSERT_TRUE(latest);
    // The limit of 10 leaves the new log and the nine latest before it, counters 4 to 12.
    std::set<std::string> expected = {"2026-08-31 14-05-10.log"};
    for (int counter = 4; counter <= 12; ++counter)
        expected.insert("2026-08-31 14-05-09 " + std::to_string(counter) + ".log");
    EXPECT_EQ(names(folder.path()), expected);
}

TEST(DiagnosticLogFile, AFolderThatIsAFileGivesNoLog)
{
    testsupport::ScratchFolder root;
    touch(root / "Logs");
    EXPECT_EQ(openAt(root / "Logs", 5, at(2026, 8, 31, 14, 5, 9)), nullptr);
}

TEST(DiagnosticLogFile, LinesFollowTheHeaderInOrderAndAreOnDiskOnRelease)
{
    testsupport::ScratchFolder root;
    fs::path url;
    {
        // A real thread: release must wait for it.
        auto file = DiagnosticLogFile::open(root.path(), 5, at(2026, 8, 31, 14, 5, 9), "1.2");
        ASSERT_TRUE(file);
        url = file->url();
        for (int i = 0; i < 500; ++i)
            file->write("line " + std::to_string(i));
    }
    std::error_code error;
    const auto text = readFileText(url, error);
    ASSERT_TRUE(text);
    std::vector<std::string> lines;
    size_t start = 0;
    // Counts only text that ends in a newline, so a last line cut short would be missing from the
    // 501.
    for (size_t end; (end = text->find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text->substr(start, end - start));
    ASSERT_EQ(lines.size(), 501u);
    EXPECT_EQ(lines[0].rfind("Cantorel 1.2 · log started ", 0), 0u) << lines[0];
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(lines[size_t(i) + 1], "line " + std::to_string(i));
}

TEST(DiagnosticLogFile, TimeStampsAndNames)
{
    EXPECT_EQ(DiagnosticLogFile::lineTime(at(2026, 8, 31, 17, 4, 9, 127)), "17:04:09.127");
    EXPECT_TRUE(DiagnosticLogFile::isDatedLogName("2026-08-31 14-05-09.log"));
    // Has the right shape, but February has no 30th: the date itself is checked.
    EXPECT_FALSE(DiagnosticLogFile::isDatedLogName("2026-02-30 14-05-09.log"));
    EXPECT_TRUE(DiagnosticLogFile::isDatedLogName("2026-08-31 14-05-09 2.log"));
    EXPECT_EQ(DiagnosticLogFile::datedLogCounter("2026-08-31 14-05-09 12.log"), 12);
    // Counters begin at 2, because the first log of a second has none. Leading zeros are refused
    // as well, so each counter has one spelling.
    EXPECT_FALSE(DiagnosticLogFile::isDatedLogName("2026-08-31 14-05-09 1.log"));
    EXPECT_FALSE(DiagnosticLogFile::isDatedLogName("2026-08-31 14-05-09 02.log"));
    EXPECT_FALSE(DiagnosticLogFile::isDatedLogName("2026-08-31 14-05-09 x.log"));
    EXPECT_FALSE(DiagnosticLogFile::isDatedLogName("notes.log"));
}

} // namespace
} // namespace ostrel
