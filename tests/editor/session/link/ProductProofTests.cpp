/*
 * Checks how received bytes become evidence of which product sits on the selected route, and how
 * long that evidence holds. Raw messages go through a filter that yields a header only when they
 * prove something, while other tests record or plant a product directly. A proof is tied to the
 * route and Device ID it was made under, so most checks change the fakes' endpoints or device and
 * ask again. The proven product then decides which product is used on the wire and whether the
 * map's factory sounds apply.
 */
#include "../FakeSessionContext.h"
#include "FakeLinkHost.h"

#include "devicemap/DeviceMap.h"
#include "devicemap/SyntheticDeviceMap.h"
#include "editor/session/link/ProductProof.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ostrel {
namespace {

using RouteClass = CreativeProductProofRouteClass;
constexpr uint8_t vor91 = 0x11;
constexpr uint8_t pcm90 = 0x08;

// Wraps a body into a whole SysEx message. `message(vor91, 3, 0x1A)` gives F0 06 11 03 1A 00 F7,
// so the product is at index 2, the Device ID at 3 and the message ID at 4.
std::vector<uint8_t> message(uint8_t product, uint8_t device, uint8_t messageID, std::vector<uint8_t> body = {0x00})
{
    body.insert(body.begin(), {0xF0, 0x06, product, device, messageID});
    body.push_back(0xF7);
    return body;
}

struct Proof {
    FakeSessionContext context;
    FakeLinkHost editor;
    ProductProof proof{context, editor, editor};
};

TEST(ProductProof, TheRouteClassFollowsTheSelectedMDBT01Endpoints)
{
    using Endpoint = ProofEndpoint;
    // `direct` and `ports` share the first flag and differ in the second. Two equal ends give that
    // end's class, one of each gives the mixed class, and a single `other` end makes the whole
    // route `other`.
    const Endpoint direct{true, true}, ports{true, false}, other{false, false};
    struct Case {
        std::optional<std::pair<Endpoint, Endpoint>> endpoints;
        RouteClass routeClass;
    };
    const Case cases[] = {
        {std::nullopt, RouteClass::other}, // offline or not selected
        {std::pair{direct, direct}, RouteClass::directMDBT01},
        {std::pair{direct, ports}, RouteClass::mixedMDBT01},
        {std::pair{ports, ports}, RouteClass::coreMIDIMDBT01},
        {std::pair{ports, other}, RouteClass::other},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Proof t;
        t.editor.onlineEndpoints = cases[i].endpoints;
        EXPECT_EQ(t.proof.currentRouteClass(), cases[i].routeClass) << "case " << i;
        // The override wins over whatever the endpoints say, even when there are none.
        t.proof.setRouteClassOverride(RouteClass::mixedMDBT01);
        EXPECT_EQ(t.proof.currentRouteClass(), RouteClass::mixedMDBT01) << "case " << i;
    }
}

TEST(ProductProof, TheSelectedRouteNeedsBothEndsAndCarriesItsKind)
{
    using Endpoint = ProofEndpoint;
    const Endpoint direct{true, true};
    struct Case {
        std::optional<std::string> source;
        std::optional<std::string> destination;
        std::optional<SelectedProductRoute> route;
    };
    // The route key is the source and destination joined by the control character 0x1F. If either
    // end is missing there is no route and no key.
    const Case cases[] = {
        {"in", "out", SelectedProductRoute{"in\x1Fout", "in", "out", RouteClass::directMDBT01}},
        {std::nullopt, "out", std::nullopt},
        {"in", std::nullopt, std::nullopt},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Proof t;
        t.editor.source = cases[i].source;
        t.editor.destination = cases[i].destination;
        t.editor.onlineEndpoints = std::pair{direct, direct};
        EXPECT_EQ(t.proof.selectedRoute(), cases[i].route) << "case " << i;
        EXPECT_EQ(t.proof.selectedRoute().has_value(), t.proof.selectedRouteKey().has_value()) << "case " << i;
    }
}

TEST(ProductProof, TheMapsFactorySoundIsTheDevicesOnlyOnAProvenVOR91)
{
    struct Case {
        const char* what;
        std::optional<PCMProductID> proven;
        std::string routeKey;
        bool hasMap;
        bool known;
    };
    // The "elsewhere" key is split into two literals because a hex escape takes in every hex digit
    // that follows it. Written as one, the `e` would become part of the escape. The `o` of "out"
    // is not a hex digit, so those keys need no split.
    const Case cases[] = {
        {"a VOR 91 on the route", PCMProductID::pcm91, "in\x1Fout", true, true},
        {"no map", PCMProductID::pcm91, "in\x1Fout", false, false},
        {"a PCM 90 on the route", PCMProductID::pcm90, "in\x1Fout", true, false},
        {"a VOR 91 on another route", PCMProductID::pcm91,
         "in\x1F"
         "elsewhere",
         true, false},
        {"nothing proven", std::nullopt, "in\x1Fout", true, false},
    };
    const auto map = testsupport::sharedCompleteMap();
    for (const auto& c : cases) {
        Proof t;
        if (c.hasMap)
            t.context.map = map;
        t.proof.setProof(c.proven, c.routeKey, 0);
        EXPECT_EQ(t.proof.provenFactorySound(3, 7), c.known ? map->factoryEffect(3, 7) : std::nullopt) << c.what;
    }
    // Without a sound at 3:7 the first row would compare nothing with nothing and pass, so this
    // makes sure the map really has one.
    ASSERT_TRUE(map->factoryEffect(3, 7));
}

TEST(ProductProof, OnlyAMessageOneProductSendsOnTheConfiguredDeviceIDProvesTheRoute)
{
    std::vector<uint8_t> display(40, 'A');
    std::vector<uint8_t> unprintable = display;
    // One byte below the printable range among 40 letters is enough to stop the text from proving
    // anything.
    unprintable[3] = 0x05;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool proves;
    };
    // The configured Device ID is 3, so messages carrying 3 or 127 are considered and one carrying
    // 4 is not. The product byte alone is not enough: 0x1A in the PCM 90 form proves nothing
    // because a VOR 91 answers that way too, while the PCM 90 dump 0x02 does prove it.
    const Case cases[] = {
        {"a VOR 91 System Configuration", message(vor91, 3, 0x1A), true},
        {"the same for every Device ID", message(vor91, 127, 0x1A), true},
        {"another Device ID", message(vor91, 4, 0x1A), false},
        {"a PCM 90 answer a VOR 91 also gives", message(pcm90, 3, 0x1A), false},
        {"a PCM 90 dump", message(pcm90, 3, 0x02), true},
        {"a message that proves nothing", message(vor91, 3, 0x30), false},
        {"another manufacturer", {0xF0, 0x07, vor91, 3, 0x1A, 0x00, 0xF7}, false},
        {"a display text", message(vor91, 3, 0x08, display), true},
        {"a display text with a control byte", message(vor91, 3, 0x08, unprintable), false},
        {"a program the device chose", message(vor91, 3, 0x15, {0x02, 0x07}), true},
        {"a program the editor chose", message(vor91, 3, 0x15, {0x01, 0x04}), false},
    };
    for (const auto& c : cases) {
        Proof t;
        t.context.device = 3;
        // Bank 1, program 4 was chosen by the editor, so a 0x15 with the body 01 04 may be its own
        // echo and proves nothing. The body 02 07 matches no such choice.
        t.editor.selectedByApp = {{0x01, 0x04}};
        const auto header = t.proof.proofHeader(c.bytes);
        EXPECT_EQ(header.has_value(), c.proves) << c.what;
        if (header) {
            EXPECT_EQ(header->messageID, c.bytes[4]) << c.what;
        }
    }
}

TEST(ProductProof, TheEditorsOwnRequestEchoedOnTheRouteProvesNothingForTenSeconds)
{
    Proof t;
    const auto request = message(vor91, 0, 0x1A);
    // Once recorded as sent, the very same bytes coming back are taken for an echo, though they
    // would otherwise be a valid proof.
    t.proof.recordOutgoing(request);
    EXPECT_FALSE(t.proof.proofHeader(request));
    t.editor.source = "elsewhere"; // the echo guard belongs to the route it was sent on
    EXPECT_TRUE(t.proof.proofHeader(request));
    t.editor.source = "in";
    // The clock has not moved since the request was recorded, so this is exactly ten seconds
    // later, and the guard is already over at that instant.
    t.context.advance(10.0);
    EXPECT_TRUE(t.proof.proofHeader(request));
}

TEST(ProductProof, AVOR91StaysProvenOnItsRouteAndDeviceID)
{
    Proof t;
    t.editor.source.reset();
    t.proof.record(PCMProductID::pcm91); // no route: nothing to prove
    EXPECT_FALSE(t.proof.product());
    t.editor.source = "in";

    t.proof.record(PCMProductID::pcm90);
    EXPECT_EQ(t.proof.provenProduct(), PCMProductID::pcm90);
    EXPECT_EQ(t.proof.wireProduct(), PCMProductID::pcm90);
    EXPECT_EQ(t.editor.provedVOR91Count, 0);

    t.proof.record(PCMProductID::pcm91);
    // A later PCM 90 answer does not lower a proven VOR 91. It counts as one more VOR 91 proof,
    // which is why the count below is 2.
    t.proof.record(PCMProductID::pcm90); // a VOR 91 answering in the PCM 90 form
    EXPECT_TRUE(t.proof.isVOR91Proven());
    EXPECT_EQ(t.editor.provedVOR91Count, 2);

    t.context.device = 5;
    EXPECT_FALSE(t.proof.isVOR91Proven());
    // The Device ID is put back first, so that the changed destination alone accounts for the lost
    // proof.
    t.context.device = 0;
    t.editor.destination = "other-out";
    EXPECT_FALSE(t.proof.isVOR91Proven());
    EXPECT_FALSE(t.proof.provenProduct());
    t.context.product = PCMProductID::pcm90; // off its route the sound's own product is sent
    EXPECT_EQ(t.proof.wireProduct(), PCMProductID::pcm90);
    t.context.sound = PCMEffect{};
    // The algorithm outweighs the product stored with the session, which is still PCM 90 here.
    t.context.sound->algorithmID = 5; // an algorithm only a VOR 91 has
    EXPECT_EQ(t.proof.wireProduct(), PCMProductID::pcm91);
}

TEST(ProductProof, AProofIsKeptOnlyAcrossTheMDBT01sMoveBetweenBluetoothAndItsPorts)
{
    Proof t;
    // The override sets the route class by hand, so the test can change class and endpoint names
    // together without describing real endpoints.
    t.proof.setRouteClassOverride(RouteClass::directMDBT01);
    t.editor.source = "bt-in";
    t.editor.destination = "bt-out";
    t.proof.record(PCMProductID::pcm91);

    t.proof.setRouteClassOverride(RouteClass::coreMIDIMDBT01);
    t.editor.source = "core-in";
    t.editor.destination = "core-out";
    // The handoff rebinds the proof to the endpoints now selected, so `sourceID()` below reports
    // the new source and not "bt-in".
    t.proof.handOffToSelectedRoute();
    EXPECT_TRUE(t.proof.isVOR91Proven());
    EXPECT_EQ(t.proof.sourceID(), "core-in");
    EXPECT_EQ(t.context.logLines.back(), "Retained live PCM product proof across the MD-BT01 direct/ALSA handoff");

    t.proof.setRouteClassOverride(RouteClass::other);
    t.editor.source = "usb-in";
    t.proof.handOffToSelectedRoute();
    EXPECT_FALSE(t.proof.product());
    // Leaving for an unrelated route erased the proof for good, so choosing the earlier source
    // again does not bring it back.
    t.editor.source = "core-in";
    EXPECT_FALSE(t.proof.isVOR91Proven());
}

} // namespace
} // namespace ostrel
