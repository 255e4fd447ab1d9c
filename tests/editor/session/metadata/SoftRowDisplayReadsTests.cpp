/*
 * Covers the 0x24 request for the Soft Row catalogue, which runs before the assignment pass. A
 * preflight first lets display traffic die down, then the request is sent and retried if it stays
 * unanswered. Whether the catalogue arrives, is refused or never comes, the stage goes on to the
 * assignments after a delay; a send the output never confirms stops the discovery instead. The
 * context of the request is kept, so a catalogue that comes too late can still be taken. The tests
 * act as device and MIDI output through the softRowDisplayEditor host and the shared clock.
 */
#include "editor/session/metadata/SoftRowDisplayReads.h"

#include "MetadataPasses.h"
#include "protocol/PCM91SysEx.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ostrel {
namespace {

// The catalogue lane in a discovery of algorithm 1, among the discovery's other classes.
struct Fixture : MetadataPasses {
    // The discovery must run before a test begins the preflight, since the lane works under this
    // token. Members are initialised before the body, so the token is ready here.
    Fixture() { runDiscovery(token); }
    // Runs the newest quiet wait the lane asked for.
    void quietLaneOver() { std::exchange(editor.quietWaits.back().then, nullptr)(); }
    // The catalogue request went out and its output confirmed it.
    void sentAndConfirmed(size_t count)
    {
        // A failed ASSERT leaves this helper but not the test that called it. It still keeps
        // back() below from being used on an empty list.
        ASSERT_EQ(editor.sends.size(), count);
        EXPECT_EQ(editor.sends.back().bytes, PCM91SysEx::requestSoftRowDisplay(0, PCMProductID::pcm91, 0x7F));
        editor.confirm();
    }

    FakeMetadataHost& editor = softRowDisplayEditor;
    SoftRowDisplayReads& reads = softRowDisplays;
    UUID token = context.makeToken();
};

TEST(SoftRowDisplayReads, AnAnsweredCatalogueHandsOverToTheAssignmentPassAfterItsDelay)
{
    Fixture f;
    f.reads.beginPreflight(f.token);
    f.sentAndConfirmed(1);
    EXPECT_EQ(f.editor.catalogStates, std::vector<SoftRowCatalogState>{SoftRowCatalogState::reading()});
    EXPECT_TRUE(f.reads.awaitsLateCatalogue()) << "the request's context is kept for a late answer";
    EXPECT_EQ(f.reads.requestOwner(1), std::nullopt) << "another Device ID";
    // The owner is taken while the request is in flight, because catalogueArrived() settles the
    // request and advance() still needs the token afterwards.
    const auto owner = f.reads.requestOwner(0);
    ASSERT_EQ(owner, f.token);
    // False says that the catalogue was not late, so the caller carries on with the normal stage.
    // The unanswered case below gets true.
    EXPECT_FALSE(f.reads.catalogueArrived(owner)) << "answered in time";
    EXPECT_FALSE(f.reads.awaitsLateCatalogue());
    EXPECT_FALSE(f.reads.isRequesting());
    // The second call must do nothing, or the assignment pass would be started twice for one
    // discovery.
    f.reads.advance(*owner);
    f.reads.advance(*owner);
    ASSERT_EQ(f.editor.quietWaits.size(), 1u) << "the stage advances once";
    EXPECT_EQ(f.editor.quietWaits.back().delay, f.context.sessionTimings.softRowAssignmentDiscoveryDelay);
    EXPECT_FALSE(f.editor.assignmentsRead);
    f.quietLaneOver();
    ASSERT_TRUE(f.editor.assignmentsRead);
    EXPECT_EQ(*f.editor.assignmentsRead, std::pair(f.token, f.editor.catalogKeys));
    // Ten seconds are far beyond the response timeout, so a retry timer left running would show up
    // as a second send.
    f.queue.advance(10);
    EXPECT_EQ(f.editor.sends.size(), 1u) << "no retry after the answer";
}

// Four unanswered attempts, each retry after the metadata quiet lane; then the catalogue is
// unavailable and the discovery goes on. A catalogue arriving after that is a late one.
TEST(SoftRowDisplayReads, AnUnansweredCatalogueIsRetriedThenLeftUnavailableUntilItsLateAnswer)
{
    Fixture f;
    f.reads.beginPreflight(f.token);
    for (size_t attempt = 1; attempt <= 4; ++attempt) {
        f.sentAndConfirmed(attempt);
        f.queue.advance(f.context.sessionTimings.parameterMetadataResponseTimeout + 0.01);
        // The fourth attempt has no retry to wait for. Its quiet wait leads on to the assignment
        // pass and is checked after the loop by its different delay.
        if (attempt < 4) {
            ASSERT_EQ(f.editor.quietWaits.size(), attempt);
            f.quietLaneOver();
        }
    }
    EXPECT_TRUE(f.context.logged("Soft Row Display 0x24 attempt 4/4 timed out after 0.35 s"));
    EXPECT_EQ(f.editor.statuses.front(), "Soft Row Display 0x24 attempt 1 did not answer · retrying 2/4");
    const std::string unavailable = "PCM did not answer Soft Row Display 0x24 after 4 attempts; catalogue unavailable";
    // The same text reaches the status line, the catalogue state and unavailableStatus(), so all
    // three places give one reason.
    EXPECT_EQ(f.editor.statuses.back(), unavailable);
    EXPECT_EQ(f.editor.catalogStates.back(), SoftRowCatalogState::unavailable(unavailable));
    EXPECT_EQ(f.reads.unavailableStatus(), unavailable);
    ASSERT_EQ(f.editor.quietWaits.size(), 4u);
    EXPECT_EQ(f.editor.quietWaits.back().delay, f.context.sessionTimings.softRowAssignmentDiscoveryDelay);
    f.quietLaneOver();
    EXPECT_TRUE(f.editor.assignmentsRead);

    // No request is in flight any more, so an arriving catalogue has no owner and has to pass the
    // check for late ones.
    EXPECT_EQ(f.reads.requestOwner(0), std::nullopt);
    EXPECT_TRUE(f.reads.takesLateCatalogue(0));
    EXPECT_TRUE(f.reads.takesLateCatalogue(127)) << "sent to every device";
    EXPECT_FALSE(f.reads.takesLateCatalogue(1)) << "another Device ID";
    // The late check compares the current sound with the context of the request. Putting the
    // algorithm back to 1 makes the answer acceptable again, so a mismatch does not discard the
    // record.
    f.context.sound->algorithmID = 2;
    EXPECT_FALSE(f.reads.takesLateCatalogue(0)) << "the context it was asked in is gone";
    f.context.sound->algorithmID = 1;
    // An empty owner marks the catalogue as late. Taking it clears the unavailable status and uses
    // up the kept context.
    EXPECT_TRUE(f.reads.catalogueArrived(std::nullopt));
    EXPECT_EQ(f.reads.unavailableStatus(), std::nullopt);
    EXPECT_FALSE(f.reads.takesLateCatalogue(0)) << "a late catalogue is taken once";
}

TEST(SoftRowDisplayReads, ARefusedCatalogueMovesOnAtOnceAndAnUnconfirmedSendStopsTheDiscovery)
{
    Fixture refused;
    refused.reads.beginPreflight(refused.token);
    refused.sentAndConfirmed(1);
    // The reason is recorded before the request is settled. The owner can still be looked up at
    // that point, and settle() then moves the stage on.
    refused.reads.markUnavailable("declined");
    refused.reads.settle(*refused.reads.requestOwner(0));
    EXPECT_EQ(refused.editor.catalogStates.back(), SoftRowCatalogState::unavailable("declined"));
    ASSERT_EQ(refused.editor.quietWaits.size(), 1u);
    refused.queue.advance(10);
    EXPECT_EQ(refused.editor.sends.size(), 1u) << "a refusal is not retried";

    Fixture unconfirmed;
    unconfirmed.reads.beginPreflight(unconfirmed.token);
    // The send is never confirmed here, so the longer confirmation timeout applies, not the
    // response timeout. There is no retry, because nothing shows that the request ever left.
    unconfirmed.queue.advance(unconfirmed.context.sessionTimings.verboseModeCommandTimeout + 0.01);
    ASSERT_TRUE(unconfirmed.editor.stopped);
    EXPECT_EQ(unconfirmed.editor.stopped->first,
              "MIDI output did not confirm Soft Row Display 0x24 attempt 1 within 3.00 s; no later metadata request "
              "was sent, the catalogue is unavailable, and parameters remain read-only. Retry after MIDI output "
              "recovers.");
    EXPECT_EQ(unconfirmed.editor.catalogStates.back().kind, SoftRowCatalogState::Kind::unavailable);
    EXPECT_FALSE(unconfirmed.editor.assignmentsRead);
}

// Display sends still on the wire hold the catalogue back; once they settle their replies get a
// quiet lane, and a send the output never confirms stops the discovery before any 0x24.
TEST(SoftRowDisplayReads, DisplayTrafficDiesDownBeforeTheCatalogueIsAskedFor)
{
    Fixture f;
    // While a display send is unsettled, the preflight doesn't even ask for a quiet lane. It stays
    // open until recheckPreflight() finds the sends gone.
    f.editor.displaySends = true;
    f.reads.beginPreflight(f.token);
    EXPECT_TRUE(f.reads.isInPreflight());
    EXPECT_TRUE(f.editor.quietWaits.empty());
    f.editor.displaySends = false;
    f.reads.recheckPreflight();
    ASSERT_EQ(f.editor.quietWaits.size(), 1u);
    EXPECT_EQ(f.editor.quietWaits.back().delay, f.context.sessionTimings.parameterDisplayResponseRetryDelay);
    // A 0x17 reply during the drain shows that display answers are still coming in, so the wait
    // starts again and the catalogue request stays back.
    f.reads.extendPreflightDrain({PCMProductID::pcm91, 0, 0x17});
    EXPECT_EQ(f.editor.quietWaits.size(), 2u) << "a late display reply restarts the quiet lane";
    EXPECT_TRUE(f.editor.sends.empty());
    // The newest wait is the one that counts after the restart. When it ends, the outstanding
    // display expectations are forgotten before 0x24 goes out.
    f.quietLaneOver();
    EXPECT_EQ(f.editor.expectationsForgotten, 1);
    EXPECT_FALSE(f.reads.isInPreflight());
    f.sentAndConfirmed(1);

    Fixture stuck;
    stuck.editor.displaySends = true;
    stuck.reads.beginPreflight(stuck.token);
    // The display send stays unsettled past the confirmation timeout. The catalogue becomes
    // unavailable without having been asked for, and the discovery stops.
    stuck.queue.advance(stuck.context.sessionTimings.verboseModeCommandTimeout + 0.01);
    ASSERT_TRUE(stuck.editor.stopped);
    EXPECT_EQ(stuck.editor.stopped->second,
              "Stopped metadata discovery rather than crossing an unconfirmed 0x17 wire lane");
    EXPECT_EQ(stuck.editor.catalogStates.back().kind, SoftRowCatalogState::Kind::unavailable);
    EXPECT_TRUE(stuck.editor.sends.empty());

    Fixture softRowsOnly;
    // The fixture has already run an ordinary discovery. The flag is set first, then a second
    // discovery is started and its token replaces the old one.
    softRowsOnly.discoveryEditor.softRowsOnly = true;
    softRowsOnly.token = softRowsOnly.discover();
    softRowsOnly.reads.beginPreflight(softRowsOnly.token);
    EXPECT_TRUE(softRowsOnly.editor.sends.empty());
    ASSERT_TRUE(softRowsOnly.editor.assignmentsRead);
    EXPECT_TRUE(softRowsOnly.editor.assignmentsRead->second.empty()) << "a soft-rows-only refresh reads no ranges";
}

} // namespace
} // namespace ostrel
