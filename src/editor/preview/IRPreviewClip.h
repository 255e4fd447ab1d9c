#pragma once

#include "editor/preview/IRPreviewAudioFile.h"

#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace ostrel {

class IRPreviewRateConverter;

// A decoded stretch of audio: one list of samples per channel, every channel at one rate. The
// clips the preview reads and renders have two channels.
struct IRPreviewClip {
    using Channel = std::vector<float>;

    std::vector<Channel> channels;
    double sampleRate = 0;
    friend bool operator==(const IRPreviewClip&, const IRPreviewClip&) = default;

    size_t longestChannel() const;

    // Decodes an audio file into two channels at `sampleRate`: a mono file feeds both, a file of
    // more channels gives its first two. With `maxSeconds`, only that much of the file (in its own
    // frames) is read, and a file cut that way fades out over its last half second. Throws
    // IRPreviewError.
    static IRPreviewClip read(const std::filesystem::path& file, double sampleRate,
                              std::optional<double> maxSeconds = std::nullopt);

    // read() in two steps: opening reads only the file's header, so that the clip's length is
    // known while its audio is still to be decoded, on whichever thread decodes it.
    class Opened {
    public:
        // The length of every channel of the clip decode() gives.
        size_t frames() const { return clipFrames_; }
        // The clip read() gives. Throws IRPreviewError.
        IRPreviewClip decode() const;

    private:
        friend struct IRPreviewClip;
        Opened(IRPreviewAudioFile audio, double sampleRate, int64_t fileFrames);
        IRPreviewAudioFile audio_;
        double sampleRate_;
        int64_t fileFrames_; // what is decoded, of the file's own frames
        size_t clipFrames_;
        // For a file at another rate: the converter, whose filter is made on a thread of its own
        // while the first file at that rate decodes, and kept for the next.
        std::shared_ptr<const IRPreviewRateConverter> converter_;
        std::shared_future<void> bankMade_;
    };
    // Throws IRPreviewError.
    static Opened open(const std::filesystem::path& file, double sampleRate,
                       std::optional<double> maxSeconds = std::nullopt);

    // The mean of the channels (of equal length).
    static Channel monoSignal(const std::vector<Channel>& channels);
    // monoSignal() of two or more channels, their first `length` frames, written to `into`.
    static void foldToMono(const std::vector<Channel>& channels, size_t length, float* into);
    // The linear convolution of the signal with each impulse channel, by FFT, in the same order.
    // When the FFT cannot be set up, every result channel is empty.
    static std::vector<Channel> convolve(const Channel& signal, const std::vector<Channel>& impulses);
    // convolve() of the channels' monoSignal, without making the mono signal on its own.
    static std::vector<Channel> convolveMono(const std::vector<Channel>& channels, const std::vector<Channel>& impulses);
    // A linear crossfade: the dry clip times 1 - w plus the wet clip times w, w = wetMix clamped to
    // 0...1; two channels at the dry clip's rate, as long as the longer clip.
    static IRPreviewClip mix(const IRPreviewClip& dry, const IRPreviewClip& wet, double wetMix);
    // The clip with one gain for all of it, so that no sample's magnitude exceeds the ceiling.
    static IRPreviewClip limitingPeak(IRPreviewClip clip, float ceiling);
    // limitingPeak(mix(dry, wet, wetMix), ceiling), the peak found while mixing.
    static IRPreviewClip mixLimitingPeak(const IRPreviewClip& dry, const IRPreviewClip& wet, double wetMix,
                                         float ceiling);
};

} // namespace ostrel
