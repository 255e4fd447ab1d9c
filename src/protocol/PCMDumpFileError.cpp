/*
 * Builds each dump-file error through a named factory that pairs a Kind with a finished sentence
 * for the user. Factories with a payload format the sentence first and then move the payload into
 * the private constructor, so what() only returns stored text. Factories without a payload leave
 * the text empty and the index 0, so two such errors of one kind compare equal.
 */
#include "protocol/PCMDumpFileError.h"

#include <fmt/format.h>

namespace ostrel {

PCMDumpFileError::PCMDumpFileError(Kind kind, std::string text, int64_t index, std::string description)
    : kind_(kind), text_(std::move(text)), index_(index), description_(std::move(description))
{
}

PCMDumpFileError PCMDumpFileError::unsupportedFileType(std::string lowercasedExtension)
{
    // Formatted before the move below, which may leave the string empty. The dot is added here, so
    // the extension comes without one: "wav" reads "type .wav".
    auto description = fmt::format("Unsupported dump file type .{}. Choose .syx or .mid.", lowercasedExtension);
    return {Kind::unsupportedFileType, std::move(lowercasedExtension), 0, std::move(description)};
}

PCMDumpFileError PCMDumpFileError::invalidMIDIEvent(std::string detail)
{
    auto description = fmt::format("The Standard MIDI File contains an invalid MIDI event: {}.", detail);
    return {Kind::invalidMIDIEvent, std::move(detail), 0, std::move(description)};
}

PCMDumpFileError PCMDumpFileError::invalidDump(int64_t index, std::string reason)
{
    // Counted from zero but shown from one: index 2 reads "PCM dump 3", while the stored index
    // stays 2.
    auto description = fmt::format("PCM dump {} is damaged or unsupported: {}", index + 1, reason);
    return {Kind::invalidDump, std::move(reason), index, std::move(description)};
}

PCMDumpFileError PCMDumpFileError::emptyFile()
{
    return {Kind::emptyFile, {}, 0, "The selected file is empty."};
}

PCMDumpFileError PCMDumpFileError::invalidMIDIHeader()
{
    return {Kind::invalidMIDIHeader, {}, 0, "The file is not a valid Standard MIDI File (MThd is missing or damaged)."};
}

PCMDumpFileError PCMDumpFileError::truncatedMIDIFile()
{
    return {Kind::truncatedMIDIFile, {}, 0, "The Standard MIDI File ends in the middle of a track or event."};
}

PCMDumpFileError PCMDumpFileError::incompleteSysEx()
{
    return {Kind::incompleteSysEx, {}, 0, "The file ends before a SysEx F7 terminator."};
}

PCMDumpFileError PCMDumpFileError::noSupportedDumps()
{
    return {Kind::noSupportedDumps, {}, 0, "No PCM 90/91 Single Effect or Effect Bank Dump was found."};
}

PCMDumpFileError PCMDumpFileError::damagedSysEx(std::string detail)
{
    // The detail closes the sentence as it stands; invalidMIDIEvent adds a full stop, this one
    // does not.
    auto description = fmt::format("The file's SysEx is damaged: {}", detail);
    return {Kind::damagedSysEx, std::move(detail), 0, std::move(description)};
}

} // namespace ostrel
