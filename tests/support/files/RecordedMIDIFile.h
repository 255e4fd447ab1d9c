#pragma once

// Standard MIDI Files built byte by byte, for the tests of the dump import: single events, and
// whole files of dumps as a sequencer records them from the device, with where each dump lies.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ostrel::testsupport {

using MIDIBytes = std::vector<uint8_t>;

inline MIDIBytes operator+(MIDIBytes a, const MIDIBytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline MIDIBytes bigEndian(uint32_t value, int bytes)
{
    MIDIBytes out;
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(uint8_t(value >> (8 * i)));
    return out;
}

inline MIDIBytes variableLength(uint32_t value)
{
    MIDIBytes out{uint8_t(value & 0x7F)};
    while (value >>= 7)
        out.insert(out.begin(), uint8_t(0x80 | (value & 0x7F)));
    return out;
}

inline MIDIBytes chunk(std::string_view tag, const MIDIBytes& data)
{
    return MIDIBytes(tag.begin(), tag.end()) + bigEndian(uint32_t(data.size()), 4) + data;
}

inline MIDIBytes midiFile(const std::vector<MIDIBytes>& tracks, int format = 1, int declaredTracks = -1)
{
    MIDIBytes file = chunk("MThd", bigEndian(uint32_t(format), 2) +
                                       bigEndian(uint32_t(declaredTracks < 0 ? tracks.size() : declaredTracks), 2) +
                                       bigEndian(480, 2));
    for (const auto& track : tracks)
        file = file + chunk("MTrk", track);
    return file;
}

// A SysEx event after a zero delta: the status, the length, the data.
inline MIDIBytes sysExEvent(uint8_t status, const MIDIBytes& data)
{
    return MIDIBytes{0x00, status} + variableLength(uint32_t(data.size())) + data;
}

inline const MIDIBytes endOfTrack{0x00, 0xFF, 0x2F, 0x00};

// Where a dump lies in a recorded file: from its F0 to just after its F7, in which track (from 0).
struct RecordedDump {
    std::string name;
    size_t start = 0;
    size_t end = 0;
    unsigned track = 0;
};

struct RecordedMIDIFile {
    MIDIBytes bytes;
    std::vector<RecordedDump> dumps;
    std::vector<size_t> chunks; // where each track chunk starts
};

// Dumps as a sequencer records them from the device: each in packets of 256 bytes, an F0 packet
// and then F7 continuations, with notes in running status between the packets. Type 0 holds
// them in one track after a tempo; type 1 has a tempo track, then a track with the first two
// dumps and one with the rest.
inline RecordedMIDIFile recordedMIDIFile(int format, const std::vector<std::pair<std::string, MIDIBytes>>& dumps)
{
    const MIDIBytes tempo{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
    std::vector<std::vector<size_t>> tracks;
    if (format == 0) {
        tracks.emplace_back();
        for (size_t i = 0; i < dumps.size(); ++i)
            tracks[0].push_back(i);
    } else {
        tracks = {{}, {}, {}};
        for (size_t i = 0; i < dumps.size(); ++i)
            tracks[i < 2 ? 1 : 2].push_back(i);
    }
    RecordedMIDIFile file;
    file.bytes =
        chunk("MThd", bigEndian(uint32_t(format), 2) + bigEndian(uint32_t(tracks.size()), 2) + bigEndian(480, 2));
    for (unsigned track = 0; track < tracks.size(); ++track) {
        file.chunks.push_back(file.bytes.size());
        const size_t dataAt = file.bytes.size() + 8;
        MIDIBytes data = track == 0 ? tempo : MIDIBytes{};
        if (!tracks[track].empty())
            data = data + MIDIBytes{0x00, 0x90, 0x3C, 0x64};
        for (const size_t index : tracks[track]) {
            const auto& [name, dump] = dumps[index];
            RecordedDump placed{name, dataAt + data.size() + 1, 0, track};
            const MIDIBytes body(dump.begin() + 1, dump.end()); // the F0 is the event's status
            for (size_t at = 0; at < body.size(); at += 256) {
                if (at > 0)
                    data = data + MIDIBytes{0x00, 0x3C, 0x40}; // a note on, in running status
                const MIDIBytes packet(body.begin() + long(at), body.begin() + long(std::min(at + 256, body.size())));
                data = data + sysExEvent(at == 0 ? 0xF0 : 0xF7, packet);
            }
            placed.end = dataAt + data.size();
            file.dumps.push_back(std::move(placed));
        }
        file.bytes = file.bytes + chunk("MTrk", data + endOfTrack);
    }
    return file;
}

} // namespace ostrel::testsupport
