#include "editor/preview/IRPreviewBuffers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace ostrel {
namespace {

// A length no other test's buffers share, so that the kept buffer found is this test's own.
constexpr size_t frames = 100003;

size_t nonZero(const std::vector<float>& channel)
{
    return size_t(std::count_if(channel.begin(), channel.end(), [](float v) { return v != 0.0f; }));
}

// A buffer a finished clip gave back serves the next render, and never with the old render's samples in it.
TEST(IRPreviewBuffers, AReusedBufferHoldsZerosOrExactlyWhatIsCopiedIntoIt)
{
    auto first = IRPreviewBuffers::take(frames);
    ASSERT_EQ(first.size(), frames);
    EXPECT_EQ(nonZero(first), 0u);
    std::fill(first.begin(), first.end(), 7.0f);
    const float* memory = first.data();
    IRPreviewBuffers::give(std::move(first));

    auto zeros = IRPreviewBuffers::take(frames - 10);
    EXPECT_EQ(zeros.data(), memory);
    EXPECT_EQ(zeros.size(), frames - 10);
    EXPECT_EQ(nonZero(zeros), 0u);
    std::fill(zeros.begin(), zeros.end(), 7.0f);
    IRPreviewBuffers::give(std::move(zeros));

    std::vector<float> source(frames - 20);
    std::iota(source.begin(), source.end(), 1.0f);
    auto copy = IRPreviewBuffers::copyOf(source.data(), source.data() + source.size());
    EXPECT_EQ(copy.data(), memory);
    EXPECT_EQ(copy, source);

    // A shared clip gives its channels back when its last owner lets go.
    IRPreviewClip clip;
    clip.channels.push_back(std::move(copy));
    auto shared = IRPreviewBuffers::share(std::move(clip));
    auto owner = shared;
    shared.reset();
    EXPECT_NE(IRPreviewBuffers::take(frames).data(), memory); // still owned
    owner.reset();
    const auto after = IRPreviewBuffers::take(frames);
    EXPECT_EQ(after.data(), memory);
    EXPECT_EQ(nonZero(after), 0u);
}

// A buffer the caller writes over whole is reused without being zeroed first; what the old clip
// did not reach still reads as zeros.
TEST(IRPreviewBuffers, ABufferToBeWrittenOverIsReusedAtTheLengthAskedFor)
{
    auto first = IRPreviewBuffers::take(frames + 1000);
    const float* memory = first.data();
    first.resize(frames);
    std::fill(first.begin(), first.end(), 7.0f);
    IRPreviewBuffers::give(std::move(first));

    auto longer = IRPreviewBuffers::overwritten(frames + 500);
    EXPECT_EQ(longer.data(), memory);
    ASSERT_EQ(longer.size(), frames + 500);
    EXPECT_EQ(std::count(longer.begin(), longer.end(), 7.0f), std::ptrdiff_t(frames));
    EXPECT_EQ(nonZero({longer.begin() + frames, longer.end()}), 0u);
    IRPreviewBuffers::give(std::move(longer));

    // And shorter than the old contents: cut to the length asked for.
    const auto shorter = IRPreviewBuffers::overwritten(frames - 10);
    EXPECT_EQ(shorter.data(), memory);
    EXPECT_EQ(shorter.size(), frames - 10);
}

// A buffer far larger than asked for stays for a request of its size.
TEST(IRPreviewBuffers, ASmallRequestDoesNotTakeAFarLargerBuffer)
{
    auto large = IRPreviewBuffers::take(4 * frames + 1);
    const float* memory = large.data();
    IRPreviewBuffers::give(std::move(large));
    EXPECT_NE(IRPreviewBuffers::take(frames + 1).data(), memory);
    EXPECT_EQ(IRPreviewBuffers::take(4 * frames + 1).data(), memory);
}

} // namespace
} // namespace ostrel
