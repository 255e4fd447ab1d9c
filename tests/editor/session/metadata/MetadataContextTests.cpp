#include "editor/session/metadata/MetadataContext.h"

#include "MetadataPasses.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace ostrel {
namespace {

constexpr auto pcm90 = PCMProductID::pcm90;
constexpr auto pcm91 = PCMProductID::pcm91;

struct Fixture : MetadataPasses {
    explicit Fixture(uint8_t algorithm = 2)
    {
        context.sound->algorithmID = algorithm;
        editor.route = {pcm91, 3, "in", "out"};
    }
    LiveParameterMetadataContext on(PCMProductID product, uint8_t algorithm = 2) const
    {
        return {algorithm, product, 3, std::string("in"), std::string("out")};
    }

    FakeMetadataHost& editor = discoveryEditor;
    MetadataContext& metadata = metadataContext;
};

// A reply belongs to the edited algorithm on the selected route, from the configured device (or
// all devices); its product byte counts only where the algorithm and the route leave it open.
TEST(MetadataContext, AReplysContextIsTheEditedAlgorithmOnTheRouteInTheProductItProves)
{
    struct Case {
        const char* name;
        uint8_t algorithm;
        std::optional<PCMProductID> proven;
        PCMProductID replyProduct;
        uint8_t replyDevice;
        std::optional<PCMProductID> product; // none: no context
    };
    for (const Case& c : {
             Case{"the reply's product", 2, std::nullopt, pcm90, 3, pcm90},
             Case{"all devices", 2, std::nullopt, pcm91, 127, pcm91},
             Case{"another device", 2, std::nullopt, pcm91, 4, std::nullopt},
             Case{"a product proven on the route", 2, pcm91, pcm90, 3, pcm91},
             Case{"an algorithm only VOR 91 has", 5, std::nullopt, pcm90, 3, pcm91},
         }) {
        SCOPED_TRACE(c.name);
        Fixture f(c.algorithm);
        f.editor.proven = c.proven;
        const auto context = f.metadata.forReply(c.replyProduct, c.replyDevice);
        ASSERT_EQ(context.has_value(), c.product.has_value());
        if (context) {
            EXPECT_EQ(*context, f.on(*c.product, c.algorithm));
            EXPECT_TRUE(f.metadata.isCurrent(*context));
        }
    }
    Fixture f;
    f.context.sound.reset();
    EXPECT_FALSE(f.metadata.forReply(pcm91, 3)) << "no effect, no context";
}

// The same algorithm, device and route under the other product keeps what was read; anything
// else forgets it. Once the algorithm changes, the live context is no longer current.
TEST(MetadataContext, AReplyInAnotherProductRenamesTheLiveContextAnythingElseForgetsIt)
{
    Fixture f;
    ASSERT_TRUE(f.metadata.adoptReplyProduct({pcm91, 3, 0x16}));
    f.metadata.markCompleted();
    EXPECT_TRUE(f.metadata.liveIsCurrent());
    EXPECT_TRUE(f.metadata.isCompleted());

    ASSERT_TRUE(f.metadata.adoptReplyProduct({pcm90, 3, 0x16}));
    EXPECT_EQ(f.metadata.live(), f.on(pcm90));
    EXPECT_EQ(f.context.liveMetadataForgotten, 0);
    EXPECT_TRUE(f.context.logged("Parameter metadata route adopted product 0x08 from a device reply"));
    EXPECT_FALSE(f.metadata.liveIsCurrent()) << "the route speaks VOR 91";

    f.context.sound->algorithmID = 3;
    EXPECT_FALSE(f.metadata.isCurrent(f.on(pcm90)));
    ASSERT_TRUE(f.metadata.adoptReplyProduct({pcm91, 3, 0x16}));
    EXPECT_EQ(f.context.liveMetadataForgotten, 1);
    EXPECT_EQ(f.metadata.live(), f.on(pcm91, 3));
    EXPECT_FALSE(f.metadata.adoptReplyProduct({pcm91, 9, 0x16}));
}

// The discovery's remaining requests follow the product a reply proves, on its route only; a route
// changed mid-read keeps what it had.
TEST(MetadataContext, TheRemainingRequestsFollowTheProvenProductWhileTheRouteHolds)
{
    Fixture f;
    f.discovery.setToken(f.context.makeToken());
    f.discovery.setRoute(VerboseSuppressionRoute{pcm91, 3, "in", "out"});
    ASSERT_TRUE(f.metadata.adoptProductForRemainingRequests({pcm90, 3, 0x16}));
    EXPECT_EQ(f.discovery.route()->product, pcm90);
    EXPECT_EQ(f.editor.passProducts, std::vector<PCMProductID>{pcm90});
    EXPECT_TRUE(f.context.logged("Remaining metadata requests will use product 0x08"));

    f.editor.route.destinationID = "another output";
    ASSERT_TRUE(f.metadata.adoptProductForRemainingRequests({pcm91, 3, 0x16}));
    EXPECT_EQ(f.discovery.route()->product, pcm90) << "the route the discovery asked on is no longer selected";
    EXPECT_EQ(f.editor.passProducts.size(), 1u);
}

} // namespace
} // namespace ostrel
