#pragma once

#include "editor/session/EditorSessionEnvironment.h"
#include "plugin/shared/Ostrel91ApplicationPresence.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

class DiagnosticLogFile;
class Ostrel91ControlCoordinator;
class Ostrel91PluginInstance;
class PCM91TransportProtocol;

// What every plug-in instance of the host process shares: the main queue (the host's message
// thread), the session's environment, the process's name, its switches, the control coordinator
// and the plug-in's one log file. The JUCE side installs it once per process before the first
// instance; tests install their own.
class Ostrel91PluginHost {
public:
    struct Setup {
        EditorSessionEnvironment session; // mainQueue is required
        std::string processName;
        int processID = 0;
        // The process's environment (OSTREL91_FAKE_TRANSPORT and kin).
        std::function<std::optional<std::string>(const std::string&)> environmentVariable;
        // Empty: the system's MIDI (or the fake transport when the switch says so).
        std::function<std::shared_ptr<PCM91TransportProtocol>()> makeTransport;
        Ostrel91ApplicationPresence applicationPresence;      // empty: the application's lock
        std::function<void(std::string_view)> standardOutput; // empty: stdout
        std::string pluginVersion = "2026.08.31.1";
        // The editor view of an instance, built by the toolkit's side; the handle's owner keeps it
        // until it releases the view. Empty: views are plain tokens (headless hosts).
        std::function<std::shared_ptr<void>(const std::shared_ptr<Ostrel91PluginInstance>&)> makeEditorView;
        // The editor's start-up search round; a test may run it faster.
        double startupSearchInterval = 0.5;
    };

    explicit Ostrel91PluginHost(Setup setup);
    ~Ostrel91PluginHost();

    MainQueue& mainQueue() const { return *setup_.session.mainQueue; }
    const Setup& setup() const { return setup_; }
    bool switchIsOn(const std::string& name) const;
    // Validation and scanning hosts: they never take the device.
    bool hostIsValidator() const;
    void printLine(std::string_view line) const;
    Ostrel91ControlCoordinator& coordinator();
    // The host process's one plug-in log (10 kept), opened on first use; none when it cannot be.
    std::shared_ptr<DiagnosticLogFile> logFile();
    // Once per process, at the first instance: the application's settings (its MIDI route,
    // device ID and kin, keys beginning with "pcm91" or "cantorel") that the plug-in's own
    // settings do not hold yet. A missing or unreadable file imports nothing.
    void importApplicationDefaults();

    // The process's host; none before install. Any thread.
    static std::shared_ptr<Ostrel91PluginHost> current();
    static void install(std::shared_ptr<Ostrel91PluginHost> host);

private:
    Setup setup_;
    std::shared_ptr<Ostrel91ControlCoordinator> coordinator_;
    std::shared_ptr<DiagnosticLogFile> logFile_;
    bool logFileTried_ = false;
    bool defaultsImported_ = false;
};

// The host's process name as hosts are recognised: validators and scanners never take the device.
bool ostrel91HostIsValidator(std::string_view processName);

} // namespace ostrel
