/*
 * Puts a session into one pending state at a time and checks what its two gates answer,
 * canEditParameters for edits and canStartOperation for named operations, and which sentence a
 * refusal leaves in readStatus. The later tests set the sound identity's presets directly and ask
 * which program location the sound has now, or which one a captured history state can go back to.
 * The last one covers register dump labels and the confirmed register's way into the history
 * state.
 */
#include "SessionTestSupport.h"

#include <functional>

#include "editor/session/creative/Creative.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/history/History.h"
#include "editor/session/history/HistoryRestore.h"
#include "editor/session/identity/Identity.h"
#include "editor/session/identity/SoundIdentity.h"
#include "editor/session/library/Library.h"
#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/link/Link.h"
#include "editor/session/link/ProgramSelection.h"
#include "editor/session/reading/ReadQuiescence.h"
#include "editor/session/reading/Reading.h"
#include "editor/session/snapshots/NativePresetRecall.h"
#include "editor/session/snapshots/SnapshotRecall.h"
#include "editor/session/snapshots/Snapshots.h"
#include "editor/session/transitions/KnownScalarTransitions.h"
#include "editor/session/transitions/ParameterFade.h"
#include "editor/session/transitions/Transitions.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"
#include <gtest/gtest.h>

namespace ostrel {
namespace {
using namespace sessiontest;

TEST(EditGates, EachPendingTransitionRefusesWithItsOwnSentence)
{
    // One row of the table: pend brings the session into the state, edit is the full sentence of
    // the edit gate, and operationCause is the start of the operation gate's sentence. An empty
    // operationCause means that the operation may still start.
    struct Case {
        std::function<void(EditorSession&)> pend;
        std::string edit;
        std::string operationCause;
    };
    // Shared by several rows, because the edit gate words an unfinished program change with the
    // Creative sentence too, even where the operation gate blames Undo/Redo.
    const std::string creative = "Finish loading Creative Random before editing parameters.";
    const std::string undoRedoEdit = "Finish the Undo/Redo hardware synchronization before editing another value.";
    const std::string undoRedoCause = "Undo/Redo hardware synchronization is in progress · wait before ";
    // An Undo back to another program: the device is still being sent there.
    const auto undoAcrossALoad = [](EditorSession& s) {
        // Starts from the session's own captured state and changes just the sound and its Library
        // slot, so that applying it in full context has to send the device to program 0:11.
        EditorHistoryState onP0 = partsOf(s).history.historyRestore().currentState();
        onP0.effect = effectNamed("Hall");
        onP0.loadedLibraryPreset = PCMLibraryPreset{0, 11, "Hall", ""};
        partsOf(s).history.historyRestore().apply(onP0, HistoryScope::fullContext, "Undo Load");
        // A failed ASSERT leaves this lambda but not the calling test. It guards the rows below,
        // which mean nothing unless a program recall is really pending.
        ASSERT_TRUE(partsOf(s).history.historyRestore().programRecall());
    };
    const Case cases[] = {
        {[](EditorSession& s) { partsOf(s).snapshots.snapshotRecall().own(PendingComparisonSnapshotRecall{}); },
         "Finish recalling the comparison Snapshot before editing parameters.",
         "Snapshot recall is in progress · wait before "},
        {[](EditorSession& s) { partsOf(s).transitions.parameterFade().own(PendingRandomParameterTransition{}); },
         "Finish the Random Parameters Fade before editing another value.",
         "Random Parameters Fade is in progress · wait before "},
        {[](EditorSession& s) { partsOf(s).transitions.knownScalarTransitions().own(PendingKnownScalarTransition{}); },
         "Finish the saved-effect Fade before editing another value.",
         "A saved-effect Fade is in progress · wait before "},
        {[](EditorSession& s) { partsOf(s).snapshots.nativePresetRecall().own(UUID{}); },
         "Finish loading the Native Preset before editing another value.",
         "Native Preset synchronization is in progress · wait before "},
        // The fade engines carrying an Undo are named for the Undo, not for their other work.
        {[](EditorSession& s) {
             // The same engine as in the Random Parameters row above; the work field alone moves
             // both sentences over to Undo/Redo.
             PendingRandomParameterTransition undo;
             undo.work = ParameterFadeWork::undoRedo;
             partsOf(s).transitions.parameterFade().own(undo);
         },
         undoRedoEdit, undoRedoCause},
        {[&](EditorSession& s) {
             // The Undo has to be pending as well, since a scalar transition without it gives the
             // saved-effect Fade sentences. With both pending, the edit sentence is the Undo/Redo
             // one instead of the Creative one that the Undo across a load gives by itself.
             undoAcrossALoad(s);
             partsOf(s).transitions.knownScalarTransitions().own(PendingKnownScalarTransition{});
         },
         undoRedoEdit, undoRedoCause},
        {undoAcrossALoad, creative, undoRedoCause},
        {[](EditorSession& s) {
             // The front panel selected a program while the editor's own Program Change was on its way.
             dynamic_cast<FakePCM91Transport&>(s.transport().base()).programSelectionCompletionDelay = 1.0;
             // The completion delay is set before this send, so the Program Change to 0:12 is
             // still unfinished when the front panel reports 1:5.
             partsOf(s).link.programSelection().send(0, 12, viewOf(s).midiChannel(), {});
             partsOf(s).link.programSelection().frontPanelChanged(1, 5, 1, false, std::nullopt, std::nullopt, "");
         },
         creative, undoRedoCause},
        {[](EditorSession& s) { partsOf(s).creative.actions().askAtStartup(PendingStartupCreativeRandomAction{}); },
         "Choose how the pending Creative action should handle startup Read PCM before editing parameters.", ""},
        {[](EditorSession& s) {
             partsOf(s).creative.actions().parkRandomParameters(PendingStartupRandomParametersAction{});
         },
         "Wait for Random Parameters to receive the current PCM state before editing parameters.", ""},
        {[](EditorSession& s) { partsOf(s).creative.actions().deferStart(PendingCreativeRandomStart{}); },
         "Wait for the selected Library preset before editing parameters for the pending Creative action.", ""},
        {[](EditorSession& s) { partsOf(s).creative.actions().startProbe(PendingCreativeProductProbe{}); }, creative,
         ""},
        {[](EditorSession& s) {
             // Like the other Creative rows with an empty cause, an open transaction closes the
             // edit gate and still lets Undo start.
             partsOf(s).creative.actions().beginTransaction(CreativeRandomKind::randomFX,
                                                            partsOf(s).history.historyRestore().currentState(), true,
                                                            viewOf(s).deviceID());
         },
         creative, ""},
    };
    for (const auto& c : cases) {
        // A new harness for every row keeps one row's pending work from closing the gates of the
        // next.
        SessionHarness h;
        auto session = h.injected();
        // Both gates must be open beforehand, otherwise the refusals below would not prove that
        // pend caused them.
        EXPECT_TRUE(session->canEditParameters());
        EXPECT_TRUE(session->canStartOperation("Undo"));
        c.pend(*session);
        EXPECT_FALSE(session->canEditParameters());
        // Read before the operation gate is asked, because a refusal there replaces the status
        // text.
        EXPECT_EQ(session->readStatus(), c.edit);
        const bool operationRefused = !session->canStartOperation("Undo");
        EXPECT_EQ(operationRefused, !c.operationCause.empty()) << c.edit;
        if (operationRefused) {
            // The gate appends the operation's name and a full stop, as in "Snapshot recall is in
            // progress · wait before Undo."
            EXPECT_EQ(session->readStatus(), c.operationCause + "Undo.");
        }
    }
}

TEST(EditGates, ASnapshotRecallRefusesReadPCMAndLogsIt)
{
    SessionHarness h;
    auto session = h.injected();
    partsOf(*session).snapshots.snapshotRecall().own(PendingComparisonSnapshotRecall{});
    int announcements = 0;
    // Counts publications of the status, not changes of its text: the second refusal repeats the
    // sentence word for word and is still announced and logged.
    auto watch = session->publishedReadStatus().sink([&](const auto&) { ++announcements; });
    EXPECT_FALSE(session->canStartOperation("Read PCM"));
    EXPECT_FALSE(session->canStartOperation("Read PCM"));
    EXPECT_EQ(session->readStatus(), "Snapshot recall is in progress · wait before Read PCM.");
    EXPECT_EQ(announcements, 2);
    EXPECT_EQ(logCount(*session, "Blocked Read PCM during serialized Snapshot recall"), 2);
}

TEST(PresetIdentity, CurrentSoundLocation)
{
    SessionHarness h;
    auto session = h.injected();
    // The lower-case name still finds Deep Blue at 0:0, so letter case does not matter in the
    // search by name.
    session->setEffect(effectNamed("deep blue"));
    EXPECT_EQ(partsOf(*session).identity.soundIdentity().currentSoundPresetLocation(),
              (PCMLibraryPreset{0, 0, "Deep Blue", "Halls"}));
    session->setEffect(effectNamed("Phone Booth")); // P3 and P8 both have one
    EXPECT_EQ(partsOf(*session).identity.soundIdentity().currentSoundPresetLocation(), std::nullopt);

    // The effect is still the ambiguous Phone Booth, but a known device preset settles the
    // location without a search by name.
    partsOf(*session).identity.soundIdentity().setDevicePreset(PCMLibraryPreset{2, 4, "Rock Plate", "Plates"});
    EXPECT_EQ(partsOf(*session).identity.soundIdentity().currentSoundPresetLocation(),
              partsOf(*session).identity.soundIdentity().devicePreset());
    // An unconfirmed register slot hides the location altogether; the answer does not fall back to
    // the device's 2:4.
    partsOf(*session).identity.soundIdentity().setLoadedLibraryPreset(PCMLibraryPreset{10, 3, "Mine", "User register"});
    EXPECT_EQ(partsOf(*session).identity.soundIdentity().currentSoundPresetLocation(), std::nullopt);
    // Takes the register slot away again, so that the empty answer at the end can be put down to
    // the unsettled selection.
    partsOf(*session).identity.soundIdentity().setLoadedLibraryPreset(std::nullopt);
    partsOf(*session).reading.quiescence().begin(
        PendingPresetReadQuiescence{UUID{}, PresetReadQuiescenceOwner::startupRead});
    EXPECT_FALSE(session->presetSelectionIsUnsettled());
    // Waiting for the device to go quiet unsettles the selection when the wait follows a program
    // selection, but not when it belongs to the start-up read.
    partsOf(*session).reading.quiescence().begin(
        PendingPresetReadQuiescence{UUID{}, PresetReadQuiescenceOwner::followSelection});
    EXPECT_TRUE(session->presetSelectionIsUnsettled());
    EXPECT_EQ(partsOf(*session).identity.soundIdentity().currentSoundPresetLocation(), std::nullopt);
}

TEST(PresetIdentity, RestorableLocationOfACapturedState)
{
    SessionHarness h;
    auto session = h.injected();
    EditorHistoryState state;
    // The two slots differ so that the answer shows which one was taken: 6:1 is passed over and
    // 1:2 is returned.
    state.loadedLibraryPreset = PCMLibraryPreset{6, 1, "Brass+Room", "Live"};
    state.currentDevicePreset = PCMLibraryPreset{1, 2, "Small Room", "Rooms"};
    EXPECT_EQ(partsOf(*session).identity.soundIdentity().restorablePresetLocation(state),
              state.currentDevicePreset); // P6 needs a proven VOR 91

    // Loaded and device preset agree on 9:4, which leaves the confirmed ID to decide. With "9:5"
    // nothing can be restored, with "9:4" the register can.
    EditorHistoryState registers;
    registers.loadedLibraryPreset = PCMLibraryPreset{9, 4, "Mine", "User register"};
    registers.currentDevicePreset = registers.loadedLibraryPreset;
    registers.confirmedRegisterPresetID = "9:5";
    EXPECT_EQ(partsOf(*session).identity.soundIdentity().restorablePresetLocation(registers), std::nullopt);
    registers.confirmedRegisterPresetID = "9:4";
    EXPECT_EQ(partsOf(*session).identity.soundIdentity().restorablePresetLocation(registers),
              registers.loadedLibraryPreset);

    struct Case {
        PCMLibraryPreset creative;
        std::optional<PCMLibraryPreset> expected;
    };
    // Programs run from 0 to 49, so 9:49 is accepted and 10:50 is not, and bank 11 is refused
    // outright. For 3:12 the answer is the built-in factory entry, not the name "x" that was
    // passed in.
    const Case cases[] = {
        {{10, 50, "x", "y"}, std::nullopt}, {{9, 49, "x", "y"}, PCMLibraryPreset{9, 49, "x", "y"}},
        {{11, 0, "x", "y"}, std::nullopt},  {{3, 12, "x", "y"}, PCMLibraryPreset::builtInFactoryPreset(3, 12)},
        {{7, 12, "x", "y"}, std::nullopt},
    };
    for (const auto& c : cases) {
        // Nothing but the Creative preset is set in this state, so no other slot can supply the
        // answer.
        EditorHistoryState creative;
        creative.addressableCreativeRestorePreset = c.creative;
        EXPECT_EQ(partsOf(*session).identity.soundIdentity().restorablePresetLocation(creative), c.expected)
            << c.creative.id();
    }
}

TEST(PresetIdentity, RegisterDumpLabelsAndConfirmedRegisters)
{
    SessionHarness h;
    auto session = h.injected();
    // Bank 9 alone has a dump date. The label counts registers from bank 9, which makes bank 9 R0
    // and bank 10 R1.
    partsOf(*session).library.bankCache().dumpDates() = std::map<uint8_t, TimePoint>{{9, at(2026, 8, 1, 10, 0, 0)}};
    // A fixed text keeps the expected label independent of locale and time zone.
    const auto format = [](TimePoint) { return std::string("1 Aug 2026"); };
    EXPECT_EQ(partsOf(*session).library.bankCache().bankDateText(9, format), "R0: 1 Aug 2026");
    EXPECT_EQ(partsOf(*session).library.bankCache().bankDateText(10, format), "R1: no saved dump");

    // Bank 2 is not a register bank, so the setter leaves no confirmed preset behind.
    partsOf(*session).identity.soundIdentity().setConfirmedRegisterSnapshotPreset(PCMLibraryPreset{2, 0, "x", "y"});
    EXPECT_FALSE(partsOf(*session).identity.soundIdentity().confirmedRegisterSnapshotPreset());
    partsOf(*session).identity.soundIdentity().setConfirmedRegisterSnapshotPreset(PCMLibraryPreset{10, 0, "x", "y"});
    // Read back through a captured history state, whose ID has the "bank:program" form that
    // restorablePresetLocation compares.
    EXPECT_EQ(partsOf(*session).history.historyRestore().currentState().confirmedRegisterPresetID, "10:0");
}

} // namespace
} // namespace ostrel
