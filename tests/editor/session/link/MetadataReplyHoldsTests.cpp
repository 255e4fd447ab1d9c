/*
 * Offers a request to the hold and moves the fake clock to see whether it is sent, kept or
 * dropped. A kept request leaves once, when the lane falls quiet or the time limit runs out, and
 * is dropped if `wanted` has turned false by then.
 */
#include "editor/session/link/MetadataReplyHolds.h"

#include "../FakeSessionContext.h"
#include "FakeLinkHost.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

struct Holds {
    FakeSessionContext context;
    // The metadata reply lane falls quiet when the test says so.
    FakeLinkHost editor;
    MetadataReplyHolds holds{context, editor};
    UUID token = context.makeToken();
    bool wanted = true;
    int sent = 0;

    bool hold()
    {
        return holds.hold(
            "Register write", token, [this] { return wanted; }, [this] { ++sent; });
    }
};

TEST(MetadataReplyHolds, ARequestGoesAtOnceOnAQuietLane)
{
    Holds h;
    h.editor.laneQuiet = true;
    EXPECT_FALSE(h.hold()) << "the caller sends it itself";
    EXPECT_FALSE(h.holds.holds(h.token));
    h.context.advance(1);
    EXPECT_EQ(h.sent, 0);
    EXPECT_TRUE(h.context.logLines.empty());
}

TEST(MetadataReplyHolds, AHeldRequestGoesOnceTheLaneIsQuietOrItsOwnSendWouldHaveTimedOut)
{
    struct Case {
        const char* what;
        Seconds quietAfter; // never, when past the longest hold
        // The middle of a window, not an exact time: nothing may be sent 0.06 s before it, and the
        // send must have happened 0.06 s after it. For 0.15 that means between 0.09 and 0.21 s.
        Seconds sentBy;
    };
    const Case cases[] = {
        {"the lane falls quiet", 0.12, 0.15},
        {"the lane never falls quiet: the verbose-mode command timeout", 10, 3.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Holds h;
        EXPECT_TRUE(h.hold());
        EXPECT_TRUE(h.context.logged("Register write waits for the metadata reply lane to become quiet"));
        EXPECT_TRUE(h.holds.holds(h.token));
        h.context.after(c.quietAfter, [&] { h.editor.laneQuiet = true; });
        h.context.advance(c.sentBy - 0.06);
        EXPECT_EQ(h.sent, 0);
        EXPECT_TRUE(h.holds.holds(h.token));
        h.context.advance(0.12);
        EXPECT_EQ(h.sent, 1);
        EXPECT_FALSE(h.holds.holds(h.token));
        // In the first row this runs past the 3 s limit, so the limit must not send the request a
        // second time.
        h.context.advance(5);
        EXPECT_EQ(h.sent, 1);
    }
}

TEST(MetadataReplyHolds, ARequestThatEndedWhileHeldIsDroppedUnsent)
{
    Holds h;
    EXPECT_TRUE(h.hold());
    h.wanted = false;
    h.context.advance(0.06);
    EXPECT_FALSE(h.holds.holds(h.token));
    // Neither a quiet lane nor the passing of the limit may revive a dropped request.
    h.editor.laneQuiet = true;
    h.context.advance(5);
    EXPECT_EQ(h.sent, 0);
}

} // namespace
} // namespace ostrel
