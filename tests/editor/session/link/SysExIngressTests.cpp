/*
 * Drives the intake of received MIDI with a fake host and a hand-run decode queue, so that each
 * stage between arrival and delivery can be observed. A SysEx message is counted as pending on
 * arrival, decoded on the decode queue and handed back on the main queue, while a front-panel
 * Program Change is delivered within the arrival call itself. The other tests cover the state kept
 * beside that path: the busy flag, the quarantine, the two ignore windows and the last Bank
 * Select.
 */
#include "editor/session/link/SysExIngress.h"

#include "../FakeSessionContext.h"
#include "FakeLinkHost.h"
#include "protocol/PCM91SysEx.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Delivered = FakeLinkHost::Delivered;

// Wraps the payload in the five leading bytes and the closing 0xF7, so a frame is six bytes longer
// than its payload. The sizes expected below follow from this: 6 for an empty Failure, 8 for a
// two-byte Program Change. The device ID is fixed at 0.
std::vector<uint8_t> frame(uint8_t product, uint8_t messageID, std::vector<uint8_t> payload)
{
    std::vector<uint8_t> m{0xF0, PCM91SysEx::lexiconManufacturerID, product, 0x00, messageID};
    for (const uint8_t byte : payload)
        m.push_back(byte);
    m.push_back(0xF7);
    return m;
}

struct Ingress {
    FakeSessionContext context;
    FakeLinkHost editor;
    // Points into the queue that the ingress owns once useDecodeQueue has taken it, so it is valid
    // only as long as the ingress is.
    ManualSerialQueue* decodeQueue = nullptr;
    // The ingress is built from the context and the editor, so both must be declared before it;
    // they are then also destroyed after it.
    SysExIngress ingress{context, editor, editor};

    Ingress()
    {
        auto queue = std::make_unique<ManualSerialQueue>("decode");
        decodeQueue = queue.get();
        ingress.useDecodeQueue(std::move(queue));
    }
};

TEST(SysExIngress, DecodesAreDeliveredInArrivalOrderWithTheirArrivalState)
{
    const auto failure = frame(0x11, PCM91SysEx::failureMessageID, {});
    const auto unknownProduct = frame(0x22, PCM91SysEx::programChangeMessageID, {1, 4});
    const auto programChange = frame(0x11, PCM91SysEx::programChangeMessageID, {1, 3});
    // With no delay both decodes are queued on arrival; with 0.25 s they reach the decode queue
    // only when the clock has moved on. The deliveries must be the same either way.
    for (const Seconds delay : {0.0, 0.25}) {
        SCOPED_TRACE(delay);
        Ingress t;
        t.editor.delay = delay;
        t.ingress.arrived(failure);
        t.ingress.arrived(unknownProduct);
        // The front-panel Program Change overtakes the two still waiting.
        t.ingress.arrived(programChange);
        EXPECT_EQ(t.editor.delivered, (std::vector<Delivered>{{"program change", 3, 8}}));
        EXPECT_EQ(t.ingress.pendingDecodes(), 2);
        EXPECT_TRUE(t.ingress.isBusy());

        // Nothing decodes before the delay has passed; then in arrival order, off the main queue.
        EXPECT_EQ(t.decodeQueue->pendingCount(), delay > 0 ? 0u : 2u);
        t.context.advance(delay);
        ASSERT_EQ(t.decodeQueue->runAll(), 2u);
        EXPECT_EQ(t.editor.delivered.size(), 1u); // decoded, not yet handed back
        EXPECT_EQ(t.editor.runMainQueue(), 2u);
        // The middle number is the arrival count taken when the message came in. The Failure still
        // reports 1 although three messages had arrived before it was handed back, and product
        // 0x22 ends as a rejection in its own turn.
        EXPECT_EQ(t.editor.delivered,
                  (std::vector<Delivered>{{"program change", 3, 8}, {"failure", 1, 6}, {"rejected", 2, 8}}));
        EXPECT_EQ(t.ingress.pendingDecodes(), 0);
        EXPECT_FALSE(t.ingress.isBusy());
    }
}

TEST(SysExIngress, TheLaneIsBusyWhileAMessageIsOnTheWireBufferedOrDecoding)
{
    struct Case {
        const char* what;
        bool receiving;
        int waiting;
        bool busy;
    };
    for (const Case& c : {Case{"quiet", false, 0, false}, Case{"bytes on the wire", true, 0, true},
                          Case{"a decode waiting", false, 1, true}}) {
        SCOPED_TRACE(c.what);
        Ingress t;
        t.editor.receiving = c.receiving;
        for (int i = 0; i < c.waiting; ++i)
            t.ingress.arrived(frame(0x11, PCM91SysEx::failureMessageID, {}));
        EXPECT_EQ(t.ingress.isBusy(), c.busy);
    }
}

TEST(SysExIngress, AnExpiredReadsQuarantineIsLiftedOnce)
{
    Ingress t;
    EXPECT_FALSE(t.ingress.liftQuarantine());
    t.ingress.quarantineExpiredRead();
    EXPECT_TRUE(t.ingress.quarantinesExpiredRead());
    EXPECT_TRUE(t.ingress.liftQuarantine());
    EXPECT_FALSE(t.ingress.quarantinesExpiredRead());
    EXPECT_FALSE(t.ingress.liftQuarantine());
}

TEST(SysExIngress, IgnoreWindowsAreExtendedNeverShortenedAndSetOutright)
{
    struct Window {
        const char* what;
        void (SysExIngress::*extend)(Seconds);
        void (SysExIngress::*set)(Seconds);
        const Seconds& (SysExIngress::*until)() const;
    };
    for (const Window& w :
         {Window{"hardware feedback", &SysExIngress::extendHardwareFeedbackIgnore,
                 &SysExIngress::ignoreHardwareFeedbackUntil, &SysExIngress::hardwareFeedbackIgnoredUntil},
          Window{"unsolicited effects", &SysExIngress::extendUnsolicitedEffectIgnore,
                 &SysExIngress::ignoreUnsolicitedEffectsUntil, &SysExIngress::unsolicitedEffectsIgnoredUntil}}) {
        SCOPED_TRACE(w.what);
        Ingress t;
        auto& ingress = t.ingress;
        EXPECT_EQ((ingress.*w.until)(), distantPast);
        (ingress.*w.extend)(12);
        (ingress.*w.extend)(11);
        // Extending to 11 after 12 leaves 12, since the later end wins. The setter below has no
        // such guard and moves the end back to 11.
        EXPECT_EQ((ingress.*w.until)(), 12);
        (ingress.*w.set)(11);
        EXPECT_EQ((ingress.*w.until)(), 11);
    }
}

TEST(SysExIngress, AChannelProgramChangeTakesTheLastBankSelectElseThePresetsBank)
{
    struct Case {
        const char* what;
        std::optional<uint8_t> presetBank;
        std::vector<std::vector<uint8_t>> messages;
        std::vector<std::string> followed;
    };
    // A follow-up is written as bank:program, with ? for an unknown bank. Controller 32 with value
    // 5 on the first channel beats preset bank 2 and gives 5:7; the same bytes on the second
    // channel (0xB1, 0xC1) are not followed at all.
    for (const Case& c : {
             Case{"no bank known", std::nullopt, {{0xC0, 7}}, {"?:7"}},
             Case{"the current preset's bank", 2, {{0xC0, 7}}, {"2:7"}},
             Case{"Bank Select wins", 2, {{0xB0, 32, 5}, {0xC0, 7}}, {"5:7"}},
             Case{"another channel", 2, {{0xB1, 32, 5}, {0xC1, 7}}, {}},
         }) {
        SCOPED_TRACE(c.what);
        Ingress t;
        t.editor.presetBank = c.presetBank;
        for (const auto& message : c.messages)
            t.ingress.channelMessage(message);
        EXPECT_EQ(t.editor.programChanges, c.followed);
    }
}

} // namespace
} // namespace ostrel
