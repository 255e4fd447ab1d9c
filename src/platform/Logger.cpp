/*
 * Sends log lines to a replaceable sink. The sink and the subsystem name exist once per process
 * behind one mutex, and log() copies both under it before calling out.
 */
#include "platform/Logger.h"

#include <cstdio>
#include <mutex>

namespace ostrel {
namespace {

// Like the two functions below, this builds its static on first use, so logging works even while
// other globals are being constructed.
std::mutex& sinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string& subsystemName()
{
    static std::string name = "com.cantorel.ostrel91";
    return name;
}

LogSink& currentSink()
{
    static LogSink sink;
    return sink;
}

void defaultSink(LogLevel level, std::string_view subsystem, std::string_view category, std::string_view message)
{
    // Relies on LogLevel being declared from least to most severe.
    if (level < LogLevel::notice)
        return;
    std::fprintf(stderr, "[%.*s:%.*s] %s: %.*s\n", int(subsystem.size()), subsystem.data(), int(category.size()),
                 category.data(), logLevelName(level), int(message.size()), message.data());
}

} // namespace

const char* logLevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::debug: return "debug";
    case LogLevel::info: return "info";
    case LogLevel::notice: return "notice";
    case LogLevel::error: return "error";
    case LogLevel::fault: return "fault";
    }
    return "?";
}

Logger::Logger(std::string category) : category_(std::move(category)) {}

void Logger::log(LogLevel level, std::string_view message) const
{
    LogSink sink;
    std::string subsystem;
    {
        // The lock ends before the sink is called, so a sink may itself log or call setSink()
        // without deadlock. In return, sinks can run on several threads at once, and a replaced
        // sink may still receive a line that was under way.
        std::lock_guard lock(sinkMutex());
        sink = currentSink();
        subsystem = subsystemName();
    }
    if (sink)
        sink(level, subsystem, category_, message);
    else
        defaultSink(level, subsystem, category_, message);
}

void Logger::setSubsystem(std::string subsystem)
{
    std::lock_guard lock(sinkMutex());
    subsystemName() = std::move(subsystem);
}

std::string Logger::subsystem()
{
    std::lock_guard lock(sinkMutex());
    return subsystemName();
}

LogSink Logger::setSink(LogSink sink)
{
    std::lock_guard lock(sinkMutex());
    // Empty when the default was in use; passing that back to setSink() restores the default.
    auto previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

} // namespace ostrel
