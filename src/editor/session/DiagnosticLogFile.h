#pragma once

#include "platform/ISO8601.h"
#include "platform/SerialQueue.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ostrel {

// The plain-text log of one run: a new file named by the run's start, a header line, then every
// line handed over, in order. Lines are appended on a serial queue of its own so the main thread
// never waits for the disk; releasing the object waits until every line is written and closes
// the file. Opening prunes older logs so that at most `maximumFiles` remain with the new one.
class DiagnosticLogFile {
public:
    using QueueFactory = std::function<std::unique_ptr<SerialQueue>(std::string label)>;

    static constexpr const char* queueLabel = "com.cantorel.ostrel91.diagnostic-log-file";

    // No object when the folder cannot be created or listed, or the file cannot be created or
    // opened; the reason goes nowhere. `versionText` names the program in the header line.
    static std::unique_ptr<DiagnosticLogFile> open(const std::filesystem::path& directory, int maximumFiles,
                                                   TimePoint date, std::string_view versionText,
                                                   const QueueFactory& makeQueue = {});
    ~DiagnosticLogFile();
    DiagnosticLogFile(const DiagnosticLogFile&) = delete;
    DiagnosticLogFile& operator=(const DiagnosticLogFile&) = delete;

    const std::filesystem::path& url() const { return url_; }

    // Appends the line and a line feed, later, on the file's queue. Any thread.
    void write(std::string_view line);

    // "HH:mm:ss.SSS" of the instant in local time: the stamp of every line the session writes.
    static std::string lineTime(TimePoint time);
    // "yyyy-MM-dd HH-mm-ss" of the instant in local time: the name of the log started then.
    static std::string fileNameStem(TimePoint time);
    // Whether a file name is a log this type wrote: a dated stem, for a log started in the same
    // second as another a space and a counter from 2, and ".log".
    static bool isDatedLogName(std::string_view name);
    // The counter of such a name: 1 without one, 0 for a name that is not a log of ours. Logs are
    // ordered by stem, then counter.
    static int datedLogCounter(std::string_view name);

private:
    DiagnosticLogFile(std::filesystem::path url, int descriptor, std::unique_ptr<SerialQueue> queue);

    std::filesystem::path url_;
    std::unique_ptr<SerialQueue> queue_;
    int descriptor_;
};

} // namespace ostrel
