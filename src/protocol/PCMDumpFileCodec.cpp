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

// Where something is in the file: its byte offset, and in a Standard MIDI File its track (from 0).
struct Place {
    size_t at = 0;
    std::optional<unsigned> track;

    std::string text() const
    {
        return track ? fmt::format("offset {} of track {}", at, *track + 1) : fmt::format("offset {}", at);
    }
};

struct FoundMessage {
    Bytes bytes;
    Place place; // of its F0
};

// What a reader could not take, told to the user with the dumps that were read; `failure` is what
// the file gives instead when no dump is read at all and this is the first damage in it.
struct Damage {
    size_t at;
    std::string sentence;
    PCMDumpFileError failure;
};

struct FileMessages {
    std::vector<FoundMessage> messages; // in file order
    std::vector<Damage> damages;        // in file order
    size_t untold = 0;

    // A file of nothing but broken messages would otherwise give one sentence per byte: past a
    // screenful only their number is kept.
    void note(Damage damage)
    {
        constexpr size_t told = 20;
        if (damages.size() < told)
            damages.push_back(std::move(damage));
        else
            ++untold;
    }
};

// Gathers SysEx messages byte by byte as a MIDI input does: real-time bytes inside a message are
// dropped, a new F0 or another status byte cuts the message in progress short, and F7 ends it.
// A cut message is left out and noted with its place; whatever follows is still read.
class SysExAssembler {
public:
    SysExAssembler(FileMessages& file, std::optional<unsigned> track) : file_(file), track_(track) {}

    void byte(uint8_t byte, size_t at)
    {
        if (byte == 0xF0) {
            if (current_)
                leaveOut(fmt::format("is cut off by the next one at offset {}", at));
            current_.emplace(1, uint8_t(0xF0));
            start_ = at;
            return;
        }
        if (!current_ || byte >= 0xF8)
            return; // outside a message, or a real-time byte within one
        if (byte == 0xF7) {
            current_->push_back(byte);
            file_.messages.push_back({std::move(*current_), {start_, track_}});
            current_.reset();
            return;
        }
        if (byte >= 0x80) {
            leaveOut(fmt::format("is cut off by the status byte {:02X} at offset {}", byte, at));
            return;
        }
        current_->push_back(byte);
        if (std::ptrdiff_t(current_->size()) > SysExStreamDecoder::standardMaximumMessageSize)
            leaveOut("is longer than any dump");
    }

    void bytes(std::span<const uint8_t> data, size_t at)
    {
        for (size_t i = 0; i < data.size(); ++i)
            byte(data[i], at + i);
    }

    bool inMessage() const { return current_.has_value(); }

    // The data ends inside a message. When that is the end of a file that gave nothing else, the
    // file simply ends before its F7; anywhere else the file is damaged there.
    void endOfData(bool endOfFile)
    {
        if (!current_)
            return;
        const bool onlyThis = endOfFile && file_.messages.empty() && file_.damages.empty();
        leaveOut("ends before its F7 terminator", onlyThis);
    }

private:
    void leaveOut(std::string_view why, bool fileEndsInIt = false)
    {
        auto sentence = fmt::format("The SysEx message at {} {} and was left out.", Place{start_, track_}.text(), why);
        auto failure = fileEndsInIt ? PCMDumpFileError::incompleteSysEx() : PCMDumpFileError::damagedSysEx(sentence);
        file_.note({start_, std::move(sentence), std::move(failure)});
        current_.reset();
    }

    FileMessages& file_;
    std::optional<unsigned> track_;
    std::optional<Bytes> current_;
    size_t start_ = 0;
};

FileMessages rawMessages(std::span<const uint8_t> bytes)
{
    FileMessages file;
    SysExAssembler assembler(file, std::nullopt);
    assembler.bytes(bytes, 0);
    assembler.endOfData(true);
    return file;
}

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
// bytes that are really left, with no arithmetic that could wrap. A track cut short or damaged
// keeps every message completed before the damage; the rest of the track cannot be found again.
class TrackReader {
public:
    struct Data {
        std::span<const uint8_t> bytes; // what the file holds of the track's data
        size_t fileOffset;              // of those bytes in the file, for the places reported
        bool cutByTheFile;              // the chunk claims more than the file holds
        bool endsTheFile;
    };

    TrackReader(Data data, unsigned track, FileMessages& file)
        : data_(data), track_(track), file_(file), assembler_(file, track)
    {
    }

    void read()
    {
        try {
            events();
            if (data_.cutByTheFile && !assembler_.inMessage())
                damage(data_.fileOffset + data_.bytes.size(),
                       fmt::format("The file ends at offset {}, inside track {}.",
                                   data_.fileOffset + data_.bytes.size(), track_ + 1),
                       PCMDumpFileError::truncatedMIDIFile());
        } catch (const EventCut&) {
            if (!assembler_.inMessage())
                damage(eventStart(),
                       fmt::format("Track {} ends in the middle of the event at offset {}.", track_ + 1, eventStart()),
                       PCMDumpFileError::truncatedMIDIFile());
        } catch (const InvalidEvent& invalid) {
            assembler_.endOfData(false);
            damage(eventStart(),
                   fmt::format("Track {} has an invalid MIDI event at offset {} ({}); the rest of the track was not "
                               "read.",
                               track_ + 1, eventStart(), invalid.detail),
                   PCMDumpFileError::invalidMIDIEvent(invalid.detail));
        }
        // Running status and an unfinished message do not carry into the next track.
        assembler_.endOfData(data_.endsTheFile);
    }

private:
    struct EventCut {};
    struct InvalidEvent {
        std::string detail;
    };

    void events()
    {
        std::optional<uint8_t> runningStatus;
        while (offset_ < data_.bytes.size()) {
            eventStart_ = offset_;
            variableLength(); // delta time, not needed
            if (offset_ == data_.bytes.size())
                throw EventCut{};
            uint8_t status = data_.bytes[offset_];
            if (status < 0x80) {
                if (!runningStatus)
                    throw InvalidEvent{"running status has no preceding channel status"};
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
            case 0xF7: sysExEvent(status); break;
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
            case 0xF5: throw InvalidEvent{fmt::format("status {:02X}", status)};
            default: runningStatus.reset(); break; // F6 and real-time bytes carry no data
            }
        }
    }

    // F0 starts a message; F7 continues the one in progress in another packet, or carries a whole
    // message as an escape; any other F7 packet holds no message. Packets cut short by the end of
    // the track still give what they hold.
    void sysExEvent(uint8_t status)
    {
        if (status == 0xF0)
            assembler_.byte(0xF0, data_.fileOffset + offset_ - 1);
        const size_t length = variableLength();
        const auto data = data_.bytes.subspan(offset_, std::min(length, data_.bytes.size() - offset_));
        if (status == 0xF0 || assembler_.inMessage() || (!data.empty() && data.front() == 0xF0))
            assembler_.bytes(data, data_.fileOffset + offset_);
        offset_ += data.size();
        if (data.size() < length)
            throw EventCut{};
    }

    // At most four bytes of seven bits, most significant first.
    uint32_t variableLength()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            if (offset_ == data_.bytes.size())
                throw EventCut{};
            const uint8_t byte = data_.bytes[offset_++];
            value = value << 7 | (byte & 0x7F);
            if ((byte & 0x80) == 0)
                return value;
        }
        throw InvalidEvent{"variable-length value exceeds four bytes"};
    }

    void take(size_t count)
    {
        if (count > data_.bytes.size() - offset_)
            throw EventCut{};
        offset_ += count;
    }

    size_t eventStart() const { return data_.fileOffset + eventStart_; }

    void damage(size_t at, std::string sentence, PCMDumpFileError failure)
    {
        file_.note({at, std::move(sentence), std::move(failure)});
    }

    Data data_;
    size_t offset_ = 0;
    size_t eventStart_ = 0;
    unsigned track_;
    FileMessages& file_;
    SysExAssembler assembler_;
};

FileMessages midiFileMessages(std::span<const uint8_t> bytes)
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

    FileMessages file;
    size_t offset = 8 + size_t(headerLength);
    for (unsigned track = 0; track < trackCount;) {
        const bool head = bytes.size() - offset >= 8 && isChunkType(bytes, offset);
        const uint32_t length = head ? bigEndian32(bytes, offset + 4) : 0;
        const bool isTrack = head && hasTag(bytes, offset, "MTrk");
        const size_t held = head ? std::min(size_t(length), bytes.size() - offset - 8) : 0;
        if (!head || (!isTrack && held < length)) {
            file.note({offset,
                       fmt::format("Track {} is missing: the file ends or is damaged at offset {}.", track + 1, offset),
                       PCMDumpFileError::truncatedMIDIFile()});
            break;
        }
        // Chunks of a type this reader does not know are skipped and are not tracks.
        if (isTrack) {
            const size_t dataAt = offset + 8;
            TrackReader({bytes.subspan(dataAt, held), dataAt, held < length, dataAt + held == bytes.size()}, track,
                        file)
                .read();
            ++track;
        }
        if (held < length)
            break; // the file ends in this track: the tracks it counts after it are not there
        offset += 8 + held;
    }
    return file;
}

bool isDumpCandidate(const Bytes& message)
{
    return message.size() >= 5 && message[1] == PCM91SysEx::lexiconManufacturerID &&
           (message[2] == rawValue(PCMProductID::pcm91) || message[2] == rawValue(PCMProductID::pcm90)) &&
           (message[4] == PCM91SysEx::effectBankMessageID || message[4] == PCM91SysEx::singleEffectMessageID);
}

// A file that gives nothing fails with its first damage, or as holding no dump.
[[noreturn]] void failWithNothingRead(const std::vector<Damage>& damages)
{
    if (damages.empty())
        throw PCMDumpFileError::noSupportedDumps();
    throw damages.front().failure;
}

std::vector<Bytes> completeMessages(FileMessages file)
{
    if (file.messages.empty())
        failWithNothingRead(file.damages);
    std::vector<Bytes> messages;
    messages.reserve(file.messages.size());
    for (auto& message : file.messages)
        messages.push_back(std::move(message.bytes));
    return messages;
}

// Every dump that decodes is taken; one that does not is left out with its place and why, and the
// others are still taken.
DecodedDumpFile dumpsIn(FileMessages file)
{
    DecodedDumpFile decoded;
    int64_t candidates = 0;
    for (const auto& message : file.messages) {
        if (!isDumpCandidate(message.bytes))
            continue; // other makers' and devices' messages, and other PCM messages
        const int64_t index = candidates++;
        PCM91Message result;
        try {
            result = PCM91SysEx::decode(message.bytes);
        } catch (const PCMProtocolError& error) {
            file.note({message.place.at,
                       fmt::format("PCM dump {}, the SysEx message at {}, is damaged or unsupported and "
                                   "was left out: {}",
                                   index + 1, message.place.text(), error.what()),
                       PCMDumpFileError::invalidDump(index, error.what())});
            continue;
        }
        auto& dumps = decoded.dumps;
        if (auto* single = std::get_if<PCMSingleEffectDump>(&result)) {
            dumps.emplace_back().dump.emplace<PCMSingleEffectDump>(std::move(*single));
        } else if (auto* bank = std::get_if<PCMEffectBankDump>(&result)) {
            dumps.emplace_back().dump.emplace<PCMEffectBankDump>(std::move(*bank));
        } else if (auto* banks = std::get_if<PCMEffectBankDumps>(&result)) {
            for (auto& each : *banks)
                dumps.emplace_back().dump.emplace<PCMEffectBankDump>(std::move(each));
        }
    }
    std::stable_sort(file.damages.begin(), file.damages.end(),
                     [](const Damage& a, const Damage& b) { return a.at < b.at; });
    if (decoded.dumps.empty())
        failWithNothingRead(file.damages);
    for (auto& damage : file.damages)
        decoded.leftOut.push_back(std::move(damage.sentence));
    if (file.untold > 0)
        decoded.leftOut.push_back(fmt::format("{} more damaged places are not listed.", file.untold));
    return decoded;
}

} // namespace

std::vector<Bytes> rawSysExMessages(std::span<const uint8_t> bytes)
{
    return completeMessages(rawMessages(bytes));
}

std::vector<Bytes> standardMIDIFileSysExMessages(std::span<const uint8_t> bytes)
{
    return completeMessages(midiFileMessages(bytes));
}

DecodedDumpFile decodeFile(std::span<const uint8_t> bytes, std::string_view fileExtension)
{
    if (bytes.empty())
        throw PCMDumpFileError::emptyFile();
    const std::string extension = lowercased(fileExtension);
    if (extension == "syx")
        return dumpsIn(rawMessages(bytes));
    if (extension == "mid" || extension == "midi")
        return dumpsIn(midiFileMessages(bytes));
    throw PCMDumpFileError::unsupportedFileType(extension);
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
