#pragma once

#include "SessionTestSupport.h"
#include "SysExFrames.h"

#include "editor/session/wiring/EditorSessionContext.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "protocol/PCM91SysEx.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::sessiontest {

// A session talking to the VOR 91 emulator through the simulated transport, on the virtual clock.
// The SysEx decode queue can be held, so a test decides when decoding happens.
struct ReadingHarness {
    ManualMainQueue queue;
    testsupport::ScratchFolder root;
    AppPaths paths = AppPaths::underRoot(root.path());
    VOR91Emulator device{queue};
    std::shared_ptr<FakePCM91Transport> wire = device.transport();
    ManualSerialQueue* decodeQueue = nullptr; // set when the decode queue is stepped
    std::shared_ptr<const DeviceMap> map;
    std::shared_ptr<EditorSession> session;

    explicit ReadingHarness(bool steppedDecode = false, std::shared_ptr<const DeviceMap> deviceMap = nullptr)
        : map(std::move(deviceMap))
    {
        EditorSessionEnvironment env;
        env.mainQueue = &queue;
        env.wallClock = [] { return at(2026, 8, 31, 14, 5, 9); };
        env.paths = paths;
        env.random = std::make_shared<std::mt19937_64>(91);
        if (map)
            env.deviceMap = [m = map] { return m; };
        env.makeSerialQueue = [this, steppedDecode](std::string label) -> std::unique_ptr<SerialQueue> {
            if (steppedDecode && std::string_view(label) == "com.cantorel.sysex-decode") {
                auto q = std::make_unique<ManualSerialQueue>(label, ManualSerialQueue::Mode::stepped);
                decodeQueue = q.get();
                return q;
            }
            return inlineQueue(label);
        };
        session = EditorSession::create(env, wire);
        queue.runUntilIdle();
    }

    EditorSession& s() { return *session; }

    // Runs the clock, decoding held messages whenever the main queue is idle.
    void advance(double seconds)
    {
        queue.advance(seconds);
        while (decodeQueue && decodeQueue->runAll() > 0)
            queue.advance(0);
    }

    // Every Current Edit Buffer request sent, as (product byte, Device ID).
    std::vector<std::pair<int, int>> bufferRequests() const
    {
        std::vector<std::pair<int, int>> result;
        for (const auto& m : wire->sentSysEx())
            if (m.size() >= 8 && m[4] == PCM91SysEx::dataRequestMessageID && m[5] == 0x02 && m[6] == 127 && m[7] == 127)
                result.emplace_back(m[2], m[3]);
        return result;
    }
    // Verbose-mode commands sent, as (mode, product byte).
    std::vector<std::pair<int, int>> verboseCommands() const
    {
        std::vector<std::pair<int, int>> result;
        for (const auto& m : wire->sentSysEx())
            if (m.size() == 7 && m[4] == 0x1E)
                result.emplace_back(m[5], m[2]);
        return result;
    }
    // Bytes from the device, whole.
    void fromDevice(const std::vector<uint8_t>& bytes) { wire->receiveFragment(bytes); }
};

inline std::vector<uint8_t> bufferDump(const PCMEffect& effect, int deviceID = 0,
                                       PCMProductID product = PCMProductID::pcm91, int bank = 127, int program = 127)
{
    return PCM91SysEx::singleEffectDump(effect, deviceID, product, bank, program);
}

inline std::vector<uint8_t> programChange(int bank, int program, uint8_t product = 0x11, uint8_t deviceID = 0)
{
    return frame(PCM91SysEx::programChangeMessageID, {uint8_t(bank), uint8_t(program)}, product, deviceID);
}

inline std::vector<uint8_t> failureMessage(uint8_t product = 0x11, uint8_t deviceID = 0)
{
    return frame(PCM91SysEx::failureMessageID, {}, product, deviceID);
}

inline std::string newestLog(const EditorSession& session)
{
    return session.parts().context.eventLog().lines().empty()
               ? std::string()
               : session.parts().context.eventLog().lines().front().substr(
                     session.parts().context.eventLog().lines().front().find("  ") + 2);
}

} // namespace ostrel::sessiontest
