/*
 * Checks what `ArrivalCorrelation` records about the session at the moment a message comes in:
 * which read, load, scan or bank request it may answer, and the product proof of its route. Each
 * test plants that state in the fakes, calls `at` with raw bytes and compares the fields. A
 * request counts once it has gone out and while its endpoints are still selected.
 */
#include "editor/session/link/ArrivalCorrelation.h"

#include "../metadata/QueueContext.h"
#include "FakeLinkHost.h"
#include "editor/session/link/ProgramSelection.h"
#include "editor/session/link/SysExIngress.h"

#include <gtest/gtest.h>

#include <functional>

namespace ostrel {
namespace {

constexpr auto pcm91 = PCMProductID::pcm91;
// Device ID 0 between "in" and "out", the endpoints `FakeLinkHost` selects by default, so a
// request on this route counts until a test changes one of them.
const VerboseSuppressionRoute requestRoute{pcm91, 0, "in", "out"};

// The route's proof and the Library's requests as a test sets them.
struct FakeCorrelationEditor : FakeLinkHost {
    std::optional<PCMSysExHeader> proof;
    // Hides the base member of the same name, which is why `selectedRouteKey` is overridden again
    // to return this one.
    std::optional<std::string> routeKey = std::string("in→out");
    std::optional<UUID> scan;
    std::optional<UUID> bank;
    std::optional<PCMSysExHeader> productProofHeader(std::span<const uint8_t>) override { return proof; }
    std::optional<std::string> selectedRouteKey() const override { return routeKey; }
    std::optional<UUID> libraryScanTokenAtArrival(const SelectedEndpoints& at) const override
    {
        // The scan token depends on the endpoints passed in: once they no longer carry the
        // request's route, there is none. The bank token below has no such condition.
        return at.carry(requestRoute) ? scan : std::nullopt;
    }
    std::optional<UUID> registerBankTokenAtArrival() const override { return bank; }
};

// The request state a reply arrives in, on one virtual clock: program selection, and a read or a
// Library load whose request went out on the selected endpoints.
struct Fixture {
    inline static const VerboseSuppressionRoute selected = requestRoute;
    inline static const PCMLibraryPreset hall{1, 5, "Large Hall", "Halls"};
    // Declaration order matters from here on: the context takes the queue, the ingress takes the
    // context, the selection takes the ingress and the correlation takes the selection, and
    // members are built in the order they are declared.
    ManualMainQueue queue{100};
    QueueContext context{queue};
    FakeLinkHost ingressEditor;
    SysExIngress ingress{context, ingressEditor, ingressEditor};
    FakeLinkHost selectionEditor;
    ProgramSelection selection{context, selectionEditor, selectionEditor, ingress};
    FakeCorrelationEditor editor;
    ArrivalCorrelation correlation{context, editor, selection};

    // The read whose request the output took.
    UUID readAnswered()
    {
        // The same token stands for the read and for its sent request, which is what makes the
        // read count as sent. The "not yet sent" case breaks the match by replacing `read.token`.
        const UUID token = context.makeToken();
        editor.read = {token, token, {selected}};
        return token;
    }
    // The load waiting for `hall`, whose request went out.
    LibraryLoadInFlight awaitedLoad()
    {
        const UUID token = context.makeToken();
        return {token, token, selected, hall, true};
    }
};

// A Failure from a VOR 91 at `deviceID`.
std::vector<uint8_t> failure(uint8_t deviceID = 0)
{
    // The Device ID is the fourth byte, so a message of three bytes cannot name its device.
    return {0xF0, 0x06, rawValue(pcm91), deviceID, 0x0F, 0xF7};
}

TEST(ArrivalCorrelation, AMessageCountsForTheReadWhoseRequestWentOutOnTheEndpointsSelectedNow)
{
    struct Case {
        const char* what;
        std::function<void(Fixture&)> setUp;
        std::vector<uint8_t> bytes;
        bool read;
        bool route;
    };
    // `read` and `route` are judged apart. The read's token needs a sent request on the selected
    // endpoints; its route also needs the message to come from the route's device. Device 5
    // against route device 0 therefore keeps the token and loses the route, while 127 is accepted
    // as All Devices.
    const Case cases[] = {
        {"the read's reply", [](Fixture&) {}, failure(), true, true},
        {"a reply to All Devices", [](Fixture&) {}, failure(127), true, true},
        {"a reply from another Device ID", [](Fixture&) {}, failure(5), true, false},
        {"a message too short to name its device", [](Fixture&) {}, {0xF0, 0x06, 0xF7}, true, false},
        {"the endpoints changed since the request", [](Fixture& f) { f.editor.endpoints.destinationID = "other"; },
         failure(), false, false},
        {"a read not yet sent", [](Fixture& f) { f.editor.read.token = f.context.makeToken(); }, failure(), false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fixture for each case, since `setUp` changes it. The read is planted first so that
        // `setUp` can alter it.
        Fixture f;
        const UUID token = f.readAnswered();
        c.setUp(f);
        const auto at = f.correlation.at(c.bytes);
        EXPECT_EQ(at.activeReadTokenAtArrival, c.read ? std::optional(token) : std::nullopt);
        EXPECT_EQ(at.activeReadRouteAtArrival, c.route ? std::optional(f.selected) : std::nullopt);
    }
}

TEST(ArrivalCorrelation, TheOtherLanesAndTheProofAreTakenAsTheyAreAtArrival)
{
    Fixture f;
    f.editor.load = f.awaitedLoad();
    // Kept apart because `sentToken` is cleared and put back further down.
    const UUID load = *f.editor.load.token;
    f.editor.scan = f.context.makeToken();
    f.editor.bank = f.context.makeToken();
    f.editor.proof = PCMSysExHeader{pcm91, 0, 0x0F};
    // Differs from the 0 in both the message and the proof header, so the 3 expected below can
    // only be the session's own Device ID.
    f.context.device = 3;
    f.selection.awaitReadback();

    const auto at = f.correlation.at(failure());
    EXPECT_EQ(at.libraryLoadTokenAtArrival, load);
    EXPECT_EQ(at.libraryTokenAtArrival, f.editor.scan);
    EXPECT_EQ(at.registerBankRequestTokenAtArrival, f.editor.bank);
    EXPECT_EQ(at.productProofHeaderAtArrival, f.editor.proof);
    EXPECT_EQ(at.productProofRouteAtArrival, f.editor.routeKey);
    EXPECT_EQ(at.productProofDeviceIDAtArrival, 3);
    EXPECT_TRUE(at.externalSelectionAwaitingReadbackAtArrival);
    // No read was planted, and the load, scan and bank requests do not stand in for one.
    EXPECT_FALSE(at.activeReadTokenAtArrival);

    f.editor.load.sentToken.reset();
    EXPECT_FALSE(f.correlation.at(failure()).libraryLoadTokenAtArrival) << "its request has not gone out";
    // Puts the sent state back, so that the changed source alone explains the missing load token
    // below.
    f.editor.load.sentToken = load;
    f.editor.endpoints.sourceID = "other";
    const auto moved = f.correlation.at(failure());
    EXPECT_FALSE(moved.libraryLoadTokenAtArrival) << "its endpoints are no longer selected";
    EXPECT_FALSE(moved.libraryTokenAtArrival);
}

} // namespace
} // namespace ostrel
