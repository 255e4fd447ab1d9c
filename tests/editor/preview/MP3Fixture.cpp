/*
 * Builds audio for the preview tests in memory: an MP3 encoded by LAME from float channels, and a
 * sine to feed it. The encoder's steps depend on their order: parameters, samples, flush, and last
 * the tag, which is known only once everything is encoded. Each failure that is checked throws, so
 * a test never goes on with a half-made file.
 */
#include "MP3Fixture.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>

#include <lame/lame.h>

namespace ostrel::previewtest {

// Needs at least one channel, and a second one no shorter than the first, whose length sets the
// frame count.
std::vector<uint8_t> mp3Bytes(const Channels& channels, int rate)
{
    // The deleter closes the encoder on the throwing paths too.
    const std::unique_ptr<lame_global_flags, int (*)(lame_global_flags*)> lame(lame_init(), lame_close);
    lame_set_in_samplerate(lame.get(), rate);
    lame_set_out_samplerate(lame.get(), rate);
    lame_set_num_channels(lame.get(), int(channels.size()));
    lame_set_mode(lame.get(), channels.size() == 1 ? MONO : STEREO);
    lame_set_brate(lame.get(), 192);
    lame_set_bWriteVbrTag(lame.get(), 1);
    if (lame_init_params(lame.get()) < 0)
        throw std::runtime_error("LAME refused the parameters");

    const auto frames = channels.front().size();
    // LAME's worst case is 1.25 bytes a frame plus 7200; the other 8192 leave room for the flush.
    // 8820 frames give 11025 + 7200 + 8192 = 26417 bytes.
    std::vector<uint8_t> out(frames * 5 / 4 + 7200 + 8192);
    const float* right = channels.size() > 1 ? channels[1].data() : channels[0].data();
    // LAME takes float samples at ±32768 for full scale.
    std::vector<float> left(channels[0].begin(), channels[0].end());
    std::vector<float> second(right, right + frames);
    for (auto* channel : {&left, &second})
        for (float& sample : *channel)
            sample *= 32768.0f;
    int size = lame_encode_buffer_float(lame.get(), left.data(), second.data(), int(frames), out.data(), int(out.size()));
    if (size < 0)
        throw std::runtime_error("LAME could not encode");
    const int flushed = lame_encode_flush(lame.get(), out.data() + size, int(out.size()) - size);
    if (flushed < 0)
        throw std::runtime_error("LAME could not flush");
    out.resize(size_t(size + flushed));
    // The first frame was left free for the tag that counts the frames.
    uint8_t tag[2880];
    const size_t tagSize = lame_get_lametag_frame(lame.get(), tag, sizeof tag);
    if (tagSize == 0 || tagSize > out.size())
        throw std::runtime_error("LAME wrote no tag");
    std::copy(tag, tag + tagSize, out.begin());
    return out;
}

std::vector<float> sine(double hz, double level, int rate, double seconds)
{
    // Rounded, so that a product just below a whole number does not lose a frame.
    std::vector<float> out(size_t(std::lround(seconds * rate)));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = float(level * std::sin(2 * std::numbers::pi * hz * double(i) / rate));
    return out;
}

} // namespace ostrel::previewtest
