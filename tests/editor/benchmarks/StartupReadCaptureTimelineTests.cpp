/*
 * Checks how a captured session on disk becomes a timeline of requests with their timed answer
 * packets. CaptureFiles builds a traffic log and a frames log, the test damages or extends them,
 * and write puts them on disk for Timeline::load. Loading must tie packets to their request,
 * confirm them against the complete frame and refuse incomplete evidence with an exact reason.
 * Custom control names may come from a second capture, found relative to the working directory.
 */
#include "CaptureFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

namespace ostrel {
namespace {

using namespace benchmarks;
using Timeline = StartupReadCaptureTimeline;

// Gives the reason for a refusal as text, or "loaded" on success, so that a capture wrongly
// accepted fails the comparison. Errors of other types pass through.
std::string loadError(const std::optional<std::string>& path)
{
    try {
        Timeline::load(path);
    } catch (const Timeline::TimelineError& error) {
        return error.what();
    }
    return "loaded";
}

// Runs `work` with the working directory at `folder`, where relative capture paths resolve.
void inFolder(const std::filesystem::path& folder, const std::function<void()>& work)
{
    // The working directory belongs to the whole process, so it is put back once the work returns;
    // later tests would otherwise resolve paths in this folder.
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    work();
    std::filesystem::current_path(before);
}

TEST(StartupReadCaptureTimeline, MapsEachDataRequestToItsCapturedPacketsAndTheirTiming)
{
    CaptureFiles c;
    c.answerEveryKind();
    // An answer in three packets, logged out of order, one before its request and one empty.
    const auto spec = deviceMessage(0x16, {0x01, 0x05, 0x00, 0x20, 0x20});
    // The message is split after three bytes around an empty packet, with the request at 10.0. The
    // expected delays are 0, 0.25 and 0.40.
    c.exchange(request(0x16, {1, 5}), {{9.90, Bytes(spec.begin(), spec.begin() + 3)},
                                       {10.25, {}},
                                       {10.40, Bytes(spec.begin() + 3, spec.end())}},
               10.0);
    // Swaps the outer two of the last three rows, so the order of rows in the file cannot decide
    // the order of the packets.
    std::swap(c.traffic[c.traffic.size() - 3], c.traffic[c.traffic.size() - 1]);
    // A parameter write with an answer of its own, and another capture step's request: not requests to replay.
    c.exchange(PCM91SysEx::parameterValueMessage(0, PCMProductID::pcm91, PCMParameterType::patchable, 3, false, 9),
               {{10.1, deviceMessage(0x7C)}});
    // The context applies to exchanges added from here on.
    c.context = "Phase A";
    c.exchange(request(0x16, {1, 9}), {{10.1, deviceMessage(0x16)}});

    const auto timeline = Timeline::load(c.write().string());
    EXPECT_EQ(timeline.sourcePath, (c.root / "capture" / "traffic.jsonl").string());
    // Just the split 0x16 exchange adds to the required kinds; the write and the other step's
    // request must not.
    EXPECT_EQ(timeline.transactions.size(), Timeline::requiredMessageIDs.size() + 1);
    // The key is the message ID with five request bytes, filled up with zeros, so {1, 5} is looked
    // up as {1, 5, 0, 0, 0}.
    const auto& t = timeline.transactions.at({0x16, {1, 5, 0, 0, 0}});
    EXPECT_EQ(t.completeMessage, spec);
    ASSERT_EQ(t.packets.size(), 3u);
    // The difference of 9.90 and 10.0 is -0.10, which is raised to 0 because a replay cannot
    // answer before the request.
    EXPECT_EQ(t.packets[0].delayAfterRequest, 0.0); // arrived before the request was logged
    EXPECT_EQ(t.packets[0].bytes, Bytes(spec.begin(), spec.begin() + 3));
    // The tolerance absorbs the rounding of subtracting two decimal times held as doubles.
    EXPECT_NEAR(t.packets[1].delayAfterRequest, 0.25, 1e-12);
    EXPECT_TRUE(t.packets[1].bytes.empty());
    EXPECT_NEAR(t.packets[2].delayAfterRequest, 0.40, 1e-12);
    // The edit buffer is answered only for bank 127, program 127.
    EXPECT_TRUE(timeline.transactions.count({0x02, {127, 127, 0, 0, 0}}));
}

TEST(StartupReadCaptureTimeline, RefusesEvidenceThatCannotBeReplayedWithItsReason)
{
    const auto prefix = [](const std::string& kind) { return "AE1 startup-read capture evidence is " + kind; };
    struct Case {
        const char* name;
        // Runs on a capture that is already complete, so the damage it does is the sole reason for
        // refusal. An exchange added here becomes query 7, the number the messages name.
        std::function<void(CaptureFiles&)> spoil;
        std::string expected; // the whole text, or its beginning when it ends in "…"
    };
    const Case cases[] = {
        {"duplicate request",
         [](CaptureFiles& c) {
             c.exchange(request(0x16, {1, 5}), {{10.1, deviceMessage(0x16)}});
             c.exchange(request(0x16, {1, 5}), {{10.1, deviceMessage(0x16)}});
         },
         prefix("malformed: duplicate request 0x16 01 05 00 00 00")},
        {"no frame",
         [](CaptureFiles& c) {
             const auto q = c.exchange(request(0x16, {1, 5}), {{10.1, deviceMessage(0x16)}});
             // Removes the frame but leaves the packets, so the bytes have nothing to be confirmed
             // against.
             std::erase_if(c.frames, [&](const auto& row) { return row["queryID"] == q; });
         },
         prefix("incomplete: query 7 has no complete frame")},
        {"no packets", [](CaptureFiles& c) { c.exchange(request(0x16, {1, 5}), {}); },
         prefix("incomplete: query 7 has no raw packets")},
        {"packets that are not the frame",
         [](CaptureFiles& c) {
             c.exchange(request(0x16, {1, 5}), {{10.1, deviceMessage(0x16)}});
             // Changes the frame and leaves the packets intact: both are valid by themselves and
             // fail just on comparison.
             c.frames.back()["hex"] = hexText(deviceMessage(0x16, {0x03}));
         },
         prefix("malformed: query 7 packet bytes do not equal its complete frame")},
        {"packet without hexadecimal bytes",
         [](CaptureFiles& c) {
             c.exchange(request(0x16, {1, 5}), {{10.1, deviceMessage(0x16)}});
             // The last byte has a single digit, so the text cannot be read as whole bytes.
             c.traffic.back()["hex"] = "F0 6";
         },
         prefix("malformed: query 7 contains an invalid packet")},
        {"packet without a time",
         [](CaptureFiles& c) {
             c.exchange(request(0x16, {1, 5}), {{10.1, deviceMessage(0x16)}});
             c.traffic.back().erase("elapsedSeconds");
         },
         prefix("malformed: query 7 contains an invalid packet")},
        {"fractional query", [](CaptureFiles& c) { c.traffic.back()["queryID"] = 6.5; },
         prefix("malformed: traffic.jsonl: …")},
        {"line that is not an object", [](CaptureFiles& c) { c.traffic.push_back(nlohmann::json::array({1, 2})); },
         prefix("malformed: traffic.jsonl: …")},
        {"Soft Row slots and display texts missing",
         [](CaptureFiles& c) {
             // Starts over, because the complete answers are already present. The argument lists
             // the kinds to leave out; the message names them in ascending order, whatever order
             // is given here.
             c.traffic.clear();
             c.frames.clear();
             c.answerEveryKind({0x17, 0x12});
         },
         prefix("incomplete: missing message IDs 0x12, 0x17")},
    };
    for (const auto& test : cases) {
        CaptureFiles c;
        c.answerEveryKind();
        test.spoil(c);
        const auto error = loadError(c.write().string());
        // The ellipsis takes three bytes in UTF-8, hence the 3 cut off before comparing the
        // beginning. It marks cases whose remaining detail is not pinned down.
        if (test.expected.ends_with("…"))
            EXPECT_TRUE(error.starts_with(test.expected.substr(0, test.expected.size() - 3))) << test.name << ": " << error;
        else
            EXPECT_EQ(error, test.expected) << test.name;
    }

    CaptureFiles c;
    c.answerEveryKind();
    const auto traffic = c.write();
    // Both logs are needed, and the message names the absent one. When the whole folder is absent,
    // the traffic log is the one named.
    std::filesystem::remove(traffic.parent_path() / "frames.jsonl");
    EXPECT_EQ(loadError(traffic.string()), prefix("missing at " + (traffic.parent_path() / "frames.jsonl").string() + "."));
    EXPECT_EQ(loadError((c.root / "nowhere" / "traffic.jsonl").string()),
              prefix("missing at " + (c.root / "nowhere" / "traffic.jsonl").string() + "."));
}

TEST(StartupReadCaptureTimeline, TakesCustomControlNamesFromTheSupplementaryCaptureOnlyWhenItsOwnHasNone)
{
    CaptureFiles primary;
    primary.answerEveryKind({0x1C});
    primary.context = "Phase A"; // a name answered in another step does not count
    primary.exchange(request(0x1C, {1}), {{10.1, deviceMessage(0x1C, {0x07})}});
    const auto primaryPath = primary.write();

    inFolder(primary.root.path(), [&] {
        // Resolved inside the folder because the path is relative; outside it, the result would
        // point elsewhere.
        const auto supplementary = Timeline::resolveCapturePath(Timeline::supplementaryCapturePath);
        // The supplementary capture does not exist yet, so the error names its path and not the
        // primary's.
        EXPECT_EQ(loadError(primaryPath.string()),
                  "AE1 startup-read capture evidence is missing at " + supplementary.string() + ".");

        CaptureFiles extra;
        extra.context = Timeline::supplementaryContext;
        extra.exchange(request(0x1C, {0}), {{10.1, deviceMessage(0x1C, {0x09})}});
        // A request the supplementary capture must not contribute, since just the names are taken
        // from it; the count below confirms that it is left out.
        extra.exchange(request(0x16, {1, 5}), {{10.1, deviceMessage(0x16, {0x09})}});
        const auto written = extra.write();
        std::filesystem::create_directories(supplementary.parent_path());
        std::filesystem::copy_file(written, supplementary);
        // The supplementary capture is also read as a pair, so its frames have to lie beside its
        // traffic.
        std::filesystem::copy_file(written.parent_path() / "frames.jsonl", supplementary.parent_path() / "frames.jsonl");

        const auto timeline = Timeline::load(primaryPath.string());
        // Both files are named once evidence comes from both.
        EXPECT_EQ(timeline.sourcePath, primaryPath.string() + " + " + supplementary.string());
        EXPECT_EQ(timeline.transactions.at({0x1C, {0, 0, 0, 0, 0}}).completeMessage, deviceMessage(0x1C, {0x09}));
        EXPECT_FALSE(timeline.transactions.count({0x16, {1, 5, 0, 0, 0}}));
    });

    // A capture that answers its own names never looks for the supplementary one (absent here).
    CaptureFiles complete;
    complete.answerEveryKind();
    const auto completePath = complete.write();
    inFolder(complete.root.path(), [&] {
        // Given as a relative path, yet reported as the full one.
        EXPECT_EQ(Timeline::load(std::filesystem::relative(completePath).string()).sourcePath, completePath.string());
    });
}

TEST(StartupReadCaptureTimeline, ReadsHexadecimalBytesStrictly)
{
    // Spaces, tabs and line ends may separate bytes, and either letter case is read. Blank text is
    // a valid empty list, whereas absent text gives no value. A lone digit, a group of three
    // digits or a letter beyond F rejects the whole text instead of returning the bytes read so
    // far.
    const std::vector<std::pair<std::optional<std::string>, std::optional<Bytes>>> cases = {
        {"F0 7f\t0A\n", Bytes{0xF0, 0x7F, 0x0A}},
        {"  ", Bytes{}},
        {"", Bytes{}},
        {std::nullopt, std::nullopt},
        {"F0 7", std::nullopt},
        {"F0 7F0", std::nullopt},
        {"G0", std::nullopt},
    };
    for (const auto& [text, bytes] : cases)
        EXPECT_EQ(Timeline::bytesFromHex(text), bytes) << text.value_or("(absent)");
}

} // namespace
} // namespace ostrel
