#include "LiveStage.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

namespace ostrel {
namespace {
using namespace e2e;

// Product bytes of the Current Edit Buffer dumps the device heard since `from`.
std::vector<int> editBufferDumps(const EmulatorSession& h, size_t from)
{
    std::vector<int> products;
    for (size_t i = from; i < h.heard().size(); ++i) {
        const auto& m = h.heard()[i];
        if (m.size() < 5 || m[0] != 0xF0 || m[4] != PCM91SysEx::singleEffectMessageID)
            continue;
        const auto decoded = PCM91SysEx::decode(m);
        if (const auto* dump = std::get_if<PCMSingleEffectDump>(&decoded); dump && dump->isCurrentEditBuffer())
            products.push_back(m[2]);
    }
    return products;
}

// The loaded P0 1.2 with an edit made Offline: once Offline is off the sound waits for Send.
void editOffline(LiveStage& stage)
{
    stage.v.setOfflineMode(true);
    stage.v.setType1Value(12, plain(66));
    stage.v.setOfflineMode(false);
    ASSERT_TRUE(stage.v.offlineSoundAwaitsSend());
}

// The device still shows the loaded program: Send puts the sound into its edit buffer at once.
TEST(SendToPCME2E, TheDeviceShowingTheSameProgramGetsTheSoundAtOnce)
{
    LiveStage stage;
    auto& v = stage.v;
    editOffline(stage);
    ASSERT_TRUE(v.isDirty());
    v.sendToPCM();
    EXPECT_EQ(programSelections(stage.h, stage.heardBefore), (std::vector<std::pair<int, int>>{}));
    EXPECT_EQ(editBufferDumps(stage.h, stage.heardBefore).size(), 1u);
    EXPECT_TRUE(
        stage.h.advanceUntil([&] { return stage.h.logged("Sent Upload Current Edit Buffer (2345 bytes)"); }, 1));
    EXPECT_FALSE(v.isDirty());
    EXPECT_FALSE(v.offlineSoundAwaitsSend());
    EXPECT_EQ(stage.h.device.currentEditBuffer, *v.effect());
}

TEST(SendToPCME2E, OfflineSendsNothing)
{
    LiveStage stage;
    stage.v.setOfflineMode(true);
    stage.v.sendToPCM();
    EXPECT_EQ(stage.v.readStatus(), "Offline mode: Send is off. Switch Offline off to send the sound to the PCM.");
    stage.h.advance(1.0);
    EXPECT_EQ(stage.h.heard().size(), stage.heardBefore);
}

// A Redo that needs the whole buffer sends it in the proven product's format only.
TEST(CurrentEditBufferUploadE2E, AProvenRouteGetsOnlyItsOwnFormat)
{
    for (const auto product : {PCMProductID::pcm91, PCMProductID::pcm90}) {
        SCOPED_TRACE(rawValue(product));
        LiveStage stage([&](EmulatorSession& h) { h.device.product = product; });
        auto& v = stage.v;
        // A tempo-linked patch goes to the device only inside a whole buffer.
        v.editPatch(0, std::nullopt, [](PCMPatch& patch) { patch.tempoMode = true; });
        stage.h.advance(3);
        v.undo();
        stage.h.advance(3);
        const size_t from = stage.h.heard().size();
        v.redo();
        stage.h.advance(3);
        EXPECT_EQ(editBufferDumps(stage.h, from), std::vector<int>{rawValue(product)});
        EXPECT_TRUE(
            stage.h.logged(fmt::format("· Current Edit Buffer · product 0x{:02X} (2345 bytes)", rawValue(product))));
        EXPECT_TRUE(v.effect()->patches[0].tempoMode);
        EXPECT_EQ(stage.h.device.currentEditBuffer, *v.effect());
    }
}

// The output test shows a message on the device in the proven product's format, then half a
// second later in the other's; Offline, neither goes and the log says so.
TEST(MIDIOutputTestE2E, BothFormatsHalfASecondApart)
{
    for (const auto product : {PCMProductID::pcm91, PCMProductID::pcm90}) {
        SCOPED_TRACE(rawValue(product));
        LiveStage stage([&](EmulatorSession& h) { h.device.product = product; });
        const int first = rawValue(product);
        const int second = product == PCMProductID::pcm91 ? 0x08 : 0x11;
        stage.v.sendMIDIOutputTest();
        auto displays = stage.heard(PCM91SysEx::displayMessageID);
        ASSERT_EQ(displays.size(), 1u);
        EXPECT_EQ(displays[0][2], first);
        stage.h.advance(0.5);
        displays = stage.heard(PCM91SysEx::displayMessageID);
        ASSERT_EQ(displays.size(), 2u);
        EXPECT_EQ(displays[1][2], second);
        EXPECT_TRUE(stage.h.logged(fmt::format("Sent Display test (product {:02X}) (", first)));
    }
    LiveStage o;
    o.v.setOfflineMode(true);
    o.v.sendMIDIOutputTest();
    o.h.advance(1.0);
    EXPECT_EQ(o.h.heard().size(), o.heardBefore);
    EXPECT_TRUE(o.h.logged("Offline mode: Display test (product 11) was not sent"));
    EXPECT_TRUE(o.h.logged("Offline mode: Display test (product 08) was not sent"));
}

// The Library's Load in PCM selects the program on the device only, leaving the active
// snapshot; the next Read PCM reads the selected program as that preset.
TEST(LoadInPCME2E, SelectsTheProgramAndTheNextReadReadsIt)
{
    LiveStage stage([](EmulatorSession& h) { h.device.programs[{2, 34}] = VOR91Emulator::makeEffect("Gold Plate"); });
    auto& v = stage.v;
    auto& h = stage.h;
    v.captureComparisonSnapshot(3);
    ASSERT_EQ(v.activeComparisonSnapshotSlot(), 3);
    h.library().loadPresetInPCM(*libraryEntry(h, 2, 34));
    h.advance(0.1); // the status follows the output's confirmation
    EXPECT_EQ(programSelections(h, stage.heardBefore), (std::vector<std::pair<int, int>>{{2, 34}}));
    EXPECT_EQ(v.readStatus(), "Sent MIDI Bank Select + Program Change for P2 3.4 " + libraryEntry(h, 2, 34)->name +
                                  ". Press Read PCM before starting Random FX or Wild FX.");
    EXPECT_FALSE(v.activeComparisonSnapshotSlot());
    EXPECT_EQ(v.effect()->name, "Live") << "the editor keeps its sound";

    h.advance(3.0);
    v.readPCM();
    ASSERT_TRUE(h.advanceUntil([&] { return v.effect()->name == "Gold Plate" && !v.isReadingCurrentBuffer(); }, 15));
    EXPECT_EQ(v.presetFacts().loadedLibraryPreset, libraryEntry(h, 2, 34));
}

// Load in PCM sends nothing without an output or Offline.
TEST(LoadInPCME2E, RefusalsSendNothing)
{
    LiveStage d;
    d.v.transport().selectDestination(std::nullopt);
    d.h.library().loadPresetInPCM(*libraryEntry(d.h, 0, 13));
    ASSERT_TRUE(d.v.errorText());
    EXPECT_EQ(d.v.errorText()->rfind("The preset was not loaded in the PCM because ", 0), 0u);
    EXPECT_TRUE(programSelections(d.h, d.heardBefore).empty());

    LiveStage o;
    o.v.setOfflineMode(true);
    o.h.library().loadPresetInPCM(*libraryEntry(o.h, 0, 13));
    o.h.advance(1.0);
    EXPECT_TRUE(programSelections(o.h, o.heardBefore).empty());
}

} // namespace
} // namespace ostrel

namespace ostrel {
namespace {
using namespace e2e;

// The device's user selects another program while the editor is offline: the device no longer
// plays the sound it held when the editor went offline, so coming back keeps the editor's sound
// for Send to PCM (or the compare) instead of taking it for the device's. However the selection
// is announced, or when nothing was selected, the status says which.
TEST(OfflineModeE2E, AProgramSelectedOnTheDeviceWhileOfflineLeavesTheSoundAwaitingSend)
{
    struct Case {
        const char* announced;
        bool selects, sysEx, channel;
    };
    const Case cases[] = {
        {"by 0x15", true, true, false},
        {"by channel messages", true, false, true},
        {"both ways", true, true, true},
        {"nothing selected", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.announced);
        EmulatorSession h;
        h.device.programs[{3, 12}] = VOR91Emulator::makeEffect("Front Panel", 5);
        openReadAndDiscover(h);
        const PCMEffect sound = *h.s().effect();
        h.view().setOfflineMode(true);
        const size_t heard = h.heard().size();
        if (c.selects)
            h.device.selectFromFrontPanel(3, 12, c.sysEx, c.channel);
        h.advance(1);
        h.view().setOfflineMode(false);
        h.advance(0.01);

        EXPECT_EQ(h.heard().size(), heard); // offline, nothing went to the device
        EXPECT_EQ(h.s().effect(), sound);
        if (!c.selects) {
            EXPECT_FALSE(h.view().offlineSoundAwaitsSend());
            EXPECT_EQ(h.s().readStatus(), "Online.");
            continue;
        }
        EXPECT_EQ(h.device.currentEditBuffer.name, "Front Panel");
        EXPECT_TRUE(h.view().offlineSoundAwaitsSend());
        EXPECT_EQ(h.s().readStatus(),
                  "Online. The editor keeps its sound; Send puts it into the PCM, Read PCM replaces it.");
        EXPECT_TRUE(h.logged("Offline mode: the PCM selected another program"));
        // The route is ready: the read that follows compares, and offers the kept sound back,
        // which then goes into the device.
        ASSERT_TRUE(h.advanceUntil([&] { return h.view().pendingPCMStateRecovery().has_value(); }, 10));
        const PCMStateRecovery recovery = *h.view().pendingPCMStateRecovery();
        EXPECT_EQ(recovery.reason, PCMStateRecovery::Reason::offlineSound);
        EXPECT_EQ(recovery.effect, sound);
        h.view().restoreEditedSoundToPCM(recovery);
        h.advance(10);
        EXPECT_EQ(h.view().comparableEffect(h.device.currentEditBuffer), h.view().comparableEffect(sound));
        EXPECT_EQ(h.view().comparableEffect(*h.s().effect()), h.view().comparableEffect(sound));
    }
}

} // namespace
} // namespace ostrel
