#include "editor/preview/IRPreviewAudioFile.h"

#include "editor/preview/IRPreviewError.h"
#include "preview/PreviewTestSupport.h"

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
        EXPECT_EQ(file.read(5), stereo) << c.what;
        EXPECT_EQ(file.read(2), (Channels{{0.0f, 0.5f}, {0.75f, -0.25f}})) << c.what;
        EXPECT_EQ(file.read(99), stereo) << c.what;
    }
}

TEST(IRPreviewAudioFile, RefusesWhatItCannotDecodeWithAReasonNamingTheFile)
{
    auto unsupportedWav = previewtest::wavBytes(stereo, 48000, SampleFormat::pcm16);
    unsupportedWav[12 + 12 + 8] = 0x55; // format tag 0x55: MPEG layer 3 in a WAV
    auto noChannels = previewtest::wavBytes(stereo, 48000);
    noChannels[12 + 12 + 8 + 2] = 0;
    auto compressedAiff = previewtest::aiffBytes(stereo, 48000, SampleFormat::pcm16, "ulaw");
    auto truncated = previewtest::wavBytes(stereo, 48000);
    truncated.resize(40);
    auto noData = previewtest::wavBytes({}, 48000);
    noData.resize(noData.size() - 8);
    const std::vector<uint8_t> cases[] = {
        {}, {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0, 0, 0}, unsupportedWav, noChannels, compressedAiff, truncated, noData,
    };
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

TEST(IRPreviewAudioFile, ADataChunkLongerThanTheFileEndsWithTheFile)
{
    auto bytes = previewtest::wavBytes(stereo, 48000, SampleFormat::pcm16);
    bytes.resize(bytes.size() - 3); // half a frame and a bit of the last one go
    const auto file = IRPreviewAudioFile::fromBytes(bytes, "cut.wav");
    EXPECT_EQ(file.frameCount(), 4);
    EXPECT_EQ(file.read(10)[1], (std::vector<float>{0.75f, -0.25f, 0.125f, 0.0f}));
}

} // namespace
} // namespace ostrel
