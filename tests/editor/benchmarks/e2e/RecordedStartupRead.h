#pragma once

#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionViewAdapter.h"
#include "emulator/DescribedParameters.h"
#include "emulator/StartupReadCaptureRecorder.h"
#include "emulator/VOR91Emulator.h"
#include "platform/ManualMainQueue.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace ostrel::benchmarks {

// A session's world under `root`, on the given clock, its SysEx decoded inline.
inline EditorSessionEnvironment benchmarkEnvironment(MainQueue& queue, const std::filesystem::path& root)
{
    std::filesystem::create_directories(root);
    EditorSessionEnvironment env;
    env.mainQueue = &queue;
    env.wallClock = [] { return TimePoint{std::chrono::sys_days{std::chrono::year{2026} / 9 / 4}}; };
    env.paths = AppPaths::underRoot(root);
    env.defaults = std::make_shared<UserDefaults>(root / "defaults.json");
    env.random = std::make_shared<std::mt19937_64>(91);
    env.makeSerialQueue = [](std::string label) -> std::unique_ptr<SerialQueue> {
        return std::make_unique<ManualSerialQueue>(std::move(label), ManualSerialQueue::Mode::inlined);
    };
    return env;
}

// Records a session's startup read of the emulated VOR 91 (algorithm 1, over a MIDI cable) and
// the metadata discovery after it, until the device has heard nothing for a second, and writes
// the capture into `folder`. The device describes every parameter of the algorithm, as a real
// VOR 91 does, so the capture holds what a user's session is sent. Returns the capture's traffic file.
inline std::filesystem::path recordStartupRead(const std::filesystem::path& folder,
                                               const std::string& presetName = "Deep Blue")
{
    ManualMainQueue queue;
    VOR91Emulator device(queue);
    device.currentEditBuffer = VOR91Emulator::makeEffect(presetName, 1);
    StartupReadCaptureRecorder::prepareForStartupRead(device);
    describeEveryParameter(device, device.currentEditBuffer);
    StartupReadCaptureRecorder recorder(queue, device);
    auto session = EditorSession::create(benchmarkEnvironment(queue, folder / "recording"), recorder.transport());
    // As a window does: it follows the route's readiness, which starts the read.
    auto view = std::make_unique<EditorSessionViewAdapter>(session);
    view->observeRouteReadiness();
    const auto quiet = [&] {
        return view->metadataDiscoveryPresentation().progress.get() >= 1.0 && !device.receivedAt.empty() &&
               queue.now() - device.receivedAt.back() >= 1.0;
    };
    while (!quiet() && queue.now() < 600)
        queue.advance(0.01);
    auto traffic = recorder.write(folder);
    view.reset();
    session.reset();
    queue.runUntilIdle();
    return traffic;
}

} // namespace ostrel::benchmarks
