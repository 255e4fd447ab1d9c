#pragma once

#include "platform/AppPaths.h"
#include "platform/MainQueue.h"

#include <filesystem>
#include <optional>
#include <stdexcept>

namespace ostrel::GuideScreenshotRenderer {

class RenderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    static RenderError imageBuffer() { return RenderError("Could not create an offscreen image buffer."); }
    static RenderError pngEncoding() { return RenderError("Could not encode the guide screenshot as PNG."); }
    static RenderError defaults() { return RenderError("Could not create the guide's private preferences."); }
};

// Renders the user guide's pictures of the editor into `output`: the main window in its sections
// and sizes, online and offline, then the Quick Library and the offline send sheet, each PNG at
// twice the point size. The session edits copies of the given last-session and register-bank
// files on a simulated route that looks verified; the views read private settings, so the user's
// own are neither read nor changed. Runs the message loop itself; throws on the first failure.
void run(const std::filesystem::path& output, const std::optional<std::filesystem::path>& lastSession,
         const std::optional<std::filesystem::path>& registerBanks, MainQueue& queue, const AppPaths& paths);

// Copies `source` into `folder` under its own name; nothing without a source.
std::optional<std::filesystem::path> copyIntoFolder(const std::optional<std::filesystem::path>& source,
                                                    const std::filesystem::path& folder);

} // namespace ostrel::GuideScreenshotRenderer
