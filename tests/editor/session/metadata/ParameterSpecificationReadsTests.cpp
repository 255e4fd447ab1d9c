/*
 * Drives the 0x16 pass that reads parameter specifications key by key, and the step that follows
 * it. The fixture starts a live discovery and passes begin() its token. Each test then plays the
 * device by confirming a send, answering or refusing it, and moving the shared clock. Failures and
 * remembered slots decide whether the ranges count as complete, which the discovery's waiter
 * learns after the lane has drained. The later tests enter goOnFromRanges() directly with a
 * prepared catalogue, and check the text that sums up failures.
 */
#include "editor/session/metadata/ParameterSpecificationReads.h"

#include "MetadataPasses.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ostrel {
namespace {

// The pass in a live discovery of algorithm 1, among the discovery's other classes; the
// discovery's waiter keeps whether the ranges were complete.
struct Fixture : MetadataPasses {
    // The keys the catalogue has a specification of, in order.
    std::vector<PCMParameterKey> specified() const
    {
        // The keys are sorted before they are returned, so the tests don't depend on the iteration
        // order of the catalogue.
        std::vector<PCMParameterKey> keys;
        for (const auto& [key, specification] : catalog.specifications())
            keys.push_back(key);
        return sortedParameterKeys(std::move(keys));
    }
    void answer(int offset)
    {
        PCMParameterSpecification reply;
        // The reply carries the product, Device ID 0 and message type 0x16 of the request in
        // flight. Type is fixed at 1, so a test chooses just the offset.
        reply.header = {PCMProductID::pcm91, 0, 0x16};
        reply.type = PCMParameterType(1);
        reply.offset = uint8_t(offset);
        reads.handleReply(reply);
    }
    // The offset each request asked for, in order.
    std::vector<int> offsets() const
    {
        std::vector<int> asked;
        for (const auto& send : editor.sends)
            asked.push_back(send.bytes.at(7));
        return asked;
    }

    FakeMetadataHost& editor = specificationEditor;
    ParameterSpecificationReads& reads = specifications;
    // Empty means the discovery has not reported yet, while false means it reported incomplete
    // ranges. It is declared before token because discover() receives a callback that writes to
    // it.
    std::optional<bool> waiter;
    UUID token = discover([this](bool complete) { waiter = complete; });
};

// An answer is followed by the next key after the request interval; a refused required slot stays
// read-only and the next key waits for the quiet lane; once the lane drained after the last key,
// the discovery goes on.
TEST(ParameterSpecificationReads, AsksKeyByKeyAndHandsTheDiscoveryOnOnceTheLaneDrained)
{
    Fixture f;
    f.reads.begin(f.token, {{1, 0}, {1, 1}, {1, 2}});
    EXPECT_TRUE(f.reads.isActive());
    ASSERT_EQ(f.offsets(), (std::vector<int>{0}));
    // The output confirms the send before the device answers, which is the order of a normal
    // exchange.
    f.editor.confirm();
    f.answer(0);
    // The steps of 0.04 s and 0.01 s add up to the 0.05 s request interval: nothing new is sent
    // before it is over, and offset 1 goes out when it is.
    f.queue.advance(0.04);
    EXPECT_EQ(f.editor.sends.size(), 1u);
    f.queue.advance(0.01);
    ASSERT_EQ(f.offsets(), (std::vector<int>{0, 1}));
    f.editor.confirm();
    // False means the refusal was not remembered as an unsupported slot. The slot is recorded as a
    // failure instead, and this failure makes the whole pass incomplete further down.
    EXPECT_FALSE(f.reads.takeRefusal()) << "a required slot is not remembered";
    EXPECT_EQ(f.reads.failures().at({1, 1}).kind, MetadataSpecificationRequestFailure::Kind::invalidResponse);
    ASSERT_EQ(f.editor.quietWaits.size(), 1u);
    f.queue.advance(1);
    EXPECT_EQ(f.editor.sends.size(), 2u) << "the next key waits for the quiet lane";
    // The continuation is taken out of the record before it runs. It can then run once only, and
    // it stays alive if it adds another wait to the same vector.
    std::exchange(f.editor.quietWaits.back().then, nullptr)();
    ASSERT_EQ(f.offsets(), (std::vector<int>{0, 1, 2}));
    f.editor.confirm();
    f.answer(2);
    EXPECT_EQ(f.specified(), (std::vector<PCMParameterKey>{{1, 0}, {1, 2}}));
    EXPECT_EQ(f.editor.progress, (std::vector<double>{0.58}));
    const int published = f.catalogEditor.publications;
    f.queue.advance(0.05);
    EXPECT_EQ(f.catalogEditor.publications, published + 1) << "the catalogue is rebuilt once every key was asked";
    // After the rebuild the lane needs its own quiet time. At 0.55 s the waiter has heard nothing,
    // and by 0.61 s it has.
    f.queue.advance(0.55);
    // This asks whether the optional is empty, not whether it holds false. The check after the
    // next step needs an engaged optional holding false.
    EXPECT_FALSE(f.waiter);
    f.queue.advance(0.06);
    EXPECT_EQ(f.waiter, false);
    EXPECT_FALSE(f.reads.isActive());
    EXPECT_FALSE(f.reads.hasRead({{1, 0}, {1, 2}})) << "a failure leaves the ranges incomplete";
    EXPECT_TRUE(f.reads.resolvedKeys().count({1, 2}));
}

// A declined slot the device map lists as unused is remembered for the route: the next pass
// skips it and says so.
TEST(ParameterSpecificationReads, ADeclinedUnusedSlotIsSkippedOnTheNextPass)
{
    Fixture f;
    // Listing the slot as a placeholder is what turns the same refusal from a failure into a
    // remembered, unsupported slot.
    f.editor.placeholders = {{1, 0}};
    f.reads.begin(f.token, {{1, 0}, {1, 1}});
    f.editor.confirm();
    EXPECT_TRUE(f.reads.takeRefusal());
    EXPECT_TRUE(f.reads.failures().empty());
    // The reset ends the first pass but keeps the remembered slot, so the next begin() with the
    // same keys leaves {1, 0} out.
    f.reads.reset();
    f.reads.begin(f.token, {{1, 0}, {1, 1}});
    EXPECT_EQ(f.reads.keys(), (std::vector<PCMParameterKey>{{1, 1}}));
    f.editor.confirm();
    f.answer(1);
    f.queue.advance(0.05);
    EXPECT_NE(std::find(f.context.logLines.begin(), f.context.logLines.end(),
                        "Skipped 1 remembered unsupported optional Parameter Specification slot(s) for algorithm 1"),
              f.context.logLines.end());
    // The skipped slot counts as read. Otherwise one unused slot would keep the ranges incomplete
    // on every later pass.
    EXPECT_TRUE(f.reads.hasRead({{1, 0}, {1, 1}}));
}

// Once the lane drained the waiter learns whether the ranges are complete: every key read, a
// specification taken and the context still the one they were read in.
TEST(ParameterSpecificationReads, TheWaiterLearnsWhetherTheRangesAreComplete)
{
    // The second row fails because the catalogue also lists {1, 1}, which was never asked for. The
    // third has read its one key, but the context has changed since.
    const struct {
        std::optional<std::string> stale;
        std::vector<PCMParameterKey> catalog;
        bool complete;
    } cases[] = {{std::nullopt, {{1, 0}}, true},
                 {std::nullopt, {{1, 0}, {1, 1}}, false},
                 {"stored={a}, active={b}", {{1, 0}}, false}};
    for (const auto& c : cases) {
        Fixture f;
        f.editor.stale = c.stale;
        f.editor.catalogKeys = c.catalog;
        f.reads.begin(f.token, {{1, 0}});
        f.editor.confirm();
        f.answer(0);
        // Two seconds cover both the request interval and the drain after the last key, so the
        // waiter has been told by then.
        f.queue.advance(2);
        EXPECT_EQ(f.waiter, c.complete) << c.catalog.size();
        EXPECT_EQ(f.context.logged("Parameter metadata context is not current after 0x16 pass · stored={a}, "
                                   "active={b}"),
                  c.stale.has_value());
    }
}

// From the ranges read the discovery asks for the display texts when our values are the device's
// own; else it ends, complete only with a specification taken.
TEST(ParameterSpecificationReads, GoesOnFromTheRangesReadByWhoseValuesTheseAre)
{
    const std::string offline = "Using offline catalog · PCM did not answer metadata requests";
    // Slots are counted from 0 in the code and from 1 in the texts, so the unconfirmed slot 1 set
    // below appears as slot 2.
    const std::string hidden = " · 0x12 incomplete · unconfirmed Simple slot(s) 2 hidden";
    const struct {
        bool ownValues;
        std::vector<PCMParameterKey> specified;
        std::optional<std::string> softRowsUnavailable;
        // Closed means that the discovery no longer has a token. Completed is separate: with no
        // specification taken, the discovery closes without being completed.
        bool closed;
        bool completed;
        std::string status;
    } cases[] = {
        {true, {{1, 4}, {0, 2}}, std::nullopt, false, false, "Reading the PCM display values…"},
        {true, {}, std::nullopt, true, false, offline + hidden},
        {false, {}, std::nullopt, true, false, offline},
        {false,
         {{1, 4}},
         std::nullopt,
         true,
         true,
         "Parameter ranges loaded; display values wait for PCM synchronization" + hidden},
        {false,
         {{1, 4}},
         "Soft Rows unavailable",
         true,
         true,
         "Parameter ranges loaded; Soft Rows unavailable · display values wait for synchronization" + hidden},
    };
    for (const auto& c : cases) {
        Fixture f;
        // With our own values being the device's, the discovery stays open for the display pass if
        // there are keys to read. Otherwise the status explains why display values are still
        // missing.
        f.displayTexts.setValuesAreTheDevicesOwn(c.ownValues);
        f.metadataContext.setLive(
            LiveParameterMetadataContext{1, PCMProductID::pcm91, 0, std::string("in"), std::string("out")});
        // The specifications are put in the catalogue by hand because no read pass runs here. The
        // first row adds {1, 4} before {0, 2}, so the sorted result below cannot come from
        // insertion order.
        for (const auto& key : c.specified) {
            PCMParameterSpecification specification;
            specification.type = PCMParameterType(key.type);
            specification.offset = uint8_t(key.offset);
            f.catalog.putSpecification(specification);
        }
        f.editor.softRowsUnavailable = c.softRowsUnavailable;
        f.editor.unconfirmed = {1};
        f.reads.goOnFromRanges(f.token);
        ASSERT_FALSE(f.editor.statuses.empty());
        EXPECT_EQ(f.editor.statuses.back(), c.status);
        EXPECT_EQ(!f.discovery.token(), c.closed) << c.status;
        EXPECT_EQ(f.metadataContext.isCompleted(), c.completed) << c.status;
        // Publications are throttled, so the clock must pass the throttle before they can be
        // counted.
        f.queue.advance(ParameterDisplayTexts::publicationThrottle);
        EXPECT_EQ(f.publications, c.completed ? 1 : 0) << c.status;
        if (!c.closed)
            EXPECT_EQ(f.editor.displaysRead, (std::vector<PCMParameterKey>{{0, 2}, {1, 4}})) << "in key order";
        else
            EXPECT_FALSE(f.editor.displaysRead);
    }
}

// An empty set of failures gives no summary at all, so a caller can tell a clean pass from one
// with something to report.
TEST(ParameterSpecificationReads, TheFailureSummaryListsKeysAndReasonsInTheirFixedOrder)
{
    using F = MetadataSpecificationRequestFailure;
    struct Case {
        ParameterSpecificationReads::Failures failures;
        std::optional<std::string> summary;
    };
    // At most four keys are named and the rest are counted, so five failures end in "+1 more".
    // Response waits share one entry with the longest time: 0.2 s and 0.35 s give 0.35 s. Reasons
    // keep their own order whatever the keys: Type 1:2 is named first, yet its confirmation wait
    // follows the response wait. The detail strings, such as "x" and "y", don't appear.
    const Case cases[] = {
        {{}, std::nullopt},
        {{{{1, 3}, F::responseTimedOut(0.35)},
          {{1, 4}, F::responseTimedOut(0.35)},
          {{1, 9}, F::responseTimedOut(0.35)},
          {{1, 12}, F::responseTimedOut(0.35)},
          {{2, 0}, F::responseTimedOut(0.35)}},
         "0x16 incomplete · 5 read-only parameter(s): Type 1:3, Type 1:4, Type 1:9, Type 1:12, +1 more · PCM response "
         "wait 0.35 s · metadata discovery continued; late replies remain accepted"},
        {{{{2, 1}, F::encodingFailed("x")},
          {{1, 7}, F::sendFailed("y")},
          {{1, 2}, F::sendConfirmationTimedOut(3.0)},
          {{1, 5}, F::responseTimedOut(0.2)},
          {{1, 6}, F::responseTimedOut(0.35)}},
         "0x16 incomplete · 5 read-only parameter(s): Type 1:2, Type 1:5, Type 1:6, Type 1:7, +1 more · PCM response "
         "wait 0.35 s, MIDI confirmation wait 3.00 s, MIDI output rejection, request encoding failure · metadata "
         "discovery continued; late replies remain accepted"},
        {{{{1, 0}, F::invalidResponse("PCM declined a required mapped parameter slot")}},
         "0x16 incomplete · 1 read-only parameter(s): Type 1:0 · request unavailable · metadata discovery continued; "
         "late replies remain accepted"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParameterSpecificationReads::summarize(c.failures), c.summary);
}

} // namespace
} // namespace ostrel
