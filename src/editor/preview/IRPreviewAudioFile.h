#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace ostrel {

// An audio file opened for reading: WAV (PCM, float, extensible), AIFF and AIFF-C (big- and
// little-endian PCM, float), CAF (linear PCM) and MPEG audio (MP3, through libmpg123). Opening reads
// only the header (for MPEG audio, the frame headers, to count the frames exactly); every failure
// throws IRPreviewError with a description that names the file.
class IRPreviewAudioFile {
public:
    // Frames are counted in 32 bits, like the converters of the preview's reader.
    static constexpr int64_t maximumFrames = 0xFFFFFFFFLL;

    static IRPreviewAudioFile open(const std::filesystem::path& file);
    // The same reading over bytes already in memory; `name` stands for the file in descriptions.
    static IRPreviewAudioFile fromBytes(std::vector<uint8_t> bytes, std::string name);

    double sampleRate() const { return sampleRate_; }
    int channelCount() const { return channels_; }
    int64_t frameCount() const { return frames_; }

    // The first `count` frames (at most frameCount()), one list of samples per channel, full scale
    // ±1. A sample that is not a number reads as silence.
    std::vector<std::vector<float>> read(int64_t count) const;
    // Whether readInto() can decode this file's encoding (every one but MPEG audio, which decodes
    // only in order).
    bool readsInto() const;
    // Frames [from, to) (within frameCount()) as read() gives them, channel c's frame from + i
    // written to into[c][i × stride]; `into` has one destination for each of the file's channels.
    // Safe to call on several threads at once for different frames.
    void readInto(size_t from, size_t to, std::span<float* const> into, size_t stride) const;

    enum class Encoding { signedInteger, unsignedInteger, floatingPoint, mpegAudio };
    class Source;

private:
    IRPreviewAudioFile() = default;
    static IRPreviewAudioFile parse(std::shared_ptr<const Source> source);
    std::vector<std::vector<float>> readMPEGAudio(size_t frames) const;

    std::shared_ptr<const Source> source_;
    double sampleRate_ = 0;
    int channels_ = 0;
    int64_t frames_ = 0;
    int bytesPerSample_ = 0;
    Encoding encoding_ = Encoding::signedInteger;
    bool bigEndian_ = false;
    uint64_t dataOffset_ = 0;
};

} // namespace ostrel
