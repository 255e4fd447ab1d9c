#pragma once

#include "ParameterFixtures.h"
#include "devicemap/ScratchFolder.h"
#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionViewAdapter.h"
#include "editor/session/wiring/EditorSessionContext.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "emulator/VOR91Emulator.h"
#include "midi/FakePCM91Transport.h"
#include "platform/ManualMainQueue.h"
#include "platform/SerialQueue.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace ostrel::sessiontest {

// File names and time stamps are local times; the tests read them in UTC.
inline const bool utcZone = [] {
    setenv("TZ", "UTC", 1);
    tzset();
    return true;
}();

inline TimePoint at(int y, unsigned mo, unsigned d, int h, int mi, int s, int ms = 0)
{
    using namespace std::chrono;
    return TimePoint{sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s} + milliseconds{ms}};
}

inline std::unique_ptr<SerialQueue> inlineQueue(std::string label)
{
    return std::make_unique<ManualSerialQueue>(std::move(label), ManualSerialQueue::Mode::inlined);
}

inline PCMEffect effectNamed(const std::string& name, uint8_t algorithm = 1)
{
    return VOR91Emulator::makeEffect(name, algorithm);
}

// A temporary home, a virtual clock and a fixed wall clock: everything a session touches.
struct SessionHarness {
    ManualMainQueue queue;
    testsupport::ScratchFolder root;
    AppPaths paths = AppPaths::underRoot(root.path());
    TimePoint now = at(2026, 8, 31, 14, 5, 9);
    std::shared_ptr<FakePCM91Transport> fake = FakePCM91Transport::create(queue, true);

    EditorSessionEnvironment environment()
    {
        EditorSessionEnvironment env;
        env.mainQueue = &queue;
        env.wallClock = [this] { return now; };
        env.paths = paths;
        env.makeSerialQueue = inlineQueue;
        env.makeSystemTransport = [this] { return std::shared_ptr<PCM91TransportProtocol>(fake); };
        env.random = std::make_shared<std::mt19937_64>(91);
        return env;
    }
    // The application's session, on the simulated transport.
    std::shared_ptr<EditorSession> application() { return EditorSession::create(environment()); }
    // A session around a given transport, restoring only from what is given.
    std::shared_ptr<EditorSession> injected(std::optional<std::filesystem::path> lastSession = std::nullopt,
                                            std::optional<std::filesystem::path> cache = std::nullopt)
    {
        return EditorSession::create(environment(), fake, std::move(lastSession), std::move(cache));
    }
};

// The session as the window sees it: what a test arranges of another concern than its own goes
// through here or through the device.
inline EditorSessionViewAdapter viewOf(EditorSession& session)
{
    return EditorSessionViewAdapter(session.shared_from_this());
}

inline bool logContains(const EditorSession& session, const std::string& text)
{
    for (const auto& line : session.eventLog().lines())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

inline int logCount(const EditorSession& session, const std::string& text)
{
    int count = 0;
    for (const auto& line : session.eventLog().lines())
        count += line.find(text) != std::string::npos;
    return count;
}

} // namespace ostrel::sessiontest
