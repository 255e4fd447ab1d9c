#include "SnapshotStage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ostrel {
namespace {
using namespace e2e;

// A plug-in instance whose project brings back a sound loaded from a factory slot, on a route
// nothing has proven yet: the device plays that slot, and the session has not read it.
struct ProbeStage {
    EmulatorSession h;
    EditorSessionView& v = h.view();

    // The restored sound came from factory slot `bank`, `program`; with `baseOnly` only the
    // factory base says so, not the loaded preset.
    explicit ProbeStage(uint8_t bank, uint8_t program, bool baseOnly = false) { restore(bank, program, baseOnly); }

    void restore(uint8_t bank, uint8_t program, bool baseOnly)
    {
        const PCMEffect start = VOR91Emulator::makeEffect("Start");
        h.device.programs[{bank, program}] = start;
        h.device.currentEditBuffer = start;
        PersistedEditorSession record;
        record.effect = start;
        record.effectBaseline = start;
        record.sourceProduct = PCMProductID::pcm91;
        const PersistedLibraryPreset slot{bank, program, "Start", ""};
        if (!baseOnly)
            record.loadedPreset = slot;
        record.creativeReturnBase =
            PersistedCreativeReturnBase{PersistedCreativeReturnBase::Kind::factoryOrNative, slot};
        record.activeFactoryBaseBank = bank;
        record.activeFactoryBaseProgram = program;
        EXPECT_TRUE(v.applyRestoredSession(record.encoded()));
        h.advance(0.5);
        heardBefore = h.heard().size();
    }

    // Effect Information requests in the VOR 91's format since the set-up.
    int identificationRequests() const
    {
        int count = 0;
        for (size_t i = heardBefore; i < h.heard().size(); ++i) {
            const auto& m = h.heard()[i];
            count += m.size() >= 6 && m[2] == 0x11 && m[4] == PCM91SysEx::dataRequestMessageID &&
                     m[5] == PCM91SysEx::effectInformationMessageID;
        }
        return count;
    }
    size_t programChanges() const { return programSelections(h, heardBefore).size(); }
    bool probing() const { return v.readStatus() == "Identifying VOR 91 before starting Random FX…"; }

    size_t heardBefore = 0;
};

// Only a start in the protected banks P5-P8 on a route not proven a VOR 91 asks the device who
// it is first; any other start loads its pick at once. Both hold the editor.
TEST(CreativeProbeE2E, OnlyAStartInTheProtectedBanksOnAnUnprovenRouteIsIdentifiedFirst)
{
    struct Case {
        const char* name;
        uint8_t bank;
        bool proven;
        bool baseOnly;
        bool probes;
    };
    const Case cases[] = {
        {"P6 on a proven VOR 91", 6, true, false, false},
        {"P2 needs no VOR 91", 2, false, false, false},
        {"P6 on an unproven route", 6, false, false, true},
        {"only the factory base says P6", 6, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeStage stage(c.bank, 7, c.baseOnly);
        if (c.proven) { // a first start proves the route; its Undo comes back to the slot
            stage.v.randomFX(0);
            ASSERT_TRUE(stage.h.advanceUntil([&] { return !stage.v.isCreativeRandomBusy(); }, 10));
            stage.v.undo();
            ASSERT_TRUE(stage.h.advanceUntil([&] { return stage.v.canRedo(); }, 60));
            ASSERT_EQ(stage.v.currentSoundPresetLocation(), libraryEntry(stage.h, c.bank, 7));
            stage.heardBefore = stage.h.heard().size();
        }
        stage.v.randomFX(0);
        EXPECT_EQ(stage.identificationRequests(), c.probes ? 1 : 0);
        EXPECT_EQ(stage.probing(), c.probes) << stage.v.readStatus().value_or("");
        EXPECT_EQ(stage.v.readStatus().value_or("").rfind("Loading ", 0) == 0, !c.probes);
        EXPECT_TRUE(stage.v.isCreativeRandomBusy());
    }
}

// The VOR 91's answer proves the route and starts the action that waited for it; no Undo is
// offered while it waits.
TEST(CreativeProbeE2E, AVOR91AnswerStartsTheWaitingActionAgain)
{
    ProbeStage stage(6, 7);
    auto& v = stage.v;
    v.setControlValue(0, 5); // an undo step before the action
    ASSERT_TRUE(v.canUndo());
    const size_t from = stage.h.heard().size();

    v.randomFX(0);
    EXPECT_TRUE(stage.probing());
    EXPECT_FALSE(v.canUndo()) << "no Undo while the probe waits";
    EXPECT_TRUE(stage.h.logged("Random FX PCM91 product probe: one Effect Information request"));
    ASSERT_GT(stage.h.heard().size(), from);
    EXPECT_EQ(stage.h.heard()[from], PCM91SysEx::requestEffectInformation(0, PCMProductID::pcm91, 0, 0));
    EXPECT_EQ(stage.programChanges(), 0u);

    stage.h.advance(0.1);
    EXPECT_FALSE(stage.probing());
    EXPECT_EQ(v.readStatus().value_or("").rfind("Loading ", 0), 0u) << v.readStatus().value_or("");
    EXPECT_EQ(stage.programChanges(), 1u);
    EXPECT_FALSE(v.errorText());
    ASSERT_TRUE(stage.h.advanceUntil([&] { return !v.isCreativeRandomBusy(); }, 10));
    EXPECT_EQ(v.undoActionName(), "Random FX") << "the action records its step";
}

// Without an answer in time, from a PCM 90 that does not hear the VOR 91's format, or when the
// request cannot be sent, the action does not start and P5-P8 stay protected.
TEST(CreativeProbeE2E, NoProofInTimeOrAFailedSendLeavesTheBanksProtected)
{
    const std::string timedOut = "no matching product 0x11 response arrived before the timeout";
    const std::string timedOutError = "Random FX timed out while identifying VOR 91. Factory banks P5–P8 remain "
                                      "protected; try again after the MIDI route settles.";
    struct Case {
        const char* name;
        std::function<void(ProbeStage&)> arrange;
        std::string reason;
        std::string error; // its beginning
    };
    const Case cases[] = {
        {"a silent device", [](ProbeStage& s) { s.h.device.dropNextReplies(1); }, timedOut, timedOutError},
        {"a PCM 90 does not answer the VOR 91 format", [](ProbeStage& s) { s.h.device.product = PCMProductID::pcm90; },
         timedOut, timedOutError},
        {"the request cannot be sent",
         [](ProbeStage& s) {
             s.h.midiSystem->refuseSysEx = MidiSystemError{-19, "No such device"};
         },
         "its identification request could not be sent",
         "Random FX could not send the VOR 91 identification request: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeStage stage(7, 1);
        c.arrange(stage);
        stage.v.randomFX(0);
        stage.h.advance(1.49);
        stage.h.advance(0.02);
        EXPECT_FALSE(stage.v.isCreativeRandomBusy());
        EXPECT_EQ(stage.v.readStatus(), "Random FX was not started because " + c.reason + ".");
        ASSERT_TRUE(stage.v.errorText());
        EXPECT_EQ(stage.v.errorText()->rfind(c.error, 0), 0u) << *stage.v.errorText();
        EXPECT_TRUE(stage.h.logged("Cancelled Creative PCM91 product probe: " + c.reason));
        EXPECT_EQ(stage.programChanges(), 0u);
    }
}

TEST(CreativeProbeE2E, ASecondStartWhileWaitingIsDropped)
{
    ProbeStage stage(6, 7);
    auto& v = stage.v;
    stage.h.device.dropNextReplies(1);
    v.randomFX(0);
    v.randomFX(0);
    EXPECT_EQ(v.readStatus(), "Random FX is already waiting for VOR 91 identification; Random FX was not started.");
    EXPECT_FALSE(v.errorText());
    v.wildFX(0);
    EXPECT_EQ(v.readStatus(), "Random FX is already waiting for VOR 91 identification; Wild FX was not started.");
    EXPECT_EQ(v.errorText(), "Wait for Random FX to finish identifying the connected PCM before starting Wild FX.");
    EXPECT_EQ(stage.identificationRequests(), 1);
}

TEST(CreativeProbeE2E, AProgramChosenOnTheFrontPanelEndsTheWait)
{
    ProbeStage stage(6, 7);
    stage.h.device.dropNextReplies(1);
    stage.v.randomFX(0);
    stage.h.device.selectFromFrontPanel(3, 4);
    stage.h.advance(0.1);
    EXPECT_FALSE(stage.probing());
    EXPECT_TRUE(stage.h.logged("Cancelled Creative PCM91 product probe: the PCM selected another program"));
    EXPECT_EQ(stage.v.errorText(), "Random FX stopped while identifying VOR 91 because the PCM selected another "
                                   "program. Wait for the MIDI route and current preset to settle, then try again.");
    EXPECT_EQ(stage.programChanges(), 0u);
}

} // namespace
} // namespace ostrel
