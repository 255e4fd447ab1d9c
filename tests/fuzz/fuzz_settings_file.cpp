// The settings file is the user's to edit. Whatever it holds, the settings open, every value reads
// without harm, and once written back the file holds the same values.
#include "FuzzScratch.h"
#include "platform/Logger.h"
#include "platform/UserDefaults.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        ostrel::Logger::setSink([](auto...) {});
        return true;
    }();
    (void)quiet;
    namespace fs = std::filesystem;
    const fs::path file = ostrel::fuzz::scratchFolder() / "defaults.json";
    // Each damaged input is kept aside under a new number: start every run from an empty folder.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(ostrel::fuzz::scratchFolder(), error))
        fs::remove_all(entry.path(), error);
    ostrel::fuzz::writeBytes(file, data, size);

    nlohmann::json before = nlohmann::json::object();
    {
        ostrel::UserDefaults defaults(file);
        for (const auto& key : defaults.keys()) {
            const auto value = defaults.value(key);
            if (!value)
                std::abort();
            (void)defaults.stringValue(key);
            (void)defaults.integerValue(key);
            (void)defaults.doubleValue(key);
            (void)defaults.boolValue(key);
            before[key] = *value;
        }
        // A change makes the writer write every value back.
        defaults.set("pcm91FuzzWrite", true);
        if (!defaults.flush())
            std::abort();
    }
    ostrel::UserDefaults reread(file);
    nlohmann::json after = nlohmann::json::object();
    for (const auto& key : reread.keys())
        if (key != "pcm91FuzzWrite")
            after[key] = *reread.value(key);
    before.erase("pcm91FuzzWrite");
    if (before != after)
        std::abort();
    return 0;
}
