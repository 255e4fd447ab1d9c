#include "plugin/shared/Ostrel91PreviewPlayhead.h"
#include "plugin/shared/Ostrel91PreviewSink.h"

#include "editor/preview/IRPreviewClip.h"
#include "platform/ManualMainQueue.h"
#include "plugin/shared/Ostrel91Control.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ostrel {
namespace {

// The processor's side of a sink: what it was handed and whether its host runs audio.
struct Processor {
    int32_t processing = 1;
    std::vector<float> left, right;
    // Minus one means that start has not been called, which a count of 0 could not tell apart from
    // an empty clip.
    int32_t frames = -1;
    double rate = 0;
    int stops = 0;

    static void start(void* context, const float* l, const float* r, int32_t count, double sampleRate)
    {
        auto& p = *static_cast<Processor*>(context);
        // Both channels are copied here, so the checks do not depend on how long the sink keeps
        // its buffers alive after the call.
        p.left.assign(l, l + count);
        p.right.assign(r, r + count);
        p.frames = count;
        p.rate = sampleRate;
    }
    static void stop(void* context) { ++static_cast<Processor*>(context)->stops; }
    static int32_t isProcessing(void* context) { return static_cast<Processor*>(context)->processing; }
};

struct PreviewRouting : ::testing::Test {
    ManualMainQueue queue;
    std::shared_ptr<Ostrel91ControlCoordinator> coordinator =
        Ostrel91ControlCoordinator::create(queue, [] { return false; });
    Processor processor;
    std::vector<std::string> lines;
    std::function<void(const std::string&)> log = [this](const std::string& line) { lines.push_back(line); };

    std::shared_ptr<Ostrel91InstanceControl> driving()
    {
        auto control = std::make_shared<Ostrel91InstanceControl>();
        control->previewSink = std::make_shared<Ostrel91PreviewSink>(
            Ostrel91PreviewSink{&processor, Processor::start, Processor::stop, Processor::isProcessing});
        coordinator->registerControl(control, nullptr, false);
        // A newly registered control does not drive at once. The time has to pass before routing
        // finds it, so a test that skipped this step would still get the system output.
        queue.advance(0.6);
        return control;
    }
};

TEST_F(PreviewRouting, TheDrivingInstancePlaysThePreviewWhileItsHostRunsAudio)
{
    // The channels differ in length on purpose: three frames on the left and two on the right show
    // that the handover is cut to two.
    const IRPreviewClip stereo{{{0.1f, 0.2f, 0.3f}, {0.4f, 0.5f}}, 44100};
    EXPECT_FALSE(ostrel91RoutePreviewThroughPlugin(*coordinator, stereo, log));
    EXPECT_EQ(lines.back(), "Preview → the system's audio output: no plug-in instance controls the PCM");

    auto control = driving();
    processor.processing = 0;
    EXPECT_FALSE(ostrel91RoutePreviewThroughPlugin(*coordinator, stereo, log));
    EXPECT_EQ(lines.back(), "Preview → the system's audio output: the DAW is not running the plug-in's audio right now");
    EXPECT_EQ(processor.frames, -1);

    processor.processing = 1;
    EXPECT_TRUE(ostrel91RoutePreviewThroughPlugin(*coordinator, stereo, log));
    EXPECT_EQ(lines.back(), "Preview → the plug-in's output · 0.0 s at 44100 Hz");
    EXPECT_EQ(processor.frames, 2) << "the shorter channel";
    EXPECT_EQ(processor.left, (std::vector<float>{0.1f, 0.2f}));
    EXPECT_EQ(processor.right, (std::vector<float>{0.4f, 0.5f}));
    EXPECT_EQ(processor.rate, 44100);

    // One channel feeds both sides; no channels hands over nothing.
    ostrel91RoutePreviewThroughPlugin(*coordinator, IRPreviewClip{{std::vector<float>(48000, 0.25f)}, 48000}, log);
    EXPECT_EQ(lines.back(), "Preview → the plug-in's output · 1.0 s at 48000 Hz");
    EXPECT_EQ(processor.right, processor.left);
    // Puts the marker back, because the mono clip before it left 48000 here and a call that hands
    // over nothing could not be seen otherwise.
    processor.frames = -1;
    control->previewSink->start(IRPreviewClip{{}, 48000});
    EXPECT_EQ(processor.frames, -1);

    ostrel91StopPluginPreview(*coordinator);
    EXPECT_EQ(processor.stops, 1);
}

} // namespace
} // namespace ostrel

namespace ostrel {
namespace {

// Mixes a preview into `channels` buffers of `samples` frames filled with `base`.
std::vector<std::vector<float>> mixed(Ostrel91PreviewPlayhead& playhead, const Ostrel91Preview& preview,
                                      double hostRate, int channelCount, int samples, float base = 0)
{
    std::vector<std::vector<float>> buffers(size_t(channelCount), std::vector<float>(size_t(samples), base));
    // The pointers are collected after the outer vector has its final size; adding a buffer later
    // could move the storage they are taken from.
    std::vector<float*> pointers;
    for (auto& b : buffers)
        pointers.push_back(b.data());
    playhead.mix(preview, hostRate, pointers.data(), channelCount, samples);
    return buffers;
}

TEST(PreviewPlayhead, ThePreviewSoundsOnceAtTheHostsRateOnTopOfTheInput)
{
    // Each sample equals its own frame index, negated on the right, so an interpolated output
    // value reads directly as the playhead's position.
    Ostrel91Preview preview{{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, -1, -2, -3, -4, -5, -6, -7, -8, -9}, 44100, 1};
    Ostrel91PreviewPlayhead playhead;
    const auto out = mixed(playhead, preview, 48000, 2, 4, 0.5f);
    EXPECT_FLOAT_EQ(out[0][1], 0.5f + 0.91875f) << "0.91875 preview frames per host frame, added to the input";
    EXPECT_FLOAT_EQ(out[1][1], 0.5f - 0.91875f);
    // Four host frames at 44100 / 48000 = 0.91875 each leave the playhead at 3.675, which is where
    // the next call goes on.
    EXPECT_DOUBLE_EQ(playhead.position(), 4 * 0.91875);

    // To the end and no further: the last frame is never reached, then silence.
    const auto rest = mixed(playhead, preview, 48000, 2, 32);
    // The 32 host frames would cover 29.4 preview frames, far more than remain, so this buffer
    // holds both the tail of the preview and the silence after it.
    EXPECT_NE(rest[0][0], 0.0f);
    EXPECT_EQ(rest[0][31], 0.0f);
    EXPECT_LT(playhead.position(), 10.0);

    // A mono bus gains the mean of both sides; a new serial starts again.
    preview.serial = 2;
    // With opposite sides the mean would be zero throughout. Equal sides make it the left channel
    // itself, and at equal rates the step is one frame: 0, 1, 2.
    preview.right = preview.left;
    const auto mono = mixed(playhead, preview, 44100, 1, 3);
    EXPECT_EQ(mono[0], (std::vector<float>{0, 1, 2}));

    // A one-frame preview never sounds.
    Ostrel91PreviewPlayhead fresh;
    const auto silent = mixed(fresh, Ostrel91Preview{{1}, {1}, 48000, 3}, 48000, 2, 4);
    EXPECT_EQ(silent[0], std::vector<float>(4, 0.0f));
}

} // namespace
} // namespace ostrel
