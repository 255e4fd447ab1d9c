/*
 * Drives offline mode on a session built by a test harness, with a fake transport and a queue
 * whose time the test moves. Switching goes through EditorSessionViewAdapter::setOfflineMode, and
 * the results are read back through partsOf and from the status text and event log. The register
 * tests share one path: received banks fill the offline banks, the test edits a copy and sets it
 * back, and slots that differ are reported as awaiting a send. The last tests put the fake into a
 * given route state and compare the sentence that says why a command cannot use it.
 */
#include "SessionTestSupport.h"
#include "editor/session/EditorSessionViewAdapter.h"
#include "editor/session/files/DeviceSettings.h"
#include "editor/session/files/OfflineMode.h"
#include "editor/session/files/SessionDocuments.h"
#include "identity/wired/SoundIdentityOf.h"

#include "editor/session/files/Files.h"
#include "editor/session/library/Library.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/OfflineRegisters.h"
#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/reading/ReadQuiescence.h"
#include "editor/session/reading/Reading.h"
#include "editor/session/reading/StartupRead.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"
#include <gtest/gtest.h>

namespace ostrel {
namespace {
using namespace sessiontest;

const std::string offlineText = "Offline mode: nothing is sent to the PCM. Store fills the offline R0/R1.";
const std::string keptText = "Online. The editor keeps its sound; Send puts it into the PCM, Read PCM replaces it.";

// The labels differ from the defaults "User" and "0" to "4", so a test can tell a received bank
// from a made-up one. The effects are taken at whatever length they come, which allows short,
// overlong and empty banks.
PCM91SnapshotBank bankOf(uint8_t number, std::vector<PCMEffect> effects)
{
    return PCM91SnapshotBank{number, "Mine", {"a", "b", "c", "d", "e"}, std::move(effects)};
}

TEST(FilesOfflineMode, OfflineBanksAreFilledToFiftyProgramsFromWhatThePCMSent)
{
    // With nothing received, both register banks still exist with 50 empty slots each, so programs
    // 0 to 49 can be indexed before the PCM has answered.
    const auto none = makeOfflineRegisterBanks({});
    ASSERT_EQ(none.size(), 2u);
    for (uint8_t number : {9, 10}) {
        const auto& bank = none.at(number);
        EXPECT_EQ(bank.logicalBank, number);
        EXPECT_EQ(bank.bankLabel, "User");
        EXPECT_EQ(bank.rowLabels, (std::vector<std::string>{"0", "1", "2", "3", "4"}));
        ASSERT_EQ(bank.effects.size(), 50u);
        EXPECT_TRUE(std::all_of(bank.effects.begin(), bank.effects.end(),
                                [](const PCMEffect& e) { return e == PCMEffect::emptyRegister(); }));
    }

    // Twelve received effects keep slots 0 to 11 and the empty register fills 12 to 49; indexes 11
    // and 12 are the two sides of that seam.
    std::vector<PCMEffect> twelve(12, effectNamed("Twelve"));
    std::vector<PCMEffect> sixty(60, effectNamed("Sixty"));
    const auto built = makeOfflineRegisterBanks({{9, bankOf(9, twelve)}, {10, bankOf(10, sixty)}});
    EXPECT_EQ(built.at(9).bankLabel, "Mine");
    ASSERT_EQ(built.at(9).effects.size(), 50u);
    EXPECT_EQ(built.at(9).effects[11].name, "Twelve");
    EXPECT_EQ(built.at(9).effects[12], PCMEffect::emptyRegister());
    EXPECT_EQ(built.at(10).effects.size(), 60u); // never shortened
}

TEST(FilesOfflineMode, SwitchingOnKeepsTheSoundSendsNothingAndIsIdempotent)
{
    SessionHarness h;
    auto s = h.injected();
    h.queue.runUntilIdle();
    const PCMEffect sound = effectNamed("Hall");
    s->setEffect(sound);
    // Counted after setEffect and before the switch, so messages sent up to here are not charged
    // to offline mode. SysEx and program selections are added up because either would break the
    // promise to send nothing.
    const size_t sentBefore = h.fake->sentSysEx().size() + h.fake->sentProgramSelections().size();

    EditorSessionViewAdapter(s).setOfflineMode(true);
    EXPECT_TRUE(partsOf(*s).files.offline().isOn());
    EXPECT_EQ(s->effect(), sound);
    EXPECT_TRUE(partsOf(*s).files.offline().soundUsesMap());
    EXPECT_TRUE(partsOf(*s).files.offline().soundAwaitsSend());
    EXPECT_EQ(partsOf(*s).files.offline().soundPCMHeldWhenGoingOffline(), sound);
    EXPECT_EQ(s->readStatus(), offlineText);
    EXPECT_EQ(partsOf(*s).library.offlineRegisters().banks().get().size(), 2u);
    EXPECT_EQ(logCount(*s, "Offline mode on"), 1);

    // The marker shows whether the second switch does any work: one that ran in full would put the
    // offline text back and log a second line.
    s->setReadStatus("untouched");
    EditorSessionViewAdapter(s).setOfflineMode(true);
    EXPECT_EQ(s->readStatus(), "untouched");
    EXPECT_EQ(logCount(*s, "Offline mode on"), 1);
    h.queue.advance(10);
    EXPECT_EQ(h.fake->sentSysEx().size() + h.fake->sentProgramSelections().size(), sentBefore);
}

TEST(FilesOfflineMode, SwitchingOnWithoutAnEffectStillEndsTheLibraryScan)
{
    SessionHarness h;
    auto s = h.injected();
    partsOf(*s).library.scans().read(false);
    h.queue.advance(1.7); // past the bank list's wait: the walk has begun
    ASSERT_TRUE(partsOf(*s).library.scans().isScanning());
    // The fraction has to be above zero here, or the later check for 0.0 would pass without any
    // reset.
    ASSERT_GT(partsOf(*s).library.scans().progressFraction(), 0.0);

    EditorSessionViewAdapter(s).setOfflineMode(true);
    EXPECT_FALSE(partsOf(*s).files.offline().soundUsesMap());
    EXPECT_FALSE(partsOf(*s).files.offline().soundAwaitsSend());
    EXPECT_FALSE(partsOf(*s).library.scans().isReading());
    EXPECT_FALSE(partsOf(*s).library.scans().isScanning());
    EXPECT_EQ(partsOf(*s).library.scans().progressFraction(), 0.0);
    EXPECT_EQ(s->readStatus(), offlineText);
}

TEST(FilesOfflineMode, OfflineBanksEditedBetweenTwoSessionsOfflineAreKept)
{
    SessionHarness h;
    auto s = h.injected();
    EditorSessionViewAdapter(s).setOfflineMode(true);
    auto banks = partsOf(*s).library.offlineRegisters().banks().get();
    banks[9].effects[3] = effectNamed("Stored");
    partsOf(*s).library.offlineRegisters().setBanks(banks);
    EditorSessionViewAdapter(s).setOfflineMode(false);
    // The second switch-on finds the banks of the first and must leave them. Building them afresh,
    // with nothing received in this session, would put an empty register in slot 3 of bank 9.
    EditorSessionViewAdapter(s).setOfflineMode(true);
    EXPECT_EQ(partsOf(*s).library.offlineRegisters().banks().get().at(9).effects[3].name, "Stored");
}

TEST(FilesOfflineMode, ComingBackOnlineTellsWhetherThePCMStillHoldsTheSound)
{
    PCMEffect sound = effectNamed("Plate");
    PCMEffect emptySlotForm = sound; // differs only in a code the comparison ignores
    // The comparison treats 255 and 127 in a soft row assignment as equal, so these two sounds
    // differ as data but not as sounds. Moving one parameter by 1, as in the third sound, is
    // enough to count as an edit.
    sound.softRowAssignments[4] = 255;
    emptySlotForm.softRowAssignments[4] = 127;
    PCMEffect edited = sound;
    edited.type2Parameters[3] += 1;

    // The field after is the sound in the editor when offline mode ends. The last row has the same
    // sound before and after: with online editing off, being unchanged while offline is no proof
    // that the PCM holds it.
    struct Case {
        const char* what;
        bool onlineEditing;
        PCMEffect after;
        std::string status;
        bool awaitsSend;
    };
    const Case cases[] = {
        {"unchanged", true, sound, "Online.", false},
        {"changed only in an ignored code", true, emptySlotForm, "Online.", false},
        {"edited offline", true, edited, keptText, true},
        {"live editing was off", false, sound, keptText, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SessionHarness h;
        auto s = h.injected();
        partsOf(*s).files.settings().setOnlineEditing(c.onlineEditing);
        s->setEffect(sound);
        SoundIdentityOf(*s).setLoadedEffectBaseline(sound);
        EditorSessionViewAdapter(s).setOfflineMode(true);
        s->setEffect(c.after);
        EditorSessionViewAdapter(s).setOfflineMode(false);
        EXPECT_FALSE(partsOf(*s).files.offline().isOn());
        EXPECT_EQ(s->readStatus(), c.status);
        EXPECT_EQ(partsOf(*s).files.offline().soundAwaitsSend(), c.awaitsSend);
        // A kept sound is compared by the next automatic read instead of being replaced.
        EXPECT_EQ(partsOf(*s).files.offline().changesAwaitCompare(), c.awaitsSend);
        // The reverse of the two flags above: a sound the PCM still holds leaves a value here,
        // while a kept one leaves it empty and waits for the comparison.
        EXPECT_EQ(partsOf(*s).reading.startupRead().editBeforeConnectionLoss().has_value(), !c.awaitsSend);
        EXPECT_FALSE(partsOf(*s).files.offline().soundPCMHeldWhenGoingOffline());
        EXPECT_TRUE(logContains(*s, "Offline mode off"));
    }
}

TEST(FilesOfflineMode, OnlyAReadyRouteReadsAgainAfterComingBackOnline)
{
    for (bool ready : {true, false}) {
        SessionHarness h;
        auto s = h.injected();
        partsOf(*s).reading.startupRead().readinessChanged(); // this connection's read is scheduled, then stopped by
                                                              // Offline
        EditorSessionViewAdapter(s).setOfflineMode(true);
        // The connection is marked as having had its read although none is scheduled any more. The
        // read expected further down is therefore a new one, scheduled by the return online.
        ASSERT_TRUE(partsOf(*s).reading.startupRead().hasReadForConnection());
        ASSERT_FALSE(partsOf(*s).reading.startupRead().isScheduled());
        // The stopped read never went out: no reply of it can come, and nothing waits for one.
        EXPECT_FALSE(partsOf(*s).reading.quiescence().retiredReadMayAnswer());
        if (!ready)
            h.fake->setConnected(false);
        EditorSessionViewAdapter(s).setOfflineMode(false);
        EXPECT_EQ(partsOf(*s).reading.startupRead().isScheduled(), ready) << ready;
        EXPECT_EQ(partsOf(*s).reading.startupRead().operation().has_value(), ready) << ready;
    }
}

TEST(FilesOfflineMode, AnOfflineSlotAwaitsSendWhenItDiffersFromThePCMsCopy)
{
    SessionHarness h;
    auto s = h.injected();
    PCMEffect a = effectNamed("Alpha");
    a.softRowAssignments[0] = 255;
    PCMEffect renamed = a;
    renamed.name = "Beta";
    PCMEffect ignoredOnly = a;
    ignoredOnly.softRowAssignments[0] = 127;

    std::vector<PCMEffect> pcm(50, PCMEffect::emptyRegister());
    pcm[0] = a;
    pcm[1] = a;
    pcm[3] = a;
    // The received bank must be in the cache before the switch, because the offline banks take
    // their content from it. Slot 1 depends on this: the test never edits it, and it matches the
    // PCM only if it was copied.
    partsOf(*s).library.bankCache().putReceivedBank(9, bankOf(9, pcm));
    EditorSessionViewAdapter(s).setOfflineMode(true);
    auto banks = partsOf(*s).library.offlineRegisters().banks().get();
    banks[9].effects[0] = renamed;     // same values, another name
    banks[9].effects[2] = a;           // the PCM has nothing there
    banks[9].effects[3] = ignoredOnly; // nothing the PCM would hear
    partsOf(*s).library.offlineRegisters().setBanks(banks);
    const std::vector<uint8_t> programs{0, 1, 2, 3, 4};
    // Slot 0 differs by name alone and slot 2 holds a sound where the PCM has none, so both wait.
    // Slot 1 is untouched, slot 3 differs only by 127 against 255, and slot 4 is empty on both
    // sides.
    EXPECT_EQ(partsOf(*s).library.offlineRegisters().slotsAwaitingSend(programs, 9), (std::vector<uint8_t>{0, 2}));
    EXPECT_FALSE(partsOf(*s).library.offlineRegisters().differsFromPCM(9, 4)); // empty on both sides
    EXPECT_FALSE(partsOf(*s).library.offlineRegisters().differsFromPCM(3, 0)); // not a register bank
}

TEST(FilesOfflineMode, OfflineBanksAreListedInTheOrderAsked)
{
    SessionHarness h;
    auto s = h.injected();
    // With bank 10 alone in the map, asking for 9 and 10 gives one entry: an absent bank is
    // skipped, not made up.
    partsOf(*s).library.offlineRegisters().setBanks({{10, bankOf(10, {})}});
    EXPECT_EQ(partsOf(*s).library.offlineRegisters().ordered({9, 10}).size(), 1u);
    partsOf(*s).library.offlineRegisters().setBanks(makeOfflineRegisterBanks({}));
    const auto ordered = partsOf(*s).library.offlineRegisters().ordered({10, 9});
    ASSERT_EQ(ordered.size(), 2u);
    EXPECT_EQ(ordered[0].logicalBank, 10);
    EXPECT_EQ(ordered[1].logicalBank, 9);
}

// ---- Why a command cannot use the route

MIDIEndpointDescriptor ordinary(MIDIEndpointDirection direction, bool offline = false)
{
    MIDIEndpointDescriptor d;
    // The id follows from the direction, so source and destination never share one, and a test can
    // select the input as "usb-in".
    d.id = direction == MIDIEndpointDirection::source ? "usb-in" : "usb-out";
    d.direction = direction;
    d.name = "USB MIDI Interface";
    d.isOffline = offline;
    return d;
}

// The rows show which reason wins. A missing endpoint is named even when the state says verified;
// with endpoints present and bound, an unfinished or silent verification is named; with nothing
// bound, the missing selection is. While automatic reconnection is on, ordinary USB endpoints do
// not stand in for the Bluetooth adapter.
TEST(FilesRouteReason, NamesWhatIsMissingUnverifiedOrUnselected)
{
    using Dir = MIDIEndpointDirection;
    using State = MIDIRouteVerificationState;
    const auto mdIn = directBluetoothEndpointDescriptor(Dir::source);
    const auto mdOut = directBluetoothEndpointDescriptor(Dir::destination);
    struct Case {
        const char* what;
        std::vector<MIDIEndpointDescriptor> sources, destinations;
        bool autoReconnect;
        bool bound;
        State state;
        bool needsInput;
        std::string expected;
    };
    const Case cases[] = {
        {"nothing at all, reconnection on",
         {},
         {},
         true,
         false,
         State::unbound,
         true,
         "the MD-BT01 MIDI input and MIDI output are not connected; automatic reconnection is searching for the "
         "adapter"},
        {"no output, reconnection off, input not asked",
         {},
         {},
         false,
         false,
         State::unbound,
         false,
         "no MIDI output is currently connected, and automatic BLE MIDI reconnection is off"},
        {"ordinary endpoints while searching for the MD-BT01",
         {ordinary(Dir::source)},
         {ordinary(Dir::destination)},
         true,
         true,
         State::verified,
         true,
         "the MD-BT01 MIDI input and MIDI output are not connected; automatic reconnection is searching for the "
         "adapter"},
        {"offline endpoints never count",
         {ordinary(Dir::source, true)},
         {ordinary(Dir::destination)},
         false,
         true,
         State::verified,
         true,
         "no MIDI input is currently connected, and automatic BLE MIDI reconnection is off"},
        {"bound and verifying",
         {mdIn},
         {mdOut},
         true,
         true,
         State::awaitingRoundTrip,
         true,
         "the MIDI endpoints are connected, but the editor is still verifying the real VOR 91 data path"},
        {"bound and silent, recovering",
         {mdIn},
         {mdOut},
         true,
         true,
         State::unresponsive,
         true,
         "the MIDI endpoints exist, but VOR 91 returned no data; automatic recovery is resetting Bluetooth MIDI"},
        {"bound and silent, no recovery",
         {ordinary(Dir::source)},
         {ordinary(Dir::destination)},
         false,
         true,
         State::unresponsive,
         true,
         "the MIDI endpoints exist, but VOR 91 returned no data and automatic Bluetooth MIDI recovery is off"},
        {"nothing selected",
         {mdIn},
         {mdOut},
         true,
         false,
         State::unbound,
         true,
         "the MIDI input and MIDI output are available but not selected under Device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SessionHarness h;
        auto s = h.injected();
        h.fake->setConnected(c.bound);
        h.fake->setEndpoints(c.sources, c.destinations);
        h.fake->setBleAutoReconnectEnabled(c.autoReconnect);
        h.fake->setRouteVerificationState(c.state);
        // The first argument says whether the command needs the input, the second whether it needs
        // the output. In the second row both endpoints are missing, yet the text speaks of the
        // output alone because input was not asked for.
        EXPECT_EQ(EditorSessionViewAdapter(s).routeUnavailableReason(c.needsInput, true), c.expected);
    }
}

TEST(FilesRouteReason, FallsBackWhenOnlyAnUnaskedDirectionIsUnselected)
{
    SessionHarness h;
    auto s = h.injected();
    h.fake->setEndpoints({ordinary(MIDIEndpointDirection::source)}, {ordinary(MIDIEndpointDirection::destination)});
    h.fake->setBleAutoReconnectEnabled(false);
    h.fake->selectSource(std::nullopt); // not bound, so no verification text either
    const std::string fallback = "the required MIDI endpoints are available but not selected under Device";
    // The source is unselected, but this command does not need it, so it is not named and the
    // general sentence is given.
    EXPECT_EQ(EditorSessionViewAdapter(s).routeUnavailableReason(false, true), fallback);
    // Input is now needed too, but the source is selected again, so there is still no single
    // direction to name.
    h.fake->selectSource("usb-in");
    EXPECT_EQ(EditorSessionViewAdapter(s).routeUnavailableReason(true, true), fallback);
}

} // namespace
} // namespace ostrel
