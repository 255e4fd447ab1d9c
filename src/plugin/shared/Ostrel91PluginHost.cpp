/*
 * Holds what the plug-in instances of one process share and keeps the current host in one
 * process-wide slot. The constructor fills in a missing presence check and settings store from the
 * session's paths. The coordinator and the log file are made on first use, and the application's
 * settings are imported once.
 */
#include "plugin/shared/Ostrel91PluginHost.h"

#include "editor/session/DiagnosticLogFile.h"
#include "platform/FileIO.h"
#include "platform/JsonNesting.h"
#include "platform/UserDefaults.h"
#include "plugin/shared/Ostrel91Control.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace ostrel {

namespace {

// Guards only the slot below. The members made on first use have no lock, so their callers must
// share one thread.
std::mutex currentLock;
std::shared_ptr<Ostrel91PluginHost> currentHost;

} // namespace

bool ostrel91HostIsValidator(std::string_view name)
{
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // The first three tests respect case, while "scanner" is found in any case and position:
    // "MyPluginScanner" matches, "PluginVal" does not.
    return name.starts_with("aaxval") || name == "auvaltool" || name == "pluginval" ||
           lower.find("scanner") != std::string::npos;
}

Ostrel91PluginHost::Ostrel91PluginHost(Setup setup) : setup_(std::move(setup))
{
    if (!setup_.applicationPresence)
        setup_.applicationPresence = ostrel91ApplicationLockPresence(setup_.session.paths);
    // One settings file for every host the plug-in runs in.
    if (!setup_.session.defaults)
        setup_.session.defaults =
            std::make_shared<UserDefaults>(setup_.session.paths.configHome / "Ostrel 91 Plug-in" / "defaults.json");
}

Ostrel91PluginHost::~Ostrel91PluginHost() = default;

bool Ostrel91PluginHost::switchIsOn(const std::string& name) const
{
    if (!setup_.environmentVariable)
        return false;
    const auto value = setup_.environmentVariable(name);
    // Only the exact text "1" turns a switch on; "true" or an empty value leaves it off.
    return value && *value == "1";
}

bool Ostrel91PluginHost::hostIsValidator() const
{
    return ostrel91HostIsValidator(setup_.processName);
}

void Ostrel91PluginHost::printLine(std::string_view line) const
{
    if (setup_.standardOutput) {
        setup_.standardOutput(line);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    // Stdout is usually buffered when it goes to a pipe; flushing lets a reader see each line at
    // once.
    std::fflush(stdout);
}

Ostrel91ControlCoordinator& Ostrel91PluginHost::coordinator()
{
    if (!coordinator_)
        coordinator_ = Ostrel91ControlCoordinator::create(mainQueue(), setup_.applicationPresence);
    return *coordinator_;
}

void Ostrel91PluginHost::importApplicationDefaults()
{
    if (defaultsImported_)
        return;
    // Set before the read, so a missing or damaged file is not tried again for the next instance.
    defaultsImported_ = true;
    std::error_code error;
    // The application's file is only read here: a damaged one is the application's to report.
    const auto text = readFileText(setup_.session.paths.defaultsFile(), error, UserDefaults::maximumFileBytes);
    if (!text || jsonNestsDeeperThan(*text))
        return;
    // With exceptions turned off a syntax error gives a discarded value, which the object test
    // below rejects.
    const auto application = nlohmann::json::parse(*text, nullptr, false);
    if (!application.is_object())
        return;
    auto& own = *setup_.session.defaults;
    // The plug-in's own value wins: a key is copied only where the plug-in holds none.
    for (const auto& [key, value] : application.items())
        if ((key.starts_with("pcm91") || key.starts_with("cantorel")) && !own.value(key))
            own.set(key, value);
}

std::shared_ptr<DiagnosticLogFile> Ostrel91PluginHost::logFile()
{
    if (!logFileTried_) {
        // The flag, not the pointer, records the attempt: after a failed opening later calls
        // return null without trying again.
        logFileTried_ = true;
        const auto& env = setup_.session;
        const auto directory = env.paths.pluginLogs();
        if (env.openLogFile)
            logFile_ = env.openLogFile(directory, 10, env.wallClock());
        else
            logFile_ =
                DiagnosticLogFile::open(directory, 10, env.wallClock(), setup_.pluginVersion, env.makeSerialQueue);
    }
    return logFile_;
}

std::shared_ptr<Ostrel91PluginHost> Ostrel91PluginHost::current()
{
    std::lock_guard lock(currentLock);
    return currentHost;
}

void Ostrel91PluginHost::install(std::shared_ptr<Ostrel91PluginHost> host)
{
    std::lock_guard lock(currentLock);
    currentHost = std::move(host);
}

} // namespace ostrel
