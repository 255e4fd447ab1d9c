/*
 * Turns a folder's JSON index into a map from preset key to entry, and settles once per process
 * which folder supplies it. Reading is all or nothing: number() and readEntry() throw json type
 * errors on a wrong shape, and load() turns them into an empty result, so one malformed preset
 * rejects the whole index. The shared lookup tries the editor's bundle first and then the fallback
 * folders, whose provider has to be installed before that lookup runs.
 */
#include "editor/preview/IRPreviewLibrary.h"

#include "editor/preview/IRPreviewResources.h"
#include "platform/FileIO.h"
#include "platform/UserDefaults.h"
#include "protocol/JSONFields.h"
#include "platform/JsonNesting.h"

#include <limits>
#include <mutex>

#include <nlohmann/json.hpp>

namespace ostrel {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The index is small; anything near this size is not an index.
constexpr uintmax_t maximumIndexBytes = 64u << 20;

double number(const json& value)
{
    // Integers and fractions both pass, so 48000 reads as 48000.0, while the quoted text "48000"
    // throws.
    if (!value.is_number())
        throw json::type_error::create(302, std::string("type must be number, but is ") + value.type_name(), &value);
    return value.get<double>();
}

std::optional<double> optionalNumber(const json& object, const char* key)
{
    // A missing key and an explicit null both mean nothing; a value of another type still throws
    // from number().
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    return number(*it);
}

std::optional<std::vector<std::string>> optionalTexts(const json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    std::vector<std::string> texts;
    for (const auto& element : jsonfields::array(*it))
        texts.push_back(jsonfields::text(element));
    return texts;
}

IRPreviewLibrary::Entry readEntry(const json& object)
{
    if (!object.is_object())
        throw json::type_error::create(302, "a preset must be an object", &object);
    using jsonfields::member;
    // The bounds are the whole int64_t range, so it is checkedKey() that later drops pairs too
    // large to form a key.
    constexpr auto low = std::numeric_limits<int64_t>::min();
    constexpr auto high = std::numeric_limits<int64_t>::max();
    IRPreviewLibrary::Entry entry;
    entry.bank = jsonfields::integer(member(object, "bank"), low, high);
    entry.program = jsonfields::integer(member(object, "program"), low, high);
    entry.name = jsonfields::text(member(object, "name"));
    entry.algorithm = jsonfields::text(member(object, "algorithm"));
    entry.file = jsonfields::text(member(object, "file"));
    entry.lengthSeconds = number(member(object, "lengthSeconds"));
    entry.decaySeconds = optionalNumber(object, "decaySeconds");
    entry.silentInputs = optionalTexts(object, "silentInputs");
    return entry;
}

// bank × 50 + program, or nothing when it does not fit: such a preset could never be asked for.
std::optional<int64_t> checkedKey(int64_t bank, int64_t program)
{
    // The builtins return true on overflow. Bank 2, program 7 gives 100, then 107, the same key
    // presetKey() computes for lookups.
    int64_t scaled = 0;
    int64_t key = 0;
    if (__builtin_mul_overflow(bank, int64_t(50), &scaled) || __builtin_add_overflow(scaled, program, &key))
        return std::nullopt;
    return key;
}

// `once` guards `library`, which is only read after the lookup; the mutex guards just the provider
// function, which a host may set from another thread.
struct SharedLibrary {
    std::once_flag once;
    std::mutex fallbackMutex;
    std::function<std::vector<fs::path>()> fallbackFolders;
    std::optional<IRPreviewLibrary> library;
};

SharedLibrary& sharedLibrary()
{
    static SharedLibrary shared;
    return shared;
}

} // namespace

std::optional<IRPreviewLibrary> IRPreviewLibrary::load(const fs::path& root)
{
    std::error_code error;
    const auto text = readFileText(root / indexFileName, error, maximumIndexBytes);
    // The nesting depth is judged on the raw text, before parsing builds a tree from it.
    if (!text || jsonNestsDeeperThan(*text))
        return std::nullopt;
    try {
        const auto index = json::parse(*text);
        if (!index.is_object())
            return std::nullopt;
        IRPreviewLibrary library;
        library.root = root;
        library.sampleRate = number(jsonfields::member(index, "sampleRate"));
        for (const auto& object : jsonfields::array(jsonfields::member(index, "presets"))) {
            // The entry is read before its key is checked: a malformed preset fails the load,
            // while a well-formed one whose key overflows is merely skipped.
            auto entry = readEntry(object);
            // The first preset of a key in file order is the one kept.
            if (const auto key = checkedKey(entry.bank, entry.program))
                library.entries.try_emplace(*key, std::move(entry));
        }
        return library;
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

std::optional<IRPreviewLibrary> IRPreviewLibrary::loadFirst(const std::vector<fs::path>& roots)
{
    // Folders are never merged, and an index with an empty preset list still counts as loaded and
    // ends the search.
    for (const auto& root : roots)
        if (auto library = load(root))
            return library;
    return std::nullopt;
}

std::optional<IRPreviewLibrary::Entry> IRPreviewLibrary::entry(uint8_t bank, uint8_t program) const
{
    // The key cannot overflow here: the largest is 255 × 50 + 255 = 13005.
    if (const auto it = entries.find(presetKey(bank, program)); it != entries.end())
        return it->second;
    return std::nullopt;
}

const std::optional<IRPreviewLibrary>& IRPreviewLibrary::shared()
{
    auto& shared = sharedLibrary();
    // Concurrent first callers wait here for the one doing the lookup. If it throws, the flag
    // stays unset and the next call tries again.
    std::call_once(shared.once, [&shared] {
        if (const auto bundle = IRPreviewResources::editorResourceBundle())
            shared.library = load(*bundle / folderName);
        if (shared.library)
            return;
        std::function<std::vector<fs::path>()> fallback;
        {
            // The provider is copied under the lock and called after its release, so host code
            // never runs with the mutex held.
            std::lock_guard lock(shared.fallbackMutex);
            fallback = shared.fallbackFolders;
        }
        if (fallback)
            shared.library = loadFirst(fallback());
    });
    return shared.library;
}

void IRPreviewLibrary::setSharedFallbackFolders(std::function<std::vector<fs::path>()> folders)
{
    auto& shared = sharedLibrary();
    // Once the lookup has completed, a new provider is stored but no longer consulted.
    std::lock_guard lock(shared.fallbackMutex);
    shared.fallbackFolders = std::move(folders);
}

fs::path IRPreviewLibrary::insideApplication(const fs::path& application)
{
    return application / "Contents" / "Resources" / IRPreviewResources::editorBundleName / folderName;
}

std::vector<fs::path> IRPreviewLibrary::pluginFolders(const UserDefaults& defaults,
                                                      const std::optional<fs::path>& locatedApplication,
                                                      const fs::path& home)
{
    // These are candidates in order of precedence, not checked for existence here. The stored path
    // is taken as the library folder itself; the others are application folders that
    // insideApplication() extends.
    std::vector<fs::path> folders;
    if (const auto stored = defaults.stringValue("pcm91PluginImpulseResponsePath"))
        folders.emplace_back(*stored);
    if (locatedApplication)
        folders.push_back(insideApplication(*locatedApplication));
    folders.push_back(insideApplication(home / ".local/lib/ostrel91"));
    folders.push_back(insideApplication("/opt/ostrel91"));
    return folders;
}

} // namespace ostrel
