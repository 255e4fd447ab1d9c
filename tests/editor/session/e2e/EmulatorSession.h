#pragma once

#include "VerboseDisplay.h"

#include "devicemap/ScratchFolder.h"
#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionViewAdapter.h"
#include "emulator/FakeMidiSystem.h"
#include "emulator/USBInterfaceRoute.h"
#include "emulator/VOR91Emulator.h"
#include "midi/SystemMIDITransport.h"
#include "platform/ManualMainQueue.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"
#include "protocol/PCM91SysEx.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel::e2e {

using Bytes = std::vector<uint8_t>;

// A VOR 91 and the session that edits it, on the virtual clock. The device is the emulator; by
// default it sits on a USB MIDI interface of the system's MIDI (in memory) and the session talks
// to it through the program's own transport, route proof included. The `simulated` route puts the
// emulator behind the simulated transport instead, whose endpoints a test may set as it likes.
// Tests drive the session only through its commands and judge it by what the device heard, what
// the session publishes and what it logs.
class EmulatorSession {
public:
    enum class Route { usbInterface, simulated };
    using QueueMaker = std::function<std::unique_ptr<SerialQueue>(std::string label)>;

    // The session's SysEx decoding runs inline on the test's thread unless `makeDecodeQueue` gives it
    // a queue of its own.
    explicit EmulatorSession(Route route = Route::usbInterface, std::shared_ptr<const DeviceMap> map = nullptr,
                             QueueMaker makeDecodeQueue = {})
    {
        // A USB interface is what the user picked; the MD-BT01's automatic reconnection would
        // leave it unselected.
        defaults->set("pcm91BLEAutoReconnect", false);
        std::shared_ptr<PCM91TransportProtocol> transport;
        if (route == Route::usbInterface) {
            transport = usbInterfaceTransport(device, queue, *defaults, [this] { return wallClock; }, &midiSystem);
        } else {
            transport = device.transport();
        }
        EditorSessionEnvironment env;
        env.mainQueue = &queue;
        env.wallClock = [this] { return wallClock; };
        env.paths = paths;
        env.defaults = defaults;
        env.random = std::make_shared<std::mt19937_64>(91);
        if (map)
            env.deviceMap = [map] { return map; };
        env.makeSerialQueue = makeDecodeQueue ? std::move(makeDecodeQueue)
                                              : [](std::string label) -> std::unique_ptr<SerialQueue> {
            return std::make_unique<ManualSerialQueue>(std::move(label), ManualSerialQueue::Mode::inlined);
        };
        session = EditorSession::create(env, std::move(transport));
        adapter = std::make_shared<EditorSessionViewAdapter>(session);
        queue.runUntilIdle();
    }

    ~EmulatorSession()
    {
        adapter.reset();
        session.reset();
        queue.runUntilIdle();
    }

    EditorSession& s() { return *session; }
    // The session as the window sees and commands it.
    EditorSessionView& view() { return *adapter; }
    const EditorSessionView& view() const { return *adapter; }
    EditorSessionLibraryView& library() { return *adapter; }
    const EditorSessionLibraryView& library() const { return *adapter; }
    // The simulated transport of the `simulated` route.
    FakePCM91Transport& simulatedTransport() { return *device.transport(); }

    // What the main window does when it opens with "Read PCM automatically" on: the session
    // watches its route, proves it and reads the device once it is ready.
    void openWindow() { view().observeRouteReadiness(); }

    void advance(Seconds seconds) { queue.advance(seconds); }
    // Runs the clock in small steps until the condition holds, for at most `limit` seconds.
    bool advanceUntil(const std::function<bool()>& condition, Seconds limit)
    {
        for (Seconds waited = 0; !condition(); waited += 0.01) {
            if (waited >= limit)
                return false;
            queue.advance(0.01);
        }
        return true;
    }
    bool routeIsReady() { return s().transport().isRoutingReady(); }

    // ---- What the device heard
    // Every message the device heard since the test began, in order.
    const std::vector<Bytes>& heard() const { return device.received; }
    // Data requests (0x7F) for one kind of message, as their request parameters.
    std::vector<Bytes> requestsFor(uint8_t requested) const
    {
        std::vector<Bytes> result;
        for (const auto& m : device.received)
            if (m.size() >= 7 && m[0] == 0xF0 && m[4] == PCM91SysEx::dataRequestMessageID && m[5] == requested)
                result.emplace_back(m.begin() + 6, m.end() - 1);
        return result;
    }
    // Current Edit Buffer requests (bank 127, program 127).
    size_t editBufferRequests() const
    {
        size_t count = 0;
        for (const auto& p : requestsFor(PCM91SysEx::singleEffectMessageID))
            count += p.size() >= 2 && p[0] == 127 && p[1] == 127;
        return count;
    }
    // Single Effect Dumps the device heard for a register slot, as (wire bank, program, name).
    struct RegisterWrite {
        int product = 0;
        int bank = 0;
        int program = 0;
        std::string name;
        friend bool operator==(const RegisterWrite&, const RegisterWrite&) = default;
    };
    std::vector<RegisterWrite> registerWrites() const
    {
        std::vector<RegisterWrite> writes;
        for (const auto& m : device.received) {
            if (m.size() < 5 || m[0] != 0xF0 || m[4] != PCM91SysEx::singleEffectMessageID)
                continue;
            const auto decoded = PCM91SysEx::decode(m);
            if (const auto* dump = std::get_if<PCMSingleEffectDump>(&decoded); dump && !dump->isCurrentEditBuffer())
                writes.push_back({m[2], dump->bank, dump->program, dump->effect.name});
        }
        return writes;
    }

    // ---- The log, newest line first as the session keeps it
    bool logged(const std::string& text) const { return loggedCount(text) > 0; }
    int loggedCount(const std::string& text) const
    {
        int count = 0;
        for (const auto& line : view().eventLogBuffer())
            count += line.find(text) != std::string::npos;
        return count;
    }

    ManualMainQueue queue;
    testsupport::ScratchFolder root;
    AppPaths paths = AppPaths::underRoot(root.path());
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(root / "defaults.json");
    TimePoint wallClock = TimePoint{std::chrono::sys_days{std::chrono::year{2026} / 8 / 31} + std::chrono::hours{14}};
    VOR91Emulator device{queue};
    // The system's MIDI of the `usbInterface` route: its sends may be held or failed.
    FakeMidiSystem* midiSystem = nullptr;
    std::shared_ptr<EditorSession> session;
    std::shared_ptr<EditorSessionViewAdapter> adapter;
};

// The session's log, oldest line last as it keeps it, for a failing check to print.
inline std::string logText(const EmulatorSession& h)
{
    std::string text;
    for (const auto& line : h.view().eventLogBuffer())
        text += line + "\n";
    return text;
}

// The wire bank and program of every Program Change the device heard since `from`.
inline std::vector<std::pair<int, int>> programSelections(const EmulatorSession& h, size_t from)
{
    std::vector<std::pair<int, int>> selections;
    int bank = -1;
    for (size_t i = from; i < h.device.received.size(); ++i) {
        const auto& m = h.device.received[i];
        if ((m[0] & 0xF0) == 0xB0 && m.size() == 3 && m[1] == 0x20)
            bank = m[2];
        if ((m[0] & 0xF0) == 0xC0 && m.size() == 2)
            selections.emplace_back(bank, m[1]);
    }
    return selections;
}

// The Library's entry at this bank and program, as the Library lists it.
inline std::optional<PCMLibraryPreset> libraryEntry(const EmulatorSession& h, int bank, int program)
{
    for (const auto& preset : h.library().libraryPresets())
        if (preset.bank == bank && preset.program == program)
            return preset;
    return std::nullopt;
}

// A session whose window has opened and whose startup read of the device has ended.
inline void openAndRead(EmulatorSession& h)
{
    h.openWindow();
    h.advanceUntil([&] { return h.s().effect().has_value() && !h.s().isReadingCurrentBuffer(); }, 15);
}

// A Read PCM whose one request never reaches the device: the route is no longer proven. False when
// the read did not end within 20 s.
[[nodiscard]] inline bool readPCMLosingItsRequest(EmulatorSession& h)
{
    auto& v = h.view();
    h.device.losesHeard = [lost = false](const Bytes& m) mutable {
        return !lost && (lost = m.size() > 5 && m[4] == PCM91SysEx::dataRequestMessageID);
    };
    v.readPCM();
    const bool ended = h.advanceUntil([&] { return !v.isReadingCurrentBuffer() && !v.isRoutingReady(); }, 20);
    h.advance(5);
    h.device.losesHeard = nullptr;
    return ended;
}

// A metadata discovery holds the device: its verbose display traffic is off. After a read, a load
// or the window's Refresh labels nothing else holds it once their own reads have ended.
inline bool discoveryHoldsTheDevice(const EmulatorSession& h)
{
    return verboseDisplayHeldOff(h.device);
}

// Runs the clock until a metadata discovery has begun (within two seconds) and ended; false when
// it ends later than `limit`.
inline bool awaitDiscoveryEnd(EmulatorSession& h, Seconds limit)
{
    return h.advanceUntil([&] { return discoveryHoldsTheDevice(h); }, 2) &&
           h.advanceUntil([&] { return !discoveryHoldsTheDevice(h); }, limit);
}

// Runs the clock until the metadata discovery that follows a read or a load has begun and ended
// and the device then heard nothing for a second; false when that takes longer than `limit`.
inline bool awaitDiscovery(EmulatorSession& h, Seconds limit = 120)
{
    const auto quiet = [&] { return h.device.receivedAt.empty() || h.queue.now() - h.device.receivedAt.back() >= 1.0; };
    return awaitDiscoveryEnd(h, limit) &&
           h.advanceUntil([&] { return !discoveryHoldsTheDevice(h) && quiet(); }, limit);
}

// A session whose startup read and the metadata discovery after it have ended.
inline void openReadAndDiscover(EmulatorSession& h)
{
    openAndRead(h);
    awaitDiscovery(h);
}

} // namespace ostrel::e2e
