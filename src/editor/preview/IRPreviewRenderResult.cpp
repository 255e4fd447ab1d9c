#include "editor/preview/IRPreviewRenderResult.h"

#include "editor/preview/IRPreviewBuffers.h"
#include "editor/preview/IRPreviewChannelWork.h"
#include "editor/preview/IRPreviewConvolution.h"
#include "editor/preview/IRPreviewMixing.h"

#include <algorithm>
#include <exception>
#include <future>

namespace ostrel {

namespace {

// Of more than two response channels, the first two are the stereo pair.
IRPreviewClip stereoResponse(IRPreviewClip impulse)
{
    impulse.channels.resize(std::min<size_t>(impulse.channels.size(), 2));
    return impulse;
}

// The frames of the sample's mono fold-down: those all its channels have.
size_t monoFrames(const IRPreviewClip& sample)
{
    size_t length = sample.channels.empty() ? 0 : sample.channels.front().size();
    for (const auto& channel : sample.channels)
        length = std::min(length, channel.size());
    return length;
}

// A go-ahead one thread gives another once: no, when it ends without giving one. The other thread
// waits on its own copy of the answer, which outlives this.
class GoAhead {
public:
    ~GoAhead() { give(false); }
    std::shared_future<bool> answer() { return promise_.get_future().share(); }
    void give(bool go)
    {
        if (!given_)
            promise_.set_value(go);
        given_ = true;
    }

private:
    std::promise<bool> promise_;
    bool given_ = false;
};

// The wet signal and what is played, made side by side as each side of the convolution comes
// back: the side is copied out, mixed with the dry side and its peak taken in one pass over it.
// The second side comes back last; the thread of the first, done by then, mixes the second half
// of it.
struct MixedSides {
    IRPreviewClip wet;
    IRPreviewClip output;
    IRPreviewMixing::Gains gains;
    std::vector<float> peaks = std::vector<float>(2, 0.0f);
    const IRPreviewClip::Channel* secondDry = nullptr;
    struct Returned {
        const float* first;
        size_t frames;
    };
    std::promise<Returned> secondReturned;
    std::promise<void> secondHalfMixed;

    void make(size_t length, double wetRate, double dryRate, double wetMix)
    {
        // Moved in one by one: a list of channels in braces would copy each into fresh memory.
        const auto clipOf = [length](double rate) {
            IRPreviewClip clip;
            clip.sampleRate = rate;
            clip.channels.reserve(2);
            for (size_t c = 0; c < 2; ++c)
                clip.channels.push_back(IRPreviewBuffers::overwritten(length));
            return clip;
        };
        wet = clipOf(wetRate);
        output = clipOf(dryRate);
        gains = IRPreviewMixing::gains(wetMix);
    }
    // Frames [from, to) of side c, whose convolution is `side`; the largest magnitude written.
    float mixPart(size_t c, const IRPreviewClip::Channel& dry, const float* side, size_t from, size_t to)
    {
        const size_t dryFrames = dry.size() > from ? std::min(dry.size(), to) - from : 0;
        return IRPreviewMixing::mixSide(output.channels[c].data() + from, dryFrames > 0 ? dry.data() + from : nullptr,
                                        dryFrames, side + from, to - from, gains, wet.channels[c].data() + from);
    }
    // On the first side's thread.
    void finishFirst(IRPreviewConvolution& convolution, size_t impulseFrames, const IRPreviewClip::Channel& dry)
    {
        convolution.finish(0, impulseFrames,
                           [&](const float* side, size_t frames) { peaks[0] = mixPart(0, dry, side, 0, frames); });
        const auto second = secondReturned.get_future().get();
        const size_t half = second.frames / 2;
        const float peak = mixPart(1, *secondDry, second.first, half, second.frames);
        peaks[1] = peak; // the other half's thread takes the larger of the two only after this
        secondHalfMixed.set_value();
    }
    // On the second side's thread.
    void finishSecond(IRPreviewConvolution& convolution, size_t impulseFrames)
    {
        convolution.finish(1, impulseFrames, [&](const float* side, size_t frames) {
            secondReturned.set_value({side, frames});
            const float peak = mixPart(1, *secondDry, side, 0, frames / 2);
            // The side's buffer is read by the other thread until its half is mixed.
            secondHalfMixed.get_future().wait();
            peaks[1] = std::max(peaks[1], peak);
        });
    }
};

} // namespace

std::optional<IRPreviewRenderResult> renderPreview(const IRPreviewRenderInput& input,
                                                   const std::function<bool()>& stillWanted)
{
    IRPreviewRenderResult result;
    if (input.cachedWet) {
        result.sample = input.cachedSample ? input.cachedSample
                                           : IRPreviewBuffers::share(IRPreviewClip::read(
                                                 input.sampleFile, input.sampleRate, previewSampleSeconds));
        if (!stillWanted())
            return std::nullopt;
        result.wet = input.cachedWet;
        if (!stillWanted())
            return std::nullopt;
        result.output = IRPreviewBuffers::share(
            IRPreviewClip::mixLimitingPeak(*result.sample, *result.wet, input.wetMix, previewPeakCeiling));
        return result;
    }

    // Both headers first: their lengths give the transform's. The response then decodes on a
    // thread of its own and transforms its first side while the sample is still decoding here,
    // its second while the sample's fold-down transforms here; then that thread finishes the
    // second side of the convolution while this one finishes the first. The user waits for the
    // longer of the two reads, not for both, and no more than two transforms run at once, as in
    // the convolution's two sides. A sample that cannot be read is reported before a response
    // that cannot; a response's failure only once the sample is read and still wanted.
    std::optional<IRPreviewClip::Opened> sampleFile;
    if (!input.cachedSample)
        sampleFile = IRPreviewClip::open(input.sampleFile, input.sampleRate, previewSampleSeconds);
    const size_t signalFrames = input.cachedSample ? monoFrames(*input.cachedSample) : sampleFile->frames();
    std::optional<IRPreviewClip::Opened> responseFile;
    std::exception_ptr responseFailure;
    try {
        responseFile = IRPreviewClip::open(input.impulseResponseFile, input.sampleRate);
    } catch (...) {
        responseFailure = std::current_exception();
    }
    // What the response's thread uses is declared before it, so that it outlives the thread.
    std::optional<IRPreviewConvolution> convolution;
    if (responseFile)
        convolution.emplace(signalFrames, responseFile->frames());
    const bool early = convolution && convolution->usable();
    const size_t impulseFrames = responseFile ? responseFile->frames() : 0;
    MixedSides sides;
    std::promise<bool> firstSideTransformed;
    auto firstSide = firstSideTransformed.get_future();
    std::future<IRPreviewClip> impulseRead;
    GoAhead secondSide; // ended before the thread is waited for, so that it never waits for nothing
    if (responseFile)
        impulseRead = std::async(std::launch::async, [&, goAhead = secondSide.answer()] {
            IRPreviewClip impulse;
            try {
                impulse = stereoResponse(responseFile->decode());
            } catch (...) {
                firstSideTransformed.set_exception(std::current_exception());
                throw;
            }
            // Only sides as long as the header said fit the transform's length.
            const bool transformed = early && impulse.channels.size() == IRPreviewConvolution::slots &&
                                     std::all_of(impulse.channels.begin(), impulse.channels.end(),
                                                 [&](const auto& side) { return side.size() == impulseFrames; });
            if (transformed)
                convolution->transformImpulse(0, impulse.channels[0]);
            firstSideTransformed.set_value(transformed);
            if (!transformed)
                return impulse;
            convolution->transformImpulse(1, impulse.channels[1]);
            if (goAhead.get())
                sides.finishSecond(*convolution, impulseFrames);
            return impulse;
        });

    // The wet and mixed clips' memory, fresh pages when no kept buffer fits, is made ready meanwhile.
    std::future<void> sidesMade;
    if (early)
        sidesMade = std::async(std::launch::async, [&] {
            // At the rates the clips are read at: the wet's the response's, the mix's the sample's.
            const double dryRate = input.cachedSample ? input.cachedSample->sampleRate : input.sampleRate;
            sides.make(signalFrames + impulseFrames - 1, input.sampleRate, dryRate, input.wetMix);
        });

    result.sample = input.cachedSample ? input.cachedSample : IRPreviewBuffers::share(sampleFile->decode());
    if (!stillWanted())
        return std::nullopt;
    if (responseFailure)
        std::rethrow_exception(responseFailure);

    // Each side of the measured response hears the same mono fold-down of the sample, mixed side by
    // side with it when both of its channels are the fold-down's length.
    const auto& dry = result.sample->channels;
    const bool mixable = early && dry.size() == 2 && std::all_of(dry.begin(), dry.end(), [&](const auto& side) {
                             return side.size() == signalFrames;
                         });
    if (mixable)
        convolution->transformSignal([&](float* time) { IRPreviewClip::foldToMono(dry, signalFrames, time); });
    if (firstSide.get() && mixable) {
        sidesMade.get();
        sides.secondDry = &dry[1];
        secondSide.give(true);
        sides.finishFirst(*convolution, impulseFrames, dry[0]);
        auto impulse = impulseRead.get();
        IRPreviewBuffers::give(std::move(impulse.channels));
        result.wet = IRPreviewBuffers::share(std::move(sides.wet));
        if (!stillWanted()) {
            IRPreviewBuffers::give(std::move(sides.output.channels));
            return std::nullopt;
        }
        result.output = IRPreviewBuffers::share(
            IRPreviewMixing::limitedTo(std::move(sides.output), sides.peaks, previewPeakCeiling));
        return result;
    }

    // What the early transforms do not serve (a response too short or too long to convolve, a
    // sample whose channels differ in length): the same steps one after another.
    secondSide.give(false);
    auto impulse = impulseRead.get();
    convolution.reset();
    IRPreviewClip wet;
    wet.sampleRate = impulse.sampleRate;
    wet.channels = IRPreviewClip::convolveMono(result.sample->channels, impulse.channels);
    IRPreviewBuffers::give(std::move(impulse.channels));
    result.wet = IRPreviewBuffers::share(std::move(wet));
    if (!stillWanted())
        return std::nullopt;
    result.output = IRPreviewBuffers::share(
        IRPreviewClip::mixLimitingPeak(*result.sample, *result.wet, input.wetMix, previewPeakCeiling));
    return result;
}

} // namespace ostrel
