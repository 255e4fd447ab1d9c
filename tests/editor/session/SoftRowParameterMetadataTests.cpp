#include "ReadingTestSupport.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {
using namespace sessiontest;

EditorParameterMetadata timeEntry(int offset, std::string name, uint16_t index)
{
    EditorParameterMetadata entry;
    entry.key = {1, offset};
    entry.rowName = "Time";
    entry.parameterName = std::move(name);
    entry.maximumValue = 50;
    entry.destinationListIndex = index;
    entry.cameFromDevice = true;
    return entry;
}

// The Soft Row positions of a sound name the parameters they show: by the device's name for the
// position, else by the position itself; each parameter once, in position order.
TEST(SoftRowParameterMetadata, EachParameterComesOnceByTheDevicesNameOrItsPosition)
{
    ReadingHarness h;
    auto& s = *h.session;
    const std::vector<std::optional<uint8_t>> codes{0x10, 0x11, 255, 0xE0, std::nullopt};
    EXPECT_TRUE(s.softRowParameterMetadata(codes).empty()) << "no sound, no parameter";

    s.setEffect(VOR91Emulator::makeEffect("Hall", 2));
    s.setEditorMetadata({timeEntry(4, "Size", 0), timeEntry(9, "Decay", 1)});
    s.publishSoftRowDescriptors({{0x11, "Time Size"}}); // the device names position 0x11 after Size
    EXPECT_EQ(s.softRowParameterMetadata(codes), (std::vector<PCMParameterKey>{{1, 4}}))
        << "Size, shown in two positions, comes once";

    s.publishSoftRowDescriptors({{0x12, "Time Decay"}}); // new names: what was looked up goes
    EXPECT_EQ(s.softRowParameterMetadata(codes), (std::vector<PCMParameterKey>{{1, 4}, {1, 9}})) << "by position";
}

} // namespace
} // namespace ostrel
