/*
 * Runs sessions on a test harness to pin when the selected route counts as proven to lead to a PCM
 * 90 or a VOR 91, and what follows from that. A proof enters either directly through record() or
 * from bytes that proofHeader() accepts as a genuine reply. It belongs to the source, destination
 * and Device ID it was recorded under, so the tests change one of these at a time and read the
 * result back. Independent scenarios get a harness of their own, because a recorded proof or a
 * remembered send would otherwise leak into the next check.
 */
#include "ReadingTestSupport.h"
#include "metadata/wired/MetadataOf.h"

#include "editor/session/link/Link.h"
#include "editor/session/link/ProductProof.h"
#include "editor/session/link/ProgramSelection.h"
#include "editor/session/metadata/Metadata.h"
#include "editor/session/metadata/MetadataContext.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"
#include <gtest/gtest.h>

namespace ostrel {
namespace {
using namespace sessiontest;

constexpr auto pcm90 = PCMProductID::pcm90;
constexpr auto pcm91 = PCMProductID::pcm91;
using RouteClass = CreativeProductProofRouteClass;

// Source and destination change in two separate calls, so the session passes through a pair of new
// source and old destination before the wanted route is complete.
void selectRoute(EditorSession& s, const std::string& source, const std::string& destination)
{
    s.transport().selectSource(source);
    s.transport().selectDestination(destination);
}

TEST(RouteIdentity, TheWireProductFollowsTheProofOfTheSelectedRoute)
{
    ReadingHarness h;
    auto& s = h.s();
    ASSERT_EQ(s.sourceProduct(), pcm90);
    EXPECT_EQ(partsOf(s).link.productProof().wireProduct(), pcm90) << "no proof: the session's product";

    partsOf(s).link.productProof().record(pcm91);
    EXPECT_EQ(partsOf(s).link.productProof().wireProduct(), pcm91);
    EXPECT_TRUE(partsOf(s).link.productProof().isVOR91Proven());

    // Leaving the route only hides its proof. The harness starts on fake-input and fake-output, so
    // selecting those names again further down must bring pcm91 back without another record().
    selectRoute(s, "other-in", "other-out");
    EXPECT_EQ(partsOf(s).link.productProof().wireProduct(), pcm90) << "a proof of another route says nothing here";
    EXPECT_FALSE(partsOf(s).link.productProof().isVOR91Proven());
    selectRoute(s, "fake-input", "fake-output");
    EXPECT_EQ(partsOf(s).link.productProof().wireProduct(), pcm91);

    // A proven PCM 90 still gets the VOR 91 format for an algorithm only a VOR 91 has.
    ReadingHarness h90;
    auto& t = h90.s();
    partsOf(t).link.productProof().record(pcm90);
    EXPECT_EQ(partsOf(t).link.productProof().wireProduct(), pcm90);
    t.setEffect(effectNamed("Only VOR", 5));
    // The wire format and the proof are separate answers: the sound's algorithm raises the format
    // to pcm91 here, while the route still counts as a proven PCM 90. Code that needs the device's
    // identity has to ask isVOR91Proven(), not wireProduct().
    EXPECT_EQ(partsOf(t).link.productProof().wireProduct(), pcm91);
    EXPECT_FALSE(partsOf(t).link.productProof().isVOR91Proven());
}

TEST(RouteIdentity, AProofHoldsForItsDeviceIDAndAVOR91StaysProven)
{
    ReadingHarness h;
    auto& s = h.s();
    partsOf(s).link.productProof().record(pcm91);
    viewOf(s).setDeviceID(1);
    EXPECT_FALSE(partsOf(s).link.productProof().isVOR91Proven());
    EXPECT_EQ(partsOf(s).link.productProof().wireProduct(), pcm91)
        << "the Device ID does not change which format the route speaks";
    viewOf(s).setDeviceID(0);
    EXPECT_TRUE(partsOf(s).link.productProof().isVOR91Proven());

    // A VOR 91 also answers in the PCM 90 format: that does not unprove it.
    partsOf(s).link.productProof().record(pcm90);
    EXPECT_TRUE(partsOf(s).link.productProof().isVOR91Proven());
    EXPECT_EQ(partsOf(s).link.productProof().product(), pcm91);

    // The opposite order: pcm90 first, then pcm91. A later VOR 91 proof replaces a PCM 90 one,
    // while the block above shows that the reverse does not happen.
    ReadingHarness h2;
    auto& t = h2.s();
    partsOf(t).link.productProof().record(pcm90);
    EXPECT_FALSE(partsOf(t).link.productProof().isVOR91Proven());
    partsOf(t).link.productProof().record(pcm91);
    EXPECT_TRUE(partsOf(t).link.productProof().isVOR91Proven());

    // Without a complete route nothing is recorded.
    ReadingHarness h3;
    // Clearing the destination leaves half a route. The check reads product(), which can be empty,
    // because wireProduct() falls back to the session's product and could not show that nothing
    // was recorded.
    h3.s().transport().selectDestination(std::nullopt);
    partsOf(h3.s()).link.productProof().record(pcm91);
    EXPECT_FALSE(partsOf(h3.s()).link.productProof().product());
}

TEST(RouteIdentity, OnlyGenuineRepliesAreProof)
{
    std::vector<uint8_t> display = frame(PCM91SysEx::displayMessageID, std::vector<uint8_t>(40, 'A'));
    std::vector<uint8_t> controlInDisplay = display;
    // Changes a single byte of the display that is accepted as proof below, so the different
    // result can only come from the control character.
    controlInDisplay[10] = 0x07;
    // An empty product means proofHeader() must return nothing at all, not a header with an
    // unknown product.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int sessionDeviceID;
        std::optional<PCMProductID> product;
    };
    // The last rows before the foreign maker cover addressing. With the session on Device ID 5, a
    // reply from 4 is refused but one marked 127 passes; with the session on 127, a reply from 4
    // passes too. 0x80 is 128, above the 127 a MIDI data byte can hold, so it fails even then.
    const Case cases[] = {
        {"a VOR 91 dump", bufferDump(effectNamed("Hall")), 0, pcm91},
        {"a PCM 90 dump", bufferDump(effectNamed("Hall"), 0, pcm90), 0, pcm90},
        {"a PCM 90 Failure says nothing", failureMessage(0x08), 0, std::nullopt},
        {"a VOR 91 Failure", failureMessage(0x11), 0, pcm91},
        {"a data request is no reply", frame(0x7F, {0x02, 127, 127, 0, 0, 0}), 0, std::nullopt},
        {"a clean display", display, 0, pcm91},
        {"a display with a control character", controlInDisplay, 0, std::nullopt},
        {"a display of the wrong length", frame(PCM91SysEx::displayMessageID, std::vector<uint8_t>(39, 'A')), 0,
         std::nullopt},
        {"another device", failureMessage(0x11, 4), 5, std::nullopt},
        {"a reply to all devices", failureMessage(0x11, 127), 5, pcm91},
        {"the session addresses all devices", failureMessage(0x11, 4), 127, pcm91},
        {"a device byte out of range", failureMessage(0x11, 0x80), 127, std::nullopt},
        {"another maker",
         [] {
             // Index 1 is the manufacturer byte, directly after the SysEx start byte.
             auto m = failureMessage();
             m[1] = 0x07;
             return m;
         }(),
         0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReadingHarness h;
        viewOf(h.s()).setDeviceID(c.sessionDeviceID);
        const auto header = partsOf(h.s()).link.productProof().proofHeader(c.bytes);
        // An ASSERT, so a mismatch ends the test here and c.product is dereferenced only when it
        // holds a value. The cases after a failing one are then not run.
        ASSERT_EQ(header.has_value(), c.product.has_value());
        if (header) {
            EXPECT_EQ(header->product, *c.product);
        }
    }
}

TEST(RouteIdentity, TheEditorsOwnTrafficComingBackIsNoProof)
{
    ReadingHarness h;
    auto& s = h.s();
    // The message carries the VOR 91 product, so it would count as proof if the session had not
    // just sent it.
    const auto write = PCM91SysEx::parameterValueMessage(0, pcm91, PCMParameterType::patchable, 4, false, 17);
    s.transport().send(write);
    h.advance(9.9);
    EXPECT_FALSE(partsOf(s).link.productProof().proofHeader(write)) << "a MIDI loop returns the editor's own value";
    // 9.9 and 0.2 add up to 10.1 seconds, so the two checks sit just either side of the ten-second
    // limit.
    h.advance(0.2);
    EXPECT_TRUE(partsOf(s).link.productProof().proofHeader(write))
        << "ten seconds later the same bytes are the device's";

    // A route change forgets what was sent on the old route.
    s.transport().send(write);
    // No time passes between this send and the check, so only the route change can have cleared
    // the record of it.
    selectRoute(s, "loop-in", "loop-out");
    EXPECT_TRUE(partsOf(s).link.productProof().proofHeader(write));

    ReadingHarness h2;
    auto& t = h2.s();
    partsOf(t).link.programSelection().send(2, 17, 1, {});
    EXPECT_FALSE(partsOf(t).link.productProof().proofHeader(programChange(2, 17)))
        << "the echo of the editor's own Program Change";
    // Program 18 was not the one sent, so it is proof even while 17 is still held back as an echo.
    // That hold is shorter than the one for parameter values: it is over after 5.1 seconds.
    EXPECT_TRUE(partsOf(t).link.productProof().proofHeader(programChange(2, 18)));
    h2.advance(5.1);
    EXPECT_TRUE(partsOf(t).link.productProof().proofHeader(programChange(2, 17)));
}

TEST(RouteIdentity, AReplyOnTheRouteProvesVOR91AndKeepsLiveMetadata)
{
    ReadingHarness h;
    auto& s = h.s();
    s.setEffect(effectNamed("Plate", 2));
    // Matches the session in algorithm 2, Device ID 0 and both endpoint names. Only the product
    // will differ once the device turns out to be a VOR 91, which is why the metadata may be kept
    // and relabelled.
    const LiveParameterMetadataContext gathered{2, pcm90, 0, std::string("fake-input"), std::string("fake-output")};
    partsOf(s).metadata.context().setLive(gathered);
    partsOf(s).metadata.context().setCompleted(gathered);
    DiscoveryOf(s).setRoute(VerboseSuppressionRoute{pcm90, 0, gathered.sourceID, gathered.destinationID});

    h.fromDevice(failureMessage(0x11));
    h.advance(0.01);
    EXPECT_TRUE(partsOf(s).link.productProof().isVOR91Proven());
    EXPECT_TRUE(logContains(s, "Confirmed PCM91 route identity from received 0x7C (Device ID 0)"));
    // Comparing whole contexts shows that the product moved to pcm91 and that the algorithm,
    // Device ID and endpoints stayed as gathered.
    auto relabelled = gathered;
    relabelled.product = pcm91;
    EXPECT_EQ(partsOf(s).metadata.context().live(), relabelled);
    EXPECT_EQ(partsOf(s).metadata.context().completed(), relabelled);
    EXPECT_EQ(DiscoveryOf(s).route()->product, pcm91);
    EXPECT_TRUE(logContains(s, "Retained live parameter metadata while canonicalizing its product from 0x08 to 0x11"));

    // Metadata of another algorithm is left as it was.
    ReadingHarness h2;
    auto& t = h2.s();
    // The session is on algorithm 3 while the context was gathered for 2, so its product has to
    // stay pcm90 although the route is now proven as pcm91.
    t.setEffect(effectNamed("Plate", 3));
    partsOf(t).metadata.context().setLive(gathered);
    partsOf(t).link.productProof().record(pcm91);
    EXPECT_EQ(partsOf(t).metadata.context().live(), gathered);
}

TEST(RouteIdentity, TheMDBT01KeepsItsProofAcrossItsOwnEndpoints)
{
    struct Case {
        RouteClass from;
        RouteClass to;
        bool sourceChanged;
        bool destinationChanged;
        bool handoff;
    };
    // The endpoints that changed must fit the two classes. Between direct and Core MIDI both ends
    // have to change; the accepted moves to or from mixed change one. So direct to mixed counts
    // with only the source changed, but not with both. Staying in one class, or having other on
    // either side, is no handoff even when both ends change.
    const Case cases[] = {
        {RouteClass::directMDBT01, RouteClass::mixedMDBT01, true, false, true},
        {RouteClass::directMDBT01, RouteClass::mixedMDBT01, true, true, false},
        {RouteClass::directMDBT01, RouteClass::coreMIDIMDBT01, true, true, true},
        {RouteClass::directMDBT01, RouteClass::coreMIDIMDBT01, false, true, false},
        {RouteClass::mixedMDBT01, RouteClass::directMDBT01, false, true, true},
        {RouteClass::mixedMDBT01, RouteClass::coreMIDIMDBT01, true, false, true},
        {RouteClass::coreMIDIMDBT01, RouteClass::directMDBT01, true, true, true},
        {RouteClass::coreMIDIMDBT01, RouteClass::mixedMDBT01, true, false, true},
        {RouteClass::directMDBT01, RouteClass::directMDBT01, true, true, false},
        {RouteClass::other, RouteClass::coreMIDIMDBT01, true, true, false},
        {RouteClass::coreMIDIMDBT01, RouteClass::other, true, true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProductProof::isMDBT01Handoff(c.from, c.to, c.sourceChanged, c.destinationChanged), c.handoff)
            << int(c.from) << " to " << int(c.to) << " " << c.sourceChanged << c.destinationChanged;

    ReadingHarness h;
    auto& s = h.s();
    // The override decides the route's class in place of the made-up endpoint names. It is set
    // before the route is selected, so the proof is recorded on a route already classed as direct.
    partsOf(s).link.productProof().setRouteClassOverride(RouteClass::directMDBT01);
    selectRoute(s, "bt-in", "bt-out");
    partsOf(s).link.productProof().record(pcm91);
    partsOf(s).link.productProof().setRouteClassOverride(RouteClass::coreMIDIMDBT01);
    selectRoute(s, "core-in", "core-out");
    // Called only once both ends are on the new route, since a direct to Core MIDI move counts
    // only with both changed. The proof then belongs to the new endpoints, as its source ID
    // core-in shows.
    s.handOffProductProofToSelectedRoute();
    EXPECT_TRUE(partsOf(s).link.productProof().isVOR91Proven());
    EXPECT_EQ(partsOf(s).link.productProof().sourceID(), "core-in");
    EXPECT_TRUE(logContains(s, "Retained live PCM product proof across the MD-BT01 direct/ALSA handoff"));

    partsOf(s).link.productProof().setRouteClassOverride(RouteClass::other);
    selectRoute(s, "usb-in", "usb-out");
    s.handOffProductProofToSelectedRoute();
    EXPECT_FALSE(partsOf(s).link.productProof().product());
    // The proof does not come back on the route that held it, unlike after the plain route change
    // in the first test. The override is still other at this point.
    selectRoute(s, "core-in", "core-out");
    EXPECT_FALSE(partsOf(s).link.productProof().isVOR91Proven());
}

} // namespace
} // namespace ostrel
