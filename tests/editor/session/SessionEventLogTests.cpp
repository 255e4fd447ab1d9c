/*
 * Checks when the event log tells its views of new lines: a logged line waits for a publication
 * delay run on the context's virtual clock, while replaced lines are told at once.
 */
#include "FakeSessionContext.h"

#include "editor/session/SessionEventLog.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(SessionEventLog, ALineLoggedWhileTheViewsAreToldIsPublishedNext)
{
    FakeSessionContext context;
    int publications = 0;
    SessionEventLog log(
        context,
        [&] {
            // Limited to the first publication, since logging on each one would schedule another
            // without end.
            if (++publications == 1)
                log.log("seen by a log view");
        },
        [] {});
    log.log("first");
    context.advance(SessionEventLog::publicationDelay);
    EXPECT_EQ(publications, 1);
    context.advance(SessionEventLog::publicationDelay);
    EXPECT_EQ(publications, 2);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_TRUE(log.lines().front().ends_with("  seen by a log view"));
}

TEST(SessionEventLog, ReplacedLinesAreToldAtOnceWithinTheLimitAndNotAgain)
{
    FakeSessionContext context;
    int publications = 0;
    const auto published = [&] { ++publications; };
    SessionEventLog log(context, published, [] {});
    log.log("waiting for its publication");
    // Publishes in place of the pending publication, so the count stays 1 when the clock moves on.
    log.replace(std::vector<std::string>(SessionEventLog::lineLimit + 50, "restored"));
    EXPECT_EQ(publications, 1);
    EXPECT_EQ(log.lines().size(), SessionEventLog::lineLimit);
    context.advance(1.0);
    EXPECT_EQ(publications, 1);
}

} // namespace
} // namespace ostrel
