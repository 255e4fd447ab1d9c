#pragma once

#include "editor/documents/DocumentJSON.h"
#include "platform/AppPaths.h"
#include "platform/ISO8601.h"
#include "platform/MainQueue.h"
#include "platform/SerialQueue.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>

namespace ostrel {

class DeviceMap;
class DiagnosticLogFile;
class MidiSystem;
class PCM91TransportProtocol;
class PresetLibraryFolders;
class UserDefaults;

// Everything the session uses of the world, so that tests and the plug-in can hand in their own.
// Empty members take the program's own: the ALSA transport, threads, the real files.
struct EditorSessionEnvironment {
    MainQueue* mainQueue = nullptr; // required: the main thread's queue and its clock
    WallClock wallClock = systemNow;
    AppPaths paths = AppPaths::fromEnvironment();
    std::shared_ptr<UserDefaults> defaults;          // empty: the settings file under paths
    std::shared_ptr<PresetLibraryFolders> folders;   // empty: the library under paths.documents
    std::function<std::shared_ptr<const DeviceMap>()> deviceMap; // empty: DeviceMap::shared()
    // The application's transport; empty: the system's MIDI through the ALSA sequencer.
    std::function<std::shared_ptr<PCM91TransportProtocol>()> makeSystemTransport;
    // The system's MIDI under the program's own transport; empty: the ALSA sequencer. Bluetooth is
    // BlueZ on the system bus (DBUS_SYSTEM_BUS_ADDRESS says where that is).
    std::function<std::unique_ptr<MidiSystem>()> makeMidiSystem;
    // The run's log file; empty: a DiagnosticLogFile with its own thread.
    std::function<std::shared_ptr<DiagnosticLogFile>(const std::filesystem::path& directory, int maximumFiles,
                                                     TimePoint date)>
        openLogFile;
    std::function<std::unique_ptr<SerialQueue>(std::string label)> makeSerialQueue; // empty: a thread each
    // Seeds the session's draws (UUIDs, Random Parameters) so that a test run repeats itself; empty:
    // UUIDs from a generator seeded at random and Random Parameters from the system's secure source.
    std::shared_ptr<std::mt19937_64> random;
    FileWriter fileWriter;                                                          // empty: atomic writes
    std::map<std::string, std::string> developerEnvironment;                        // release: empty
    std::function<void(std::string_view line)> traceOutput;                         // empty: standard error
    std::string shortVersion = "2026.08.31.1";
};

} // namespace ostrel
