#pragma once

#include "protocol/PCMEffect.h"
#include "protocol/PCMImportedDump.h"
#include "protocol/PCMProductID.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::PCMDumpFileCodec {

// Reads the PCM 90/91 dumps of a .syx or Standard MIDI File from its bytes (the caller reads the
// file). Failures are PCMDumpFileErrors. A SysEx message cut short (by the end of the file or
// track, by a new message, or by a status byte) is left out and reported with its place, and every
// complete dump around it is still read: a recording that ends early loses only its last dump. A
// MIDI file cut or damaged in a track keeps what it held before the damage and its other tracks,
// and a dump that does not decode is left out with why; the file fails only when no dump is read.
// Files come from anywhere: every length in them is checked against what is really there, and
// memory stays proportional to the file's size.

struct DecodedDumpFile {
    std::vector<PCMImportedDump> dumps; // in file order
    // One sentence for each message left out and each damage found, with its place, in file order.
    std::vector<std::string> leftOut;
};

// The single-effect and effect-bank dumps of the file, and what was left out. The extension
// (without the dot, any case) chooses the reader: syx, or mid / midi.
DecodedDumpFile decodeFile(std::span<const uint8_t> bytes, std::string_view fileExtension);
// Only the dumps of decodeFile().
std::vector<PCMImportedDump> decode(std::span<const uint8_t> bytes, std::string_view fileExtension);

// The complete SysEx messages of a raw .syx file; bytes between messages and damaged messages
// are skipped. Throws only when the file holds no complete message.
std::vector<std::vector<uint8_t>> rawSysExMessages(std::span<const uint8_t> bytes);

// The complete SysEx messages of the tracks of a Standard MIDI File (type 0 or 1), including
// messages sent in F0 / F7 continuation packets. Throws only when the file holds no complete
// message.
std::vector<std::vector<uint8_t>> standardMIDIFileSysExMessages(std::span<const uint8_t> bytes);

// A .syx file holding the effect as one single-effect dump to the Current Edit Buffer. Throws
// PCMProtocolError as the message builder does.
std::vector<uint8_t> exportSingleEffect(const PCMEffect& effect, PCMProductID product, int deviceID);

} // namespace ostrel::PCMDumpFileCodec
