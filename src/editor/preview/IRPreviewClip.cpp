#include "editor/preview/IRPreviewClip.h"

#include "editor/preview/IRPreviewAudioFile.h"
#include "editor/preview/IRPreviewError.h"
#include "editor/preview/IRPreviewRateConverter.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

size_t IRPreviewClip::longestChannel() const
{
    size_t longest = 0;
    for (const auto& channel : channels)
        longest = std::max(longest, channel.size());
    return longest;
}

IRPreviewClip IRPreviewClip::read(const std::filesystem::path& file, double sampleRate,
                                  std::optional<double> maxSeconds)
{
    if (!std::isfinite(sampleRate) || sampleRate < 1 || sampleRate > 1.0e7)
        throw IRPreviewError("The preview's sample rate is not valid.");
    const auto audio = IRPreviewAudioFile::open(file);
    int64_t frames = audio.frameCount();
    if (maxSeconds) {
        // The limit counts the file's own frames, truncated to 32 bits.
        const double limit =
            std::clamp(std::trunc(audio.sampleRate() * *maxSeconds), 0.0, double(IRPreviewAudioFile::maximumFrames));
        frames = std::min(frames, int64_t(limit));
    }
    auto decoded = audio.read(frames);
    // One channel feeds both sides; of more, the first two are the stereo pair.
    decoded.resize(2, decoded.front());

    IRPreviewClip clip;
    clip.sampleRate = sampleRate;
    if (audio.sampleRate() == sampleRate) {
        clip.channels = std::move(decoded);
    } else {
        const IRPreviewRateConverter converter(audio.sampleRate(), sampleRate);
        for (const auto& channel : decoded)
            clip.channels.push_back(converter.convert(channel));
    }

    if (frames < audio.frameCount()) {
        const size_t length = std::min(size_t(std::trunc(sampleRate * 0.5)), clip.longestChannel());
        for (auto& channel : clip.channels) {
            const size_t start = channel.size() - std::min(length, channel.size());
            for (size_t i = 0; start + i < channel.size(); ++i)
                channel[start + i] *= float(1.0 - double(i) / double(length));
        }
    }
    return clip;
}

IRPreviewClip::Channel IRPreviewClip::monoSignal(const std::vector<Channel>& channels)
{
    if (channels.empty())
        return {};
    if (channels.size() == 1)
        return channels.front();
    size_t length = channels.front().size();
    for (const auto& channel : channels)
        length = std::min(length, channel.size());
    Channel sum(length, 0.0f);
    for (const auto& channel : channels)
        for (size_t i = 0; i < length; ++i)
            sum[i] += channel[i];
    const float scale = 1.0f / float(channels.size());
    for (auto& value : sum)
        value *= scale;
    return sum;
}

IRPreviewClip IRPreviewClip::mix(const IRPreviewClip& dry, const IRPreviewClip& wet, double wetMix)
{
    const float w = wetMix >= 1.0 ? 1.0f : wetMix > 0.0 ? float(wetMix) : 0.0f;
    const float g = 1.0f - w;
    const size_t length = std::max(dry.longestChannel(), wet.longestChannel());
    IRPreviewClip out;
    out.sampleRate = dry.sampleRate;
    for (size_t c = 0; c < 2; ++c) {
        Channel channel(length, 0.0f);
        const auto add = [&](const IRPreviewClip& clip, float gain) {
            if (clip.channels.empty())
                return;
            const auto& source = clip.channels[std::min(c, clip.channels.size() - 1)];
            for (size_t i = 0; i < source.size(); ++i)
                channel[i] += source[i] * gain;
        };
        add(dry, g);
        add(wet, w);
        out.channels.push_back(std::move(channel));
    }
    return out;
}

IRPreviewClip IRPreviewClip::limitingPeak(IRPreviewClip clip, float ceiling)
{
    float peak = 0.0f;
    for (const auto& channel : clip.channels)
        for (const float value : channel)
            peak = std::max(peak, std::fabs(value));
    if (peak <= ceiling)
        return clip;
    const float gain = ceiling / peak;
    for (auto& channel : clip.channels)
        for (auto& value : channel)
            value *= gain;
    return clip;
}

} // namespace ostrel
