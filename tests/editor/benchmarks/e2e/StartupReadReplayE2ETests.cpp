/*
 * Records a startup read from an emulated device, then replays that capture to a second session
 * and checks that its read finishes with the expected counts. Both halves run on simulated clocks,
 * one for the recording and a fresh one for the replay, and the traffic file returned by
 * recordStartupRead() is what links them. The second test edits that file before creating the
 * replay and expects the creation to fail.
 */
#include "RecordedStartupRead.h"

#include "devicemap/ScratchFolder.h"
#include "editor/benchmarks/StartupReadTrafficReplay.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <algorithm>
#include <numeric>
#include <set>

namespace ostrel {
namespace {

using namespace benchmarks;

// Serves as the message when a replay does not finish in time, where the bare condition would not
// show which answers were lacking.
std::string describe(const StartupReadTrafficReplay::Summary& s)
{
    std::string text = fmt::format("metadata {} · expected ranges {} and displays {} · fragments {} · failure {} · answers",
                                   s.metadataProgress, s.expectedParameterSpecificationCount,
                                   s.expectedParameterDisplayCount, s.deliveredFragments, s.failure.value_or("none"));
    for (const auto& [id, count] : s.responsesByMessageID)
        text += fmt::format(" 0x{:02X}:{}", id, count);
    for (const auto& line : s.recentLog)
        text += "\n  " + line;
    return text;
}

// The replay's own session, on a fresh clock, answered only from the capture.
struct Replay {
    // Declared before replay, because the environment handed to create() holds this queue's
    // address; members are built in this order and destroyed in reverse.
    ManualMainQueue queue;
    std::shared_ptr<StartupReadTrafficReplay> replay;

    Replay(const std::filesystem::path& capture, const std::filesystem::path& root)
        : replay(StartupReadTrafficReplay::create(benchmarkEnvironment(queue, root), capture.string()))
    {
    }
    ~Replay()
    {
        // The replay goes first, and the work it left behind is then run while the queue still
        // exists.
        replay.reset();
        queue.runUntilIdle();
    }
    bool runUntilComplete(Seconds limit)
    {
        // Completion is tested before the limit, so a read that finishes on the very last step
        // still counts. The limit is in the queue's simulated seconds, not real time.
        while (!replay->summary().isStartupReadComplete()) {
            if (queue.now() >= limit)
                return false;
            queue.advance(0.01);
        }
        return true;
    }
};

TEST(StartupReadReplay, ACaptureOfTheDeviceBringsANewSessionThroughItsStartupRead)
{
    testsupport::ScratchFolder root;
    const auto capture = recordStartupRead(root / "capture");

    Replay r(capture, root / "replay");
    EXPECT_FALSE(r.replay->summary().isStartupReadComplete());
    r.replay->start();
    ASSERT_TRUE(r.runUntilComplete(300)) << describe(r.replay->summary());

    const auto s = r.replay->summary();
    EXPECT_EQ(s.effectName, "Deep Blue");
    EXPECT_EQ(s.metadataProgress, 1.0);
    EXPECT_TRUE(s.unhandledRequestIDs.empty());
    EXPECT_EQ(s.failure, std::nullopt);
    EXPECT_EQ(s.captureSourcePath, capture.lexically_normal().string());
    // Every request was answered once, from the capture, under the ID it asked for.
    for (const auto& [id, count] : s.requestsByMessageID)
        EXPECT_EQ(s.responsesByMessageID.at(id), count) << "message 0x" << std::hex << int(id);
    // at() throws for an ID without a single answer, so a missing kind fails the test as well.
    EXPECT_EQ(s.responsesByMessageID.at(0x02), 1);
    EXPECT_EQ(s.responsesByMessageID.at(0x1C), 2); // the two named custom controls on the Soft Row
    // A lower bound, which leaves room for a display text being read more than once; the ranges
    // below must match exactly.
    EXPECT_GE(s.responsesByMessageID.at(0x17), s.expectedParameterDisplayCount);
    EXPECT_GT(s.expectedParameterDisplayCount, 0);
    EXPECT_EQ(s.responsesByMessageID.at(0x16), s.expectedParameterSpecificationCount);
    // The session saw the device's cable-sized packets, not whole messages.
    auto& transport = r.replay->transport();
    EXPECT_EQ(transport.exactTotalPacketsReceived(), s.deliveredFragments);
    EXPECT_EQ(transport.totalPacketsReceived(), s.deliveredFragments);
    const int answers = std::accumulate(s.responsesByMessageID.begin(), s.responsesByMessageID.end(), 0,
                                        [](int sum, const auto& entry) { return sum + entry.second; });
    EXPECT_EQ(transport.exactTotalSysExMessagesReceived(), answers);
    // Strictly more packets than answers means that at least one answer arrived in several pieces.
    EXPECT_GT(s.deliveredFragments, answers);
    EXPECT_FALSE(transport.isReceivingSysEx());
    EXPECT_EQ(transport.inputFramingDiagnostics(), "route=AE1-capture-replay");
    // Every data request the session sent is counted, and nothing else it sent.
    const int requests = std::accumulate(s.requestsByMessageID.begin(), s.requestsByMessageID.end(), 0,
                                         [](int sum, const auto& entry) { return sum + entry.second; });
    EXPECT_EQ(std::count(s.sentMessageIDs.begin(), s.sentMessageIDs.end(), 0x7F), requests);
    // Strictly greater, so the session must also have sent messages that were not requests.
    EXPECT_GT(s.sentMessageIDs.size(), size_t(requests));
    EXPECT_LE(s.recentLog.size(), 12u);
    EXPECT_EQ(s.recentLog.front(), EditorSessionViewAdapter(r.replay->session()).eventLogBuffer().front());
}

TEST(StartupReadReplay, ACaptureWithoutSoftRowSlotsOrDisplayTextsIsRefusedByName)
{
    testsupport::ScratchFolder root;
    const auto capture = recordStartupRead(root / "capture");
    // Leave out every query that asked for a Soft Row slot (0x12) or a display text (0x17).
    std::ifstream in(capture);
    std::vector<std::string> kept;
    std::set<int64_t> dropped;
    // A query's send row has to come before its answer rows, since an ID is dropped only from the
    // moment its send row is read. That row is left out too, because the ID is inserted before the
    // lookup.
    for (std::string line; std::getline(in, line);) {
        const auto row = nlohmann::json::parse(line);
        const auto bytes = StartupReadCaptureTimeline::bytesFromHex(row.at("hex").get<std::string>()).value();
        // The size test guards bytes[5]. Byte 4 marks a data request and byte 5 names the message
        // it asks for.
        if (row.at("kind") == "send" && bytes.size() > 5 && bytes[4] == 0x7F && (bytes[5] == 0x12 || bytes[5] == 0x17))
            dropped.insert(row.at("queryID").get<int64_t>());
        if (!dropped.count(row.at("queryID").get<int64_t>()))
            kept.push_back(line);
    }
    // With nothing dropped the file would be unchanged and the rest of the test would prove
    // nothing.
    ASSERT_FALSE(dropped.empty());
    // Closed before the same path is opened again with trunc, which empties it.
    in.close();
    std::ofstream(capture, std::ios::trunc) << fmt::format("{}\n", fmt::join(kept, "\n"));

    try {
        // The error leaves through the constructor's initializer, so r never comes to exist and
        // its destructor does not run.
        Replay r(capture, root / "replay");
        FAIL() << "the replay was created";
    } catch (const StartupReadCaptureTimeline::TimelineError& error) {
        EXPECT_STREQ(error.what(), "AE1 startup-read capture evidence is incomplete: missing message IDs 0x12, 0x17");
    }
}

} // namespace
} // namespace ostrel
