/*
 * Gives the protocol tests their shared tools: printers for the two error types, a way to turn a
 * thrown error into a value, a recorder for log lines and one filled-in effect. The printers sit
 * in namespace ostrel beside the error types, since GoogleTest finds PrintTo through the namespace
 * of its argument. LogCapture works on the process-wide Logger sink, so its lifetime decides which
 * lines are seen.
 */
#pragma once

#include "platform/Logger.h"
#include "protocol/PCMDumpFileError.h"
#include "protocol/PCMEffect.h"
#include "protocol/PCMProtocolError.h"

#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace ostrel {

// Failures print as their user-visible text.
inline void PrintTo(const PCMProtocolError& error, std::ostream* os)
{
    *os << "PCMProtocolError(\"" << error.what() << "\")";
}
inline void PrintTo(const PCMDumpFileError& error, std::ostream* os)
{
    *os << "PCMDumpFileError(\"" << error.what() << "\")";
}

namespace testing {

// The error the call throws; nullopt (which no expected error equals) when it throws nothing.
template <typename Error = PCMProtocolError, typename F> std::optional<Error> errorOf(F&& f)
{
    try {
        f();
    } catch (const Error& error) {
        // Returns a copy typed as Error, so a derived exception is cut down to that base. An
        // exception of an unrelated type is not caught and goes on to the caller.
        return error;
    }
    return std::nullopt;
}

// Collects what one category logs while it lives, then puts the previous sink back.
class LogCapture {
public:
    explicit LogCapture(std::string category) : category_(std::move(category))
    {
        // The sink captures `this`, which is why the class cannot be copied. It is installed in
        // the body, when the mutex and the vector already exist, because a line may arrive at
        // once.
        previous_ = Logger::setSink(
            [this](LogLevel level, std::string_view, std::string_view lineCategory, std::string_view message) {
                // Lines of other categories are dropped here, not passed on to the previous sink.
                if (lineCategory != category_)
                    return;
                std::lock_guard lock(mutex_);
                lines_.push_back({level, std::string(message)});
            });
    }
    // Nested captures must end in reverse order, or an older sink would be put back over a newer
    // one.
    ~LogCapture() { Logger::setSink(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line {
        LogLevel level;
        std::string message;
    };
    std::vector<Line> lines() const
    {
        // The copy is made under the lock, so a test can walk through it while more lines are
        // logged.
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

// A valid effect with something in every part of the block.
inline PCMEffect sampleEffect()
{
    PCMEffect effect = PCMEffect::emptyRegister();
    effect.algorithmID = 0x12;
    effect.editMatrixPosition = 0x3A;
    effect.flags = 0x41;
    effect.name = "Deep Plate";
    effect.keywordIndices = {1, 2, 3, 4};
    effect.softRowAssignments = {0x00, 0x01, 0x10, 0xE0, 0xE3, 0xFF, 0x99, 0x21, 0x32, 0x43};
    // High and low byte differ, so swapped bytes show: i = 1 gives 0x0108, i = 31 gives 0x1F26.
    for (int i = 0; i < 32; ++i)
        effect.type2Parameters[i] = uint16_t(0x0101 * i + 7);
    // Mixes both kinds of value within their ranges: i = 84 gives the tempo pair 252 and 20, i =
    // 85 the absolute value 59500, which still fits 16 bits.
    for (int i = 0; i < 86; ++i)
        effect.type1Parameters[i] = i % 3 == 0 ? PCMParameterValue::fromTempo(uint8_t(i * 3), uint8_t(i % 32))
                                               : PCMParameterValue::fromAbsoluteValue(uint16_t(i * 700));
    auto& patch = effect.patches[4];
    patch.isConnected = true;
    patch.tempoMode = true;
    patch.sourceIndex = 0x21;
    patch.destinationListID = 3;
    patch.destinationListIndex = 0x0102;
    // Three points count, yet all eight are filled below, so that a codec losing the entries past
    // the count would be noticed.
    patch.pointCount = 3;
    patch.points = {{0, 10}, {64, 512}, {127, 1024}, {9, 9}, {1, 1}, {0, 0}, {0, 0}, {200, 65535}};
    effect.customControls[1].lastValue = 99;
    effect.customControls[1].name = "Decay Amount";
    effect.customControls[1].highLabel = "Long";
    effect.customControls[1].lowLabel = "Short";
    effect.customControls[1].midLabel = "Mid";
    effect.customControls[1].highRangeLabel = "20s";
    effect.customControls[1].lowRangeLabel = "0.1s";
    effect.adjust.lastValue = 127;
    effect.adjust.name = "Mix";
    return effect;
}

} // namespace testing
} // namespace ostrel
