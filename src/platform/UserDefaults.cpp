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
    if (auto text = readFileText(file_, error, 16u << 20)) {
        auto parsed = nlohmann::json::parse(*text, nullptr, false);
        if (parsed.is_object()) {
            values_ = std::move(parsed);
        } else {
            // Keep a damaged file aside rather than overwrite it on the next change.
            auto aside = file_;
            aside += ".damaged";
            std::filesystem::rename(file_, aside, error);
            log().error("The settings file was not a JSON object and was moved aside: " + aside.string());
        }
    }
    writer_ = std::thread([this] { runWriter(); });
}

UserDefaults::~UserDefaults()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    writer_.join();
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

void UserDefaults::set(const std::string& key, nlohmann::json value)
{
    {
        std::lock_guard lock(mutex_);
        if (value.is_null())
            values_.erase(key);
        else
            values_[key] = std::move(value);
        ++changeGeneration_;
    }
    wake_.notify_all();
    changed_.emit(key);
}

void UserDefaults::remove(const std::string& key)
{
    set(key, nullptr);
}

bool UserDefaults::flush()
{
    std::unique_lock lock(mutex_);
    const uint64_t target = changeGeneration_;
    ++flushWaiters_;
    wake_.notify_all();
    written_.wait(lock, [&] { return writtenGeneration_ >= target; });
    --flushWaiters_;
    return !lastWriteFailed_;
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

void UserDefaults::runWriter()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || changeGeneration_ > writtenGeneration_; });
        if (changeGeneration_ == writtenGeneration_)
            return; // stopping with nothing left to write
        // Let a burst of changes settle into one write, unless someone is waiting for the file.
        wake_.wait_for(lock, writeDelay, [this] { return stopping_ || flushWaiters_ > 0; });
        const uint64_t generation = changeGeneration_;
        const std::string text = values_.dump(2) + "\n";
        lock.unlock();
        const auto error = writeFileAtomically(file_, text);
        if (error)
            log().error("Could not write the settings file " + file_.string() + ": " + error.message());
        lock.lock();
        writtenGeneration_ = generation;
        lastWriteFailed_ = bool(error);
        written_.notify_all();
    }
}

} // namespace ostrel
