#pragma once

#include "app/developer/BenchmarkEditorHost.h"
#include "editor/benchmarks/ResizeBenchmarkLayout.h"
#include "editor/benchmarks/ResizeBenchmarkReport.h"
#include "platform/AppPaths.h"

#include <chrono>
#include <map>
#include <memory>
#include <ostream>
#include <string>

// The resize benchmark's scenarios: each hosts the real editor views in a window of its own, drives
// them on the message loop and returns what it measured, or throws the fault it found.
namespace ostrel::ResizeBenchmarkRunner {

using Clock = std::chrono::steady_clock;
double millisecondsSince(Clock::time_point start);

// Four short turns of the message loop: deferred frame changes and refreshes get their turn.
void pumpRunLoop();
// The message loop for a while, then a layout and display pass.
void settle(BenchmarkEditorHost& host, double seconds);

// Every identified view the window shows, by its identifier: its laid-out size and its frame in the
// window (a scaled page's frames scaled). The first of two views with one identifier counts.
ResizeBenchmark::LayoutFrames reportedFrames(juce::Component& window);
// The widest scroll view (over 500 pt) whose document overflows by more than `threshold`, the one
// that overflows most; on a tie the earlier.
juce::Viewport* scrollViewCarryingPage(juce::Component& root, double threshold);

struct Benchmark {
    MainQueue& queue;
    AppPaths paths;
    std::shared_ptr<UserDefaults> defaults;
    std::map<std::string, std::string> developer;
    std::ostream& out;

    void print(const std::string& line) { out << line << '\n' << std::flush; }
    void print(const std::vector<std::string>& lines)
    {
        for (const auto& line : lines)
            print(line);
    }

    // A session on a simulated route that is not connected, editing the sample sound (or the
    // named preset file), its metadata settled.
    std::shared_ptr<EditorSession> makeBenchmarkSession(const std::map<std::string, std::string>& settings);
    // The editor in a host of its own, `section` shown; on the screen when `shown`.
    std::unique_ptr<BenchmarkEditorHost> host(const std::shared_ptr<EditorSession>& session, AppSection section,
                                              CantorelSize size, bool shown, bool titled = true);

    ResizeBenchmark::SimpleLayoutMeasurement measureSimpleLayout(const std::shared_ptr<EditorSession>& session,
                                                                 CantorelSize size);
    ResizeBenchmark::SimpleLayoutSurvey surveySimpleLayout(const std::shared_ptr<EditorSession>& session);
    ResizeBenchmark::LiveSetFrameLayoutResult verifyLiveSetFrameLayout(const std::shared_ptr<EditorSession>& session);
    ResizeBenchmark::CompactLibraryGeometry verifyCompactLibrary(const std::shared_ptr<EditorSession>& session);
    ResizeBenchmark::ScaledInteractionRoutingResult verifyScaledInteractionRouting(double scale);
    ResizeBenchmark::ReadTimeScrollResult verifyReadTimeScrolling();
    ResizeBenchmark::ZoomTransitionResult verifyRepeatedZoomTransitions(int count);
    ResizeBenchmark::DiagnosticLogResult measureDeviceDiagnosticLog(int lines);
    ResizeBenchmark::ResizePathMeasurement measureResizePath(const std::shared_ptr<EditorSession>& session, int repeats,
                                                             bool liveContent, bool rasterize);
    ResizeBenchmark::ExpertInteractionSamples measureExpertInteractions(const std::shared_ptr<EditorSession>& session,
                                                                        int repeats, int64_t page);

private:
    void waitForZoomSettle(bool full, BenchmarkEditorHost& host);
    double timeDiagnosticLogUpdate(EditorSession& session, BenchmarkEditorHost& host, const std::string& last,
                                   int lines);
};

} // namespace ostrel::ResizeBenchmarkRunner
