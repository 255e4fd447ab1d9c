/*
 * Checks which open requests a message from the device could answer, given the MIDI input and
 * output now selected. carry compares the two endpoints of a route with the selection, and
 * mayAnswer adds the product and the device ID to that test. answerable filters a list of routes
 * by endpoints and device ID alone, so routes of both products can come back together.
 */
#include "editor/session/core/SelectedEndpoints.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Routes = std::vector<VerboseSuppressionRoute>;
constexpr auto pcm90 = PCMProductID::pcm90;
constexpr auto pcm91 = PCMProductID::pcm91;

const SelectedEndpoints selected{std::string("in"), std::string("out")};
const VerboseSuppressionRoute device3{pcm91, 3, std::string("in"), std::string("out")};
const VerboseSuppressionRoute everyDevice{pcm90, 127, std::string("in"), std::string("out")};
const VerboseSuppressionRoute otherInput{pcm91, 3, std::string("other"), std::string("out")};
const VerboseSuppressionRoute noInput{pcm91, 3, std::nullopt, std::string("out")};

TEST(SelectedEndpoints, ARequestBelongsToTheEndpointsItWentOutOn)
{
    EXPECT_TRUE(selected.carry(device3));
    EXPECT_FALSE(selected.carry(otherInput));
    EXPECT_FALSE(selected.carry(noInput)) << "a source is selected";
    // An absent endpoint is compared like a value: it fits a route that lacks the same endpoint,
    // while a selection without an output does not carry a route that names one.
    EXPECT_TRUE((SelectedEndpoints{std::nullopt, std::string("out")}.carry(noInput)));
    EXPECT_FALSE((SelectedEndpoints{std::string("in"), std::nullopt}.carry(device3)));

    EXPECT_TRUE(selected.carryAny({otherInput, device3}));
    EXPECT_FALSE(selected.carryAny({otherInput, noInput}));
    EXPECT_FALSE(selected.carryAny({}));
}

TEST(SelectedEndpoints, AMessageAnswersARequestOfItsProductAndDeviceIDOrEveryDevice)
{
    struct Case {
        VerboseSuppressionRoute route;
        PCMProductID product;
        uint8_t deviceID;
        bool answers;
    };
    // 127 is a wildcard on both sides: a reply from 127 fits the request to device 3, and a
    // request to 127 fits a reply from 9. It does not widen the product, so everyDevice refuses a
    // pcm91 message.
    const Case cases[] = {
        {device3, pcm91, 3, true},     {device3, pcm91, 127, true},   {device3, pcm91, 4, false},
        {device3, pcm90, 3, false},    {everyDevice, pcm90, 9, true}, {everyDevice, pcm91, 9, false},
        {otherInput, pcm91, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << rawValue(c.route.product) << "/" << int(c.route.deviceID) << " <- "
                                          << rawValue(c.product) << "/" << int(c.deviceID));
        EXPECT_EQ(selected.mayAnswer(c.route, c.product, c.deviceID), c.answers);
    }

    const Routes routes{device3, everyDevice, otherInput};
    EXPECT_EQ(selected.answerable(routes, 3), (Routes{device3, everyDevice}));
    // Device 4 rules out device3 but not the route sent to 127. otherInput fails on its endpoint
    // whatever the ID.
    EXPECT_EQ(selected.answerable(routes, 4), (Routes{everyDevice}));
    EXPECT_EQ(selected.answerable(routes, 127), (Routes{device3, everyDevice}));
}

TEST(SelectedEndpoints, TheLogWritesARoutesProductInHex)
{
    EXPECT_EQ(productHexText(device3), "0x11");
    EXPECT_EQ(productHexText(everyDevice), "0x08");
    EXPECT_FALSE(productHexText(std::nullopt));
}

} // namespace
} // namespace ostrel
