/*
 * Checks the optional trace that counts how often session properties are published. An environment
 * setting attaches it, the reading flag opens the start-up phase, and a quiet spell after reading
 * closes that phase, prints a table and opens an idle phase. The tests collect the printed lines
 * and move the clock by hand.
 */
#include "SessionTestSupport.h"

#include "editor/session/EditorSessionPublishTrace.h"
#include <gtest/gtest.h>

namespace ostrel {
namespace {
using namespace sessiontest;

TEST(PublishTrace, OnlyTheExactSettingAttachesIt)
{
    EXPECT_FALSE(EditorSessionPublishTrace::isEnabled({}));
    EXPECT_FALSE(EditorSessionPublishTrace::isEnabled({{"PCM91_PUBLISH_TRACE", "true"}}));
    EXPECT_FALSE(EditorSessionPublishTrace::isEnabled({{"PCM91_PUBLISH_TRACE", "11"}}));
    EXPECT_TRUE(EditorSessionPublishTrace::isEnabled({{"PCM91_PUBLISH_TRACE", "1"}}));
    SessionHarness h;
    EXPECT_FALSE(h.injected()->publishTrace());
}

TEST(PublishTrace, CountsPublicationsPerPhaseAndReportsThem)
{
    SessionHarness h;
    // Declared before the session because the trace output writes into it by reference.
    std::vector<std::string> lines;
    auto env = h.environment();
    env.developerEnvironment = {{"PCM91_PUBLISH_TRACE", "1"}};
    env.traceOutput = [&](std::string_view line) { lines.emplace_back(line); };
    auto session = EditorSession::create(env, h.fake);
    auto trace = session->publishTrace();
    ASSERT_TRUE(trace);

    session->setReadStatus("before any phase"); // no phase open: not counted
    session->setIsReadingCurrentBuffer(true);
    ASSERT_EQ(lines, std::vector<std::string>{"[PCM91 Publish Trace] BEGIN startup-read"});
    session->setReadStatus("Reading");
    session->setReadStatus("Reading");
    // Two emissions: the first Reading changed the status and the second repeated it.
    EXPECT_EQ(trace->counts().at("readStatus"), (EditorSessionPublishTrace::PropertyCounts{2, 1, 1}));

    session->setIsReadingCurrentBuffer(false);
    session->setMetadataProgress(1.0);
    h.queue.advance(0.5);
    session->setIsReadingCurrentBuffer(true); // reading again: the close waits
    // The close was waiting when reading resumed at 0.5 s. A full second more leaves the phase
    // open, so resuming called that close off.
    h.queue.advance(1.0);
    EXPECT_EQ(trace->phaseName(), "startup-read");
    session->setIsReadingCurrentBuffer(false);
    // Counted from the latest end of reading; the earlier 0.5 s does not add to it.
    h.queue.advance(0.76);
    EXPECT_EQ(trace->phaseName(), "idle-after-startup");
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[1].rfind("[PCM91 Publish Trace] END startup-read elapsed=", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "[PCM91 Publish Trace] property | emissions/s | changed/s | same/s | emissions | changed | same");
    // Sorted by emissions: the reading flag (three values) before the status (two).
    EXPECT_EQ(lines[3].rfind("[PCM91 Publish Trace] isReadingCurrentBuffer | ", 0), 0u) << lines[3];
    EXPECT_EQ(lines.back(), "[PCM91 Publish Trace] BEGIN idle-after-startup");
    h.queue.advance(20.0);
    EXPECT_FALSE(trace->phaseName());

    std::weak_ptr<EditorSessionPublishTrace> weak = trace;
    trace.reset();
    session.reset();
    // With both owners released, this shows that no queued callback or session part still holds
    // the trace.
    EXPECT_TRUE(weak.expired());
}

} // namespace
} // namespace ostrel
