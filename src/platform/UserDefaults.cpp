#include "platform/UserDefaults.h"

#include "platform/FileIO.h"
#include "platform/Logger.h"

#include <cmath>

namespace ostrel {
namespace {
const Logger& log()
{
    static const Logger logger("UserDefaults");
    return logger;
}
} // namespace

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file))
{
    std::error_code error;
    auto text = readFileText(file_, error, 16u << 20);
    if (!text)
        return;
    auto parsed = nlohmann::json::parse(*text, nullptr, false);
    if (parsed.is_object()) {
        values_ = std::move(parsed);
        return;
    }
    // Keep a damaged file aside rather than overwrite it on the next change.
    auto aside = file_;
    aside += ".damaged";
    std::filesystem::rename(file_, aside, error);
    log().error("The settings file was not a JSON object and was moved aside: " + aside.string());
}

std::optional<nlohmann::json> UserDefaults::value(const std::string& key) const
{
    std::lock_guard lock(mutex_);
    if (auto it = values_.find(key); it != values_.end())
        return *it;
    if (auto it = registered_.find(key); it != registered_.end())
        return *it;
    return std::nullopt;
}

std::optional<bool> UserDefaults::boolValue(const std::string& key) const
{
    auto v = value(key);
    if (v && v->is_boolean())
        return v->get<bool>();
    return std::nullopt;
}

std::optional<int64_t> UserDefaults::integerValue(const std::string& key) const
{
    auto v = value(key);
    if (!v)
        return std::nullopt;
    if (v->is_number_integer())
        return v->get<int64_t>();
    if (v->is_number_float()) {
        const double d = v->get<double>();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
            return int64_t(d);
    }
    return std::nullopt;
}

std::optional<double> UserDefaults::doubleValue(const std::string& key) const
{
    auto v = value(key);
    if (v && v->is_number())
        return v->get<double>();
    return std::nullopt;
}

std::optional<std::string> UserDefaults::stringValue(const std::string& key) const
{
    auto v = value(key);
    if (v && v->is_string())
        return v->get<std::string>();
    return std::nullopt;
}

bool UserDefaults::set(const std::string& key, nlohmann::json value)
{
    bool written;
    {
        std::lock_guard lock(mutex_);
        if (value.is_null())
            values_.erase(key);
        else
            values_[key] = std::move(value);
        written = persistLocked();
    }
    changed_.emit(key);
    return written;
}

bool UserDefaults::remove(const std::string& key)
{
    return set(key, nullptr);
}

void UserDefaults::registerDefaults(const nlohmann::json& defaults)
{
    if (!defaults.is_object())
        return;
    std::lock_guard lock(mutex_);
    for (const auto& [key, v] : defaults.items())
        registered_[key] = v;
}

std::vector<std::string> UserDefaults::keys() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& [key, v] : values_.items())
        out.push_back(key);
    return out;
}

bool UserDefaults::persistLocked() const
{
    const auto error = writeFileAtomically(file_, values_.dump(2) + "\n");
    if (error) {
        log().error("Could not write the settings file " + file_.string() + ": " + error.message());
        return false;
    }
    return true;
}

} // namespace ostrel
