/*
 * Settings live in a JSON object in memory, guarded by one mutex, and a writer thread copies them
 * to disk. The constructor reads the file before that thread starts; each accepted change raises
 * changeGeneration_ and wakes the writer, which serialises under the lock, writes without it and
 * then records the generation it handled. flush() waits for that record, and the destructor lets
 * the writer finish pending changes before joining it. Strings pass through forFile on the way out
 * and fromFile on the way in.
 */
#include "platform/UserDefaults.h"

#include "platform/FileIO.h"
#include "platform/JsonNesting.h"
#include "platform/Logger.h"
#include "platform/Utf8.h"

#include <cmath>

namespace ostrel {
namespace {
const Logger& log()
{
    static const Logger logger("UserDefaults");
    return logger;
}

// Text from outside may be any bytes: another program's ALSA client name in Latin-1, a file name.
// The file holds only UTF-8, so such a string is written as {"nonUTF8Bytes": "<hex>"} and read back
// into the very same bytes: the chosen endpoint or sample is found again after a restart.
constexpr const char* bytesTag = "nonUTF8Bytes";

// Each byte becomes two upper-case digits, high half first: the single byte 0xE9 is stored as
// "E9".
nlohmann::json taggedBytes(const std::string& text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 2);
    for (const unsigned char byte : text) {
        out += hex[byte >> 4];
        out += hex[byte & 0x0F];
    }
    return nlohmann::json{{bytesTag, out}};
}

std::optional<std::string> untaggedBytes(const nlohmann::json& value)
{
    // Only an object with exactly this one member counts as tagged. An odd digit count or any
    // character outside 0-9 and A-F leaves the value as an ordinary object.
    if (!value.is_object() || value.size() != 1)
        return std::nullopt;
    const auto it = value.find(bytesTag);
    if (it == value.end() || !it->is_string())
        return std::nullopt;
    const auto& hex = it->get_ref<const std::string&>();
    if (hex.size() % 2 != 0)
        return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = nibble(hex[i]);
        const int low = nibble(hex[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += char((high << 4) | low);
    }
    return out;
}

// The value as the file holds it: every string that is not UTF-8 tagged.
nlohmann::json forFile(const nlohmann::json& value)
{
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        return isValidUtf8(text) ? value : taggedBytes(text);
    }
    if (value.is_array()) {
        auto out = nlohmann::json::array();
        for (const auto& element : value)
            out.push_back(forFile(element));
        return out;
    }
    if (value.is_object()) {
        auto out = nlohmann::json::object();
        // Names are copied unchanged; set() has already refused those that are not UTF-8.
        for (const auto& [key, member] : value.items())
            out[key] = forFile(member);
        return out;
    }
    return value;
}

// The reverse of forFile, in place.
void fromFile(nlohmann::json& value)
{
    // The tag is tested before descending, because a tagged object is replaced as a whole by its
    // string.
    if (auto bytes = untaggedBytes(value)) {
        value = std::move(*bytes);
        return;
    }
    if (value.is_array() || value.is_object())
        for (auto& member : value)
            fromFile(member);
}

// A member name cannot be tagged; a value holding one that is not UTF-8 is refused.
bool hasNameThatIsNotUtf8(const nlohmann::json& value)
{
    if (value.is_object()) {
        for (const auto& [key, member] : value.items())
            if (!isValidUtf8(key) || hasNameThatIsNotUtf8(member))
                return true;
    } else if (value.is_array()) {
        for (const auto& element : value)
            if (hasNameThatIsNotUtf8(element))
                return true;
    }
    return false;
}

} // namespace

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file))
{
    // No lock is needed here: the writer thread does not exist yet. It starts in the constructor
    // body, once all members are built and the file's values are in place.
    readFile();
    writer_ = std::thread([this] { runWriter(); });
}

void UserDefaults::readFile()
{
    // What interrupted writes left behind; a young one may be another copy's write in progress.
    removeStaleTemporaryFiles(file_, abandonedTemporaryFileAge);
    std::error_code error;
    const auto text = readFileText(file_, error, maximumFileBytes);
    // No file at all is the normal first start: the values stay empty and no problem is reported.
    if (!text && nothingAt(file_, error))
        return;
    std::string what;
    if (!text) {
        what = "could not be read (" + error.message() + ")";
    } else if (jsonNestsDeeperThan(*text)) {
        // Depth is judged on the raw text, before parsing, because fromFile and forFile recurse
        // once per level.
        what = "nests deeper than " + std::to_string(maximumJsonNesting) + " levels";
    } else {
        // With exceptions off, a syntax error yields a discarded value. That is not an object
        // either, so it shares the path of valid JSON of another kind, such as a top-level array.
        auto parsed = nlohmann::json::parse(*text, nullptr, false);
        if (parsed.is_object()) {
            fromFile(parsed);
            values_ = std::move(parsed);
            return;
        }
        what = "was not a JSON object";
    }
    // The program starts with its defaults; the user's file is kept aside, never written over.
    std::error_code moveError;
    const auto aside = moveAside(
        file_,
        [&](int number) {
            // For settings.json, number 1 gives "settings.json.damaged" and number 2 gives
            // "settings.json.damaged 2".
            return file_.filename().string() + ".damaged" + (number > 1 ? " " + std::to_string(number) : "");
        },
        moveError);
    if (aside) {
        readProblem_ = "The settings file " + file_.string() + " " + what
            + ". The program starts with its default settings; the file was kept as " + aside->string() + ".";
    } else {
        // From now on runWriter counts each attempt as failed without touching the disk, so
        // flush() after a change returns false.
        leavesFileAlone_ = true;
        readProblem_ = "The settings file " + file_.string() + " " + what
            + " and could not be moved aside (" + moveError.message()
            + "). The program starts with its default settings and leaves the file as it is: changes to the settings "
              "are not saved in this run.";
    }
    log().error(*readProblem_);
}

std::optional<std::string> UserDefaults::readProblem() const
{
    std::lock_guard lock(mutex_);
    return readProblem_;
}

UserDefaults::~UserDefaults()
{
    {
        // The flag is set under the mutex so that the writer cannot miss it between testing its
        // condition and going to sleep.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    writer_.join();
}

std::optional<nlohmann::json> UserDefaults::value(const std::string& key) const
{
    // The result is a copy made under the lock, so it stays valid while other threads change
    // settings. A set value hides the registered one; removing it brings the registered one back.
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
    // value() takes the lock itself. The mutex is not recursive, so the typed reads must not hold
    // it when they call.
    auto v = value(key);
    if (!v)
        return std::nullopt;
    if (v->is_number_integer())
        return v->get<int64_t>();
    if (v->is_number_float()) {
        const double d = v->get<double>();
        // A whole number stored as a float is accepted: 3.0 reads as 3, while 3.5 counts as
        // absent. The bound lies below 2^53, where doubles still hold every whole number exactly,
        // and keeps the cast within int64_t.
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
    // Refusing happens before the lock and before any change, so the old value stays, nothing is
    // written and observers are not called.
    if (!isValidUtf8(key) || hasNameThatIsNotUtf8(value)) {
        log().error("A setting was not changed: its name or a name inside its value is not UTF-8"
                    + (isValidUtf8(key) ? " (" + key + ")" : std::string()));
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (value.is_null())
            values_.erase(key);
        else
            values_[key] = std::move(value);
        // The count rises even when the new value equals the old one, so every accepted call leads
        // to a write.
        ++changeGeneration_;
    }
    wake_.notify_all();
    // Emitted after the lock is released, so an observer can read or set settings without blocking
    // on the mutex.
    changed_.emit(key);
}

void UserDefaults::remove(const std::string& key)
{
    set(key, nullptr);
}

bool UserDefaults::flush()
{
    std::unique_lock lock(mutex_);
    // Only changes made up to here are waited for. The writer may already have reached a later
    // generation, hence the comparison with >=; with nothing pending the call returns at once with
    // the last write's result.
    const uint64_t target = changeGeneration_;
    // Raised before the notification, so the writer sees a waiter and cuts its delay short.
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
    // A later registration replaces an earlier one for the same key. The change generation stays
    // as it is, since these values are not written.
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
        // The wait ended with nothing pending, so stopping_ must be set. Testing the generations
        // rather than the flag makes changes from just before destruction reach a write attempt
        // first.
        if (changeGeneration_ == writtenGeneration_)
            return; // stopping with nothing left to write
        // Let a burst of changes settle into one write, unless someone is waiting for the file.
        wake_.wait_for(lock, writeDelay, [this] { return stopping_ || flushWaiters_ > 0; });
        // The generation and the text are taken under the same lock and so describe the same
        // state. If change 6 arrives while 5 is being written, 5 is recorded and the loop runs
        // again for 6.
        const uint64_t generation = changeGeneration_;
        std::optional<std::string> text;
        try {
            text = forFile(values_).dump(2) + "\n";
        } catch (const nlohmann::json::exception& e) {
            // Never expected after forFile; the file stays as it was rather than the program ending.
            log().error(std::string("Could not write the settings file: ") + e.what());
        }
        const bool leaveAlone = leavesFileAlone_;
        // Disk work runs unlocked, so readers and set() do not wait for it.
        lock.unlock();
        std::error_code error;
        if (leaveAlone)
            error = std::make_error_code(std::errc::operation_not_permitted);
        else if (!text)
            error = std::make_error_code(std::errc::illegal_byte_sequence);
        else if (!(error = createPrivateFolders(file_.parent_path())))
            error = writeFileAtomically(file_, *text);
        std::optional<std::string> problem;
        // Observers hear only of failed disk writes. A file left alone was already reported
        // through readProblem_, and a failed serialisation is logged above.
        if (error && text && !leaveAlone) {
            log().error("Could not write the settings file " + file_.string() + ": " + error.message());
            problem = "Could not save the settings in " + file_.string() + ": " + error.message()
                + ". They stay in effect until the program quits.";
        }
        lock.lock();
        // Told before a flush() that waits for this write returns.
        if (problem && !writeProblemTold_) {
            writeProblemTold_ = true;
            // Unlocked so that the observer can use the settings. It must not call flush(), as the
            // generation that call would wait for is recorded only after the observer returns.
            lock.unlock();
            writeProblem_.emit(*problem);
            lock.lock();
        }
        // Recorded even after a failure. Otherwise the loop would retry without end and flush()
        // and the destructor would never finish; the next change makes the next attempt.
        writtenGeneration_ = generation;
        lastWriteFailed_ = bool(error);
        written_.notify_all();
    }
}

} // namespace ostrel
