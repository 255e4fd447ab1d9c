#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace ostrel {

enum class LogLevel { debug, info, notice, error, fault };

// Where platform log lines go. The default writes notices and worse to stderr; tests install a
// sink to read what was logged.
using LogSink = std::function<void(LogLevel, std::string_view subsystem, std::string_view category,
                                   std::string_view message)>;

// A logger for one category of the program's own platform log (the counterpart of the system's
// unified logging). Cheap to copy; safe to use from any thread.
class Logger {
public:
    explicit Logger(std::string category);

    void log(LogLevel level, std::string_view message) const;
    void debug(std::string_view message) const { log(LogLevel::debug, message); }
    void info(std::string_view message) const { log(LogLevel::info, message); }
    void notice(std::string_view message) const { log(LogLevel::notice, message); }
    void error(std::string_view message) const { log(LogLevel::error, message); }
    void fault(std::string_view message) const { log(LogLevel::fault, message); }

    const std::string& category() const { return category_; }

    // The subsystem every line is filed under: the application's identifier.
    static void setSubsystem(std::string subsystem);
    static std::string subsystem();
    // Replaces the sink; an empty function restores the default. Returns the previous sink.
    static LogSink setSink(LogSink sink);

private:
    std::string category_;
};

const char* logLevelName(LogLevel level);

} // namespace ostrel
