/*
 * Reads audio files into two-channel clips at a requested rate, and folds, mixes and limits clips.
 * open() checks the rate and fixes how many of the file's frames count; its Opened picks up a rate
 * converter when the rates differ, and decode() produces the samples and fades a shortened file.
 * Converters come from one mutex-guarded list, possibly with their filter still in the making, so
 * its future is waited on before converting. Mixing works side by side and yields each side's
 * peak, from which one gain for the whole clip follows.
 */
#include "editor/preview/IRPreviewClip.h"

#include "editor/preview/IRPreviewAudioFile.h"
#include "editor/preview/IRPreviewBuffers.h"
#include "editor/preview/IRPreviewChannelWork.h"
#include "editor/preview/IRPreviewError.h"
#include "editor/preview/IRPreviewMixing.h"
#include "editor/preview/IRPreviewRateConverter.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <mutex>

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
    return open(file, sampleRate, maxSeconds).decode();
}

IRPreviewClip::Opened IRPreviewClip::open(const std::filesystem::path& file, double sampleRate,
                                          std::optional<double> maxSeconds)
{
    // NaN passes both range comparisons, so isfinite has to be the one to reject it.
    if (!std::isfinite(sampleRate) || sampleRate < 1 || sampleRate > 1.0e7)
        throw IRPreviewError("The preview's sample rate is not valid.");
    auto audio = IRPreviewAudioFile::open(file);
    int64_t frames = audio.frameCount();
    // At 44100 Hz a limit of 2.5 seconds gives 110250 frames; a negative limit clamps to none, and
    // one beyond the file's end leaves its whole length.
    if (maxSeconds) {
        // The limit counts the file's own frames, truncated to 32 bits.
        const double limit =
            std::clamp(std::trunc(audio.sampleRate() * *maxSeconds), 0.0, double(IRPreviewAudioFile::maximumFrames));
        frames = std::min(frames, int64_t(limit));
    }
    return Opened(std::move(audio), sampleRate, frames);
}

namespace {

// The converters of the last few pairs of rates, each with the making of its filter: a user's
// samples come at a handful of rates, and every preview of one at the same rate uses the same
// filter. The first preview at a pair of rates makes it on a thread of its own while its file decodes.
struct KeptConverter {
    double from = 0, to = 0;
    std::shared_ptr<IRPreviewRateConverter> converter;
    // Shared, as several clips may wait on it; get() also rethrows whatever making the filter
    // threw.
    std::shared_future<void> bankMade;
};

KeptConverter keptConverter(double from, double to)
{
    constexpr size_t mostKept = 4;
    static std::mutex mutex;
    // Never destroyed: previews may still run on other threads as the program ends.
    static auto& kept = *new std::vector<KeptConverter>;
    // Held through both the search and the insertion, so that two clips opened at once at the same
    // rates get one converter and one filter thread.
    const std::lock_guard lock(mutex);
    const auto found =
        std::find_if(kept.begin(), kept.end(), [&](const auto& k) { return k.from == from && k.to == to; });
    if (found != kept.end()) {
        auto converter = *found;
        kept.erase(found);
        kept.push_back(converter); // the most recently used last
        return converter;
    }
    KeptConverter made{from, to,
                       std::make_shared<IRPreviewRateConverter>(from, to, IRPreviewRateConverter::WithoutBank{}), {}};
    // The lambda owns a reference to the converter, which therefore outlives the work even if the
    // list drops it meanwhile.
    made.bankMade = std::async(std::launch::async, [converter = made.converter] { converter->makeBank(); }).share();
    // The front is the least recently used: with A, B, C, D kept, asking for A gives B, C, D, A,
    // and a new pair then drops B. Clips already opened hold their own reference to a dropped
    // converter.
    if (kept.size() == mostKept)
        kept.erase(kept.begin());
    kept.push_back(made);
    return made;
}

} // namespace

IRPreviewClip::Opened::Opened(IRPreviewAudioFile audio, double sampleRate, int64_t fileFrames)
    : audio_(std::move(audio)), sampleRate_(sampleRate), fileFrames_(fileFrames),
      clipFrames_(audio_.sampleRate() == sampleRate
                      ? size_t(fileFrames)
                      : IRPreviewRateConverter::outputFrames(audio_.sampleRate(), sampleRate, size_t(fileFrames)))
{
    // Equal rates leave converter_ null, which decode() takes to mean that the samples are used as
    // they are.
    if (audio_.sampleRate() != sampleRate) {
        auto kept = keptConverter(audio_.sampleRate(), sampleRate);
        converter_ = std::move(kept.converter);
        bankMade_ = std::move(kept.bankMade);
    }
}

IRPreviewClip IRPreviewClip::Opened::decode() const
{
    const int64_t frames = fileFrames_;
    IRPreviewClip clip;
    clip.sampleRate = sampleRate_;
    // Each part's thread waits on a copy of its own.
    const auto bankMade = [this] { std::shared_future<void>(bankMade_).get(); };
    // This way spares the decoded copy of the file, but converts every channel it reads, hence the
    // limit of two. Everything else, equal rates included, takes the other branch.
    if (converter_ && audio_.readsInto() && audio_.channelCount() <= 2 &&
        converter_->convertsReading(size_t(frames))) {
        // Decoded straight into the converter's rows, a part of the file on each of its threads.
        const auto& audio = audio_;
        clip.channels = converter_->convertReading(
            size_t(audio.channelCount()), size_t(frames),
            [&audio](size_t from, size_t to, float* const* into, size_t stride) {
                audio.readInto(from, to, {into, size_t(audio.channelCount())}, stride);
            },
            bankMade);
        // One channel feeds both sides.
        if (clip.channels.size() == 1)
            clip.channels.push_back(IRPreviewBuffers::copyOf(clip.channels[0].data(),
                                                             clip.channels[0].data() + clip.channels[0].size()));
    } else {
        auto decoded = audio_.read(frames);
        // One channel feeds both sides; of more, the first two are the stereo pair.
        decoded.resize(2, decoded.front());
        if (!converter_) {
            clip.channels = std::move(decoded);
        } else {
            // Waited for only after the read, so that a filter being made for the first time
            // overlaps the decoding.
            bankMade();
            clip.channels = converter_->convert(decoded);
            IRPreviewBuffers::give(std::move(decoded));
        }
    }

    if (frames < audio_.frameCount()) {
        const double sampleRate = sampleRate_;
        // At 48000 Hz the fade covers 24000 samples: the first keeps gain 1, the one 12000 later
        // gets 0.5, the last 1/24000. A shorter clip fades over its whole length. With a length of
        // zero the inner loop has nothing to visit, so nothing is divided by it.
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
    // The shortest channel sets the length, so foldToMono() reads past no channel's end; it writes
    // all `length` values, so the buffer need not be zeroed.
    size_t length = channels.front().size();
    for (const auto& channel : channels)
        length = std::min(length, channel.size());
    Channel mono = IRPreviewBuffers::overwritten(length);
    foldToMono(channels, length, mono.data());
    return mono;
}

namespace IRPreviewMixing {

Gains gains(double wetMix)
{
    // Ordered so that NaN fails both comparisons and gives 0, all dry. A wetMix of 0.35 gives
    // gains of 0.65 and 0.35.
    const float w = wetMix >= 1.0 ? 1.0f : wetMix > 0.0 ? float(wetMix) : 0.0f;
    return {1.0f - w, w};
}

// Mixes the stretch both inputs cover, then scales the longer one's tail by its own gain. With 5
// samples in `a` and 3 in `b`, 0 to 2 are mixed, the wet tail is an empty range, and 3 and 4 are
// dry only. `out` needs room for the longer input, `wetCopy`, when given, for bLength samples.
float mixSide(float* out, const float* a, size_t aLength, const float* b, size_t bLength, Gains gains,
              float* wetCopy)
{
    const float g = gains.dry, w = gains.wet;
    const size_t both = std::min(aLength, bLength);
    // The peak is taken as the values are written: a second pass would read them all again.
    float peak = 0.0f;
    const auto write = [&](size_t from, size_t to, const auto& value) {
        for (size_t i = from; i < to; ++i) {
            out[i] = value(i);
            peak = std::max(peak, std::fabs(out[i]));
        }
    };
    if (wetCopy) {
        write(0, both, [&](size_t i) {
            const float wet = b[i];
            wetCopy[i] = wet;
            return a[i] * g + wet * w;
        });
        write(both, bLength, [&](size_t i) {
            const float wet = b[i];
            wetCopy[i] = wet;
            return wet * w;
        });
    } else {
        write(0, both, [&](size_t i) { return a[i] * g + b[i] * w; });
        write(both, bLength, [&](size_t i) { return b[i] * w; });
    }
    write(both, aLength, [&](size_t i) { return a[i] * g; });
    return peak;
}

IRPreviewClip limitedTo(IRPreviewClip clip, const std::vector<float>& peaks, float ceiling)
{
    const float peak = peaks.empty() ? 0.0f : *std::max_element(peaks.begin(), peaks.end());
    if (peak <= ceiling)
        return clip;
    const float gain = ceiling / peak;
    forEachChannel(clip.channels.size(), clip.longestChannel(), [&](size_t c) {
        for (auto& value : clip.channels[c])
            value *= gain;
    });
    return clip;
}

} // namespace IRPreviewMixing

namespace {

// The mix of mix(); with `peaks`, each side's largest magnitude is taken in the same pass.
IRPreviewClip mixed(const IRPreviewClip& dry, const IRPreviewClip& wet, double wetMix, std::vector<float>* peaks)
{
    using Channel = IRPreviewClip::Channel;
    const auto gains = IRPreviewMixing::gains(wetMix);
    const size_t length = std::max(dry.longestChannel(), wet.longestChannel());
    IRPreviewClip out;
    out.sampleRate = dry.sampleRate;
    // Static, as side() returns a reference to it for a clip without channels.
    static const Channel none;
    const auto side = [](const IRPreviewClip& clip, size_t c) -> const Channel& {
        // A clip of one channel serves both sides: c = 1 is brought down to 0.
        return clip.channels.empty() ? none : clip.channels[std::min(c, clip.channels.size() - 1)];
    };
    // Sized, like `peaks`, before the work is split, so that each side writes only its own element
    // and no lock is needed.
    out.channels.resize(2);
    if (peaks)
        peaks->assign(2, 0.0f);
    forEachChannel(2, length, [&](size_t c) {
        const Channel& a = side(dry, c);
        const Channel& b = side(wet, c);
        // Zeros where neither side sounds: the other channel may be longer.
        Channel channel = std::max(a.size(), b.size()) == length ? IRPreviewBuffers::overwritten(length)
                                                                 : IRPreviewBuffers::take(length);
        const float peak = IRPreviewMixing::mixSide(channel.data(), a.data(), a.size(), b.data(), b.size(), gains);
        if (peaks)
            (*peaks)[c] = peak;
        out.channels[c] = std::move(channel);
    });
    return out;
}

} // namespace

IRPreviewClip IRPreviewClip::mix(const IRPreviewClip& dry, const IRPreviewClip& wet, double wetMix)
{
    return mixed(dry, wet, wetMix, nullptr);
}

IRPreviewClip IRPreviewClip::limitingPeak(IRPreviewClip clip, float ceiling)
{
    const size_t count = clip.channels.size();
    std::vector<float> peaks(count, 0.0f);
    forEachChannel(count, clip.longestChannel(), [&](size_t c) {
        float peak = 0.0f;
        for (const float value : clip.channels[c])
            peak = std::max(peak, std::fabs(value));
        peaks[c] = peak;
    });
    return IRPreviewMixing::limitedTo(std::move(clip), peaks, ceiling);
}

IRPreviewClip IRPreviewClip::mixLimitingPeak(const IRPreviewClip& dry, const IRPreviewClip& wet, double wetMix,
                                             float ceiling)
{
    // Measured during the mix, so the samples are gone over again only when the peak exceeds the
    // ceiling.
    std::vector<float> peaks;
    auto clip = mixed(dry, wet, wetMix, &peaks);
    return IRPreviewMixing::limitedTo(std::move(clip), peaks, ceiling);
}

} // namespace ostrel
