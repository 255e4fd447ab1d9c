#pragma once

#include "platform/Published.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace ostrel {

// The program's settings: one JSON object in one file, written whole and atomically. Changes are
// in memory at once; a writer thread persists them shortly after, coalescing a burst of changes
// (a dragged slider) into one write. flush() and the destructor wait for the file to be current.
// Registered defaults answer for keys the file does not hold and are never written.
// Typed reads treat a value of another type as absent, so a damaged or foreign value falls back
// to the caller's default instead of being misread. Text that is not UTF-8 (another program's
// MIDI port name, a file name) is stored and read back byte for byte. Safe to use from any thread.
class UserDefaults {
public:
    explicit UserDefaults(std::filesystem::path file);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    const std::filesystem::path& file() const { return file_; }

    std::optional<bool> boolValue(const std::string& key) const;
    std::optional<int64_t> integerValue(const std::string& key) const;
    std::optional<double> doubleValue(const std::string& key) const;
    std::optional<std::string> stringValue(const std::string& key) const;
    std::optional<nlohmann::json> value(const std::string& key) const;

    bool boolValue(const std::string& key, bool fallback) const { return boolValue(key).value_or(fallback); }
    int64_t integerValue(const std::string& key, int64_t fallback) const
    {
        return integerValue(key).value_or(fallback);
    }
    double doubleValue(const std::string& key, double fallback) const { return doubleValue(key).value_or(fallback); }
    std::string stringValue(const std::string& key, const std::string& fallback) const
    {
        return stringValue(key).value_or(fallback);
    }

    // Stores a value (null removes the key); the file follows within writeDelay.
    void set(const std::string& key, nlohmann::json value);
    void remove(const std::string& key);

    // Blocks until every change made so far is in the file. Returns false when the last write
    // failed (the values stay in memory either way, and the next change tries again).
    bool flush();
    // How long the writer waits for more changes before it writes.
    static constexpr std::chrono::milliseconds writeDelay{200};

    // Values used for keys that were never set.
    void registerDefaults(const nlohmann::json& defaults);

    // The keys set in the file (not the registered ones), sorted.
    std::vector<std::string> keys() const;

    // Called after a key changed, with the key.
    Subscription onChange(std::function<void(const std::string&)> observer) { return changed_.connect(std::move(observer)); }

    // The largest settings file that is read; a larger one is treated as damaged.
    static constexpr uintmax_t maximumFileBytes = uintmax_t(16) << 20;
    // What the user should hear about the file, in their words: why it could not be read at
    // start-up (it was then moved aside, or left alone and never written), and the first write
    // that failed in this run. Problems are also logged.
    std::optional<std::string> readProblem() const;
    // `observer` runs on the writer's thread, once, for the first write that fails.
    Subscription onWriteProblem(std::function<void(const std::string&)> observer)
    {
        return writeProblem_.connect(std::move(observer));
    }

private:
    void readFile();
    void runWriter();

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable written_;
    nlohmann::json values_ = nlohmann::json::object();
    nlohmann::json registered_ = nlohmann::json::object();
    uint64_t changeGeneration_ = 0;
    uint64_t writtenGeneration_ = 0;
    int flushWaiters_ = 0;
    bool lastWriteFailed_ = false;
    bool writeProblemTold_ = false;
    // The file could be neither read nor moved aside: it is the user's and is never replaced.
    bool leavesFileAlone_ = false;
    std::optional<std::string> readProblem_;
    bool stopping_ = false;
    Signal<const std::string&> changed_;
    Signal<const std::string&> writeProblem_;
    std::thread writer_;
};

} // namespace ostrel
