/*
 * Runs SoundUploads against a fake context and a fake host and checks what a send leaves behind:
 * messages on the wire, log lines, alert, status and the completion that ran. One test calls send
 * directly; the other goes through sendEditBufferForRoute, where the algorithm and the proven
 * product decide which formats go out. Both walk a table and build a new Fixture per case, so
 * nothing recorded in one case reaches the next.
 */
#include "editor/session/live/SoundUploads.h"

#include "../FakeSessionContext.h"
#include "FakeLiveHost.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Members are initialised in declaration order, so uploads must stay below the two fakes it is
// built from. The one editor fake fills both of the last constructor arguments.
struct Fixture {
    FakeSessionContext context;
    FakeLiveHost editor;
    SoundUploads uploads{context, editor, editor};
};

// The common send: nothing goes in Offline mode, and neither completion runs; what goes is logged
// with its length, and a failure is shown and logged and runs only the failure's completion.
TEST(SoundUploadSends, OfflineRefusesSilentlyAndAFailureIsShown)
{
    struct Case {
        bool offline;
        std::optional<std::string> error;
        size_t onWire;
        std::string log;
        bool sent, failed;
    };
    const Case cases[] = {
        {false, std::nullopt, 1, "Sent Probe (6 bytes)", true, false},
        {false, "The MIDI destination is gone.", 1, "Send failed: The MIDI destination is gone.", false, true},
        {true, std::nullopt, 0, "Offline mode: Probe was not sent", false, false},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.editor.offline = c.offline;
        f.editor.transportError = c.error;
        bool sent = false;
        std::optional<std::string> failed;
        // Six bytes, the count the log line of the successful case expects. The checks follow with
        // no queue to run, so a completion has to be called before send returns.
        f.uploads.send({0xF0, 0x06, 0x11, 0x00, 0x08, 0xF7}, "Probe", [&] { sent = true; },
                       [&](const std::string& error) { failed = error; });
        EXPECT_EQ(f.editor.wire.size(), c.onWire);
        EXPECT_EQ(f.context.logLines, std::vector<std::string>{c.log});
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(failed.has_value(), c.failed);
        EXPECT_EQ(f.context.alert, c.error);
    }
}

TEST(SoundUploadEditBuffer, EachRouteGetsTheFormatsItMayNeed)
{
    const std::string both = "Undo · sending both safe Current Edit Buffer formats for the unconfirmed route.";
    const std::string fresh =
        "Undo · sending PCM91-only Current Edit Buffer; this fresh route is not yet product-confirmed.";
    const std::string refused =
        "Undo restored locally; the proven PCM 90 route cannot accept this PCM91-only algorithm.";
    struct Case {
        uint8_t algorithm;
        std::optional<PCMProductID> proof;
        std::vector<int> products;
        // Expected both as the return value and as the argument of the completion.
        bool result;
        std::optional<std::string> status;
    };
    // Algorithm 2 without proof goes out twice, 0x11 before 0x08, while a proven PCM 90 gets 0x08
    // alone. Algorithm 7 has only the 0x11 form, so the same proof leaves nothing to send.
    const Case cases[] = {
        {2, std::nullopt, {0x11, 0x08}, true, both},  {2, PCMProductID::pcm90, {0x08}, true, {}},
        {7, std::nullopt, {0x11}, true, fresh},       {7, PCMProductID::pcm91, {0x11}, true, {}},
        {7, PCMProductID::pcm90, {}, false, refused},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.editor.proven = c.proof;
        PCMEffect sound = PCMEffect::emptyRegister();
        sound.algorithmID = c.algorithm;
        std::optional<bool> anySent;
        const bool started = f.uploads.sendEditBufferForRoute(sound, "Undo", [&](bool sent) { anySent = sent; });
        EXPECT_EQ(started, c.result);
        // anySent stays empty until the completion runs, so this also fails if the refused route
        // never calls it.
        EXPECT_EQ(anySent, c.result);
        EXPECT_EQ(f.editor.products(), c.products);
        EXPECT_EQ(f.context.statuses.empty() ? std::nullopt : std::optional(f.context.statuses.back()), c.status);
        if (c.result) {
            // Hardware feedback is not taken for a front-panel move while the buffer lands.
            EXPECT_EQ(f.editor.feedbackIgnoredUntil, f.context.clock + 1.0);
            // A prefix match that leaves the byte count open. products[0] exists here because each
            // case with a true result lists at least one product.
            EXPECT_EQ(f.context.logLines.front().rfind(fmt::format("Sent Undo · product 0x{:02X} (", c.products[0]), 0),
                      0u);
        } else {
            EXPECT_EQ(f.context.alert, "The connected route answered as PCM 90, so the editor did not claim that its "
                                       "PCM91-only Current Edit Buffer was restored in hardware.");
        }
    }
}

} // namespace
} // namespace ostrel
