/*
 * Checks how a program selection is guarded, sent, confirmed and remembered. wireBank turns an
 * editor bank into the bank number for the wire, or refuses with a status text and a log line when
 * the proof held for the route does not allow it. send then reports its outcome once through a
 * callback, from the output or from a watchdog, and also leaves marks that other parts read: the
 * recent selection, a write generation and the time from which writes are allowed again.
 */
#include "LiveTestSupport.h"

#include "editor/session/link/Link.h"
#include "editor/session/link/ProductProof.h"
#include "editor/session/link/ProgramSelection.h"
#include "editor/session/live/Live.h"
#include "editor/session/live/LiveEdits.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"
#include <gtest/gtest.h>

namespace ostrel {
namespace {
using namespace sessiontest;

// Records a product proof directly, without a device answer. The proof is tied to a route key and
// a Device ID, and the table below varies each of them separately.
void prove(EditorSession& s, PCMProductID product, std::optional<std::string> routeKey, int deviceID)
{
    partsOf(s).link.productProof().setProof(product, std::move(routeKey), deviceID);
}

TEST(ProgramSelectionGuard, EachBankIsSentOnlyWhereTheRouteCanTakeIt)
{
    struct Case {
        const char* name;
        uint8_t bank;
        std::optional<PCMProductID> proof;
        bool proofOnThisRoute;
        int proofDeviceID;
        // Empty means that the selection must be refused. Otherwise it is the number put on the
        // wire, which can differ from the editor's: bank 10 becomes 6 for one product and stays 10
        // for the other.
        std::optional<uint8_t> wireBank;
    };
    const Case cases[] = {
        {"P3 always", 3, std::nullopt, false, 0, 3},
        {"P7 without proof", 7, std::nullopt, false, 0, std::nullopt},
        {"P7 proven on another route", 7, PCMProductID::pcm91, false, 0, std::nullopt},
        {"P7 proven for another Device ID", 7, PCMProductID::pcm91, true, 5, std::nullopt},
        {"P7 proven", 7, PCMProductID::pcm91, true, 0, 7},
        {"R1 on a PCM 90", 10, PCMProductID::pcm90, true, 0, 6},
        {"R1 on a VOR 91", 10, PCMProductID::pcm91, true, 0, 10},
        {"R1 proven on another route", 10, PCMProductID::pcm91, false, 0, std::nullopt},
        {"R0 unidentified", 9, std::nullopt, true, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new session for each row, so that a proof or a refusal text from one row cannot decide
        // the next.
        LiveHarness h;
        auto& s = h.s();
        // The foreign route key is written as two literals because a b directly after \x1F would
        // be read as part of the hex escape.
        if (c.proof)
            prove(s, *c.proof,
                  c.proofOnThisRoute ? partsOf(s).link.productProof().selectedRouteKey()
                                     : std::optional<std::string>("a\x1F"
                                                                  "b"),
                  c.proofDeviceID);
        EXPECT_EQ(partsOf(s).link.programSelection().wireBank(c.bank, 12, "Loading"), c.wireBank);
        if (c.wireBank)
            continue;
        const std::string slot = PCMLibraryPreset::locationLabel(c.bank, 12);
        // Refused banks up to 8 need one particular product to be proven, while 9 and 10 only need
        // the product to be known, so the two groups have different texts.
        if (c.bank <= 8) {
            EXPECT_EQ(s.readStatus(), "Loading was not sent. Read PCM must first confirm that this MIDI route is a VOR "
                                      "91 before using " +
                                          slot + ".");
            EXPECT_EQ(s.errorText(), "Factory banks P5–P8 cannot be addressed safely until this connected MIDI route "
                                     "returns a VOR 91 device response. Press Read PCM, then try again.");
            EXPECT_TRUE(logContains(s, "Blocked unsafe " + slot + " Program Change without live PCM91 route proof"));
        } else {
            EXPECT_EQ(s.readStatus(),
                      "Loading was not sent. Read PCM must first identify this route before addressing " + slot + ".");
            EXPECT_TRUE(
                logContains(s, "Blocked ambiguous " + slot + " Program Change without live route product proof"));
        }
    }
}

TEST(ProgramSelectionSend, TheWatchdogFinishesASelectionTheOutputNeverConfirms)
{
    LiveHarness h;
    auto& s = h.s();
    // Later than the watchdog's 3.00 s, so the watchdog ends the selection first and the real
    // completion arrives afterwards.
    h.fake->programSelectionCompletionDelay = 3.5;
    // Collects each callback instead of keeping the last one, so a second report would show as a
    // second entry.
    std::vector<std::string> results;
    partsOf(s).link.programSelection().send(2, 34, 1,
                                            [&](const MIDISendResult& r) { results.push_back(r.errorDescription()); });
    h.queue.advance(2.99);
    EXPECT_TRUE(results.empty());
    h.queue.advance(0.02);
    EXPECT_EQ(results,
              std::vector<std::string>{"The MIDI transport did not confirm Bank Select + Program Change within "
                                       "3.00 s."});
    EXPECT_TRUE(logContains(s, "Program Change transport completion watchdog expired for bank 2, program 34"));
    // The clock now stands at 4.01 s, past the completion due at 3.5 s. That completion is logged
    // and dropped, and the caller is not called again.
    h.queue.advance(1.0);
    EXPECT_EQ(results.size(), 1u);
    EXPECT_TRUE(logContains(s, "Ignored late Program Change transport completion after its send owner had ended"));
}

TEST(ProgramSelectionSend, TheDevicesEchoIsRecognisedForFiveSeconds)
{
    LiveHarness h;
    auto& s = h.s();
    partsOf(s).link.programSelection().send(0, 12, 1, {});
    h.queue.advance(4.9);
    EXPECT_TRUE(partsOf(s).link.programSelection().wasRecentlySelectedByApp(0, 12));
    // The bank matches but the program does not, so this is not taken for the app's own selection.
    EXPECT_FALSE(partsOf(s).link.programSelection().wasRecentlySelectedByApp(0, 13));
    // 5.1 s after the send, the same bank and program no longer count as an echo.
    h.queue.advance(0.2);
    EXPECT_FALSE(partsOf(s).link.programSelection().wasRecentlySelectedByApp(0, 12));
    // Every selection opens the write-settle window and a new generation.
    const uint64_t generation = partsOf(s).live.edits().state().programChangeWriteGeneration;
    partsOf(s).link.programSelection().send(0, 14, 1, {});
    EXPECT_EQ(partsOf(s).live.edits().state().programChangeWriteGeneration, generation + 1);
    // The window is counted from this second selection: sent 5.1 s into the test, it holds writes
    // back until 7.6 s.
    EXPECT_DOUBLE_EQ(partsOf(s).live.edits().state().programChangeWritesAllowedAt, h.queue.now() + 2.5);
}

} // namespace
} // namespace ostrel
