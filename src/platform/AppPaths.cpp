/*
 * Works out the base directories from the environment, or from a single root, and derives the
 * program's file and folder locations from them. Home is settled first because the other defaults
 * build on it, and the configuration directory comes before documents because the user-dirs file
 * is read from there. The accessors only join paths; they neither create nor check anything on
 * disk.
 */
#include "platform/AppPaths.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace ostrel {
namespace fs = std::filesystem;

namespace {

// A variable that is set but empty counts as unset.
std::optional<std::string> systemLookup(const std::string& name)
{
    if (const char* value = std::getenv(name.c_str()); value && *value)
        return std::string(value);
    return std::nullopt;
}

fs::path absoluteOr(const std::optional<std::string>& value, const fs::path& fallback)
{
    // The XDG rules ignore relative paths.
    if (value && fs::path(*value).is_absolute())
        return fs::path(*value);
    return fallback;
}

} // namespace

// The first line that assigns the key, after optional blanks, decides the result and later ones
// are not read. Commented lines do not match, since the key must be the first thing on the line.
std::optional<fs::path> parseUserDirsDocuments(const std::string& fileText, const fs::path& home)
{
    std::istringstream lines(fileText);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string key = "XDG_DOCUMENTS_DIR=";
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0)
            continue;
        std::string value = line.substr(start + key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // With home /home/u, "$HOME/Docs" leaves "/Docs" after the five characters are cut, and
        // relative_path() makes it "Docs", giving /home/u/Docs. Joining the absolute "/Docs"
        // directly would discard home.
        if (value.rfind("$HOME", 0) == 0)
            return home / fs::path(value.substr(5)).relative_path();
        if (fs::path(value).is_absolute())
            return fs::path(value);
        // A relative value ends the search with no result, and fromEnvironment then falls back to
        // Documents under home.
        return std::nullopt;
    }
    return std::nullopt;
}

AppPaths AppPaths::fromEnvironment()
{
    return fromEnvironment(systemLookup);
}

AppPaths AppPaths::fromEnvironment(const Environment& lookup)
{
    AppPaths p;
    p.home = absoluteOr(lookup("HOME"), fs::temp_directory_path());
    p.configHome = absoluteOr(lookup("XDG_CONFIG_HOME"), p.home / ".config");
    p.dataHome = absoluteOr(lookup("XDG_DATA_HOME"), p.home / ".local/share");
    p.stateHome = absoluteOr(lookup("XDG_STATE_HOME"), p.home / ".local/state");
    p.runtimeDir = absoluteOr(lookup("XDG_RUNTIME_DIR"), fs::temp_directory_path());
    p.cacheHome = absoluteOr(lookup("XDG_CACHE_HOME"), p.home / ".cache");

    std::optional<fs::path> documents;
    // An absolute path in the environment wins over the user-dirs file, which is then not opened.
    if (auto env = lookup("XDG_DOCUMENTS_DIR"); env && fs::path(*env).is_absolute())
        documents = fs::path(*env);
    if (!documents) {
        std::ifstream in(p.configHome / "user-dirs.dirs");
        if (in) {
            std::stringstream text;
            text << in.rdbuf();
            documents = parseUserDirsDocuments(text.str(), p.home);
        }
    }
    p.documents = documents.value_or(p.home / "Documents");
    return p;
}

AppPaths AppPaths::underRoot(const fs::path& root)
{
    // Reads neither the environment nor a user-dirs file, so the result depends on the root alone.
    AppPaths p;
    p.home = root / "home";
    p.configHome = root / "config";
    p.dataHome = root / "data";
    p.stateHome = root / "state";
    p.runtimeDir = root / "runtime";
    p.cacheHome = root / "cache";
    p.documents = root / "home/Documents";
    return p;
}

fs::path AppPaths::defaultsFile() const
{
    // With HOME=/home/u and no XDG variables this is /home/u/.config/Ostrel 91/defaults.json.
    return configHome / "Ostrel 91" / "defaults.json";
}
fs::path AppPaths::applicationSupport() const
{
    return dataHome / "Cantorel";
}
fs::path AppPaths::lastSessionFile() const
{
    return applicationSupport() / "Last Session.json";
}
fs::path AppPaths::registerBanksFile() const
{
    return applicationSupport() / "Register Banks.json";
}
fs::path AppPaths::applicationLogs() const
{
    return stateHome / "Cantorel" / "Logs";
}
fs::path AppPaths::pluginLogs() const
{
    return stateHome / "Ostrel 91 Plug-in" / "Logs";
}
fs::path AppPaths::libraryFolder() const
{
    // Follows the configured documents directory, so it may lie outside home.
    return documents / "Ostrel";
}
fs::path AppPaths::fftWisdomFile() const
{
    return cacheHome / "Ostrel 91" / "fftw-wisdom";
}

} // namespace ostrel
