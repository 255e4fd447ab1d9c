/*
 * Builds WAV, AIFF, CAF and MP3 files as bytes and checks that the reader returns their samples in
 * place, or throws an error that names the file. Uncompressed audio is compared exactly, because
 * the test values fit every encoding they are written in. MP3 is lossy, so its sound is compared
 * by root mean square difference and by the shift at which it matches best. Files cut short inside
 * their audio must still give the whole frames they hold, while those with nothing to decode are
 * refused on opening.
 */
#include "editor/preview/IRPreviewAudioFile.h"

#include "MP3Fixture.h"
#include "devicemap/ScratchFolder.h"
#include "editor/preview/IRPreviewError.h"
#include "preview/PreviewTestSupport.h"

#include <cmath>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using previewtest::Channels;
using previewtest::SampleFormat;

// Values every format can hold exactly (8 bits included), left and right different.
const Channels stereo = {{0.0f, 0.5f, -0.5f, -1.0f, 0.25f}, {0.75f, -0.25f, 0.125f, 0.0f, -0.75f}};

TEST(IRPreviewAudioFile, ReadsEveryUncompressedLayoutItKnows)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        double rate;
    };
    const Case cases[] = {
        {"WAV 8-bit", previewtest::wavBytes(stereo, 22050, SampleFormat::pcm8), 22050},
        {"WAV 16-bit", previewtest::wavBytes(stereo, 44100, SampleFormat::pcm16), 44100},
        {"WAV 24-bit", previewtest::wavBytes(stereo, 48000, SampleFormat::pcm24), 48000},
        {"WAV 32-bit", previewtest::wavBytes(stereo, 96000, SampleFormat::pcm32), 96000},
        {"WAV float", previewtest::wavBytes(stereo, 48000, SampleFormat::float32), 48000},
        {"WAV double", previewtest::wavBytes(stereo, 48000, SampleFormat::float64), 48000},
        {"WAV extensible 24-bit", previewtest::wavBytes(stereo, 48000, SampleFormat::pcm24, true), 48000},
        {"WAV extensible float", previewtest::wavBytes(stereo, 48000, SampleFormat::float32, true), 48000},
        {"AIFF 8-bit", previewtest::aiffBytes(stereo, 22050, SampleFormat::pcm8), 22050},
        {"AIFF 16-bit", previewtest::aiffBytes(stereo, 44100, SampleFormat::pcm16), 44100},
        {"AIFF 24-bit", previewtest::aiffBytes(stereo, 48000, SampleFormat::pcm24), 48000},
        {"AIFF-C sowt", previewtest::aiffBytes(stereo, 44100, SampleFormat::pcm16, "sowt"), 44100},
        {"AIFF-C fl32", previewtest::aiffBytes(stereo, 48000, SampleFormat::float32, "fl32"), 48000},
        {"AIFF-C fl64", previewtest::aiffBytes(stereo, 48000, SampleFormat::float64, "fl64"), 48000},
        {"CAF 16-bit little-endian", previewtest::cafBytes(stereo, 44100, SampleFormat::pcm16, true), 44100},
        {"CAF 24-bit big-endian", previewtest::cafBytes(stereo, 48000, SampleFormat::pcm24, false), 48000},
        {"CAF float", previewtest::cafBytes(stereo, 88200, SampleFormat::float32, false), 88200},
    };
    for (const auto& c : cases) {
        const auto file = IRPreviewAudioFile::fromBytes(c.bytes, "x");
        EXPECT_EQ(file.sampleRate(), c.rate) << c.what;
        EXPECT_EQ(file.channelCount(), 2) << c.what;
        EXPECT_EQ(file.frameCount(), 5) << c.what;
        // The three reads show that a read keeps no position: each starts at frame 0, and a count
        // beyond the end is cut to the 5 frames there are.
        EXPECT_EQ(file.read(5), stereo) << c.what;
        EXPECT_EQ(file.read(2), (Channels{{0.0f, 0.5f}, {0.75f, -0.25f}})) << c.what;
        EXPECT_EQ(file.read(99), stereo) << c.what;
    }
}

TEST(IRPreviewAudioFile, RefusesWhatItCannotDecodeWithAReasonNamingTheFile)
{
    auto unsupportedWav = previewtest::wavBytes(stereo, 48000, SampleFormat::pcm16);
    // The tag sits at byte 32, after the 12-byte RIFF header, 12 more bytes and the 8-byte header
    // of the format chunk. It is little-endian, so changing the low byte is enough.
    unsupportedWav[12 + 12 + 8] = 0x55; // format tag 0x55: MPEG layer 3 in a WAV
    auto noChannels = previewtest::wavBytes(stereo, 48000);
    // The channel count follows the two-byte format tag; clearing its low byte turns 2 into 0.
    noChannels[12 + 12 + 8 + 2] = 0;
    auto compressedAiff = previewtest::aiffBytes(stereo, 48000, SampleFormat::pcm16, "ulaw");
    auto truncated = previewtest::wavBytes(stereo, 48000);
    // The format fields start at byte 32, so the file ends 8 bytes into them.
    truncated.resize(40);
    auto noData = previewtest::wavBytes({}, 48000);
    // Without samples the data chunk is only its 8-byte header, so this takes the whole chunk
    // away.
    noData.resize(noData.size() - 8);
    const std::vector<uint8_t> cases[] = {
        {}, {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0, 0, 0}, unsupportedWav, noChannels, compressedAiff, truncated, noData,
    };
    // An exception of another type would escape the catch and fail the test. Only the start of the
    // message is compared, which leaves the wording of the reason free.
    for (const auto& bytes : cases) {
        try {
            IRPreviewAudioFile::fromBytes(bytes, "Take 3.wav");
            ADD_FAILURE() << "read " << bytes.size() << " bytes";
        } catch (const IRPreviewError& error) {
            EXPECT_TRUE(std::string(error.what()).starts_with("“Take 3.wav” could not be read as audio: "))
                << error.what();
        }
    }
}

// Long enough that the file decodes in two halves at once, in three channels so that frames and
// channels cannot be confused; every value is exact in every encoding.
TEST(IRPreviewAudioFile, ALongFileReadsEveryFrameInItsPlaceInEveryEncoding)
{
    // An odd count, so two halves cannot be equal in length and a split that rounds wrongly loses
    // or repeats a frame.
    constexpr size_t frames = 300001;
    Channels channels(3, std::vector<float>(frames));
    // The numerators run from -1000 to 1000, and 1/1024 is 32 steps of a 16-bit sample, so nothing
    // is rounded. Frame 0 holds -1000, -987 and -974 in its three channels, so swapped channels
    // show. The pattern repeats only after 2001 frames, so a small displacement shows too.
    for (size_t c = 0; c < 3; ++c)
        for (size_t i = 0; i < frames; ++i)
            channels[c][i] = float(int((i * 7 + c * 13) % 2001) - 1000) / 1024.0f;
    // The pattern never reaches -1, so this marks the very last frame, and it is also the lowest
    // value an integer sample can hold.
    channels[0][frames - 1] = -1.0f;
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"WAV 16-bit", previewtest::wavBytes(channels, 48000, SampleFormat::pcm16)},
        {"WAV 24-bit", previewtest::wavBytes(channels, 48000, SampleFormat::pcm24)},
        {"WAV 32-bit", previewtest::wavBytes(channels, 48000, SampleFormat::pcm32)},
        {"WAV float", previewtest::wavBytes(channels, 48000, SampleFormat::float32)},
        {"AIFF 24-bit", previewtest::aiffBytes(channels, 48000, SampleFormat::pcm24)},
    };
    for (const auto& [what, bytes] : cases) {
        const auto file = IRPreviewAudioFile::fromBytes(bytes, "long");
        // Stops here on a wrong count, before the long channels are compared and printed.
        ASSERT_EQ(file.frameCount(), int64_t(frames)) << what;
        EXPECT_EQ(file.read(int64_t(frames)), channels) << what;
    }
}

TEST(IRPreviewAudioFile, AFloatSampleThatIsNotANumberOrInfiniteReadsAsSilence)
{
    // A NaN is unequal even to itself, so the exact comparison below can pass only if it was
    // replaced. The finite neighbours must come through unchanged.
    const float nan = std::nanf("");
    const float infinity = HUGE_VALF;
    const Channels odd = {{nan, 0.5f, infinity}, {-infinity, -0.25f, nan}};
    const Channels heard = {{0.0f, 0.5f, 0.0f}, {0.0f, -0.25f, 0.0f}};
    EXPECT_EQ(IRPreviewAudioFile::fromBytes(previewtest::wavBytes(odd, 48000, SampleFormat::float32), "x").read(3),
              heard);
    // The same values stored as big-endian floats, so that the replacement is checked for that
    // byte order too.
    EXPECT_EQ(
        IRPreviewAudioFile::fromBytes(previewtest::cafBytes(odd, 48000, SampleFormat::float32, false), "x").read(3),
        heard);
}

TEST(IRPreviewAudioFile, ADataChunkLongerThanTheFileEndsWithTheFile)
{
    auto bytes = previewtest::wavBytes(stereo, 48000, SampleFormat::pcm16);
    // A frame is 2 channels of 2 bytes. Of the 20 data bytes 17 remain, which is 4 whole frames
    // and one stray byte, while the chunk header still announces 20.
    bytes.resize(bytes.size() - 3); // half a frame and a bit of the last one go
    const auto file = IRPreviewAudioFile::fromBytes(bytes, "cut.wav");
    EXPECT_EQ(file.frameCount(), 4);
    EXPECT_EQ(file.read(10)[1], (std::vector<float>{0.75f, -0.25f, 0.125f, 0.0f}));
}

// The root of the mean square of the difference with `b` moved by `shift` frames, over the middle
// of the signal (the first and last milliseconds of an MP3 are where its filter bank starts and ends).
double rmsDifference(const std::vector<float>& a, const std::vector<float>& b, int shift = 0)
{
    // A tenth is left out at each end, which also leaves room for the shift: `b` is read at i +
    // shift, so the tenth must be at least as long as the largest shift, and `b` must reach that
    // far. `b` may be longer than `a`.
    const size_t edge = a.size() / 10;
    double sum = 0;
    for (size_t i = edge; i + edge < a.size(); ++i) {
        // The sum is formed in signed arithmetic, so that a negative shift moves backwards before
        // the index becomes unsigned again.
        const double d = double(a[i]) - double(b[size_t(int64_t(i) + shift)]);
        sum += d * d;
    }
    return std::sqrt(sum / double(a.size() - 2 * edge));
}

// The shift of `b` that matches `a` best: 0 when the encoder's delay was taken off exactly.
int bestShift(const std::vector<float>& a, const std::vector<float>& b)
{
    int best = 0;
    // Eight frames either way is well below one period of the tones used (about 67 frames at the
    // shortest), so a match one period off cannot be found. Only a strictly smaller difference
    // replaces the best, so a tie with 0 keeps 0.
    for (int shift = -8; shift <= 8; ++shift)
        if (rmsDifference(a, b, shift) < rmsDifference(a, b, best))
            best = shift;
    return best;
}

TEST(IRPreviewAudioFile, ReadsMP3FromDiskAndFromMemoryFrameForFrame)
{
    testsupport::ScratchFolder folder;
    const struct {
        const char* what;
        Channels channels;
        int rate;
    } cases[] = {
        {"stereo at 44.1 kHz", {previewtest::sine(440, 0.5, 44100, 0.5), previewtest::sine(660, 0.25, 44100, 0.5)}, 44100},
        {"mono at 22.05 kHz (MPEG-2)", {previewtest::sine(300, 0.5, 22050, 0.4)}, 22050},
    };
    for (const auto& c : cases) {
        const auto bytes = previewtest::mp3Bytes(c.channels, c.rate);
        previewtest::writeBytes(folder / "Take.mp3", bytes);
        for (const auto& file : {IRPreviewAudioFile::open(folder / "Take.mp3"), IRPreviewAudioFile::fromBytes(bytes, "x")}) {
            EXPECT_EQ(file.sampleRate(), c.rate) << c.what;
            // The loop below indexes the decoded channels by those encoded, so a wrong count has
            // to end the test here.
            ASSERT_EQ(file.channelCount(), int(c.channels.size())) << c.what;
            // The encoder's delay and padding are not frames of the file.
            EXPECT_EQ(file.frameCount(), int64_t(c.channels[0].size())) << c.what;
            const auto decoded = file.read(file.frameCount());
            // The sound comes back in place and close to what was encoded (a sine of level 0.5
            // has an RMS of 0.35).
            for (size_t channel = 0; channel < c.channels.size(); ++channel) {
                // The RMS limit alone would miss a slip of one frame: for the 440 Hz tone that is
                // a difference of only about 0.022, below 0.03.
                EXPECT_EQ(bestShift(decoded[channel], c.channels[channel]), 0) << c.what << " " << channel;
                EXPECT_LT(rmsDifference(decoded[channel], c.channels[channel]), 0.03) << c.what << " " << channel;
            }
            // A second read after the whole file was decoded must start at frame 0 again and give
            // identical samples, with nothing left over from the first pass.
            const auto start = file.read(100);
            EXPECT_EQ(start[0], std::vector<float>(decoded[0].begin(), decoded[0].begin() + 100)) << c.what;
        }
    }
}

TEST(IRPreviewAudioFile, AnMP3CutShortOrDamagedReadsWhatItHoldsOrFailsNamingTheFile)
{
    const auto whole = previewtest::mp3Bytes({previewtest::sine(440, 0.5, 44100, 0.5)}, 44100);
    // Cut in the middle of a frame: the whole frames before the cut are still the file's.
    auto cut = whole;
    cut.resize(whole.size() / 2 + 7);
    const auto file = IRPreviewAudioFile::fromBytes(cut, "Cut.mp3");
    // The whole sound has 22050 frames and about half of its bytes are left. The bounds are loose,
    // but the lower one guarantees the 4000 frames taken below.
    EXPECT_GT(file.frameCount(), 5000);
    EXPECT_LT(file.frameCount(), 22050);
    const auto decoded = file.read(file.frameCount())[0];
    // The frame count must be what the shortened data really decodes to, not the length of the
    // sound before the cut.
    ASSERT_EQ(decoded.size(), size_t(file.frameCount()));
    // What it holds is the start of the sound.
    const auto original = previewtest::sine(440, 0.5, 44100, 0.5);
    const std::vector<float> start(decoded.begin(), decoded.begin() + 4000);
    // The short piece goes first because its length sets the range compared, here frames 400 to
    // 3599.
    EXPECT_LT(rmsDifference(start, original), 0.03);

    // Only the tag, or a frame header alone.
    const std::vector<uint8_t> cases[] = {
        std::vector<uint8_t>(whole.begin(), whole.begin() + 4),
        {0xFF, 0xFB, 0x90, 0x64, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& bytes : cases) {
        try {
            // The error has to come from opening: nothing in this block reads samples, so a reader
            // that put off the failure would be reported.
            const auto damaged = IRPreviewAudioFile::fromBytes(bytes, "Take 3.mp3");
            ADD_FAILURE() << "read " << bytes.size() << " bytes as " << damaged.frameCount() << " frames";
        } catch (const IRPreviewError& error) {
            EXPECT_TRUE(std::string(error.what()).starts_with("“Take 3.mp3” could not be read as audio: "))
                << error.what();
        }
    }
}

} // namespace
} // namespace ostrel
