/*
 * Checks how an arriving Single Effect Dump is judged: which read or load it answers, whether a
 * waiting Creative Random load may take it, and where the received sound is placed. The answers
 * come from state that the replies share with other parts: the read token, the load generations,
 * the start-up read and the sound remembered before a manual read. Each case therefore puts that
 * state in place first, hands in one dump, and compares the verdict. The last tests cover the bank
 * and location rules that the placement rests on.
 */
#include "editor/session/reading/CurrentEditBufferReplies.h"

#include "FakeReadingHost.h"
#include "QuietReadSetup.h"
#include "editor/session/reading/PresetLoadGenerations.h"
#include "editor/session/reading/StartupRead.h"

#include <gtest/gtest.h>

#include <functional>

namespace ostrel {
namespace {

constexpr auto pcm90 = PCMProductID::pcm90;
constexpr auto pcm91 = PCMProductID::pcm91;

// The default row has two filled slots. Cases put 255 or 127 in the second one, and both of these
// count as an empty slot when sounds are compared.
PCMEffect sound(const std::string& name, std::vector<uint8_t> softRow = {1, 2})
{
    PCMEffect effect;
    effect.name = name;
    effect.softRowAssignments = std::move(softRow);
    return effect;
}

// Bank 127 with program 127 marks the dump as the Current Edit Buffer. The cases for a stored
// program spell out a real slot instead, such as bank 2, program 3.
PCMSingleEffectDump bufferOf(const PCMEffect& effect, PCMProductID product = pcm91, uint8_t deviceID = 0)
{
    return {{product, deviceID, 0x02}, 127, 127, effect};
}

// The start-up read gets a fake host of its own, so its calls do not mix with those checked on
// editor. The order of the members matters: replies takes references to editor and startup, and
// members are constructed in the order they are declared.
struct Fixture : QuietReadSetup {
    FakeReadingHost startupEditor{context};
    StartupRead startup{context, startupEditor, startupEditor, reads, quiescence, ingress};
    FakeReadingHost editor{context};
    CurrentEditBufferReplies replies{context, editor, editor, reads, generations, startup};
    UUID token = context.makeToken();
    uint64_t loadGeneration = 0;

    // A Creative Random transaction loaded R0 0.3 from wire bank 9 and waits for its read.
    void awaitCreativeLoad(uint8_t wireBank = 9, uint8_t deviceID = 127)
    {
        editor.pendingLoad = PCMLibraryPreset{9, 3, "Mine", "Hall"};
        editor.loading = true;
        loadGeneration = generations.startLoad();
        generations.readStarted(loadGeneration);
        // Built last, because it copies the preset's ID and the generation made above.
        editor.creativeLoad =
            CreativeLoadAwaited{true, editor.pendingLoad->id(), loadGeneration, token, wireBank, deviceID};
        reads.setToken(token);
    }
};

TEST(CurrentEditBufferReplies, AReplyAnswersTheReadOrLoadThatWaitsForIt)
{
    struct Case {
        const char* name;
        std::function<void(Fixture&)> setUp;
        PCMSingleEffectDump dump;
        // Fields left out of an expected answer are false or empty, and all seven are compared, so
        // a case also states what the dump is not.
        CurrentEditBufferReplyAnswer expected;
    };
    const auto hall = sound("Hall");
    const std::vector<Case> cases = {
        {"Read PCM brought back another sound",
         [&](Fixture& f) {
             // A set token and a remembered sound make this a manual read; the remembered "Room"
             // differs from the received "Hall", so it is not an unchanged one.
             f.reads.setToken(f.token);
             f.replies.rememberSoundBeforeManualRead(sound("Room"));
         },
         bufferOf(hall),
         {.isCurrentBuffer = true, .vor91Reply = true, .activeReadReply = true}},
        {"Read PCM brought back the same sound, an empty slot written another way",
         [&](Fixture& f) {
             f.reads.setToken(f.token);
             // The remembered row ends in 255 and the received one in 127. Both stand for an empty
             // slot, so the sound counts as unchanged although the bytes differ.
             f.replies.rememberSoundBeforeManualRead(sound("Hall", {1, 255}));
         },
         bufferOf(sound("Hall", {1, 127})),
         {.isCurrentBuffer = true, .vor91Reply = true, .activeReadReply = true, .unchangedManualRead = true}},
        {"the start-up read of a PCM 90, never a manual read",
         [&](Fixture& f) {
             f.startup.readinessChanged();
             f.queue.advance(1); // the start-up read is armed
             // The same sound that arrives, so treating the start-up read as a manual one would
             // wrongly set unchangedManualRead.
             f.replies.rememberSoundBeforeManualRead(hall);
         },
         bufferOf(hall, pcm90),
         {.isCurrentBuffer = true, .activeReadReply = true, .startupReadReply = true}},
        {"the read of a loaded preset",
         [&](Fixture& f) {
             f.reads.setToken(f.token);
             // The loading flag together with the generation makes this the reply to a load. The
             // remembered sound equals the received one here as well, yet a load is not reported
             // as an unchanged manual read.
             f.editor.loading = true;
             f.generations.readStarted(7);
             f.replies.rememberSoundBeforeManualRead(hall);
         },
         bufferOf(hall),
         {.isCurrentBuffer = true,
          .loadReply = true,
          .vor91Reply = true,
          .activeReadReply = true,
          .readGeneration = 7}},
        {"a stored program while no read runs", [](Fixture&) {}, {{pcm91, 0, 0x02}, 2, 3, hall}, {.vor91Reply = true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        c.setUp(f);
        const auto a = f.replies.answer(c.dump);
        EXPECT_EQ(a.isCurrentBuffer, c.expected.isCurrentBuffer);
        EXPECT_EQ(a.loadReply, c.expected.loadReply);
        EXPECT_EQ(a.vor91Reply, c.expected.vor91Reply);
        EXPECT_EQ(a.activeReadReply, c.expected.activeReadReply);
        EXPECT_EQ(a.startupReadReply, c.expected.startupReadReply);
        EXPECT_EQ(a.unchangedManualRead, c.expected.unchangedManualRead);
        EXPECT_EQ(a.readGeneration, c.expected.readGeneration);
    }
}

TEST(CurrentEditBufferReplies, TheSoundFromBeforeReadPCMIsComparedWithOneReplyOnly)
{
    Fixture f;
    f.reads.setToken(f.token);
    f.replies.rememberSoundBeforeManualRead(sound("Hall"));
    // Answering compares the remembered sound but does not use it up; taking it does. That is why
    // the same dump no longer counts as unchanged at the end.
    EXPECT_TRUE(f.replies.answer(bufferOf(sound("Hall"))).unchangedManualRead);
    EXPECT_EQ(f.replies.takeSoundBeforeManualRead(), sound("Hall"));
    EXPECT_FALSE(f.replies.soundBeforeManualRead());
    EXPECT_FALSE(f.replies.answer(bufferOf(sound("Hall"))).unchangedManualRead);
}

TEST(CurrentEditBufferReplies, ACreativeLoadTakesOnlyTheAnswerToItsOwnRead)
{
    struct Case {
        const char* name;
        // Applied after the load is set up, so a case needs to state only what differs from a
        // passing reply.
        std::function<void(Fixture&)> change;
        PCMSingleEffectDump dump;
        bool passes;
        std::string logLine;
    };
    const auto hall = sound("Hall");
    const std::string unrelated = "Ignored unrelated Single Effect Dump while Creative Random recall is pending";
    const std::vector<Case> cases = {
        {"its own answer", [](Fixture&) {}, bufferOf(hall), true, ""},
        {"a late reply of the read a new one replaced", [](Fixture& f) { f.reads.setToken(f.context.makeToken()); },
         bufferOf(hall), false, unrelated},
        {"a reply after its load was superseded",
         [](Fixture& f) {
             // Noting the read again after superseding keeps it in place, so the outdated load
             // generation alone must be enough to refuse the dump.
             f.generations.supersede();
             f.generations.readStarted(f.loadGeneration); // the read still stands for it
         },
         bufferOf(hall), false, unrelated},
        {"a read while no Library load awaits the buffer", [](Fixture& f) { f.editor.loading = false; }, bufferOf(hall),
         false, unrelated},
        {"an unsolicited stored program", [](Fixture&) {}, {{pcm91, 0, 0x02}, 9, 3, hall}, false, unrelated},
        {"a dump once the transaction is past its load",
         [](Fixture& f) { f.editor.creativeLoad->loadingPreset = false; }, bufferOf(hall), false, unrelated},
        {"the answer of another device", [](Fixture& f) { f.editor.creativeLoad->deviceID = 3; },
         bufferOf(hall, pcm91, 4), false, "Ignored Creative Current Edit Buffer from another Device ID"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // The load awaits device ID 127 here, and its own answer passes with ID 0 in the header.
        // Once a definite ID is awaited, it must match: ID 4 is refused when 3 is expected.
        f.awaitCreativeLoad();
        c.change(f);
        // The token handed in stays that of the original read, so the case with a replaced token
        // compares an old reply with a newer read.
        EXPECT_EQ(f.replies.passesCreativeLoad(c.dump, f.token), c.passes);
        if (!c.logLine.empty()) {
            EXPECT_TRUE(f.context.logged(c.logLine));
        }
        // Refusing a dump must not end the transaction, because its real answer may still arrive.
        EXPECT_TRUE(f.editor.recoveries.empty());
    }
}

TEST(CurrentEditBufferReplies, WithoutACreativeTransactionEveryReplyGoesOn)
{
    Fixture f;
    // Even a stored program that answers no read passes when no transaction waits; the filter
    // concerns Creative loads only, and it logs nothing here.
    EXPECT_TRUE(f.replies.passesCreativeLoad({{pcm91, 0, 0x02}, 2, 3, sound("Hall")}, std::nullopt));
    EXPECT_TRUE(f.context.logLines.empty());
}

TEST(CurrentEditBufferReplies, AWireBankTheProductReadsAsAnotherBankEndsTheCreativeLoad)
{
    Fixture f;
    f.awaitCreativeLoad(5); // a PCM 90 reads wire bank 5 as bank 9, a VOR 91 as bank 5
    // Both replies meet the same waiting load. The first resolves wire bank 5 to bank 9, where R0
    // is, and passes without a recovery; the second resolves it to 5 and ends the load.
    EXPECT_TRUE(f.replies.passesCreativeLoad(bufferOf(sound("Hall"), pcm90), f.token));
    EXPECT_FALSE(f.replies.passesCreativeLoad(bufferOf(sound("Hall"), pcm91), f.token));
    ASSERT_EQ(f.editor.recoveries.size(), 1u);
    // The recovery carries the token and the generation, so the host can tell which load has
    // failed.
    EXPECT_EQ(std::get<0>(f.editor.recoveries[0]), f.token);
    EXPECT_EQ(std::get<1>(f.editor.recoveries[0]), f.loadGeneration);
    EXPECT_EQ(std::get<2>(f.editor.recoveries[0]),
              "the selected wire bank resolves to 5 under product 0x11, not R0 0.3");
}

TEST(CurrentEditBufferReplies, TheSoundIsPlacedWhereItsReadOrLoadSaysUnlessTheDeviceMoved)
{
    const PCMLibraryPreset device{3, 4, "Big Hall", "Halls"};
    const PCMLibraryPreset loaded{9, 1, "Mine", "Hall"};
    // The sound placed below has this preset's name, and that is how the placement finds it.
    // Dereferencing relies on slot 0/0 being in the built-in list.
    const PCMLibraryPreset factory = *PCMLibraryPreset::builtInFactoryPreset(0, 0); // the one "Deep Blue"
    const PCMLibraryPreset resolved{10, 2, "Other", "Hall"};
    const CurrentEditBufferReplyAnswer read{.isCurrentBuffer = true, .activeReadReply = true};
    const CurrentEditBufferReplyAnswer startup{
        .isCurrentBuffer = true, .activeReadReply = true, .startupReadReply = true};
    const CurrentEditBufferReplyAnswer load{.isCurrentBuffer = true, .loadReply = true, .activeReadReply = true};
    struct Case {
        const char* name;
        CurrentEditBufferReplyAnswer answer;
        CurrentEditBufferReplyPlace place;
        bool deviceKnown;
        std::optional<PCMLibraryPreset> location;
        // True when a start-up read returned something other than the device's known program
        // holds; the location then stays empty, so the sound is not tied to a slot it may not come
        // from.
        bool unknown;
        std::optional<PCMLibraryPreset> named;
    };
    // The start-up cases all have the device on P3 0.4. A prior sound equal to the one received
    // confirms that place, while a different sound, a different Soft Row or an exact match with
    // factory slot 0/0 contradicts it.
    const std::vector<Case> cases = {
        {"a resolved channel selection", startup, {.resolvedChannelSelection = resolved}, true, resolved, false, {}},
        {"a load", load, {}, true, loaded, false, {}},
        {"a read of the device's program", read, {}, true, device, false, {}},
        {"a read with no program known names the factory preset", read, {}, false, {}, false, factory},
        {"a front-panel read-back names none", read, {.externalReadBack = true}, false, {}, false, {}},
        {"a start-up read of the kept sound",
         startup,
         {.priorSound = sound("Deep Blue", {1, 255})},
         true,
         device,
         false,
         {}},
        {"the kept sound with an empty Soft Row slot in the other form",
         startup,
         {.priorSound = sound("Deep Blue", {1, 127})},
         true,
         device,
         false,
         {}},
        {"a start-up read of another sound", startup, {.priorSound = sound("Room")}, true, {}, true, factory},
        {"a start-up read of another Soft Row",
         startup,
         {.priorSound = sound("Deep Blue", {1, 3})},
         true,
         {},
         true,
         factory},
        {"a start-up read of a factory preset elsewhere",
         startup,
         {.exactFactoryMatch = factory},
         true,
         {},
         true,
         factory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // Set for every case, so that only a reply marked as a load reply may use it; the plain
        // reads must ignore it.
        f.editor.pendingLoad = loaded;
        if (c.deviceKnown)
            f.editor.playing = device;
        // The received row is {1, 255}. A prior {1, 127} is the same sound with its empty slot
        // written the other way, whereas {1, 3} has a filled slot and is a different sound.
        const auto place = f.replies.location(c.answer, c.place, sound("Deep Blue", {1, 255}));
        EXPECT_EQ(place.location, c.location);
        EXPECT_EQ(place.locationUnknown, c.unknown);
        EXPECT_EQ(place.namedFactoryPreset, c.named);
        // The warning has to appear exactly when the location is unknown, so its absence is
        // checked in the other cases too.
        EXPECT_EQ(
            f.context.logged("The PCM may be on another program than P3 0.4; its number comes from the sound read"),
            c.unknown);
    }
}

TEST(CurrentEditBufferReplies, OnlyAFactorySlotElsewhereIsAnotherLocation)
{
    // The names are empty because only bank and program are compared: 0/4 differs in program, 1/3
    // in bank, and 0/3 in neither.
    const PCMLibraryPreset p03{0, 3, "", ""};
    const std::vector<std::tuple<uint8_t, uint8_t, std::optional<PCMLibraryPreset>, bool>> cases = {
        {0, 4, p03, true},           {1, 3, p03, true},   {0, 3, p03, false},
        {9, 4, p03, false},          {10, 4, p03, false}, // a register is where the device says
        {0, 4, std::nullopt, false},
    };
    // The casts are for the failure message: a uint8_t would be streamed as a character, not as a
    // number.
    for (const auto& [bank, program, preset, differs] : cases)
        EXPECT_EQ(presetLocationDiffers(bank, program, preset), differs) << int(bank) << ":" << int(program);
}

TEST(CurrentEditBufferReplies, WireBanksNameTheProductsOwnBanks)
{
    // The VOR 91 uses its logical numbers on the wire, up to bank 10. The PCM 90 has fewer wire
    // banks: 4 stays 4, while 5 and 6 become the registers 9 and 10. Numbers beyond the last bank,
    // or no number, give no bank.
    const std::vector<std::tuple<PCMProductID, std::optional<uint8_t>, std::optional<uint8_t>>> cases = {
        {pcm91, 10, 10},          {pcm91, 11, std::nullopt},           {pcm90, 4, 4}, {pcm90, 5, 9}, {pcm90, 6, 10},
        {pcm90, 7, std::nullopt}, {pcm90, std::nullopt, std::nullopt},
    };
    for (const auto& [product, wire, logical] : cases)
        EXPECT_EQ(CurrentEditBufferReplies::logicalBank(product, wire), logical)
            << "product " << int(rawValue(product)) << ", wire bank " << (wire ? int(*wire) : -1);
}

} // namespace
} // namespace ostrel
