#pragma once

#include "platform/Logger.h"

#include <mutex>
#include <string>
#include <vector>

namespace ostrel::testing {

// Collects what one category logs while it lives, then puts the previous sink back.
class LogCapture {
public:
    explicit LogCapture(std::string category) : category_(std::move(category))
    {
        previous_ = Logger::setSink(
            [this](LogLevel level, std::string_view, std::string_view lineCategory, std::string_view message) {
                if (lineCategory != category_)
                    return;
                std::lock_guard lock(mutex_);
                lines_.push_back({level, std::string(message)});
            });
    }
    ~LogCapture() { Logger::setSink(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line {
        LogLevel level;
        std::string message;
    };
    std::vector<Line> lines() const
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    std::string category_;
    LogSink previous_;
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};

using Bytes = std::vector<uint8_t>;

} // namespace ostrel::testing
