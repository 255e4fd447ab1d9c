#pragma once

#include "platform/UserDefaults.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

// Editor view settings a benchmark changes, as they stood before; put back when it ends, a
// setting that was absent removed again.
class BenchmarkDefaults {
public:
    BenchmarkDefaults(UserDefaults& defaults, std::vector<std::string> keys) : defaults_(defaults)
    {
        for (auto& key : keys) {
            auto saved = defaults.value(key);
            saved_.emplace_back(std::move(key), std::move(saved));
        }
    }
    ~BenchmarkDefaults() { restore(); }
    BenchmarkDefaults(const BenchmarkDefaults&) = delete;
    BenchmarkDefaults& operator=(const BenchmarkDefaults&) = delete;

    void restore()
    {
        for (const auto& [key, value] : saved_) {
            if (value)
                defaults_.set(key, *value);
            else
                defaults_.remove(key);
        }
        saved_.clear();
        defaults_.flush();
    }

private:
    UserDefaults& defaults_;
    std::vector<std::pair<std::string, std::optional<nlohmann::json>>> saved_;
};

} // namespace ostrel
