#include "protocol/PCMDumpFileCodec.h"

#include "platform/UnicodeText.h"
#include "protocol/PCM91SysEx.h"
#include "protocol/PCMDumpFileError.h"
#include "protocol/PCMProtocolError.h"
#include "protocol/SysExStreamDecoder.h"

#include <algorithm>
#include <optional>

#include <fmt/format.h>

namespace ostrel::PCMDumpFileCodec {
namespace {

using Bytes = std::vector<uint8_t>;

uint32_t bigEndian32(std::span<const uint8_t> bytes, size_t at)
{
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

bool hasTag(std::span<const uint8_t> bytes, size_t at, const char (&tag)[5])
{
    return std::equal(tag, tag + 4, bytes.begin() + std::ptrdiff_t(at),
                      [](char a, uint8_t b) { return uint8_t(a) == b; });
}

// A chunk type is four printable ASCII characters; anything else is damage, not a chunk to skip.
bool isChunkType(std::span<const uint8_t> bytes, size_t at)
{
    return std::all_of(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + 4),
                       [](uint8_t b) { return b >= 0x20 && b <= 0x7E; });
}

// Reads one track's events. Every length comes from the file, so each read is checked against the
// bytes that are really left, with no arithmetic that could wrap.
class TrackReader {
public:
    TrackReader(std::span<const uint8_t> data, unsigned track, size_t fileOffset, std::vector<std::string>& leftOut)
        : data_(data), track_(track), fileOffset_(fileOffset), leftOut_(leftOut)
    {
    }

    void readInto(std::vector<Bytes>& messages)
    {
        std::optional<uint8_t> runningStatus;
        std::optional<Bytes> pending;
        while (offset_ < data_.size()) {
            variableLength(); // delta time, not needed
            if (offset_ == data_.size())
                throw PCMDumpFileError::truncatedMIDIFile();
            uint8_t status = data_[offset_];
            if (status < 0x80) {
                if (!runningStatus)
                    throw PCMDumpFileError::invalidMIDIEvent("running status has no preceding channel status");
                status = *runningStatus; // this byte is the event's first data byte
            } else {
                ++offset_;
            }
            if (status < 0xF0) {
                runningStatus = status;
                take((status & 0xE0) == 0xC0 ? 1 : 2);
                continue;
            }
            // Many programs write notes in running status across a meta or SysEx event, and other
            // readers accept it, so those two keep the last channel status.
            switch (status) {
            case 0xFF:
                take(1);
                take(variableLength());
                break;
            case 0xF0:
            case 0xF7: {
                const size_t eventStart = offset_ - 1;
                sysExEvent(status, eventStart, take(variableLength()), pending, messages);
                break;
            }
            case 0xF1:
            case 0xF3:
                runningStatus.reset();
                take(1);
                break;
            case 0xF2:
                runningStatus.reset();
                take(2);
                break;
            case 0xF4:
            case 0xF5: throw PCMDumpFileError::invalidMIDIEvent(fmt::format("status {:02X}", status));
            default: runningStatus.reset(); break; // F6 and real-time bytes carry no data
            }
        }
        if (pending)
            leftOut_.push_back(fmt::format("The SysEx message at offset {} of track {} ends before its F7 "
                                           "terminator and was left out.",
                                           pendingStart_, track_ + 1));
    }

    bool sawInterruption() const { return sawInterruption_; }

private:
    void sysExEvent(uint8_t status, size_t eventStart, std::span<const uint8_t> data, std::optional<Bytes>& pending,
                    std::vector<Bytes>& messages)
    {
        if (status == 0xF0) {
            if (pending) {
                sawInterruption_ = true;
                leftOut_.push_back(fmt::format("The SysEx message at offset {} of track {} is cut off by the next "
                                               "one and was left out.",
                                               pendingStart_, track_ + 1));
            }
            pendingStart_ = fileOffset_ + eventStart;
            pending.emplace();
            pending->reserve(data.size() + 1);
            pending->push_back(0xF0);
            pending->insert(pending->end(), data.begin(), data.end());
        } else if (pending) {
            pending->insert(pending->end(), data.begin(), data.end()); // a continuation packet
        } else if (!data.empty() && data.front() == 0xF0) {
            pendingStart_ = fileOffset_ + eventStart;
            pending.emplace(data.begin(), data.end()); // a whole message sent as an escape
        }
        if (pending && pending->back() == 0xF7) {
            messages.push_back(std::move(*pending));
            pending.reset();
        }
    }

    // At most four bytes of seven bits, most significant first.
    uint32_t variableLength()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            if (offset_ == data_.size())
                throw PCMDumpFileError::truncatedMIDIFile();
            const uint8_t byte = data_[offset_++];
            value = value << 7 | (byte & 0x7F);
            if ((byte & 0x80) == 0)
                return value;
        }
        throw PCMDumpFileError::invalidMIDIEvent("variable-length value exceeds four bytes");
    }

    std::span<const uint8_t> take(size_t count)
    {
        if (count > data_.size() - offset_)
            throw PCMDumpFileError::truncatedMIDIFile();
        const auto result = data_.subspan(offset_, count);
        offset_ += count;
        return result;
    }

    std::span<const uint8_t> data_;
    size_t offset_ = 0;
    unsigned track_;
    size_t fileOffset_; // of the track's data in the file, for the places reported
    std::vector<std::string>& leftOut_;
    size_t pendingStart_ = 0;
    bool sawInterruption_ = false;
};

// The complete messages of a raw .syx file. Bytes between messages are skipped and real-time
// bytes inside one are dropped, as a MIDI input does; a message cut short is left out and noted.
std::vector<Bytes> rawMessages(std::span<const uint8_t> bytes, std::vector<std::string>& leftOut, bool& endsInside)
{
    std::vector<Bytes> messages;
    std::optional<Bytes> current;
    size_t start = 0;
    endsInside = false;
    for (size_t at = 0; at < bytes.size(); ++at) {
        const uint8_t byte = bytes[at];
        if (byte == 0xF0) {
            if (current)
                leftOut.push_back(fmt::format("The SysEx message at offset {} is cut off by the next one at offset {} "
                                              "and was left out.",
                                              start, at));
            current.emplace(1, uint8_t(0xF0));
            start = at;
            continue;
        }
        if (!current || byte >= 0xF8)
            continue; // outside a message, or a real-time byte within one
        if (byte == 0xF7) {
            current->push_back(byte);
            messages.push_back(std::move(*current));
            current.reset();
            continue;
        }
        if (byte >= 0x80) {
            leftOut.push_back(fmt::format("The SysEx message at offset {} is cut off by the status byte {:02X} at "
                                          "offset {} and was left out.",
                                          start, byte, at));
            current.reset();
            continue;
        }
        current->push_back(byte);
        if (std::ptrdiff_t(current->size()) > SysExStreamDecoder::standardMaximumMessageSize) {
            leftOut.push_back(fmt::format("The SysEx message at offset {} is longer than any dump and was left out.",
                                          start));
            current.reset();
        }
    }
    if (current) {
        endsInside = true;
        leftOut.push_back(
            fmt::format("The SysEx message at offset {} ends before its F7 terminator and was left out.", start));
    }
    return messages;
}

std::vector<Bytes> midiFileMessages(std::span<const uint8_t> bytes, std::vector<std::string>& leftOut,
                                    bool& interrupted)
{
    if (bytes.size() < 14 || !hasTag(bytes, 0, "MThd"))
        throw PCMDumpFileError::invalidMIDIHeader();
    const uint32_t headerLength = bigEndian32(bytes, 4);
    if (headerLength < 6 || headerLength > bytes.size() - 8)
        throw PCMDumpFileError::truncatedMIDIFile();
    // Format and division do not matter for finding SysEx events.
    const unsigned trackCount = unsigned(bytes[10]) << 8 | bytes[11];
    if (trackCount == 0)
        throw PCMDumpFileError::noSupportedDumps();

    std::vector<Bytes> messages;
    interrupted = false;
    size_t offset = 8 + size_t(headerLength);
    for (unsigned track = 0; track < trackCount;) {
        if (bytes.size() - offset < 8 || !isChunkType(bytes, offset))
            throw PCMDumpFileError::truncatedMIDIFile();
        const uint32_t length = bigEndian32(bytes, offset + 4);
        if (length > bytes.size() - offset - 8)
            throw PCMDumpFileError::truncatedMIDIFile();
        // Chunks of a type this reader does not know are skipped and are not tracks.
        if (hasTag(bytes, offset, "MTrk")) {
            TrackReader reader(bytes.subspan(offset + 8, length), track, offset + 8, leftOut);
            reader.readInto(messages);
            interrupted = interrupted || reader.sawInterruption();
            ++track;
        }
        offset += 8 + size_t(length);
    }
    return messages;
}

bool isDumpCandidate(const Bytes& message)
{
    return message.size() >= 5 && message[1] == PCM91SysEx::lexiconManufacturerID &&
           (message[2] == rawValue(PCMProductID::pcm91) || message[2] == rawValue(PCMProductID::pcm90)) &&
           (message[4] == PCM91SysEx::effectBankMessageID || message[4] == PCM91SysEx::singleEffectMessageID);
}

std::vector<PCMImportedDump> dumpsIn(const std::vector<Bytes>& messages)
{
    std::vector<PCMImportedDump> dumps;
    int64_t candidates = 0;
    for (const auto& message : messages) {
        if (!isDumpCandidate(message))
            continue; // other makers' and devices' messages, and other PCM messages
        PCM91Message decoded;
        try {
            decoded = PCM91SysEx::decode(message);
        } catch (const PCMProtocolError& error) {
            throw PCMDumpFileError::invalidDump(candidates, error.what());
        }
        ++candidates;
        if (auto* single = std::get_if<PCMSingleEffectDump>(&decoded)) {
            dumps.emplace_back().dump.emplace<PCMSingleEffectDump>(std::move(*single));
        } else if (auto* bank = std::get_if<PCMEffectBankDump>(&decoded)) {
            dumps.emplace_back().dump.emplace<PCMEffectBankDump>(std::move(*bank));
        } else if (auto* banks = std::get_if<PCMEffectBankDumps>(&decoded)) {
            for (auto& each : *banks)
                dumps.emplace_back().dump.emplace<PCMEffectBankDump>(std::move(each));
        }
    }
    if (dumps.empty())
        throw PCMDumpFileError::noSupportedDumps();
    return dumps;
}

// Without one complete message the file fails: as cut at its end when that is all it holds,
// else as damaged by the first message cut short.
std::vector<Bytes> checkedRawMessages(std::span<const uint8_t> bytes, std::vector<std::string>& leftOut)
{
    bool endsInside = false;
    auto messages = rawMessages(bytes, leftOut, endsInside);
    if (messages.empty() && endsInside && leftOut.size() == 1)
        throw PCMDumpFileError::incompleteSysEx();
    if (messages.empty() && !leftOut.empty())
        throw PCMDumpFileError::damagedSysEx(leftOut.front());
    if (messages.empty())
        throw PCMDumpFileError::noSupportedDumps();
    return messages;
}

std::vector<Bytes> checkedMIDIFileMessages(std::span<const uint8_t> bytes, std::vector<std::string>& leftOut)
{
    bool interrupted = false;
    auto messages = midiFileMessages(bytes, leftOut, interrupted);
    if (messages.empty() && !leftOut.empty())
        throw interrupted ? PCMDumpFileError::interruptedSysEx() : PCMDumpFileError::incompleteSysEx();
    if (messages.empty())
        throw PCMDumpFileError::noSupportedDumps();
    return messages;
}

} // namespace

std::vector<Bytes> rawSysExMessages(std::span<const uint8_t> bytes)
{
    std::vector<std::string> leftOut;
    return checkedRawMessages(bytes, leftOut);
}

std::vector<Bytes> standardMIDIFileSysExMessages(std::span<const uint8_t> bytes)
{
    std::vector<std::string> leftOut;
    return checkedMIDIFileMessages(bytes, leftOut);
}

DecodedDumpFile decodeFile(std::span<const uint8_t> bytes, std::string_view fileExtension)
{
    if (bytes.empty())
        throw PCMDumpFileError::emptyFile();
    const std::string extension = lowercased(fileExtension);
    DecodedDumpFile file;
    std::vector<Bytes> messages;
    if (extension == "syx")
        messages = checkedRawMessages(bytes, file.leftOut);
    else if (extension == "mid" || extension == "midi")
        messages = checkedMIDIFileMessages(bytes, file.leftOut);
    else
        throw PCMDumpFileError::unsupportedFileType(extension);
    try {
        file.dumps = dumpsIn(messages);
    } catch (const PCMDumpFileError& error) {
        // Complete messages but no dump among them: a cut one was the dump.
        if (error.kind() == PCMDumpFileError::Kind::noSupportedDumps && !file.leftOut.empty())
            throw PCMDumpFileError::damagedSysEx(file.leftOut.front());
        throw;
    }
    return file;
}

std::vector<PCMImportedDump> decode(std::span<const uint8_t> bytes, std::string_view fileExtension)
{
    return decodeFile(bytes, fileExtension).dumps;
}

std::vector<uint8_t> exportSingleEffect(const PCMEffect& effect, PCMProductID product, int deviceID)
{
    return PCM91SysEx::singleEffectDump(effect, deviceID, product, PCM91SysEx::currentEditBuffer,
                                        PCM91SysEx::currentEditBuffer);
}

} // namespace ostrel::PCMDumpFileCodec
