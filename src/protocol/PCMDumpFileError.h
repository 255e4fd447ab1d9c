#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace ostrel {

// The error of reading a dump file; what() is the text the user sees. Equal when the same case
// with equal payloads.
class PCMDumpFileError : public std::exception {
public:
    enum class Kind : uint8_t {
        unsupportedFileType,
        invalidMIDIEvent,
        invalidDump,
        emptyFile,
        invalidMIDIHeader,
        truncatedMIDIFile,
        incompleteSysEx,
        noSupportedDumps,
        damagedSysEx,
    };

    static PCMDumpFileError unsupportedFileType(std::string lowercasedExtension);
    static PCMDumpFileError invalidMIDIEvent(std::string detail);
    // index: the number of PCM dumps before the damaged one in the file.
    static PCMDumpFileError invalidDump(int64_t index, std::string reason);
    static PCMDumpFileError emptyFile();
    static PCMDumpFileError invalidMIDIHeader();
    static PCMDumpFileError truncatedMIDIFile();
    static PCMDumpFileError incompleteSysEx();
    static PCMDumpFileError noSupportedDumps();
    // Not one dump read, and a message cut short says why: the detail names it and its place.
    static PCMDumpFileError damagedSysEx(std::string detail);

    Kind kind() const { return kind_; }
    const std::string& description() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

    friend bool operator==(const PCMDumpFileError& a, const PCMDumpFileError& b)
    {
        return a.kind_ == b.kind_ && a.text_ == b.text_ && a.index_ == b.index_;
    }

private:
    PCMDumpFileError(Kind kind, std::string text, int64_t index, std::string description);

    Kind kind_;
    std::string text_; // the extension, detail or reason
    int64_t index_;
    std::string description_;
};

} // namespace ostrel
