/*
 * Checks which parsed Single Effect Dumps are let through to adoption and why the others are
 * dropped. A test puts the lanes into a state, such as a waiting Library load, an active read or a
 * pending Follow read, and passes a dump to the gate together with the arrival record. The gate
 * passes an accepted dump on to the adoption class of the base setup, so adoptions() tells
 * accepted from dropped, and the log line tells the reason.
 */
#include "editor/session/reading/SingleEffectDumpGate.h"

#include "FakeReadingHost.h"
#include "ReplyIntakeSetup.h"
#include "editor/session/reading/QuietReadOwners.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ostrel {
namespace {

constexpr auto pcm91 = PCMProductID::pcm91;

// Device ID 0 is the one on the selected route, so a dump from another device has to name its ID.
PCMSingleEffectDump dump(uint8_t bank, uint8_t program, uint8_t deviceID = 0)
{
    PCMSingleEffectDump d;
    d.header = {pcm91, deviceID, 0x02};
    d.bank = bank;
    d.program = program;
    return d;
}
// Bank and program 127/127 stand for the Current Edit Buffer; other dumps here name a stored
// program.
const PCMSingleEffectDump editBuffer = dump(127, 127);

// `gate` comes last because it is built from `owners` and from the lanes and adoption of the base.
struct Fixture : ReplyIntakeSetup {
    FakeReadingHost ownersEditor{context};
    QuietReadOwners owners{context, ownersEditor, ownersEditor, lanes};
    FakeReadingHost editor{context};
    SingleEffectDumpGate gate{
        context, editor, editor, {reads, quiescence, generations, selection, owners, ingress, adoption}};

    void loadAwaited() { editor.load = awaitedLoad(); }
    // Selects bank 1, program 5 with an exact message from Device ID 5, while reads go to Device
    // ID 0, so a buffer answering the read does not fit the selection.
    void followRead()
    {
        selection.frontPanelChanged(1, 5, 1, false, pcm91, 5, "0x15 bank 1 program 5");
        selection.awaitReadback();
    }
};

// A dump must fit the request in product, Device ID and location, and must also have arrived after
// it; each row breaks one of these or meets them all.
TEST(SingleEffectDumpGate, ADumpIsLetThroughOnlyToTheRequestItAnswers)
{
    struct Case {
        const char* what;
        std::function<void(Fixture&)> setUp;
        PCMSingleEffectDump dump;
        std::string line; // why it was dropped, or what was accepted
        bool adopted;
    };
    const std::string outsideLoad = "Ignored a Single Effect Dump outside the active Library preset request";
    const std::string outsideWindow = "Ignored a Current Edit Buffer from outside the active read's arrival window";
    const Case cases[] = {
        {"an unasked buffer once the session's own traffic is over", [](Fixture&) {}, editBuffer, "", true},
        {"the Library load's preset", [](Fixture& f) { f.loadAwaited(); }, dump(1, 5), "", true},
        {"a buffer while a Library load waits", [](Fixture& f) { f.loadAwaited(); }, editBuffer, outsideLoad, false},
        {"the load's preset from another Device ID", [](Fixture& f) { f.loadAwaited(); }, dump(1, 5, 3), outsideLoad,
         false},
        {"a load's dump that came before its request",
         [](Fixture& f) {
             // The load keeps waiting, but its token is missing at arrival, so even the right
             // program is refused.
             f.loadAwaited();
             f.arrival.libraryLoadTokenAtArrival.reset();
         },
         dump(1, 5), outsideLoad, false},
        {"another program while the load waits", [](Fixture& f) { f.loadAwaited(); }, dump(1, 6),
         "Ignored Single Effect Dump for a different bank/program while loading " +
             PCMLibraryPreset::locationLabel(1, 5),
         false},
        {"a stored program while a read waits", [](Fixture& f) { f.readAnswered(); }, dump(1, 5),
         "Ignored a bank/program Single Effect Dump while waiting for the Current Edit Buffer", false},
        {"the read's buffer", [](Fixture& f) { f.readAnswered(); }, editBuffer,
         "Accepted Current Edit Buffer correlation: request product 0x11, response product 0x11, Device ID 0", true},
        {"a buffer that came before the read's request",
         [](Fixture& f) {
             // The read stays armed; without its token at arrival the buffer counts as sent before
             // the request.
             f.readAnswered();
             f.arrival.activeReadTokenAtArrival.reset();
         },
         editBuffer, outsideWindow, false},
        {"a buffer while a preset load is in flight", [](Fixture& f) { f.generations.startLoad(); }, editBuffer,
         outsideWindow, false},
        {"the read's buffer from another Device ID", [](Fixture& f) { f.readAnswered(); }, dump(127, 127, 3),
         "Ignored a Current Edit Buffer from another product/Device ID on the active read window", false},
        {"a buffer while a read waits for a quiet input",
         [](Fixture& f) {
             // The wait runs for another 10 seconds of virtual time, so the buffer arrives inside
             // it and extends it instead of being adopted.
             PendingPresetReadQuiescence record{f.context.makeToken()};
             record.expiresAt = f.queue.now() + 10;
             f.quiescence.begin(std::move(record));
         },
         editBuffer, "Extended preset-read quiescence after Current Edit Buffer reply", false},
        {"a late buffer of the retired start-up read", [](Fixture& f) { f.quiescence.setRetiredReadMayAnswer(true); },
         editBuffer, "Ignored a late Current Edit Buffer from the retired startup read", false},
        {"a buffer before the Follow read of the device's program",
         [](Fixture& f) {
             // No read is armed yet for the awaited readback. The program the Editor reports as
             // playing supplies the location named in the log.
             f.selection.awaitReadback();
             f.editor.playing = f.hall;
         },
         editBuffer,
         "Ignored a Current Edit Buffer which arrived before the correlated Follow read for " +
             PCMLibraryPreset::locationLabel(1, 5),
         false},
        {"the Follow read's buffer from another Device ID",
         [](Fixture& f) {
             // The read itself fits Device ID 0, so it is the selection's Device ID 5 that turns
             // the buffer away.
             f.followRead();
             f.readAnswered();
         },
         editBuffer,
         "Ignored Follow Current Edit Buffer from product 0x11/Device ID 0; exact 0x15 expects 0x11/5, active read "
         "product 0x11",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        c.setUp(f);
        f.gate.arrived(c.dump, 2346, f.arrival);
        EXPECT_EQ(f.adoptions(), c.adopted ? 1u : 0u);
        if (!c.line.empty()) {
            EXPECT_TRUE(f.context.logged(c.line));
        }
    }
}

// A dropped buffer shows that the session's own traffic is still coming in, so it moves the end of
// the window to one drain interval from now.
TEST(SingleEffectDumpGate, AnUnaskedBufferInsideTheSessionsOwnTrafficKeepsTheWindowOpen)
{
    Fixture f;
    const Seconds start = f.queue.now();
    // The window first ends 0.1 after the start; the buffer below replaces that end with a full
    // drain interval.
    f.ingress.ignoreUnsolicitedEffectsUntil(start + 0.1);
    f.gate.arrived(editBuffer, 2346, f.arrival);
    EXPECT_EQ(f.adoptions(), 0u);
    EXPECT_TRUE(f.context.logged("Ignored a stale/echoed Single Effect Dump after its CEB lane ended"));
    EXPECT_EQ(f.ingress.unsolicitedEffectsIgnoredUntil(), start + f.reads.drainInterval());

    f.gate.arrived(dump(1, 5), 2346, f.arrival);
    EXPECT_EQ(f.ingress.unsolicitedEffectsIgnoredUntil(), start + f.reads.drainInterval())
        << "a stored program does not extend it";
    // Moves the clock exactly to the end of the window, which no longer belongs to it: the same
    // buffer is now adopted.
    f.queue.advance(f.reads.drainInterval());
    f.gate.arrived(editBuffer, 2346, f.arrival);
    EXPECT_EQ(f.adoptions(), 1u);
}

// The early buffer is dropped in both rows, as it may show the sound from before the selection.
// Following decides only whether a new quiet read is asked for.
TEST(SingleEffectDumpGate, ABufferBeforeTheFollowReadFollowsTheDeviceAgainOnlyWhenTheUserFollowsIt)
{
    for (const bool follows : {true, false}) {
        SCOPED_TRACE(follows ? "follows the device" : "does not follow");
        Fixture f;
        f.selection.awaitReadback();
        // No playing program is given to the fake, so the log speaks of the latest selection
        // instead of a location.
        f.editor.follows = follows;
        f.gate.arrived(editBuffer, 2346, f.arrival);
        EXPECT_TRUE(f.context.logged("Ignored a Current Edit Buffer which arrived before the correlated Follow read "
                                     "for the latest PCM selection"));
        // The new read is requested through ProgramSelection, so it shows up on that class's
        // Editor and not on the gate's.
        EXPECT_EQ(f.selectionEditor.followQuietReads.size(), follows ? 1u : 0u);
        EXPECT_EQ(f.adoptions(), 0u);
    }
}

} // namespace
} // namespace ostrel
