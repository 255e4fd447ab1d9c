#pragma once

#include "platform/Published.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ostrel {

// The program's settings: one JSON object in one file, written whole and atomically on every
// change. Registered defaults answer for keys the file does not hold and are never written.
// Typed reads treat a value of another type as absent, so a damaged or foreign value falls back
// to the caller's default instead of being misread. Safe to use from any thread.
class UserDefaults {
public:
    explicit UserDefaults(std::filesystem::path file);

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

    // Stores a value (null removes the key) and writes the file. Returns false when the write
    // failed; the value stays in memory either way.
    bool set(const std::string& key, nlohmann::json value);
    bool remove(const std::string& key);

    // Values used for keys that were never set.
    void registerDefaults(const nlohmann::json& defaults);

    // The keys set in the file (not the registered ones), sorted.
    std::vector<std::string> keys() const;

    // Called after a key changed, with the key.
    Subscription onChange(std::function<void(const std::string&)> observer) { return changed_.connect(std::move(observer)); }

private:
    bool persistLocked() const;

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    nlohmann::json values_ = nlohmann::json::object();
    nlohmann::json registered_ = nlohmann::json::object();
    Signal<const std::string&> changed_;
};

} // namespace ostrel
