/*
 * Switches the destination of a fake transport and checks when the session's startup read notices,
 * and that work still queued does not keep a released session alive.
 */
#include "HistoryTransport.h"
#include "SessionTestSupport.h"

#include "editor/session/reading/Reading.h"
#include "editor/session/reading/StartupRead.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {
using namespace sessiontest;

TEST(EditorSessionConstruction, RouteChangesAreSeenOneTurnLaterAndNeverAfterRelease)
{
    SessionHarness h;
    auto transport = std::make_shared<HistoryTransport>();
    // Set before create(), so the session knows this destination from the start, with no queue
    // turn needed.
    transport->destination = "dest-1";
    auto session = EditorSession::create(h.environment(), transport);
    EXPECT_EQ(partsOf(*session).reading.startupRead().observedDestination(), "dest-1");
    transport->selectDestination("dest-2");
    EXPECT_EQ(partsOf(*session).reading.startupRead().observedDestination(), "dest-1");
    h.queue.runUntilIdle();
    EXPECT_EQ(partsOf(*session).reading.startupRead().observedDestination(), "dest-2");

    std::weak_ptr<EditorSession> weak = session;
    session->eventLog().log("pending publication");
    // Together with the log line, this leaves work queued while the only owning pointer is
    // dropped.
    transport->selectDestination("dest-3");
    session.reset();
    // If queued work held an owning pointer, the session would still exist here.
    EXPECT_TRUE(weak.expired());
    EXPECT_NO_THROW(h.queue.advance(1.0)); // the scheduled work finds no session
}

} // namespace
} // namespace ostrel
