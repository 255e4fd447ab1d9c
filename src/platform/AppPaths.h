#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace ostrel {

// The folders the system keeps its files in, from the XDG base directories. Each can be moved by
// its environment variable, which is how tests point everything at a temporary folder.
struct AppPaths {
    std::filesystem::path home;
    std::filesystem::path configHome; // $XDG_CONFIG_HOME, else ~/.config
    std::filesystem::path dataHome;   // $XDG_DATA_HOME, else ~/.local/share
    std::filesystem::path stateHome;  // $XDG_STATE_HOME, else ~/.local/state
    std::filesystem::path runtimeDir; // $XDG_RUNTIME_DIR, else the temporary folder
    std::filesystem::path cacheHome;  // $XDG_CACHE_HOME, else ~/.cache
    std::filesystem::path documents;  // XDG_DOCUMENTS_DIR (environment or user-dirs.dirs), else ~/Documents

    using Environment = std::function<std::optional<std::string>(const std::string&)>;
    static AppPaths fromEnvironment();
    static AppPaths fromEnvironment(const Environment& lookup);
    // Every folder under one root, for tests.
    static AppPaths underRoot(const std::filesystem::path& root);

    std::filesystem::path defaultsFile() const;       // <config>/Ostrel 91/defaults.json
    std::filesystem::path applicationSupport() const; // <data>/Cantorel
    std::filesystem::path lastSessionFile() const;    // <data>/Cantorel/Last Session.json
    std::filesystem::path registerBanksFile() const;  // <data>/Cantorel/Register Banks.json
    std::filesystem::path applicationLogs() const;    // <state>/Cantorel/Logs
    std::filesystem::path pluginLogs() const;         // <state>/Ostrel 91 Plug-in/Logs
    std::filesystem::path libraryFolder() const;      // <documents>/Ostrel
    std::filesystem::path fftWisdomFile() const;      // <cache>/Ostrel 91/fftw-wisdom
};

// Reads XDG_DOCUMENTS_DIR from a user-dirs.dirs file ("$HOME/Documents" form); nullopt when absent.
std::optional<std::filesystem::path> parseUserDirsDocuments(const std::string& fileText,
                                                            const std::filesystem::path& home);

} // namespace ostrel
