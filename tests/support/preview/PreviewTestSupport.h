/*
 * Float samples, one vector per channel, are encoded and interleaved into a single run of bytes,
 * which the WAV, AIFF and CAF builders then wrap in their headers. The builders return the file in
 * memory, so a test can alter or cut it before one of the write helpers puts it on disk. Chunk
 * sizes are computed from the finished parts instead of being patched in afterwards, so a change
 * to a chunk's layout has to be carried into the size sums too.
 */
#pragma once

// Preview material made by the tests themselves: audio files in the formats the reader takes, and
// impulse-response folders with their index.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ostrel::previewtest {

using Channels = std::vector<std::vector<float>>;

enum class SampleFormat { pcm8, pcm16, pcm24, pcm32, float32, float64 };

inline int bytesOf(SampleFormat format)
{
    switch (format) {
    case SampleFormat::pcm8: return 1;
    case SampleFormat::pcm16: return 2;
    case SampleFormat::pcm24: return 3;
    case SampleFormat::pcm32: return 4;
    case SampleFormat::float32: return 4;
    case SampleFormat::float64: return 8;
    }
    return 2;
}

inline bool isFloat(SampleFormat format)
{
    return format == SampleFormat::float32 || format == SampleFormat::float64;
}

class Bytes {
public:
    // Reads exactly four characters, so a shorter string would be overrun.
    void tag(const char* four) { bytes.insert(bytes.end(), four, four + 4); }
    // Appends the low `count` bytes, at most 8, least significant first: le(0x0102, 2) gives 02
    // 01, where be gives 01 02.
    void le(uint64_t value, int count)
    {
        for (int i = 0; i < count; ++i)
            bytes.push_back(uint8_t(value >> (8 * i)));
    }
    void be(uint64_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i)
            bytes.push_back(uint8_t(value >> (8 * i)));
    }
    void append(const std::vector<uint8_t>& more) { bytes.insert(bytes.end(), more.begin(), more.end()); }
    std::vector<uint8_t> bytes;
};

// The encoded sample value as an unsigned integer of the format's width.
inline uint64_t encode(float value, SampleFormat format)
{
    // Full scale is a power of two, so 1.0 lies one step past the largest integer and is clamped:
    // in pcm16, 0.5 becomes 16384, 1.0 becomes 32767 and -1.0 becomes -32768, stored as 0x8000.
    // The float formats keep values beyond ±1.
    switch (format) {
    // Eight-bit samples are unsigned here with silence at 128; `interleaved` shifts them for
    // formats that want them signed.
    case SampleFormat::pcm8: return uint64_t(std::lround(std::clamp(value * 128.0 + 128.0, 0.0, 255.0)));
    case SampleFormat::pcm16:
        return uint64_t(uint16_t(int16_t(std::lround(std::clamp(value * 32768.0, -32768.0, 32767.0)))));
    case SampleFormat::pcm24:
        // The mask drops the sign extension above 24 bits: -1.0 gives 0xFF800000, then 0x800000.
        return uint64_t(uint32_t(int32_t(std::lround(std::clamp(value * 8388608.0, -8388608.0, 8388607.0)))) &
                        0xFFFFFF);
    case SampleFormat::pcm32:
        return uint64_t(uint32_t(int32_t(std::llround(std::clamp(value * 2147483648.0, -2147483648.0, 2147483647.0)))));
    case SampleFormat::float32: return std::bit_cast<uint32_t>(value);
    case SampleFormat::float64: return std::bit_cast<uint64_t>(double(value));
    }
    return 0;
}

inline std::vector<uint8_t> interleaved(const Channels& channels, SampleFormat format, bool bigEndian,
                                        bool signed8 = false)
{
    Bytes data;
    // The first channel sets the frame count, so the others must be at least as long.
    const size_t frames = channels.empty() ? 0 : channels.front().size();
    for (size_t frame = 0; frame < frames; ++frame)
        for (const auto& channel : channels) {
            auto value = encode(channel[frame], format);
            // Moves the midpoint from 128 to 0 in two's complement: 128 becomes 0x00, 0 becomes
            // 0x80 (-128) and 255 becomes 0x7F.
            if (format == SampleFormat::pcm8 && signed8)
                value = uint8_t(value - 128);
            bigEndian ? data.be(value, bytesOf(format)) : data.le(value, bytesOf(format));
        }
    return data.bytes;
}

inline std::vector<uint8_t> wavBytes(const Channels& channels, double rate, SampleFormat format = SampleFormat::pcm16,
                                     bool extensible = false)
{
    const auto data = interleaved(channels, format, false);
    const int bytes = bytesOf(format);
    const auto count = uint16_t(channels.size());
    // Format tag 3 is IEEE float, 1 is integer PCM.
    const uint16_t tag = isFloat(format) ? 3 : 1;
    Bytes fmt;
    fmt.le(extensible ? 0xFFFE : tag, 2);
    fmt.le(count, 2);
    fmt.le(uint32_t(rate), 4);
    fmt.le(uint32_t(rate) * count * bytes, 4);
    fmt.le(count * bytes, 2);
    fmt.le(bytes * 8, 2);
    if (extensible) {
        // The extension's 22 bytes are the valid bits (2), a channel mask of 0 (4) and the
        // sub-format GUID (16). The GUID begins with the ordinary format tag, so the real encoding
        // is still found behind 0xFFFE.
        fmt.le(22, 2);
        fmt.le(bytes * 8, 2);
        fmt.le(0, 4);
        fmt.le(tag, 2);
        fmt.append({0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71});
    }
    Bytes file;
    file.tag("RIFF");
    // Counts everything after this field: "WAVE", the fmt chunk, the data chunk with its pad byte,
    // and 12 bytes of LIST. Three mono pcm8 frames give 4 + 24 + 12 + 12 = 52, in a file of 60
    // bytes.
    file.le(4 + 8 + fmt.bytes.size() + 8 + data.size() + (data.size() & 1) + 12, 4);
    file.tag("WAVE");
    file.tag("LIST"); // a chunk the reader has to step over
    file.le(4, 4);
    file.tag("INFO");
    file.tag("fmt ");
    file.le(fmt.bytes.size(), 4);
    file.append(fmt.bytes);
    file.tag("data");
    file.le(data.size(), 4);
    file.append(data);
    // RIFF chunks start on even offsets; the pad byte counts in the RIFF size but not in the data
    // chunk's own.
    if (data.size() & 1)
        file.bytes.push_back(0);
    return file.bytes;
}

// 80-bit extended float of a whole rate.
inline void extended(Bytes& out, double rate)
{
    // The format stores its leading 1 bit explicitly and biases the exponent by 16383. For 44100,
    // frexp gives exponent 16, so the fields are 16398 (0x400E) and 0xAC44000000000000.
    int exponent = 0;
    const double mantissa = std::frexp(rate, &exponent); // rate = mantissa × 2^exponent, 0.5 ≤ mantissa < 1
    out.be(uint64_t(16383 + exponent - 1), 2);
    out.be(uint64_t(std::ldexp(mantissa, 64)), 8);
}

// AIFF, or AIFF-C with `compression` ("NONE", "sowt", "fl32", "fl64").
inline std::vector<uint8_t> aiffBytes(const Channels& channels, double rate, SampleFormat format,
                                      const char* compression = nullptr)
{
    // "sowt" marks little-endian samples; the header fields stay big-endian. The tag converts
    // nothing, so `format` must match it, for example float32 with "fl32".
    const bool little = compression && std::string(compression) == "sowt";
    const auto data = interleaved(channels, format, !little, true);
    Bytes common;
    common.be(channels.size(), 2);
    common.be(channels.empty() ? 0 : channels.front().size(), 4);
    common.be(bytesOf(format) * 8, 2);
    extended(common, rate);
    if (compression) {
        common.tag(compression);
        common.append({0}); // an empty Pascal-string name, padded
        common.append({0});
    }
    Bytes file;
    file.tag("FORM");
    file.be(4 + 8 + common.bytes.size() + 8 + 8 + data.size(), 4);
    file.tag(compression ? "AIFC" : "AIFF");
    file.tag("COMM");
    file.be(common.bytes.size(), 4);
    file.append(common.bytes);
    file.tag("SSND");
    file.be(8 + data.size(), 4);
    // Offset and block size, both 0: the samples follow at once. These 8 bytes are part of the
    // SSND size.
    file.be(0, 4);
    file.be(0, 4);
    file.append(data);
    return file.bytes;
}

inline std::vector<uint8_t> cafBytes(const Channels& channels, double rate, SampleFormat format, bool littleEndian)
{
    // `littleEndian` affects only the samples and flag 2 below; the header fields are big-endian
    // either way.
    const auto data = interleaved(channels, format, !littleEndian);
    Bytes file;
    file.tag("caff");
    file.be(1, 2);
    file.be(0, 2);
    file.tag("desc");
    file.be(32, 8);
    file.be(std::bit_cast<uint64_t>(rate), 8);
    file.tag("lpcm");
    file.be((isFloat(format) ? 1 : 0) | (littleEndian ? 2 : 0), 4);
    file.be(bytesOf(format) * channels.size(), 4);
    file.be(1, 4);
    file.be(channels.size(), 4);
    file.be(bytesOf(format) * 8, 4);
    file.tag("data");
    // The size includes the 4-byte edit count written next.
    file.be(4 + data.size(), 8);
    file.be(0, 4);
    file.append(data);
    return file.bytes;
}

inline void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline void writeText(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline void writeWav(const std::filesystem::path& path, const Channels& channels, double rate,
                     SampleFormat format = SampleFormat::float32)
{
    // The float32 default stores the samples bit for bit, without the rounding and clamping of the
    // PCM formats.
    writeBytes(path, wavBytes(channels, rate, format));
}

// A preset object of an index, with every required key.
inline nlohmann::json indexPreset(int64_t bank, int64_t program, const std::string& name, const std::string& file)
{
    // Each inner pair starts with a string, which is what makes nlohmann::json build an object
    // here and not an array.
    return {{"bank", bank}, {"program", program},  {"name", name}, {"algorithm", "Concert Hall"},
            {"file", file}, {"lengthSeconds", 2.5}};
}

} // namespace ostrel::previewtest
