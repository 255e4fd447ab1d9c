#include "LibraryTestSupport.h"

#include "midi/MIDITransportError.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {
using namespace sessiontest;

struct WriteOutcome {
    int completions = 0;
    std::vector<std::string> failures;
};

// Starts a write of `effect` and counts how it ends.
std::shared_ptr<WriteOutcome> startWrite(EditorSession& s, const PCMEffect& effect, uint8_t bank, uint8_t program,
                                         const std::string& name)
{
    auto outcome = std::make_shared<WriteOutcome>();
    s.writeCompleteEffectToRegister(
        effect, bank, program, name, [outcome] { ++outcome->completions; },
        [outcome](const std::string& reason) { outcome->failures.push_back(reason); });
    return outcome;
}

TEST(RegisterWrite, TheCompatibleFormIsConfirmedBySilenceAfterItsSend)
{
    struct Case {
        uint8_t bank;
        int wireBank;
        const char* description;
    };
    for (const Case c : {Case{9, 5, "R0 1.2"}, Case{10, 6, "R1 1.2"}}) {
        ReadingHarness h;
        h.wire->sendCompletionDelay = 0.5;
        const auto outcome = startWrite(h.s(), effectNamed("Old Name", 3), c.bank, 12, "My Hall");
        EXPECT_EQ(h.s().readStatus(), std::string("Writing complete effect to ") + c.description + "…");
        EXPECT_EQ(sentRegisterWrites(*h.wire), (std::vector<SentRegisterWrite>{{0x08, c.wireBank, 12, "My Hall"}}));
        // The quiet period counts from the send's confirmation, not from the start.
        h.advance(0.5 + 2.2);
        EXPECT_EQ(outcome->completions, 0);
        EXPECT_TRUE(h.s().library.pendingRegisterWriteToken);
        h.advance(0.1);
        EXPECT_EQ(outcome->completions, 1);
        EXPECT_TRUE(outcome->failures.empty());
        EXPECT_EQ(h.s().readStatus(), std::string("Wrote complete effect to ") + c.description + ".");
        EXPECT_EQ(newestLog(h.s()),
                  std::string("Wrote complete effect to ") + c.description + "; no Failure within 2.25 s");
        EXPECT_FALSE(h.s().library.pendingRegisterWriteToken);
        EXPECT_TRUE(h.s().library.pendingRegisterWriteDescription.empty());
        // The device took the compatible form into its register.
        EXPECT_EQ(h.device.programs.at({c.bank, 12}).name, "My Hall");
        EXPECT_EQ(h.device.programs.at({c.bank, 12}).algorithmID, 3);
        h.advance(10);
        EXPECT_EQ(outcome->completions, 1);
    }
}

TEST(RegisterWrite, AFailureToTheCompatibleFormRetriesNatively)
{
    ReadingHarness h;
    h.device.refusesCompatibleRegisterWrites = true;
    h.device.replyDelay = 1.0;
    const auto outcome = startWrite(h.s(), effectNamed("Source"), 10, 7, "Native");
    h.advance(1.01);
    EXPECT_EQ(h.s().readStatus(), "PCM rejected the PCM 90-compatible write · retrying with native VOR 91 addressing…");
    EXPECT_TRUE(logContains(h.s(), "Register write compatibility attempt failed; trying VOR 91 native format"));
    EXPECT_EQ(sentRegisterWrites(*h.wire),
              (std::vector<SentRegisterWrite>{{0x08, 6, 7, "Native"}, {0x11, 10, 7, "Native"}}));
    EXPECT_EQ(h.s().library.pendingRegisterWriteAttempt, 1);
    EXPECT_FALSE(h.s().library.pendingRegisterWriteFallback);
    // The first attempt's confirmation at 2.25 s is void: the native form is in flight.
    h.advance(1.5);
    EXPECT_EQ(outcome->completions, 0);
    h.advance(1.0);
    EXPECT_EQ(outcome->completions, 1);
    EXPECT_EQ(h.s().library.pendingRegisterWriteAttempt, 1); // kept after the end
    EXPECT_EQ(h.device.programs.at({10, 7}).name, "Native");
}

TEST(RegisterWrite, TwoFailuresRejectTheWriteOnce)
{
    ReadingHarness h;
    h.device.refusesRegisterWrites = true;
    const auto outcome = startWrite(h.s(), effectNamed("Source"), 9, 0, "Refused");
    h.advance(10);
    EXPECT_EQ(outcome->completions, 0);
    EXPECT_EQ(outcome->failures,
              std::vector<std::string>{"the PCM rejected the write (check Control 3.7 → SysEx Receive is On)"});
    EXPECT_EQ(h.s().readStatus(), "VOR 91 rejected the register write.");
    EXPECT_EQ(h.s().errorText(), "PCM rejected both compatible and native writes to the selected R0/R1 slot. Verify "
                                 "Control 3.7 → SysEx Receive is On and that the displayed destination really is an "
                                 "internal register.");
    EXPECT_TRUE(logContains(h.s(), "PCM Failure response for register write"));
    EXPECT_FALSE(h.s().library.pendingRegisterWriteToken);
    EXPECT_EQ(sentRegisterWrites(*h.wire).size(), 2u);
    EXPECT_FALSE(h.device.programs.count({9, 0}));
    // A later Failure is nobody's.
    h.fromDevice(failureMessage());
    h.advance(0.1);
    EXPECT_EQ(outcome->failures.size(), 1u);
    EXPECT_EQ(newestLog(h.s()), "PCM Failure response");
}

TEST(RegisterWrite, WritesThatLeaveNoConfirmationAreNotStored)
{
    struct Case {
        const char* what;
        std::function<void(ReadingHarness&)> arrange;
        double wait;
        std::string error;
    };
    const std::vector<Case> cases{
        {"send error",
         [](ReadingHarness& h) { h.wire->sendResult = MIDISendResult::failure(MIDITransportError::destinationNotFound()); },
         0.1, MIDITransportError::destinationNotFound().what()},
        {"send never confirmed", [](ReadingHarness& h) { h.wire->sendCompletionDelay = 100; }, 3.1,
         "MIDI output did not confirm the write to R0 4.9 within 3.00 s; it was not reported as stored."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReadingHarness h;
        c.arrange(h);
        const auto outcome = startWrite(h.s(), effectNamed("Source"), 9, 49, "Lost");
        h.advance(c.wait);
        EXPECT_EQ(outcome->completions, 0);
        EXPECT_EQ(outcome->failures, std::vector<std::string>{c.error});
        EXPECT_EQ(h.s().errorText(), c.error);
        EXPECT_FALSE(h.s().library.pendingRegisterWriteToken);
        // No native retry follows a failed send.
        EXPECT_EQ(sentRegisterWrites(*h.wire).size(), 1u);
        h.advance(200);
        EXPECT_EQ(outcome->completions, 0);
        EXPECT_EQ(outcome->failures.size(), 1u);
    }
}

TEST(RegisterWrite, OfflineModeBeforeTheNativeRetryEndsTheWrite)
{
    ReadingHarness h;
    h.device.refusesCompatibleRegisterWrites = true;
    h.device.replyDelay = 1.0;
    const auto outcome = startWrite(h.s(), effectNamed("Source"), 9, 3, "Unsent");
    h.advance(0.5);
    h.s().offline().restore(true);
    // The dispatcher hears nothing offline; the Failure reaction is the write's own.
    h.s().handleFailureReply({PCMProductID::pcm91, 0, 0x7C}, {});
    EXPECT_FALSE(h.s().library.pendingRegisterWriteToken);
    EXPECT_EQ(outcome->completions, 0);
    EXPECT_EQ(outcome->failures, std::vector<std::string>{"Offline mode is on; the register write was not sent."});
    EXPECT_TRUE(logContains(h.s(), "Offline mode: Write R0 0.3 · VOR 91-native was not sent"));
}

TEST(RegisterWrite, ASecondWriteIsRefusedWhileOneWaits)
{
    ReadingHarness h;
    const auto first = startWrite(h.s(), effectNamed("First"), 9, 1, "First");
    EXPECT_THROW(startWrite(h.s(), effectNamed("Second"), 9, 2, "Second"), std::runtime_error);
    EXPECT_EQ(h.s().library.pendingRegisterWriteDescription, "R0 0.1");
    h.advance(3);
    EXPECT_EQ(first->completions, 1);
    EXPECT_EQ(sentRegisterWrites(*h.wire), (std::vector<SentRegisterWrite>{{0x08, 5, 1, "First"}}));
}

TEST(RegisterWrite, ABuilderErrorSendsNothingAndChangesNothing)
{
    ReadingHarness h;
    PCMEffect broken = effectNamed("Broken");
    broken.type1Parameters.clear(); // no binary form
    EXPECT_ANY_THROW(startWrite(h.s(), broken, 9, 1, "Broken"));
    EXPECT_FALSE(h.s().library.pendingRegisterWriteToken);
    EXPECT_TRUE(sentRegisterWrites(*h.wire).empty());
}

} // namespace
} // namespace ostrel
