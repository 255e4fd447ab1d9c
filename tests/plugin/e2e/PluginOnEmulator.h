#pragma once

#include "devicemap/ScratchFolder.h"
#include "editor/session/DiagnosticLogFile.h"
#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionViewAdapter.h"
#include "emulator/USBInterfaceRoute.h"
#include "emulator/VOR91Emulator.h"
#include "platform/FileIO.h"
#include "platform/ManualMainQueue.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"
#include "plugin/shared/Ostrel91Bridge.h"
#include "plugin/shared/Ostrel91Control.h"
#include "plugin/shared/Ostrel91PluginHost.h"
#include "plugin/shared/Ostrel91PluginInstance.h"
#include "protocol/PCM91SysEx.h"

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ostrel::e2e {

using Bytes = std::vector<uint8_t>;

// What a host sees of one instance through the processor's callbacks.
struct HostSide {
    struct ParameterChange {
        int index;
        double value;
        bool notifyHost;
    };
    std::vector<ParameterChange> parameterChanges;
    int stateChanges = 0;
    std::vector<std::string> snapshotNames;

    static void parameterChanged(void* context, int32_t index, double value, int32_t notifyHost)
    {
        static_cast<HostSide*>(context)->parameterChanges.push_back({index, value, notifyHost != 0});
    }
    static void stateChanged(void* context) { ++static_cast<HostSide*>(context)->stateChanges; }
    static void snapshotNamesChanged(void* context, const char* text)
    {
        static_cast<HostSide*>(context)->snapshotNames.emplace_back(text);
    }
};

// The range a metadata discovery would publish for Mix, so the host's Mix parameter has a target.
inline void publishMixRange(EditorSession& session)
{
    EditorParameterMetadata mix;
    mix.key = {1, 0};
    mix.rowName = "Mix";
    mix.parameterName = "Mix";
    mix.maximumValue = 100;
    mix.cameFromDeviceMap = true;
    session.setEditorMetadata({mix});
}

// A host process with plug-in instances, each on a VOR 91 emulator of its own behind a USB MIDI
// interface, all on the virtual clock. The application's presence is a flag the test sets.
class PluginOnEmulator {
public:
    explicit PluginOnEmulator(std::string processName = "reaper", std::map<std::string, std::string> switches = {})
        : switches_(std::move(switches))
    {
        // A USB interface is what the user picked; the MD-BT01's automatic reconnection would
        // leave it unselected.
        defaults->set("pcm91BLEAutoReconnect", false);
        Ostrel91PluginHost::Setup setup;
        auto& env = setup.session;
        env.mainQueue = &queue;
        env.wallClock = [this] { return wallClock; };
        env.paths = paths;
        env.defaults = defaults;
        env.random = std::make_shared<std::mt19937_64>(91);
        env.makeSerialQueue = [](std::string label) -> std::unique_ptr<SerialQueue> {
            return std::make_unique<ManualSerialQueue>(std::move(label), ManualSerialQueue::Mode::inlined);
        };
        setup.processName = std::move(processName);
        setup.processID = 4242;
        setup.environmentVariable = [this](const std::string& name) -> std::optional<std::string> {
            const auto found = switches_.find(name);
            return found == switches_.end() ? std::nullopt : std::optional<std::string>(found->second);
        };
        setup.makeTransport = [this] { return attachDevice(); };
        setup.applicationPresence = [this] { return applicationRuns; };
        setup.standardOutput = [this](std::string_view line) { printed.emplace_back(line); };
        // Editor views as a toolkit would make them, counted as they come and go.
        setup.makeEditorView = [this](const std::shared_ptr<Ostrel91PluginInstance>&) -> std::shared_ptr<void> {
            ++viewsMade;
            return std::shared_ptr<void>(new int(0), [this](void* view) {
                ++viewsReleased;
                delete static_cast<int*>(view);
            });
        };
        host = std::make_shared<Ostrel91PluginHost>(std::move(setup));
        Ostrel91PluginHost::install(host);
    }

    ~PluginOnEmulator()
    {
        for (auto* handle : handles_)
            ostrel91_instance_destroy(handle);
        queue.runUntilIdle();
        Ostrel91PluginHost::install(nullptr);
    }

    // The parameter-value messages a device heard for one Type 1 offset, as their values.
    std::vector<uint16_t> liveValuesHeard(size_t i, int offset)
    {
        std::vector<uint16_t> values;
        for (const auto& m : device(i).received) {
            if (m.size() < 5 || m[0] != 0xF0 || m[4] != PCM91SysEx::parameterValueMessageID)
                continue;
            const auto decoded = PCM91SysEx::decode(m);
            if (const auto* value = std::get_if<PCMParameterValueMessage>(&decoded);
                value && value->type == PCMParameterType::patchable && value->offset == offset)
                values.push_back(value->value.absoluteValue());
        }
        return values;
    }

    // A new instance, as the processor makes it; index i of the world's devices and host sides.
    void* open()
    {
        auto& side = *hosts.emplace_back(std::make_unique<HostSide>());
        void* handle =
            ostrel91_instance_create(static_cast<int32_t>(handles_.size() + 1), &side, HostSide::parameterChanged,
                                     nullptr, nullptr, HostSide::snapshotNamesChanged, HostSide::stateChanged, nullptr);
        handles_.push_back(handle);
        return handle;
    }
    void close(void* handle)
    {
        std::erase(handles_, handle);
        ostrel91_instance_destroy(handle);
    }

    static Bytes copyState(void* handle)
    {
        Bytes bytes;
        ostrel91_instance_copy_state(handle, nullptr, 0, -1, &bytes, [](void* destination, const void* data, int32_t length) {
            auto* out = static_cast<Bytes*>(destination);
            const auto* first = static_cast<const uint8_t*>(data);
            out->assign(first, first + length);
        });
        return bytes;
    }
    static void setState(void* handle, const Bytes& bytes)
    {
        ostrel91_instance_set_state(handle, bytes.data(), static_cast<int32_t>(bytes.size()));
    }

    void* handle(size_t i) { return handles_.at(i); }
    Ostrel91PluginInstance& instance(size_t i) { return *ostrel91InstanceForHandle(handles_.at(i)); }
    EditorSession& session(size_t i) { return instance(i).session(); }
    // The session as the instance's editor sees it.
    EditorSessionViewAdapter& view(size_t i) { return *instance(i).sessionView(); }
    VOR91Emulator& device(size_t i) { return *devices_.at(i); }
    HostSide& side(size_t i) { return *hosts.at(i); }

    bool advanceUntil(const std::function<bool()>& condition, Seconds limit)
    {
        for (Seconds waited = 0; !condition(); waited += 0.01) {
            if (waited >= limit)
                return false;
            queue.advance(0.01);
        }
        return true;
    }
    bool logged(size_t i, const std::string& text) { return loggedCount(i, text) > 0; }
    int loggedCount(size_t i, const std::string& text)
    {
        int count = 0;
        for (const auto& line : view(i).eventLogBuffer())
            count += line.find(text) != std::string::npos;
        return count;
    }

    ManualMainQueue queue;
    testsupport::ScratchFolder root;
    AppPaths paths = AppPaths::underRoot(root.path());
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(root / "defaults.json");
    TimePoint wallClock = TimePoint{std::chrono::sys_days{std::chrono::year{2026} / 8 / 31} + std::chrono::hours{14}};
    bool applicationRuns = false;
    int viewsMade = 0;
    int viewsReleased = 0;
    // The sound in the edit buffer of the next instance's device.
    std::string nextDeviceSound = "Emu Hall";
    // False: the next instance's interface has no device behind it (unplugged before it starts).
    bool nextDeviceConnected = true;
    std::vector<std::string> printed;
    std::shared_ptr<Ostrel91PluginHost> host;
    std::vector<std::unique_ptr<HostSide>> hosts;

private:
    std::shared_ptr<PCM91TransportProtocol> attachDevice()
    {
        auto& device = *devices_.emplace_back(std::make_unique<VOR91Emulator>(queue));
        device.currentEditBuffer = VOR91Emulator::makeEffect(nextDeviceSound);
        // ADJUST sweeps 0 to 127, so the host's ADJUST has a range to move in.
        device.currentEditBuffer.type2Parameters[13] = 0;
        device.currentEditBuffer.type2Parameters[14] = 127;
        auto transport = usbInterfaceTransport(device, queue, *defaults, [this] { return wallClock; });
        if (!nextDeviceConnected)
            device.disconnect();
        return transport;
    }

    std::map<std::string, std::string> switches_;
    std::vector<void*> handles_;
    std::vector<std::unique_ptr<VOR91Emulator>> devices_;
};

// An instance that has taken its device and read its sound.
inline void* openAndRead(PluginOnEmulator& world)
{
    void* handle = world.open();
    const size_t i = world.hosts.size() - 1;
    world.advanceUntil(
        [&] { return world.session(i).effect().has_value() && !world.session(i).isReadingCurrentBuffer(); }, 15);
    return handle;
}

} // namespace ostrel::e2e
