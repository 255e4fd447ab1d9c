#pragma once

#include "ChildProcess.h"
#include "X11Display.h"

#include "devicemap/ScratchFolder.h"

#include <chrono>
#include <memory>
#include <thread>

namespace ostrel::test {

// Openbox on the test's display, as a desktop without a compositor runs it: it frames the windows,
// sends the close protocol and leaves every repaint to the programs. Gone with the object.
class WindowManager {
public:
    // True once openbox manages the screen; false when it did not start within `seconds`.
    bool start(double seconds = 20.0)
    {
        // Openbox reads and writes its settings under HOME: a scratch one, not the user's.
        process_ = std::make_unique<ChildProcess>(
            "/usr/bin/openbox", ChildProcess::Options{.arguments = {"--sm-disable"},
                                                      .set = {{"HOME", home_.path().string()},
                                                              {"XDG_CONFIG_HOME", (home_.path() / ".config").string()},
                                                              {"XDG_CACHE_HOME", (home_.path() / ".cache").string()}}});
        if (!process_->started())
            return false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!display_.hasWindowManager()) {
            if (process_->hasExited() || std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

private:
    testsupport::ScratchFolder home_{"window-manager"};
    X11Display display_;
    std::unique_ptr<ChildProcess> process_;
};

} // namespace ostrel::test
