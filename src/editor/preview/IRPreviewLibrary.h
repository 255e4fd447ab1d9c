#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class UserDefaults;

// The index of the measured impulse responses: which file belongs to which factory preset, and the
// one sample rate every preview clip is rendered at. Read once from "index.json" in the folder
// "ImpulseResponses"; nothing is checked beyond the index's own shape until a preset is previewed.
struct IRPreviewLibrary {
    struct Entry {
        int64_t bank = 0;    // logical factory bank, 0-8 for P0-P8
        int64_t program = 0; // 0-49
        std::string name;
        std::string algorithm;
        std::string file; // relative to the library's root
        double lengthSeconds = 0;
        std::optional<double> decaySeconds;
        std::optional<std::vector<std::string>> silentInputs;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    static constexpr const char* folderName = "ImpulseResponses";
    static constexpr const char* indexFileName = "index.json";

    std::filesystem::path root;
    double sampleRate = 0;
    std::map<int64_t, Entry> entries; // by preset key
    friend bool operator==(const IRPreviewLibrary&, const IRPreviewLibrary&) = default;

    // The key of a factory preset: 50 programs to a bank.
    static int64_t presetKey(int64_t bank, int64_t program) { return bank * 50 + program; }

    // Loads the index of a folder; nothing on any failure (unreadable, not the index's shape).
    static std::optional<IRPreviewLibrary> load(const std::filesystem::path& root);
    // The first folder of the list whose index loads.
    static std::optional<IRPreviewLibrary> loadFirst(const std::vector<std::filesystem::path>& roots);

    std::optional<Entry> entry(uint8_t bank, uint8_t program) const;

    // The process's library: the "ImpulseResponses" folder of the editor's resource bundle, then
    // the fallback folders when a host installed them (the plug-in does), looked up once on first
    // use and kept, library or nothing, for the life of the process.
    static const std::optional<IRPreviewLibrary>& shared();
    // Must be called before the first shared(); the plug-in passes its pluginFolders().
    static void setSharedFallbackFolders(std::function<std::vector<std::filesystem::path>()> folders);

    // Where the plug-in looks when its own resources hold no library, in order: the folder stored
    // under "pcm91PluginImpulseResponsePath"; inside the installed application where the plug-in
    // located it; inside the application in the installer's own folders (the user's, then /opt).
    static std::vector<std::filesystem::path>
    pluginFolders(const UserDefaults& defaults, const std::optional<std::filesystem::path>& locatedApplication,
                  const std::filesystem::path& home);
    // The library folder inside an installed application folder ("ostrel91").
    static std::filesystem::path insideApplication(const std::filesystem::path& application);
};

} // namespace ostrel
