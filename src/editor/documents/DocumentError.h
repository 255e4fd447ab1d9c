#pragma once

#include <exception>
#include <string>
#include <system_error>

namespace ostrel {

// Why a library document or a cache file could not be read or written. what() is the text the
// user reads after the caller's own prefix ("PCM Backup could not be opened: " …); detail() says
// for the log where a JSON document went wrong.
class DocumentError : public std::exception {
public:
    enum class Kind {
        jsonReader,      // not JSON, a missing member, a wrong type, a value out of range, a bad time or UUID
        jsonWriter,      // a value the JSON writer cannot write (text that is not UTF-8)
        fileReadUnknown, // a document of another schema version, or a native preset with an invalid base
        fileReadCorrupt, // a snapshot set that breaks its rules, a folder instead of a file, another cache version
        fileWrite,       // the file system refused the write; the previous file is untouched
        fileNoSuchFile,  // there is nothing to read or to write from
    };

    DocumentError(Kind kind, std::string detail = {}, std::string description = {});

    static DocumentError jsonReader(std::string detail);
    // JSON nested deeper than any document of ours (refused before it is parsed).
    static DocumentError nestedTooDeep();
    static DocumentError jsonWriter(std::string detail);
    static DocumentError fileReadUnknown();
    static DocumentError fileReadCorrupt(std::string description = {});
    static DocumentError fileWrite(const std::string& fileName, std::error_code error);
    static DocumentError fileNoSuchFile(std::string description = {});

    Kind kind() const { return kind_; }
    const std::string& detail() const { return detail_; }
    std::error_code systemError() const { return systemError_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    Kind kind_;
    std::string detail_;
    std::string description_;
    std::error_code systemError_;
};

} // namespace ostrel
