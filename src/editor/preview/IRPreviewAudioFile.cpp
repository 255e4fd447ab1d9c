/*
 * Recognises WAV, AIFF, AIFC, CAF and MPEG audio by its first bytes and decodes it to one float
 * vector per channel. Opening goes through the headers and stores a checked layout; the samples
 * are fetched later, when a read asks for them. Linear PCM is located by multiplying frame
 * numbers, while MPEG audio is decoded from the start by a decoder made once for counting and
 * again for each read. The byte source is shared, const and read at explicit offsets, which is
 * what lets two threads decode halves of one file.
 */
#include "editor/preview/IRPreviewAudioFile.h"

#include "editor/preview/IRPreviewBuffers.h"
#include "editor/preview/IRPreviewError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <future>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>

#include <fmt/format.h>
#include <mpg123.h>

namespace ostrel {

namespace fs = std::filesystem;

// Random access to the file's bytes; reads past the end come back short.
class IRPreviewAudioFile::Source {
public:
    virtual ~Source() = default;
    virtual uint64_t size() const = 0;
    // Fills `into` from `offset`; returns how many bytes were read. Throws on a read error.
    virtual size_t readAt(uint64_t offset, std::span<uint8_t> into) const = 0;
    const std::string& name() const { return name_; }

protected:
    explicit Source(std::string name) : name_(std::move(name)) {}

private:
    std::string name_;
};

namespace {

using Source = IRPreviewAudioFile::Source;
using Encoding = IRPreviewAudioFile::Encoding;

// Owns the descriptor for its whole life, so copying is deleted: a second owner would close it
// twice. pread takes its offset as an argument and leaves the descriptor's own position alone, so
// concurrent reads do not disturb each other.
class FileSource final : public Source {
public:
    FileSource(const fs::path& path, std::string name) : Source(std::move(name))
    {
        descriptor_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor_ < 0)
            throw IRPreviewError(
                fmt::format("The file “{}” could not be opened: {}.", this->name(), std::strerror(errno)));
        struct stat status {};
        // A directory can be opened for reading as well, so the type is checked here. The
        // descriptor is closed by hand because the destructor does not run when the constructor
        // throws.
        if (::fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode)) {
            ::close(descriptor_);
            throw IRPreviewError(fmt::format("“{}” is not a file.", this->name()));
        }
        // The size is taken once. If the file shrinks afterwards, reads come back short, and
        // readInto reports that.
        size_ = uint64_t(status.st_size);
    }
    ~FileSource() override { ::close(descriptor_); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    uint64_t size() const override { return size_; }
    size_t readAt(uint64_t offset, std::span<uint8_t> into) const override
    {
        size_t done = 0;
        // pread may deliver less than was asked, so the loop goes on until the buffer is full or a
        // read gives 0 at the end of the file. A call interrupted by a signal is simply repeated.
        while (done < into.size()) {
            const auto got = ::pread(descriptor_, into.data() + done, into.size() - done, off_t(offset + done));
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                throw IRPreviewError(fmt::format("“{}” could not be read: {}.", name(), std::strerror(errno)));
            }
            if (got == 0)
                break;
            done += size_t(got);
        }
        return done;
    }

private:
    int descriptor_ = -1;
    uint64_t size_ = 0;
};

class MemorySource final : public Source {
public:
    MemorySource(std::vector<uint8_t> bytes, std::string name) : Source(std::move(name)), bytes_(std::move(bytes)) {}
    uint64_t size() const override { return bytes_.size(); }
    size_t readAt(uint64_t offset, std::span<uint8_t> into) const override
    {
        // Tested before the subtraction below, which is unsigned and would wrap to a huge count
        // for an offset past the end.
        if (offset >= bytes_.size())
            return 0;
        const auto count = std::min<uint64_t>(into.size(), bytes_.size() - offset);
        std::memcpy(into.data(), bytes_.data() + offset, size_t(count));
        return size_t(count);
    }

private:
    std::vector<uint8_t> bytes_;
};

// The readers take single bytes, so they work at odd addresses and on hosts of either byte order.
// The bytes 34 12 give 0x1234 here and 0x3412 in be16.
uint32_t le16(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}
uint32_t le32(const uint8_t* p)
{
    return le16(p) | le16(p + 2) << 16;
}
uint32_t be16(const uint8_t* p)
{
    return uint32_t(p[0]) << 8 | uint32_t(p[1]);
}
uint32_t be32(const uint8_t* p)
{
    return be16(p) << 16 | be16(p + 2);
}
uint64_t be64(const uint8_t* p)
{
    return uint64_t(be32(p)) << 32 | be32(p + 4);
}
bool tagIs(const uint8_t* p, std::string_view tag)
{
    // Compares exactly four bytes, so both the pointer and the tag must have four to offer.
    return std::memcmp(p, tag.data(), 4) == 0;
}

// AIFF keeps its rate as an 80-bit extended float.
double extended80(const uint8_t* p)
{
    const int exponent = int(be16(p) & 0x7FFF);
    const uint64_t mantissa = be64(p + 2);
    if (exponent == 0 && mantissa == 0)
        return 0;
    // Infinity and NaN share this exponent. Both become NaN, which parse refuses as a sample rate.
    if (exponent == 0x7FFF)
        return NAN;
    // The exponent is biased by 16383, and the 64-bit mantissa has its point after the top bit,
    // hence the further 63. For 44100 the exponent field is 0x400E, which is 15 after the bias,
    // and the mantissa is 0xAC44 shifted up by 48 bits: 44100 × 2^48 × 2^(15 - 63) is 44100.
    const double value = std::ldexp(double(mantissa), exponent - 16383 - 63);
    return (p[0] & 0x80) ? -value : value;
}

// What a parser found, before parse checks it as a whole. The two flags exist because chunks can
// come in different orders or be absent. bytesPerSample stays 0 for MPEG audio, which has no fixed
// sample width in the file.
struct Layout {
    double sampleRate = 0;
    int channels = 0;
    int bytesPerSample = 0;
    Encoding encoding = Encoding::signedInteger;
    bool bigEndian = false;
    std::optional<uint64_t> declaredFrames; // AIFF states it beside the data
    uint64_t dataOffset = 0;
    uint64_t dataSize = 0;
    bool hasFormat = false;
    bool hasData = false;
};

// Reads header bytes and words the errors. bytes leaves a short read to the caller, while require
// turns it into a failure that names the part. It keeps a reference, so the source must outlive
// it.
class HeaderReader {
public:
    explicit HeaderReader(const Source& source) : source_(source) {}

    // Exactly `count` bytes at `offset`, or nothing when the file ends first.
    std::optional<std::vector<uint8_t>> bytes(uint64_t offset, size_t count) const
    {
        std::vector<uint8_t> buffer(count);
        if (source_.readAt(offset, buffer) != count)
            return std::nullopt;
        return buffer;
    }

    [[noreturn]] void fail(std::string_view why) const
    {
        throw IRPreviewError(fmt::format("“{}” could not be read as audio: {}.", source_.name(), why));
    }

    std::vector<uint8_t> require(uint64_t offset, size_t count, std::string_view what) const
    {
        auto buffer = bytes(offset, count);
        if (!buffer)
            fail(fmt::format("the {} ends early", what));
        return *buffer;
    }

    uint64_t size() const { return source_.size(); }

private:
    const Source& source_;
};

// The data that the file holds from `offset`, at most `declared` bytes.
uint64_t available(const HeaderReader& reader, uint64_t offset, uint64_t declared)
{
    // A header may promise more than the file has: 1000 bytes declared at offset 44 of a 544-byte
    // file give 500. The comparison comes first so that the unsigned subtraction cannot wrap.
    return offset >= reader.size() ? 0 : std::min(declared, reader.size() - offset);
}

// Walks the chunks from byte 12, behind "RIFF", the size field and "WAVE". The overall size field
// is not consulted; the walk ends when fewer than 8 bytes are left for a chunk header. Unknown
// chunks are stepped over.
void parseWave(const HeaderReader& reader, Layout& layout)
{
    uint64_t position = 12;
    while (position + 8 <= reader.size()) {
        const auto header = reader.require(position, 8, "chunk list");
        const uint64_t size = le32(header.data() + 4);
        const uint64_t body = position + 8;
        if (tagIs(header.data(), "fmt ")) {
            if (size < 16)
                reader.fail("its format chunk is too short");
            // 40 bytes cover the extensible form, whose sub-format begins at byte 24. A longer
            // chunk is not read further, and its remaining bytes are skipped with the chunk.
            const auto format = reader.require(body, size_t(std::min<uint64_t>(size, 40)), "format chunk");
            uint32_t tag = le16(format.data());
            if (tag == 0xFFFE && format.size() >= 26)
                tag = le16(format.data() + 24); // the sub-format's first two bytes
            const int bits = int(le16(format.data() + 14));
            // WAV stores 8-bit samples unsigned and wider ones signed, so the width alone chooses
            // the integer encoding.
            if (tag == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32))
                layout.encoding = bits == 8 ? Encoding::unsignedInteger : Encoding::signedInteger;
            else if (tag == 3 && (bits == 32 || bits == 64))
                layout.encoding = Encoding::floatingPoint;
            else
                reader.fail(fmt::format("its encoding (format {}, {} bits) is not supported", tag, bits));
            layout.channels = int(le16(format.data() + 2));
            layout.sampleRate = double(le32(format.data() + 4));
            layout.bytesPerSample = bits / 8;
            layout.hasFormat = true;
        } else if (tagIs(header.data(), "data")) {
            layout.dataOffset = body;
            layout.dataSize = available(reader, body, size);
            layout.hasData = true;
            // With the format known there is nothing left to look for. When the data came first,
            // the walk goes on to find the format behind it.
            if (layout.hasFormat)
                return;
        }
        // Chunks are padded to an even length that the size does not include: a chunk of 5 bytes
        // takes up 6. Without this, the walk would read the following headers one byte off.
        position = body + size + (size & 1);
    }
}

// Walks to the last chunk without an early return, since the common chunk may stand before or
// after the sound data. Big-endian is the starting point, and the "sowt" kind switches it to
// little-endian.
void parseAiff(const HeaderReader& reader, Layout& layout, bool compressed)
{
    layout.bigEndian = true;
    uint64_t position = 12;
    while (position + 8 <= reader.size()) {
        const auto header = reader.require(position, 8, "chunk list");
        const uint64_t size = be32(header.data() + 4);
        const uint64_t body = position + 8;
        if (tagIs(header.data(), "COMM")) {
            if (size < 18 || (compressed && size < 22))
                reader.fail("its common chunk is too short");
            const auto common = reader.require(body, compressed ? 22 : 18, "common chunk");
            layout.channels = int(be16(common.data()));
            layout.declaredFrames = be32(common.data() + 2);
            const int bits = int(be16(common.data() + 6));
            layout.sampleRate = extended80(common.data() + 8);
            layout.encoding = Encoding::signedInteger;
            // 12-bit samples give (12 + 7) / 8 = 2 bytes and are then decoded like 16-bit ones.
            // That keeps the level right because the value sits in the upper bits.
            layout.bytesPerSample = (bits + 7) / 8; // narrower samples are left-justified
            const std::string_view kind = compressed
                                              ? std::string_view(reinterpret_cast<const char*>(common.data() + 18), 4)
                                              : std::string_view("NONE");
            if (kind == "sowt")
                layout.bigEndian = false;
            else if (kind == "fl32" || kind == "FL32" || kind == "fl64" || kind == "FL64") {
                layout.encoding = Encoding::floatingPoint;
                layout.bytesPerSample = kind.substr(2) == "32" ? 4 : 8;
            } else if (kind != "NONE" && kind != "twos")
                reader.fail(fmt::format("its compression “{}” is not supported", kind));
            // Comes after the compression kind because the float kinds set their own width and do
            // not use the bits field.
            if (layout.encoding != Encoding::floatingPoint && (bits < 1 || bits > 32))
                reader.fail(fmt::format("its sample size ({} bits) is not supported", bits));
            layout.hasFormat = true;
        } else if (tagIs(header.data(), "SSND")) {
            if (size < 8)
                reader.fail("its sound chunk is too short");
            const auto sound = reader.require(body, 8, "sound chunk");
            // The sound chunk opens with two 4-byte fields, an offset and a block size, and the
            // offset moves the first sample further back. A chunk of 4008 bytes with offset 0
            // holds 4000 bytes of audio. A skip larger than the chunk counts as no data instead of
            // wrapping in the subtraction.
            const uint64_t skip = 8 + uint64_t(be32(sound.data()));
            layout.dataOffset = body + skip;
            layout.dataSize = size < skip ? 0 : available(reader, body + skip, size - skip);
            layout.hasData = true;
        }
        position = body + size + (size & 1);
    }
}

// The file header takes 8 bytes, and each chunk header 12: a tag and a signed 64-bit size. Chunks
// are not padded here, unlike in WAV and AIFF.
void parseCaf(const HeaderReader& reader, Layout& layout)
{
    uint64_t position = 8;
    while (position + 12 <= reader.size()) {
        const auto header = reader.require(position, 12, "chunk list");
        const int64_t size = int64_t(be64(header.data() + 4));
        const uint64_t body = position + 12;
        if (tagIs(header.data(), "desc")) {
            const auto description = reader.require(body, 32, "description chunk");
            uint64_t rateBits = be64(description.data());
            layout.sampleRate = std::bit_cast<double>(rateBits);
            if (!tagIs(description.data() + 8, "lpcm"))
                reader.fail("only linear PCM is supported in CAF files");
            const uint32_t flags = be32(description.data() + 12);
            const uint32_t framesPerPacket = be32(description.data() + 20);
            const uint32_t channels = be32(description.data() + 24);
            const uint32_t bits = be32(description.data() + 28);
            const bool floating = flags & 1;
            // Bit 0 of the flags marks floating point and bit 1 little-endian samples, so a clear
            // bit 1 means big-endian.
            layout.bigEndian = !(flags & 2);
            layout.encoding = floating ? Encoding::floatingPoint : Encoding::signedInteger;
            const bool supported =
                floating ? (bits == 32 || bits == 64) : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            if (!supported || framesPerPacket != 1 || channels > 0xFFFF)
                reader.fail(fmt::format("its encoding ({} bits) is not supported", bits));
            layout.channels = int(channels);
            layout.bytesPerSample = int(bits / 8);
            layout.hasFormat = true;
        } else if (tagIs(header.data(), "data")) {
            // Size -1: the data runs to the end of the file (a recording that was never closed).
            const uint64_t start = body + 4;
            layout.dataOffset = start;
            // The data chunk starts with a 4-byte edit count that is not audio, so a size of 1004
            // leaves 1000 bytes. A size below 4 has no room for audio and gives 0.
            layout.dataSize = size < 0   ? available(reader, start, UINT64_MAX)
                              : size < 4 ? 0
                                         : available(reader, start, uint64_t(size) - 4);
            layout.hasData = true;
        }
        // Ends the walk at a chunk that is open-ended or reaches past the file. It also keeps the
        // addition below from wrapping, since the size is 64 bits wide and comes from the file.
        // The loop condition has already made sure that body is not beyond the end.
        if (size < 0 || uint64_t(size) > reader.size() - body)
            return;
        position = body + uint64_t(size);
    }
}

// MPEG audio starts with an ID3v2 tag or a frame header: eleven sync bits, then a version, layer,
// bit rate and sample rate that exist. A stricter start than libmpg123's own search for a frame,
// which would find "audio" in almost any file.
bool startsLikeMPEGAudio(const std::vector<uint8_t>& head)
{
    if (head.size() >= 3 && head[0] == 'I' && head[1] == 'D' && head[2] == '3')
        return true;
    // The bytes FF FB 90 pass: the sync bits are set, the version bits are 3, the layer bits 1,
    // the bit rate index 9 and the sample rate index 0. The values excluded are the reserved
    // version and layer and the invalid rate indexes.
    return head.size() >= 3 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0 && ((head[1] >> 3) & 3) != 1 &&
           ((head[1] >> 1) & 3) != 0 && (head[2] >> 4) != 15 && ((head[2] >> 2) & 3) != 3;
}

// libmpg123 reads through these callbacks, so a file and bytes in memory decode alike. A read
// error of the source cannot cross the C library: it is kept and thrown once libmpg123 returns.
struct MPEGInput {
    const Source* source = nullptr;
    uint64_t position = 0;
    std::optional<IRPreviewError> failure;

    static mpg123_ssize_t read(void* handle, void* into, size_t count)
    {
        auto& input = *static_cast<MPEGInput*>(handle);
        try {
            const size_t got = input.source->readAt(input.position, {static_cast<uint8_t*>(into), count});
            input.position += got;
            return mpg123_ssize_t(got);
        } catch (const IRPreviewError& e) {
            // The error text is kept here because libmpg123 learns no more from -1 than that
            // reading failed. MPEGDecoder::check looks at this field first and throws it.
            input.failure = e;
            return -1;
        }
    }

    static off_t seek(void* handle, off_t offset, int whence)
    {
        auto& input = *static_cast<MPEGInput*>(handle);
        const int64_t base = whence == SEEK_SET   ? 0
                             : whence == SEEK_CUR ? int64_t(input.position)
                             : whence == SEEK_END ? int64_t(input.source->size())
                                                  : -1;
        // Refuses an unknown whence and a target before the start, such as -101 from position 100.
        // A target past the end is allowed; reads there give 0 bytes.
        if (base < 0 || (offset < 0 && -int64_t(offset) > base))
            return -1;
        input.position = uint64_t(base + int64_t(offset));
        return off_t(input.position);
    }
};

// One decoder over one pass of the file, giving 32-bit float samples.
class MPEGDecoder {
public:
    MPEGDecoder(const Source& source, std::optional<int> channels) : input_{&source}
    {
        int error = MPG123_OK;
        handle_ = mpg123_new(nullptr, &error);
        if (!handle_)
            fail(mpg123_plain_strerror(error));
        mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        // Float output at the stream's own rate; once the channel count is known, a later frame
        // with another count is mixed to it rather than changing the layout mid-file.
        mpg123_format_none(handle_);
        const long* rates = nullptr;
        size_t rateCount = 0;
        mpg123_rates(&rates, &rateCount);
        // Without a channel count, mono and stereo are both accepted and the stream decides; parse
        // uses it that way. Reading passes the count found then, so the samples keep matching the
        // number of channel vectors.
        const int layouts = !channels ? MPG123_MONO | MPG123_STEREO : *channels == 1 ? MPG123_MONO : MPG123_STEREO;
        for (size_t i = 0; i < rateCount; ++i)
            mpg123_format(handle_, rates[i], layouts, MPG123_ENC_FLOAT_32);
        check(mpg123_replace_reader_handle(handle_, &MPEGInput::read, &MPEGInput::seek, nullptr));
        // libmpg123 keeps the address of input_ from here on, so the decoder must stay where it
        // is. Deleting the copy operations keeps that true.
        check(mpg123_open_handle(handle_, &input_));
    }
    ~MPEGDecoder() { mpg123_delete(handle_); } // closes the stream as well
    MPEGDecoder(const MPEGDecoder&) = delete;
    MPEGDecoder& operator=(const MPEGDecoder&) = delete;

    void format(long& rate, int& channels)
    {
        int encoding = 0;
        check(mpg123_getformat(handle_, &rate, &channels, &encoding));
    }

    // Every frame, counted by reading the frame headers without decoding.
    int64_t frameCount()
    {
        // The scan has to come before the length is asked for, since without it libmpg123 may
        // answer with an estimate.
        check(mpg123_scan(handle_));
        const off_t length = mpg123_length(handle_);
        if (length < 0)
            fail("its length cannot be found");
        return int64_t(length);
    }

    // Fills `into` with interleaved samples; returns how many were written (short at the end).
    size_t read(std::span<float> into)
    {
        size_t total = 0;
        int idle = 0;
        while (total < into.size()) {
            size_t done = 0;
            const int result = mpg123_read(handle_, reinterpret_cast<unsigned char*>(into.data() + total),
                                           (into.size() - total) * sizeof(float), &done);
            total += done / sizeof(float);
            // A format notice or a skipped frame gives nothing a few times; never forever.
            idle = done == 0 ? idle + 1 : 0;
            // The end of the stream is tested before check sees the result, because check treats
            // everything but MPG123_OK as a failure. What was decoded up to then is returned as a
            // short count.
            if (result == MPG123_DONE || idle > 64)
                break;
            if (result != MPG123_OK && result != MPG123_NEW_FORMAT)
                check(result);
        }
        return total;
    }

private:
    // A stored source error goes first, as it names the real cause where libmpg123 knows just that
    // its callback failed. The handle's own message is used for the general MPG123_ERR, and other
    // codes have their fixed text.
    void check(int result)
    {
        if (input_.failure)
            throw *input_.failure;
        if (result != MPG123_OK)
            fail(result == MPG123_ERR && handle_ ? mpg123_strerror(handle_) : mpg123_plain_strerror(result));
    }

    [[noreturn]] void fail(std::string_view why) const
    {
        throw IRPreviewError(
            fmt::format("“{}” could not be read as audio: its MPEG audio is damaged ({}).", input_.source->name(), why));
    }

    MPEGInput input_;
    mpg123_handle* handle_ = nullptr;
};

// The general decoder for widths of 1 to 8 bytes, used where decodeBlock has no shorter way. The
// bytes are first put in order and packed into raw, so what follows no longer depends on the
// file's byte order.
float sampleAt(const uint8_t* p, int bytes, Encoding encoding, bool bigEndian)
{
    std::array<uint8_t, 8> ordered{};
    // Most significant byte first.
    for (int i = 0; i < bytes; ++i)
        ordered[size_t(i)] = bigEndian ? p[i] : p[bytes - 1 - i];
    uint64_t raw = 0;
    for (int i = 0; i < bytes; ++i)
        raw = raw << 8 | ordered[size_t(i)];
    if (encoding == Encoding::floatingPoint) {
        // A double beyond the float range is as unplayable as infinity.
        const double value = bytes == 4 ? double(std::bit_cast<float>(uint32_t(raw))) : std::bit_cast<double>(raw);
        // NaN fails this comparison too, so it also becomes silence.
        return std::fabs(value) <= double(std::numeric_limits<float>::max()) ? float(value) : 0.0f;
    }
    const int bits = bytes * 8;
    const double scale = std::ldexp(1.0, bits - 1);
    // Unsigned samples have their zero in the middle: for 8 bits the scale is 128, so 128 gives 0,
    // 0 gives -1 and 255 gives 127/128.
    if (encoding == Encoding::unsignedInteger)
        return float((double(raw) - scale) / scale);
    // Moves the sample's top bit to bit 63 and back, which copies the sign downwards. The 24-bit
    // value 0xFFFFFF goes up and down by 40 bits and becomes -1.
    const int64_t value = int64_t(raw << (64 - bits)) >> (64 - bits);
    return float(double(value) / scale);
}

// Where decoded frames go: channel c's frame i (counted from the block's first) to
// channels[c][i × stride]. A plain channel has stride 1; the rate converter's rows interleave lanes.
struct Destination {
    float* const* channels;
    size_t stride;
};

// Splits `frames` interleaved frames at `p` of `count` channels into `to`, each sample through
// `decode`; `step` is the destination's stride, known to the compiler for plain channels.
template <class Step, class Decode>
void deinterleave(const uint8_t* p, size_t frames, int bytes, size_t count, float* const* to, Step step,
                  Decode decode)
{
    const size_t stride = step;
    if (count == 2) { // the usual stereo file: both channels in one pass
        float* left = to[0];
        float* right = to[1];
        for (size_t frame = 0; frame < frames; ++frame, p += 2 * bytes) {
            left[frame * stride] = decode(p);
            right[frame * stride] = decode(p + bytes);
        }
        return;
    }
    for (size_t frame = 0; frame < frames; ++frame)
        for (size_t channel = 0; channel < count; ++channel, p += bytes)
            to[channel][frame * stride] = decode(p);
}

template <class Decode>
void deinterleave(const uint8_t* p, size_t frames, int bytes, size_t count, Destination to, Decode decode)
{
    if (to.stride == 1)
        return deinterleave(p, frames, bytes, count, to.channels, std::integral_constant<size_t, 1>{}, decode);
    deinterleave(p, frames, bytes, count, to.channels, to.stride, decode);
}

// The common little-endian encodings decode without the general byte shuffle; every result equals
// sampleAt's (the scales are powers of two, so one rounding either way).
void decodeBlock(const uint8_t* p, size_t frames, size_t count, int bytes, Encoding encoding, bool bigEndian,
                 Destination to)
{
    if (!bigEndian && encoding == Encoding::signedInteger && bytes == 2)
        return deinterleave(p, frames, 2, count, to, [](const uint8_t* q) {
            // The bytes 00 80 make 0x8000, which is -32768 as int16_t and scales to -1.0.
            return float(int16_t(uint16_t(q[0] | q[1] << 8))) * 0x1p-15f;
        });
    if (!bigEndian && encoding == Encoding::signedInteger && bytes == 3)
        return deinterleave(p, frames, 3, count, to, [](const uint8_t* q) {
            // The three bytes go to the top of the word, so the arithmetic shift back by 8 brings
            // the sign along: FF FF FF becomes -256 and then -1.
            const auto raw = uint32_t(q[0]) << 8 | uint32_t(q[1]) << 16 | uint32_t(q[2]) << 24;
            return float(int32_t(raw) >> 8) * 0x1p-23f;
        });
    // The two 4-byte shortcuts copy the bytes in host order, so a big-endian host takes the
    // general path instead. memcpy is used since a sample need not be aligned in the block.
    constexpr bool littleHost = std::endian::native == std::endian::little;
    if (littleHost && !bigEndian && encoding == Encoding::signedInteger && bytes == 4)
        return deinterleave(p, frames, 4, count, to, [](const uint8_t* q) {
            int32_t value;
            std::memcpy(&value, q, 4);
            return float(value) * 0x1p-31f;
        });
    if (littleHost && !bigEndian && encoding == Encoding::floatingPoint && bytes == 4)
        return deinterleave(p, frames, 4, count, to, [](const uint8_t* q) {
            float value;
            std::memcpy(&value, q, 4);
            return std::fabs(value) <= std::numeric_limits<float>::max() ? value : 0.0f;
        });
    deinterleave(p, frames, bytes, count, to,
                 [&](const uint8_t* q) { return sampleAt(q, bytes, encoding, bigEndian); });
}

} // namespace

IRPreviewAudioFile IRPreviewAudioFile::open(const fs::path& file)
{
    return parse(std::make_shared<const FileSource>(file, file.filename().string()));
}

IRPreviewAudioFile IRPreviewAudioFile::fromBytes(std::vector<uint8_t> bytes, std::string name)
{
    return parse(std::make_shared<const MemorySource>(std::move(bytes), std::move(name)));
}

IRPreviewAudioFile IRPreviewAudioFile::parse(std::shared_ptr<const Source> source)
{
    const HeaderReader reader(*source);
    Layout layout;
    // A file shorter than 12 bytes gives no head and ends in the "not a WAV, AIFF, MP3 or CAF"
    // failure. "FORM" alone does not settle the format; the type at byte 8 tells AIFF from AIFC.
    const auto head = reader.bytes(0, 12);
    if (head && tagIs(head->data(), "RIFF") && tagIs(head->data() + 8, "WAVE"))
        parseWave(reader, layout);
    else if (head && tagIs(head->data(), "FORM") && tagIs(head->data() + 8, "AIFF"))
        parseAiff(reader, layout, false);
    else if (head && tagIs(head->data(), "FORM") && tagIs(head->data() + 8, "AIFC"))
        parseAiff(reader, layout, true);
    else if (head && tagIs(head->data(), "caff") && be16(head->data() + 4) == 1)
        parseCaf(reader, layout);
    else if (head && startsLikeMPEGAudio(*head))
        layout.encoding = Encoding::mpegAudio;
    else
        reader.fail("it is not a WAV, AIFF, MP3 or CAF file");
    // MPEG audio has no header with a length, so a decoder that lives for this block alone finds
    // the rate and channels and scans the stream for its frames.
    if (layout.encoding == Encoding::mpegAudio) {
        MPEGDecoder decoder(*source, std::nullopt);
        long rate = 0;
        decoder.format(rate, layout.channels);
        layout.sampleRate = double(rate);
        layout.declaredFrames = uint64_t(decoder.frameCount());
        layout.hasFormat = layout.hasData = true;
    }
    if (!layout.hasFormat)
        reader.fail("it has no format description");
    if (!layout.hasData)
        reader.fail("it has no audio data");
    if (layout.channels < 1 || layout.channels > 256)
        reader.fail(fmt::format("its channel count ({}) is not supported", layout.channels));
    if (!std::isfinite(layout.sampleRate) || layout.sampleRate < 1 || layout.sampleRate > 1.0e7)
        reader.fail("its sample rate is not valid");

    // Zero here means MPEG audio, since the PCM parsers set a positive width; its declaredFrames
    // was filled above, so the dereference holds. For 16-bit stereo a frame is 4 bytes, and 1001
    // bytes of data give 250 frames, with the odd byte dropped.
    const uint64_t frameBytes = uint64_t(layout.channels) * uint64_t(layout.bytesPerSample);
    uint64_t frames = frameBytes == 0 ? *layout.declaredFrames : layout.dataSize / frameBytes;
    // An AIFF file cut short has fewer frames than it states, and one with trailing bytes has
    // more, so the smaller number counts.
    if (layout.declaredFrames)
        frames = std::min(frames, *layout.declaredFrames);
    if (frames > uint64_t(maximumFrames))
        reader.fail("it is longer than 4294967295 frames");

    IRPreviewAudioFile file;
    file.source_ = std::move(source);
    file.sampleRate_ = layout.sampleRate;
    file.channels_ = layout.channels;
    file.frames_ = int64_t(frames);
    file.bytesPerSample_ = layout.bytesPerSample;
    file.encoding_ = layout.encoding;
    file.bigEndian_ = layout.bigEndian;
    file.dataOffset_ = layout.dataOffset;
    return file;
}

namespace {

// Channels of `frames` zeros, or (`written`) of values every one of which the caller writes.
std::vector<std::vector<float>> channelsOf(size_t count, size_t frames, bool written)
{
    std::vector<std::vector<float>> channels;
    channels.reserve(count);
    for (size_t c = 0; c < count; ++c)
        channels.push_back(written ? IRPreviewBuffers::overwritten(frames) : IRPreviewBuffers::take(frames));
    return channels;
}

} // namespace

std::vector<std::vector<float>> IRPreviewAudioFile::read(int64_t count) const
{
    // A negative count reads nothing, and one beyond the end reads the whole file.
    const auto frames = size_t(std::clamp<int64_t>(count, 0, frames_));
    if (encoding_ == Encoding::mpegAudio)
        return readMPEGAudio(frames);
    // Every frame is decoded, or the reading fails.
    auto channels = channelsOf(size_t(channels_), frames, true);
    std::vector<float*> starts;
    for (auto& channel : channels)
        starts.push_back(channel.data());
    // Each call builds its own pointer list and block, so the two halves share nothing they
    // change. They write to separate frame ranges of the same vectors, which are not resized while
    // these pointers are in use.
    const auto decodeRange = [&](size_t from, size_t to) {
        std::vector<float*> at;
        for (float* start : starts)
            at.push_back(start + from);
        readInto(from, to, at, 1);
    };
    // A long file decodes its second half on another thread: the user waits for half the reading.
    constexpr size_t worthAThread = size_t(1) << 18;
    if (frames < worthAThread) {
        decodeRange(0, frames);
        return channels;
    }
    // 300001 frames split into 150000 here and 150001 on the other thread.
    const size_t half = frames / 2;
    auto second = std::async(std::launch::async, [&] { decodeRange(half, frames); });
    try {
        decodeRange(0, half);
    } catch (...) {
        // The other thread still writes through references to this function's locals, so it must
        // finish before the exception unwinds them.
        second.wait();
        throw;
    }
    // Waits for the second half and rethrows its error if it failed.
    second.get();
    return channels;
}

bool IRPreviewAudioFile::readsInto() const
{
    // readInto finds a frame by multiplying its number by the frame size, which MPEG audio does
    // not have.
    return encoding_ != Encoding::mpegAudio;
}

// Decodes frames from up to, but not including, to. The caller provides one pointer per channel,
// each at the place for frame `from`, with room for all frames at the given stride, and keeps the
// range within the file's frame count. Equal bounds do nothing.
void IRPreviewAudioFile::readInto(size_t from, size_t to, std::span<float* const> into, size_t stride) const
{
    const size_t frameBytes = size_t(channels_) * size_t(bytesPerSample_);
    // In blocks of a size that stays in the cache.
    constexpr size_t blockFrames = 16384;
    std::vector<uint8_t> block;
    std::vector<float*> at(into.begin(), into.end());
    for (size_t start = from; start < to; start += blockFrames) {
        const size_t n = std::min(blockFrames, to - start);
        block.resize(n * frameBytes);
        // Widened to 64 bits before multiplying, as an offset in a long file can exceed 32 bits. A
        // short read fails the whole call, because the caller's buffers may hold no usable values
        // yet.
        if (source_->readAt(dataOffset_ + uint64_t(start) * frameBytes, block) != block.size())
            throw IRPreviewError(fmt::format("“{}” ended before its audio data did.", source_->name()));
        decodeBlock(block.data(), n, size_t(channels_), bytesPerSample_, encoding_, bigEndian_, {at.data(), stride});
        // Moves on in the local copy of the pointers, so the caller's span stays as it was. With
        // stride 4, a block of 16384 frames advances each pointer by 65536 floats.
        for (float*& channel : at)
            channel += n * stride;
    }
}

std::vector<std::vector<float>> IRPreviewAudioFile::readMPEGAudio(size_t frames) const
{
    // Frames that do not decode stay silent.
    auto channels = channelsOf(size_t(channels_), frames, false);
    // A fresh decoder starts at the beginning of the stream for each read, with the channel count
    // fixed to the one parse found.
    MPEGDecoder decoder(*source_, channels_);
    constexpr size_t blockFrames = 16384;
    std::vector<float> block;
    for (size_t start = 0; start < frames;) {
        block.resize(std::min(blockFrames, frames - start) * size_t(channels_));
        // The decoder counts single floats, so stereo output of 32768 floats is 16384 frames.
        const size_t got = decoder.read(block) / size_t(channels_);
        // A file cut inside its last frames counts a few frames that do not decode: silence.
        if (got == 0)
            break;
        const float* p = block.data();
        for (size_t frame = 0; frame < got; ++frame)
            for (int channel = 0; channel < channels_; ++channel, ++p)
                channels[size_t(channel)][start + frame] = std::isfinite(*p) ? *p : 0.0f;
        // Advances by what was delivered, not by what was asked for, so a short block leaves no
        // gap before the next one.
        start += got;
    }
    return channels;
}

} // namespace ostrel
