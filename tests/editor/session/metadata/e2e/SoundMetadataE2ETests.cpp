#include "EmulatorSession.h"
#include "SnapshotStage.h"
#include "snapshots/e2e/SnapshotRecallPending.h"

#include "editor/catalog/EditorParameterMetadata.h"
#include "editor/documents/PCM91NativePreset.h"
#include "editor/documents/PCM91Snapshot.h"
#include "editor/documents/SnapshotFileDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace ostrel {
namespace {
using namespace e2e;

// A sound whose first Soft Row position shows custom control `control`, named `name`.
PCMEffect withNamedControl(const std::string& sound, uint8_t algorithm, int control, const std::string& name)
{
    PCMEffect effect = VOR91Emulator::makeEffect(sound, algorithm);
    effect.softRowAssignments[0] = uint8_t(0xE0 + control);
    effect.customControls[size_t(control)].name = name;
    return effect;
}

bool showsControlName(EmulatorSession& h, const std::string& name)
{
    for (const auto& [control, shown] : h.s().softRowPresentation().customControlNames.get())
        if (shown == name)
            return true;
    return false;
}

// The device plays preset A, whose Soft Row and control names were read. A PCM Backup opened
// while connected never shows A's.
TEST(SoundOpenings, AnOpenedBackupNeverShowsTheSoftRowNamesOfThePresetBefore)
{
    {
        EmulatorSession h;
        h.device.currentEditBuffer = withNamedControl("Preset A", 2, 0, "Swell");
        openReadAndDiscover(h);
        ASSERT_TRUE(showsControlName(h, "Swell")) << logText(h);
        ASSERT_EQ(h.s().softRowPresentation().presetAssignments.get().at(0), std::optional<uint8_t>(0xE0));

        PCM91Snapshot backup;
        backup.currentEffect = withNamedControl("Backup B", 2, 1, "Bloom"); // the same algorithm as A
        h.view().openBackupOrSnapshotSet(SnapshotFileDocument::encodeSnapshot(backup));
        h.advance(2);
        ASSERT_EQ(h.s().effect()->name, "Backup B");
        EXPECT_FALSE(showsControlName(h, "Swell"));
        EXPECT_NE(h.s().softRowPresentation().presetAssignments.get().at(0), std::optional<uint8_t>(0xE0));
        // The live catalogue is the device's preset's, not the backup's.
        EXPECT_NE(h.s().metadataStatus(), "Using confirmed PCM parameter catalog");
    }
}

// The same for a Native Preset opened while connected: its base is selected on the device and its
// values go; what the editor shows then is never A's.
TEST(SoundOpenings, AnOpenedNativePresetNeverShowsTheSoftRowNamesOfThePresetBefore)
{
    EmulatorSession h;
    h.device.currentEditBuffer = withNamedControl("Preset A", 2, 0, "Swell");
    h.device.programs[{1, 7}] = withNamedControl("Base B", 2, 1, "Bloom");
    openReadAndDiscover(h);
    ASSERT_TRUE(showsControlName(h, "Swell")) << logText(h);

    PCM91NativePreset native;
    native.name = "Native N";
    native.baseFactoryBank = 1;
    native.baseFactoryProgram = 7;
    native.baseFactoryName = "Base B";
    native.effect = withNamedControl("Native N", 2, 1, "Bloom");
    bool opened = false;
    h.view().openNativePreset(native, [&] { opened = true; });
    ASSERT_TRUE(h.advanceUntil([&] { return opened; }, 30)) << logText(h);
    ASSERT_EQ(h.s().effect()->name, "Native N");
    EXPECT_FALSE(showsControlName(h, "Swell")) << "A's names go with the opening";
    EXPECT_NE(h.s().softRowPresentation().presetAssignments.get().at(0), std::optional<uint8_t>(0xE0));
    awaitDiscovery(h);
    EXPECT_FALSE(showsControlName(h, "Swell")) << logText(h);
    EXPECT_NE(h.s().softRowPresentation().presetAssignments.get().at(0), std::optional<uint8_t>(0xE0));
}

// The device plays preset A (algorithm 2, custom control 1 "Swell" in the first Soft Row
// position) and stores it at P0 0.5; preset B ("Bloom", custom control 2) is stored at P1 0.7.
PCMEffect playPresetAWithBStored(EmulatorSession& h, uint8_t algorithmOfB)
{
    const PCMEffect a = withNamedControl("Preset A", 2, 0, "Swell");
    h.device.programs[{0, 5}] = a;
    h.device.programs[{1, 7}] = withNamedControl("Preset B", algorithmOfB, 1, "Bloom");
    h.device.currentEditBuffer = a;
    return a;
}

// Preset A was loaded and its names read, then preset B: Undo across B's load brings A back, and
// the editor shows A's names from the device's answers, never B's.
TEST(SoundOpenings, UndoAcrossALoadShowsTheRestoredSoundsNamesNeverThoseOfTheLoadedOne)
{
    for (const uint8_t algorithmOfB : {uint8_t(2), uint8_t(3)}) {
        SCOPED_TRACE(int(algorithmOfB));
        EmulatorSession h;
        playPresetAWithBStored(h, algorithmOfB);
        openReadAndDiscover(h);
        ASSERT_TRUE(loadForEditing(h, 0, 5)) << logText(h);
        ASSERT_TRUE(showsControlName(h, "Swell")) << logText(h);
        ASSERT_TRUE(loadForEditing(h, 1, 7)) << logText(h);
        ASSERT_EQ(h.s().effect()->name, "Preset B");
        ASSERT_TRUE(showsControlName(h, "Bloom")) << logText(h);
        EXPECT_FALSE(showsControlName(h, "Swell"));

        h.view().undo();
        ASSERT_EQ(h.s().effect()->name, "Preset A");
        EXPECT_FALSE(showsControlName(h, "Bloom")) << "the loaded preset's names go at once";
        // Without a device map every value waits for the device to describe its parameters; this
        // device declines each description, one quiet interval apart.
        ASSERT_TRUE(h.advanceUntil([&] { return h.view().canRedo(); }, 240)) << h.s().readStatus().value_or("") << "\n"
                                                                             << logText(h);
        awaitDiscovery(h);
        EXPECT_EQ(h.device.currentEditBuffer.name, "Preset A");
        EXPECT_TRUE(showsControlName(h, "Swell")) << logText(h);
        EXPECT_FALSE(showsControlName(h, "Bloom"));
        EXPECT_EQ(h.s().softRowPresentation().presetAssignments.get().at(0), std::optional<uint8_t>(0xE0));
    }
}

// The device describes every parameter of `effect`'s algorithm.
void describeAlgorithm(EmulatorSession& h, const PCMEffect& effect)
{
    for (const auto& entry : EditorParameterMetadata::builtInCatalog(effect)) {
        const auto type = pcmParameterTypeFromRaw(entry.key.type);
        if (!type || *type == PCMParameterType::system)
            continue;
        PCMParameterSpecification specification;
        specification.type = *type;
        specification.offset = uint8_t(entry.key.offset);
        specification.rowName = "Row";
        specification.parameterName = "P" + std::to_string(entry.key.offset);
        specification.maximumValue = entry.maximumValue;
        h.device.parameterSpecifications[{*type, entry.key.offset}] = specification;
    }
}

// Snapshot 1 was taken of preset B; the editor then loaded preset A and read its names. Recalling
// the snapshot selects B on the device again: the editor forgets A's names at once and shows B's
// from the device's answers, for B of A's algorithm and of another. What the device told of A's
// algorithm stands for B of the same algorithm only.
TEST(SoundOpenings, ASnapshotOfAnotherBaseShowsItsBasesNamesNeverThoseOfThePresetBefore)
{
    for (const uint8_t algorithmOfB : {uint8_t(2), uint8_t(3)}) {
        SCOPED_TRACE(int(algorithmOfB));
        EmulatorSession h;
        const PCMEffect a = playPresetAWithBStored(h, algorithmOfB);
        describeAlgorithm(h, a);
        describeAlgorithm(h, h.device.programs[{1, 7}]);
        h.device.softRowCatalogs[2] = {{0, 0, "Decay"}};
        h.device.softRowCatalogs[3] = {{0, 0, "Spread"}};
        openReadAndDiscover(h);
        ASSERT_TRUE(loadForEditing(h, 1, 7)) << logText(h);
        ASSERT_TRUE(showsControlName(h, "Bloom")) << logText(h);
        h.view().captureComparisonSnapshot(0);
        ASSERT_TRUE(loadForEditing(h, 0, 5)) << logText(h);
        ASSERT_TRUE(showsControlName(h, "Swell")) << logText(h);
        const size_t heard = h.device.received.size();

        h.view().recallComparisonSnapshot(0, 0);
        ASSERT_TRUE(h.advanceUntil([&] { return h.s().effect()->name == "Preset B"; }, 30)) << logText(h);
        EXPECT_FALSE(showsControlName(h, "Swell")) << "A's names go with the recall";
        EXPECT_NE(h.s().softRowPresentation().presetAssignments.get().at(0), std::optional<uint8_t>(0xE0));
        ASSERT_TRUE(h.advanceUntil([&] { return !snapshotRecallPending(h.s()); }, 240)) << logText(h);
        EXPECT_FALSE(h.s().errorText()) << *h.s().errorText();
        EXPECT_EQ(h.s().metadataStatus() == "Using confirmed PCM parameter catalog", algorithmOfB == 2)
            << h.s().metadataStatus();
        EXPECT_EQ(h.s().softRowPresentation().descriptors.get().count(0), algorithmOfB == 2 ? 1u : 0u)
            << "the Soft Row catalogue is the algorithm's";
        ASSERT_TRUE(awaitDiscovery(h)) << logText(h);
        EXPECT_EQ(h.s().softRowPresentation().descriptors.get().at(0), algorithmOfB == 2 ? "Decay" : "Spread");
        EXPECT_EQ(programSelections(h, heard), (std::vector<std::pair<int, int>>{{1, 7}}));
        EXPECT_TRUE(showsControlName(h, "Bloom")) << logText(h);
        EXPECT_FALSE(showsControlName(h, "Swell"));
        EXPECT_EQ(h.s().softRowPresentation().presetAssignments.get().at(0), std::optional<uint8_t>(0xE1));
    }
}

// The sound's first two Soft Row positions show the same parameter. Once the device has told its
// Soft Row, the editor asks for the display texts of the parameters it shows: that one's once.
TEST(SoftRowDisplays, OneParameterShownInTwoPositionsIsAskedForOnce)
{
    SnapshotStage stage;
    auto& h = stage.h;
    PCMEffect twice = VOR91Emulator::makeEffect("Twice", 2);
    twice.softRowAssignments.assign(twice.softRowAssignments.size(), 0xFF);
    twice.softRowAssignments[0] = 0x00; // row 0, column 0
    twice.softRowAssignments[1] = 0x00;
    h.device.programs[{0, 6}] = twice;
    // The Controls row holds Shape alone.
    stage.describe(2, "Controls", "Shape");
    h.device.displayTexts[{PCMParameterType::patchable, 2, twice.type1Parameters[2].absoluteValue()}] = "Round";
    const size_t heard = h.device.received.size();

    stage.load(0, 6);
    ASSERT_EQ(h.s().softRowPresentation().presetAssignments.get().at(1), std::optional<uint8_t>(0x00)) << logText(h);
    size_t shapeRequests = 0;
    for (size_t i = heard; i < h.device.received.size(); ++i) {
        const auto& m = h.device.received[i];
        shapeRequests += m.size() > 7 && m[4] == PCM91SysEx::dataRequestMessageID &&
                         m[5] == PCM91SysEx::parameterDisplayMessageID && m[6] == 1 && m[7] == 2;
    }
    EXPECT_EQ(shapeRequests, 1u) << logText(h);
    EXPECT_TRUE(h.logged("Parameter Display 0x17 key=1:2 raw=")) << "the device's text arrived";
}

// A Store started right after a read, before the read's discovery began: the discovery waits for
// the write to end, then runs, and the Soft Row names arrive.
TEST(MetadataDiscovery, ADiscoveryPutOffByAStoreRunsOnceTheWriteHasEnded)
{
    EmulatorSession h;
    h.device.currentEditBuffer = withNamedControl("Preset A", 2, 0, "Swell");
    openAndRead(h);
    ASSERT_TRUE(h.requestsFor(PCM91SysEx::softRowDisplayMessageID).empty())
        << "the discovery follows the read a moment later";
    h.library().storeInRegister(9, 12, "Stored");
    ASSERT_TRUE(h.advanceUntil([&] { return h.library().libraryStatus() == "Stored R0 1.2 Stored"; }, 10))
        << logText(h);
    EXPECT_TRUE(h.logged("Suppressed metadata discovery while a register write waits for the PCM's answer"));
    ASSERT_TRUE(awaitDiscovery(h)) << logText(h);
    EXPECT_TRUE(showsControlName(h, "Swell")) << logText(h);
    EXPECT_EQ(h.requestsFor(PCM91SysEx::softRowAssignmentMessageID).size(), 10u);
}

// The same for a Library scan started right after a read: the scan puts no sound into the editor,
// so the discovery it put off runs once it has ended.
TEST(MetadataDiscovery, ADiscoveryPutOffByALibraryScanRunsOnceTheScanHasEnded)
{
    EmulatorSession h;
    h.device.currentEditBuffer = withNamedControl("Preset A", 2, 0, "Swell");
    openAndRead(h);
    ASSERT_TRUE(h.requestsFor(PCM91SysEx::softRowDisplayMessageID).empty())
        << "the discovery follows the read a moment later";
    h.library().readLibrary(false);
    ASSERT_TRUE(h.library().isScanningLibrary());
    ASSERT_TRUE(h.advanceUntil([&] { return !h.library().isScanningLibrary(); }, 120)) << logText(h);
    EXPECT_TRUE(h.logged("Suppressed metadata discovery while a reply-heavy PCM read is active")) << logText(h);
    ASSERT_TRUE(awaitDiscovery(h)) << logText(h);
    EXPECT_TRUE(showsControlName(h, "Swell")) << logText(h);
    EXPECT_EQ(h.requestsFor(PCM91SysEx::softRowAssignmentMessageID).size(), 10u);
}

// The same for a read or a Library load started right after a read that then fails: no sound came
// in its place, so the discovery it put off runs once it has ended.
TEST(MetadataDiscovery, ADiscoveryPutOffByAReadOrALoadThatFailsRunsOnceItHasEnded)
{
    const struct {
        const char* name;
        std::function<void(EmulatorSession&)> startFailing;
        const char* error;
    } cases[] = {
        {"a Read PCM the device never answers",
         [](EmulatorSession& h) {
             h.device.dropNextReplies(3); // each form of the request it answers
             h.view().readPCM();
         },
         "VOR 91 did not return MIDI data after a confirmed Current Edit Buffer request"},
        {"a Library load the device refuses",
         [](EmulatorSession& h) {
             h.library().loadLibraryPreset({9, 3, "Empty", "Algorithm 2"}, {});
         },
         "VOR 91 could not load that preset. It may require an unavailable algorithm card."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmulatorSession h;
        h.device.currentEditBuffer = withNamedControl("Preset A", 2, 0, "Swell");
        openAndRead(h);
        ASSERT_TRUE(h.requestsFor(PCM91SysEx::softRowDisplayMessageID).empty())
            << "the discovery follows the read a moment later";
        c.startFailing(h);
        ASSERT_TRUE(h.advanceUntil([&] { return h.s().errorText().has_value(); }, 30)) << logText(h);
        EXPECT_EQ(h.s().errorText()->rfind(c.error, 0), 0u) << *h.s().errorText();
        EXPECT_TRUE(h.logged("Suppressed metadata discovery while a reply-heavy PCM read is active")) << logText(h);
        ASSERT_TRUE(awaitDiscovery(h)) << logText(h);
        EXPECT_EQ(h.s().effect()->name, "Preset A");
        EXPECT_TRUE(showsControlName(h, "Swell")) << logText(h);
        EXPECT_EQ(h.requestsFor(PCM91SysEx::softRowAssignmentMessageID).size(), 10u);
    }
}

} // namespace
} // namespace ostrel
