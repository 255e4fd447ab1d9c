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
    const size_t length = std::strftime(buffer, sizeof buffer, format, &parts);
    return std::string(buffer, length);
}

void writeAll(int descriptor, const std::string& bytes)
{
    const char* data = bytes.data();
    size_t size = bytes.size();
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
    // "yyyy-MM-dd HH-mm-ss.log", each field in range.
    constexpr std::string_view shape = "dddd-dd-dd dd-dd-dd.log";
    if (name.size() != shape.size())
        return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        const bool digit = name[i] >= '0' && name[i] <= '9';
        if (shape[i] == 'd' ? !digit : name[i] != shape[i])
            return false;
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
    return day.ok() && number(11, 2) < 24 && number(14, 2) < 60 && number(17, 2) < 60;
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
    std::sort(previous.begin(), previous.end());
    const size_t keep = size_t(std::max(maximumFiles - 1, 0));
    if (previous.size() > keep) {
        for (size_t i = 0; i < previous.size() - keep; ++i) {
            std::error_code ignored;
            fs::remove(directory / previous[i], ignored);
        }
    }

    const std::string stem = fileNameStem(date);
    fs::path url = directory / (stem + ".log");
    for (int counter = 2; fs::exists(url, error) || error; ++counter) {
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
    queue_->async([descriptor = descriptor_, bytes = std::move(bytes)] { writeAll(descriptor, bytes); });
}

} // namespace ostrel
