/*
 * Pulls clips through a playback cursor block by block, as an audio device would, and compares the
 * samples that arrive. The cursor keeps its position between blocks, converts from the clip's rate
 * to the device's and reports the end of the clip a single time.
 */
#include "editor/preview/IRPreviewPlaybackCursor.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace ostrel {
namespace {

// Device buffers of a given channel count, silenced, written block by block.
struct Device {
    // The pointers refer to the storage of the buffers, so the buffers must keep their size after
    // construction.
    Device(int channels, int frames) : buffers(size_t(channels), std::vector<float>(size_t(frames), 0.0f))
    {
        for (auto& buffer : buffers)
            pointers.push_back(buffer.data());
    }
    // Silences the buffers before each block, so samples left from the previous block cannot pass
    // for new output. Returns the cursor's word on whether the clip ended in this block.
    bool render(IRPreviewPlaybackCursor& cursor, int frames)
    {
        for (auto& buffer : buffers)
            std::fill(buffer.begin(), buffer.end(), 0.0f);
        return cursor.render(pointers.data(), int(pointers.size()), frames);
    }
    std::vector<std::vector<float>> buffers;
    std::vector<float*> pointers;
};

TEST(IRPreviewPlaybackCursor, PlaysTheClipOnceAtTheDevicesRateAndSaysWhenItEnds)
{
    const auto clip = std::make_shared<const IRPreviewClip>(
        IRPreviewClip{{{0.1f, 0.2f, 0.3f, 0.4f, 0.5f}, {-0.1f, -0.2f, -0.3f, -0.4f, -0.5f}}, 48000});
    IRPreviewPlaybackCursor cursor(clip, 48000);
    Device device(3, 3);
    // Five frames in blocks of three: the first block leaves two, the second plays those, pads one
    // frame with silence and reports the end.
    EXPECT_FALSE(device.render(cursor, 3));
    EXPECT_EQ(device.buffers[0], (std::vector<float>{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(device.buffers[1], (std::vector<float>{-0.1f, -0.2f, -0.3f}));
    EXPECT_EQ(device.buffers[2], device.buffers[1]); // the second side feeds every further channel
    EXPECT_TRUE(device.render(cursor, 3));
    EXPECT_EQ(device.buffers[0], (std::vector<float>{0.4f, 0.5f, 0.0f}));
    EXPECT_FALSE(cursor.isPlaying());
    EXPECT_FALSE(device.render(cursor, 3)); // said once; silence after
    EXPECT_EQ(device.buffers[0], (std::vector<float>{0.0f, 0.0f, 0.0f}));
}

TEST(IRPreviewPlaybackCursor, ConvertsToTheDevicesRateAndFeedsAMonoClipToBothSides)
{
    const auto clip = std::make_shared<const IRPreviewClip>(IRPreviewClip{{{0.0f, 1.0f, 0.0f}}, 24000});
    IRPreviewPlaybackCursor cursor(clip, 48000);
    Device device(2, 6);
    // From 24000 to 48000 the cursor moves half a source frame at a time: positions 0, 0.5, 1,
    // 1.5, 2 and 2.5. Three source frames thus fill exactly six, and the end is reported in that
    // same block.
    EXPECT_TRUE(device.render(cursor, 6));
    const std::vector<float> interpolated = {0.0f, 0.5f, 1.0f, 0.5f, 0.0f, 0.0f};
    EXPECT_EQ(device.buffers[0], interpolated);
    EXPECT_EQ(device.buffers[1], interpolated);

    // The device's rate may become known only when it starts.
    IRPreviewPlaybackCursor later(clip, 0);
    // At 12000 each step is two source frames, so positions 0 and 2 are read and the peak at
    // position 1 is skipped.
    later.setDeviceRate(12000);
    Device slow(1, 2);
    EXPECT_TRUE(slow.render(later, 2));
    EXPECT_EQ(slow.buffers[0], (std::vector<float>{0.0f, 0.0f}));

    // A cursor without a clip has nothing to finish, so it must not report an end.
    IRPreviewPlaybackCursor idle;
    EXPECT_FALSE(idle.isPlaying());
    EXPECT_FALSE(device.render(idle, 6));
}

} // namespace
} // namespace ostrel
