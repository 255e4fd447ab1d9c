#include "EmulatorSession.h"

#include "editor/documents/PCM91Snapshot.h"

#include <gtest/gtest.h>

#include <string>

namespace ostrel {
namespace {
using namespace e2e;

std::string logText(EmulatorSession& h)
{
    std::string text;
    for (const auto& line : h.s().eventLogBuffer())
        text += line + "\n";
    return text;
}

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
        h.s().openPCMBackup(backup);
        h.advance(2);
        ASSERT_EQ(h.s().effect()->name, "Backup B");
        EXPECT_FALSE(showsControlName(h, "Swell"));
        EXPECT_NE(h.s().softRowPresentation().presetAssignments.get().at(0), std::optional<uint8_t>(0xE0));
        // The live catalogue is the device's preset's, not the backup's.
        EXPECT_NE(h.s().metadataStatus(), "Using confirmed PCM parameter catalog");
    }
}

// A Store started right after a read, before the read's discovery began: the discovery waits for
// the write to end, then runs, and the Soft Row names arrive.
TEST(MetadataDiscovery, ADiscoveryPutOffByAStoreRunsOnceTheWriteHasEnded)
{
    EmulatorSession h;
    h.device.currentEditBuffer = withNamedControl("Preset A", 2, 0, "Swell");
    openAndRead(h);
    ASSERT_FALSE(h.s().metadataDiscovery().token()) << "the discovery follows the read a moment later";
    h.s().storeInRegister(9, 12, "Stored");
    ASSERT_TRUE(h.advanceUntil([&] { return h.s().libraryScans().statusLine() == "Stored R0 1.2 Stored"; }, 10))
        << logText(h);
    EXPECT_TRUE(h.logged("Suppressed metadata discovery while a register write waits for the PCM's answer"));
    ASSERT_TRUE(awaitDiscovery(h)) << logText(h);
    EXPECT_TRUE(showsControlName(h, "Swell")) << logText(h);
    EXPECT_EQ(h.requestsFor(PCM91SysEx::softRowAssignmentMessageID).size(), 10u);
}

} // namespace
} // namespace ostrel
