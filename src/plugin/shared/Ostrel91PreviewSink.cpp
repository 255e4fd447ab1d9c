/*
 * Decides whether a rendered preview is played by the plug-in instance that controls the device or
 * left to the system's audio output, and passes start and stop to that instance through its
 * callbacks. The controlling instance is asked for at each call and not remembered here.
 */
#include "plugin/shared/Ostrel91PreviewSink.h"

#include "editor/preview/IRPreviewClip.h"
#include "plugin/shared/Ostrel91Control.h"

#include <algorithm>
#include <climits>

#include <fmt/format.h>

namespace ostrel {

void Ostrel91PreviewSink::start(const IRPreviewClip& clip) const
{
    if (clip.channels.empty() || !startCallback)
        return;
    const auto& left = clip.channels[0];
    const auto& right = clip.channels.size() > 1 ? clip.channels[1] : clip.channels[0];
    // The callback counts frames in 32 bits, so the length is capped before the cast. The shorter
    // channel decides, which keeps reads within both buffers: 1000 and 800 frames give 800.
    const auto frames = std::min<size_t>({left.size(), right.size(), size_t(INT32_MAX)});
    startCallback(context, left.data(), right.data(), static_cast<int32_t>(frames), clip.sampleRate);
}

void Ostrel91PreviewSink::stop() const
{
    if (stopCallback)
        stopCallback(context);
}

bool ostrel91RoutePreviewThroughPlugin(const Ostrel91ControlCoordinator& coordinator, const IRPreviewClip& clip,
                                       const std::function<void(const std::string&)>& log)
{
    const auto say = [&](const std::string& line) {
        if (log)
            log(line);
    };
    const auto control = coordinator.activeControl();
    const auto sink = control ? control->previewSink : nullptr;
    if (!sink) {
        say("Preview \xe2\x86\x92 the system's audio output: no plug-in instance controls the PCM");
        return false;
    }
    // A sink without this query counts as running; only an answer of 0 turns the preview away.
    if (sink->hostIsProcessingQuery && sink->hostIsProcessingQuery(sink->context) == 0) {
        say("Preview \xe2\x86\x92 the system's audio output: the DAW is not running the plug-in's audio right now");
        return false;
    }
    // Used for the log line alone; a rate of zero or less gives 0.0 s and avoids the division.
    const double seconds = clip.sampleRate > 0 ? double(clip.longestChannel()) / clip.sampleRate : 0.0;
    say(fmt::format("Preview \xe2\x86\x92 the plug-in's output \xc2\xb7 {:.1f} s at {:.0f} Hz", seconds, clip.sampleRate));
    sink->start(clip);
    return true;
}

void ostrel91StopPluginPreview(const Ostrel91ControlCoordinator& coordinator)
{
    if (const auto control = coordinator.activeControl(); control && control->previewSink)
        control->previewSink->stop();
}

} // namespace ostrel
