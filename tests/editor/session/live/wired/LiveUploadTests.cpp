/*
 * Covers the ways a whole sound or a preset choice reaches the device, and the helpers that
 * classify incoming SysEx and compare effects. sendToDevice compares the preset the editor is
 * based on with the one the device shows, recalls the editor's preset first if they differ, and
 * uploads the buffer after a settle time. sendEditBufferForRoute picks the dump formats from the
 * route's product proof, and loadInDevice only selects a program. Refused paths are checked for
 * their text and for the state they leave behind.
 */
#include "LiveTestSupport.h"
#include "editor/session/core/EffectComparisons.h"
#include "editor/session/core/RawParameterValueText.h"
#include "link/wired/LinkOf.h"

#include "editor/session/files/Files.h"
#include "editor/session/files/OfflineMode.h"
#include "editor/session/identity/Identity.h"
#include "editor/session/identity/SoundIdentity.h"
#include "editor/session/link/Link.h"
#include "editor/session/link/ProductProof.h"
#include "editor/session/link/ProgramSelection.h"
#include "editor/session/link/SysExIngress.h"
#include "editor/session/live/Live.h"
#include "editor/session/live/SoundUploads.h"
#include "editor/session/reading/DevicePresetLoads.h"
#include "editor/session/reading/Reading.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"
#include <gtest/gtest.h>

namespace ostrel {
namespace {
using namespace sessiontest;

// Bank and program come first. Texts show a program as two digits with a point, so 34 in bank 2
// reads P2 3.4.
const PCMLibraryPreset p0_12{0, 12, "Deep Blue", "Halls"};
const PCMLibraryPreset p2_34{2, 34, "Gold Plate", "Plates"};

struct UploadHarness : LiveHarness {
    // Product bytes of the Single Effect Dumps sent, in order.
    std::vector<int> dumps() const
    {
        std::vector<int> products;
        // Byte 2 tells the two dump formats apart, 0x11 and 0x08, so the list shows both how many
        // dumps went out and in which order.
        for (const auto& m : sent(PCM91SysEx::singleEffectMessageID))
            products.push_back(m[2]);
        return products;
    }
    void proveRoute(PCMProductID product)
    {
        // Uses the route and Device ID that the session has now. A proof for any other pair would
        // not count for this route.
        partsOf(s()).link.productProof().setProof(product, partsOf(s()).link.productProof().selectedRouteKey(),
                                                  viewOf(s()).deviceID());
    }
};

// Send to PCM, Load in PCM, the output test and the Redo's whole buffer are on the emulator too
// (e2e/SendToPCME2ETests.cpp). What stays here the emulator cannot show: the device showing
// another program than the editor's without the editor following it, a route not proven a VOR 91
// after a read, an output that never confirms a Program Change, an unproven route's two formats,
// the hold-off of the device's feedback after a buffer and a register loaded before the product
// is known (the register's name probe identifies the device first).
TEST(SendToPCM, AnotherProgramIsRecalledFirstAndTheSoundFollowsAfterTheSettle)
{
    UploadHarness h;
    auto& s = h.s();
    // The editor is based on P2 3.4 while the device shows P0 1.2. This mismatch is what makes the
    // send start with a recall.
    partsOf(s).identity.soundIdentity().setLoadedLibraryPreset(p2_34);
    partsOf(s).identity.soundIdentity().setDevicePreset(p0_12);
    partsOf(s).live.uploads().sendToDevice();
    // The selection leaves within the call itself, before the queue has moved.
    ASSERT_EQ(h.fake->sentProgramSelections().size(), 1u);
    EXPECT_EQ(h.fake->sentProgramSelections()[0].bank, 2);
    EXPECT_EQ(h.fake->sentProgramSelections()[0].program, 34);
    EXPECT_EQ(s.readStatus(), "Send · selecting P2 3.4, then sending the sound…");
    EXPECT_TRUE(logContains(s, "Send to PCM: recalling P2 3.4 Gold Plate first, so the PCM shows the same number"));
    EXPECT_TRUE(viewOf(s).offlineSoundAwaitsSend()); // live writes wait for the whole sound
    // 2.49 s and then 2.51 s bracket the 2.5 s settle. A dump sent earlier could meet a device
    // still loading the recalled program.
    h.queue.advance(2.49);
    EXPECT_TRUE(h.dumps().empty());
    h.queue.advance(0.02);
    EXPECT_EQ(h.dumps().size(), 1u);
    // The device's identity has followed the recall, so the editor and the device now name the
    // same preset.
    EXPECT_EQ(partsOf(s).identity.soundIdentity().devicePreset(), p2_34);
    EXPECT_FALSE(viewOf(s).offlineSoundAwaitsSend());
}

TEST(SendToPCM, RefusalsAndAnUnconfirmedRecall)
{
    // A P6 base on a route without VOR 91 proof: the guard's texts, then the sound without a recall.
    UploadHarness h;
    partsOf(h.s()).identity.soundIdentity().setLoadedLibraryPreset(PCMLibraryPreset{6, 12, "Far", "Special"});
    partsOf(h.s()).identity.soundIdentity().setDevicePreset(p0_12);
    partsOf(h.s()).live.uploads().sendToDevice();
    // The refused recall does not cancel the send: the dump below still goes out, and only the
    // program number stays as it was.
    EXPECT_TRUE(h.fake->sentProgramSelections().empty());
    EXPECT_EQ(h.s().readStatus(), "Send to PCM was not sent. Read PCM must first confirm that this MIDI route is a "
                                  "VOR 91 before using P6 1.2.");
    EXPECT_EQ(h.dumps().size(), 1u);

    // The output never confirms the recall: nothing is uploaded.
    UploadHarness w;
    // With a completion due after 10 s, the 6 s run below ends after the 3.00 s watchdog and
    // before any late confirmation.
    w.fake->programSelectionCompletionDelay = 10.0;
    partsOf(w.s()).identity.soundIdentity().setLoadedLibraryPreset(p2_34);
    partsOf(w.s()).identity.soundIdentity().setDevicePreset(p0_12);
    partsOf(w.s()).live.uploads().sendToDevice();
    w.queue.advance(6.0);
    EXPECT_EQ(w.s().errorText(), "Send to PCM: the PCM did not take P2 3.4 (The MIDI transport did not confirm Bank "
                                 "Select + Program Change within 3.00 s.). The sound stays in the editor.");
    EXPECT_TRUE(w.dumps().empty());
    // The flag stays set after the failure, so live writes keep waiting until the whole sound has
    // been sent.
    EXPECT_TRUE(viewOf(w.s()).offlineSoundAwaitsSend());

    UploadHarness o;
    partsOf(o.s()).files.offline().restore(true);
    partsOf(o.s()).live.uploads().sendToDevice();
    EXPECT_EQ(o.s().readStatus(), "Offline mode: Send is off. Switch Offline off to send the sound to the PCM.");
    EXPECT_TRUE(o.fake->sentSysEx().empty());
}

// The route's proof decides the formats; hardware feedback is not taken while the buffer lands.
TEST(CurrentEditBufferUpload, AProvenRouteGetsOnlyItsOwnFormat)
{
    UploadHarness h;
    auto& s = h.s();
    // Moves the clock off its start, so that the hold-off checked below is seen to be counted from
    // the upload: 10.0 s plus 1 s gives 11.0 s.
    h.queue.advance(10.0);
    h.proveRoute(PCMProductID::pcm90);
    // Optional, so that a callback that never ran can be told from one that reported false.
    std::optional<bool> anySent;
    EXPECT_TRUE(partsOf(s).live.uploads().sendEditBufferForRoute(effectNamed("Undone", 2), "Undo",
                                                                 [&](bool sent) { anySent = sent; }));
    h.queue.runUntilIdle();
    // Only the proven product's format is sent. Without a proof, as in the next test, the same
    // call sends two dumps.
    EXPECT_EQ(h.dumps(), std::vector<int>{0x08});
    EXPECT_EQ(anySent, true);
    EXPECT_DOUBLE_EQ(IngressOf(s).hardwareFeedbackIgnoredUntil(), 11.0);
    EXPECT_TRUE(logContains(s, "Sent Undo · product 0x08 (2345 bytes)"));
}

TEST(CurrentEditBufferUpload, AFailedFormatDoesNotStopTheNext)
{
    UploadHarness h;
    auto& s = h.s();
    // Makes each send fail. The fake still records the attempts, which is how the two dumps can be
    // counted below.
    h.fake->sendResult = MIDISendResult::failure(MIDITransportError::destinationNotFound());
    std::optional<bool> anySent;
    partsOf(s).live.uploads().sendEditBufferForRoute(effectNamed("Undone", 2), "Undo",
                                                     [&](bool sent) { anySent = sent; });
    h.queue.runUntilIdle();
    EXPECT_EQ(h.dumps().size(), 2u);
    // The callback reports whether any format got through, so it is false only because both
    // failed.
    EXPECT_EQ(anySent, false);
    const std::string text = MIDITransportError::destinationNotFound().what();
    EXPECT_TRUE(logContains(s, "Undo product 0x11 send failed: " + text));
    EXPECT_TRUE(logContains(s, "Undo product 0x08 send failed: " + text));
    EXPECT_EQ(s.errorText(), "Undo: " + text);
}

TEST(LoadInPCM, RefusalsSendNothing)
{
    UploadHarness r;
    partsOf(r.s()).reading.devicePresetLoads().loadInDevice(PCMLibraryPreset{9, 5, "Mine", "R0"});
    EXPECT_EQ(r.s().errorText(), "R0/R1 use different MIDI bank numbers on PCM 90 and VOR 91. Press Read PCM to "
                                 "identify the connected product, then try again.");
    EXPECT_TRUE(r.fake->sentProgramSelections().empty());
    // A refused load must not leave a device-only selection behind, since nothing was selected on
    // the device.
    EXPECT_FALSE(partsOf(r.s()).link.programSelection().deviceOnlySelection());

    UploadHarness d;
    d.fake->selectDestination(std::nullopt);
    partsOf(d.s()).reading.devicePresetLoads().loadInDevice(p2_34);
    // An assertion rather than an expectation, because the next line dereferences the optional.
    ASSERT_TRUE(d.s().errorText());
    // rfind with position 0 is a starts-with test. The reason after the prefix is left open.
    EXPECT_EQ(d.s().errorText()->rfind("The preset was not loaded in the PCM because ", 0), 0u);
    EXPECT_TRUE(d.fake->sentProgramSelections().empty());

    UploadHarness o;
    partsOf(o.s()).files.offline().restore(true);
    partsOf(o.s()).reading.devicePresetLoads().loadInDevice(p2_34);
    EXPECT_TRUE(o.fake->sentProgramSelections().empty());
    EXPECT_FALSE(partsOf(o.s()).link.programSelection().deviceOnlySelection());
}

TEST(IngressTexts, MessageKindsEdgesAddressesAndRoutes)
{
    const std::vector<uint8_t> dump{0xF0, 0x06, 0x11, 0x00, 0x02, 0x01, 0xF7};
    // The message kind is byte 4. 0x02 stands there and matches, while 0x01 stands at byte 5 and
    // must not.
    EXPECT_TRUE(SysExIngress::isLexiconMessage(dump, 0x02));
    EXPECT_FALSE(SysExIngress::isLexiconMessage(dump, 0x01));
    // Four bytes end before the kind, so no id may match, not even 0.
    for (int id = 0; id < 128; ++id)
        EXPECT_FALSE(SysExIngress::isLexiconMessage(std::vector<uint8_t>{0xF0, 0x06, 0x11, 0x00}, uint8_t(id)));
    EXPECT_FALSE(SysExIngress::isLexiconMessage(std::vector<uint8_t>{0xF0, 0x07, 0x11, 0x00, 0x02}, 0x02));
    // With only three bytes the first and last edges overlap, and both show the whole message.
    EXPECT_EQ(SysExIngress::edgesText(std::vector<uint8_t>{0xF0, 0x06, 0xF7}), "first=F0 06 F7, last=F0 06 F7");
    EXPECT_EQ(parameterAddressText(1, 34), "Type 1, offset 34");

    UploadHarness h;
    auto& s = h.s();
    const auto destination = h.fake->selectedDestinationID();
    // The route names no source, so it matches only once the fake's source is cleared below. The
    // destination has to match as well.
    VerboseSuppressionRoute route{PCMProductID::pcm91, 0, std::nullopt, destination};
    EXPECT_FALSE(s.activeReadRouteIsSelected({route})); // a source is selected
    EXPECT_FALSE(s.activeReadRouteIsSelected({}));
    h.fake->selectSource(std::nullopt);
    EXPECT_TRUE(s.activeReadRouteIsSelected({route}));
    route.destinationID = "elsewhere";
    EXPECT_FALSE(s.activeReadRouteIsSelected({route}));
}

TEST(IngressTexts, IdentityOfAnOptionalEffect)
{
    const PCMEffect a = effectNamed("Hall", 1);
    PCMEffect b = a;
    b.type1Parameters[3] = plain(9);
    // The result has three states: empty when there is no effect to compare, otherwise true or
    // false.
    EXPECT_EQ(effectIdentityMatchesIfPresent(std::nullopt, a), std::nullopt);
    // A changed parameter value keeps the identity, so an edited sound still counts as the same
    // one. A changed keyword index does not.
    EXPECT_EQ(effectIdentityMatchesIfPresent(a, b), true);
    b.keywordIndices[0] = 3;
    EXPECT_EQ(effectIdentityMatchesIfPresent(a, b), false);
    EXPECT_EQ(effectIdentityMatchesIfPresent(a, effectNamed("Hall", 2)), false);
}

} // namespace
} // namespace ostrel
