/*
 * Creates a new dated log file in a folder, after removing the oldest earlier ones, and appends
 * lines to it through a serial queue. File names carry the start time and, for further logs of the
 * same second, a counter. One strict name check decides what counts as a log, so other files in
 * the folder are neither counted nor removed. The writes run as jobs of the queue, and the
 * destructor queues the close behind them.
 */
#include "editor/session/DiagnosticLogFile.h"

#include "platform/FileIO.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include <fmt/format.h>

namespace ostrel {
namespace fs = std::filesystem;

namespace {

std::tm localTime(TimePoint time)
{
    const std::time_t seconds = toTimeT(time);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    return parts;
}

std::string formatted(TimePoint time, const char* format)
{
    const std::tm parts = localTime(time);
    char buffer[128];
    // strftime returns 0 when the text does not fit, and the result is then an empty string.
    const size_t length = std::strftime(buffer, sizeof buffer, format, &parts);
    return std::string(buffer, length);
}

void writeAll(int descriptor, const std::string& bytes)
{
    const char* data = bytes.data();
    size_t size = bytes.size();
    // write() may take only part of the bytes, so the loop goes on from where it stopped; a call
    // interrupted by a signal is repeated.
    while (size > 0) {
        const ssize_t n = ::write(descriptor, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return; // the line is lost; the next one is tried as usual
        }
        data += n;
        size -= size_t(n);
    }
}

} // namespace

std::string DiagnosticLogFile::lineTime(TimePoint time)
{
    const auto sinceEpoch = time.time_since_epoch();
    auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() % 1000;
    // The remainder keeps the sign of the dividend, so a time before the epoch would give a
    // negative field: -250 becomes 750.
    if (milliseconds < 0)
        milliseconds += 1000;
    return fmt::format("{}.{:03}", formatted(time, "%H:%M:%S"), milliseconds);
}

std::string DiagnosticLogFile::fileNameStem(TimePoint time)
{
    return formatted(time, "%Y-%m-%d %H-%M-%S");
}

bool DiagnosticLogFile::isDatedLogName(std::string_view name)
{
    return datedLogCounter(name) > 0;
}

// Returns 0 for a name that is not a dated log, 1 for one without a counter, and otherwise the
// counter itself: "2024-03-05 14-07-09 3.log" gives 3.
int DiagnosticLogFile::datedLogCounter(std::string_view name)
{
    // "yyyy-MM-dd HH-mm-ss.log" or "yyyy-MM-dd HH-mm-ss N.log" with N from 2, each field in range.
    constexpr std::string_view shape = "dddd-dd-dd dd-dd-dd.log";
    constexpr size_t stemLength = 19;
    int counter = 1;
    if (name.size() > shape.size() && name.ends_with(".log") && name[stemLength] == ' ') {
        // What stands between the space after the stem and ".log". At most six digits keep
        // std::stoi within range, and refusing a leading zero leaves each counter a single
        // spelling.
        const std::string_view digits = name.substr(stemLength + 1, name.size() - stemLength - 1 - 4);
        if (digits.empty() || digits.size() > 6 || digits.front() == '0'
            || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return 0;
        counter = std::stoi(std::string(digits));
        if (counter < 2)
            return 0;
        // The stem is checked as a name without a counter. That name has exactly the length of
        // `shape`, so the recursion goes one level deep.
        return isDatedLogName(std::string(name.substr(0, stemLength)) + ".log") ? counter : 0;
    }
    if (name.size() != shape.size())
        return 0;
    for (size_t i = 0; i < shape.size(); ++i) {
        const bool digit = name[i] >= '0' && name[i] <= '9';
        // A 'd' in the shape stands for any digit; every other character must match itself.
        if (shape[i] == 'd' ? !digit : name[i] != shape[i])
            return 0;
    }
    auto number = [&](size_t at, size_t count) {
        int value = 0;
        for (size_t i = at; i < at + count; ++i)
            value = value * 10 + (name[i] - '0');
        return value;
    };
    using namespace std::chrono;
    const year_month_day day{year{number(0, 4)}, month{unsigned(number(5, 2))},
                             std::chrono::day{unsigned(number(8, 2))}};
    // ok() knows the length of each month, so "2023-02-30" is refused although all its characters
    // fit the shape.
    return day.ok() && number(11, 2) < 24 && number(14, 2) < 60 && number(17, 2) < 60 ? counter : 0;
}

std::unique_ptr<DiagnosticLogFile> DiagnosticLogFile::open(const fs::path& directory, int maximumFiles, TimePoint date,
                                                           std::string_view versionText, const QueueFactory& makeQueue)
{
    auto queue = makeQueue ? makeQueue(queueLabel) : std::make_unique<ThreadSerialQueue>(queueLabel);

    std::error_code error = createPrivateFolders(directory);
    if (error)
        return nullptr;

    std::vector<std::string> previous;
    fs::directory_iterator entries(directory, error);
    if (error)
        return nullptr;
    for (const auto& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (isDatedLogName(name))
            previous.push_back(name);
    }
    // Oldest first: by the start in the name, then by the counter of logs started in one second.
    std::sort(previous.begin(), previous.end(), [](const std::string& a, const std::string& b) {
        // Stems have fixed-width fields from year to second, so comparing them as text compares
        // their times. Counters are compared as numbers, because as text 10 would come before 9.
        const auto stemA = std::string_view(a).substr(0, 19), stemB = std::string_view(b).substr(0, 19);
        return stemA != stemB ? stemA < stemB : datedLogCounter(a) < datedLogCounter(b);
    });
    // One place is left for the log about to be made: with a maximum of 10 and 12 logs present, 9
    // are kept and the 3 oldest removed. A maximum of 0 or less removes them all, and the new log
    // is still created.
    const size_t keep = size_t(std::max(maximumFiles - 1, 0));
    if (previous.size() > keep) {
        for (size_t i = 0; i < previous.size() - keep; ++i) {
            std::error_code ignored;
            fs::remove(directory / previous[i], ignored);
        }
    }

    // A later log of the same second counts on from the highest counter left, so that names keep
    // the order in which the logs were started even after the oldest of them were removed.
    const std::string stem = fileNameStem(date);
    int highest = 0;
    // `previous` still lists the names just removed, so each is looked up again; one whose removal
    // failed still counts.
    for (const auto& name : previous)
        if (name.starts_with(stem) && fs::exists(directory / name, error))
            highest = std::max(highest, datedLogCounter(name));
    fs::path url = directory / (highest == 0 ? stem + ".log" : fmt::format("{} {}.log", stem, highest + 1));
    // An error also enters the loop, so that it ends in nullptr instead of passing for a free
    // name. With 3 as the highest counter left, the name tried first ends in 4 and the next in 5.
    for (int counter = std::max(2, highest + 2); fs::exists(url, error) || error; ++counter) {
        if (error)
            return nullptr;
        url = directory / fmt::format("{} {}.log", stem, counter);
    }
    // O_EXCL: a name taken between the check and now is never opened twice.
    const int descriptor = ::open(url.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return nullptr;

    std::unique_ptr<DiagnosticLogFile> file(new DiagnosticLogFile(url, descriptor, std::move(queue)));
    file->write(fmt::format("Cantorel {} · log started {}", versionText, formatted(date, "%x %X")));
    return file;
}

DiagnosticLogFile::DiagnosticLogFile(fs::path url, int descriptor, std::unique_ptr<SerialQueue> queue)
    : url_(std::move(url)), queue_(std::move(queue)), descriptor_(descriptor)
{
}

DiagnosticLogFile::~DiagnosticLogFile()
{
    // Queued behind the lines already written, so the descriptor stays open until their jobs have
    // run.
    queue_->async([descriptor = descriptor_] { ::close(descriptor); });
    // A serial queue finishes what it holds before it goes, so every line is on disk now.
    queue_.reset();
}

void DiagnosticLogFile::write(std::string_view line)
{
    std::string bytes;
    bytes.reserve(line.size() + 1);
    bytes.append(line);
    bytes.push_back('\n');
    // The job owns its copy of the line and the descriptor's number, so the caller's text may go
    // as soon as this returns.
    queue_->async([descriptor = descriptor_, bytes = std::move(bytes)] { writeAll(descriptor, bytes); });
}

} // namespace ostrel
