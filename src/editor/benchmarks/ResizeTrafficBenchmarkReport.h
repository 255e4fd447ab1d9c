#pragma once

#include "editor/benchmarks/StartupReadTrafficReplay.h"
#include "editor/presentation/AppSection.h"
#include "editor/presentation/CantorelPresentationWindow.h"

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ostrel::ResizeTrafficBenchmark {

// The window tiers the benchmark resizes, in the order it runs them.
enum class Tier { full, compact };
std::string tierName(Tier tier); // "Full", "Compact"
CantorelSize baseSize(Tier tier);
// Five content sizes per burst, in order.
const std::vector<CantorelSize>& trajectory(Tier tier);

class TrafficBenchmarkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    static TrafficBenchmarkError invalidTier(const std::string& value);
    static TrafficBenchmarkError invalidSection(const std::string& value);
    static TrafficBenchmarkError noFrameSamples(const std::string& label);
    static TrafficBenchmarkError incompleteStartupRead(const std::string& detail);
    static TrafficBenchmarkError instrumentationDisabled();
};

// What the developer switches ask for. Throws invalidTier or invalidSection.
struct Settings {
    double cap = 75;                    // seconds of each measured run at most
    std::vector<Tier> tiers;            // Full then Compact unless one is named
    std::optional<AppSection> section;  // none: Edit, Library and Device in turn
    std::optional<std::string> capture; // the capture's traffic file; none: the default capture
};
Settings readSettings(const std::map<std::string, std::string>& developer);
// The sections a rotating run shows in turn, every five seconds.
const std::vector<AppSection>& rotation();

// What was counted during a run: the session's announced changes and, per probed view, how often
// it was drawn (or laid out). A view that was never found stays empty and is reported as "n/a".
struct Counts {
    std::optional<int> sessionPublishCount, contentView, softRowGrid, softRowCard, topBar, library, device;
};

struct Measurement {
    Tier tier = Tier::full;
    std::string pageLabel; // the fixed section's title, or "Rotating"
    bool hasTraffic = false;
    double elapsed = 0;          // seconds of wall time
    std::vector<double> samples; // milliseconds per resize step
    // A run in the real window on the desktop: each step's layout, and its paint and blit.
    bool realWindow = false;
    std::vector<double> layoutSamples, paintSamples;
    Counts counts;               // draws of the views
    Counts layouts;              // layouts of the views; no publish count
    std::optional<StartupReadTrafficReplay::Summary> replaySummary;
};

struct Statistics {
    int count = 0;
    double mean = 0, p95 = 0, max = 0;
};
// Nearest rank: the sample at ceil((count − 1) × 0.95) in ascending order.
Statistics statistics(const std::vector<double>& samples);

std::vector<std::string> headerLines(const Settings& settings);
std::string progressLine(Tier tier, bool withTraffic, double seconds, double cap);
std::string resultsHeading(const Settings& settings);
std::string columnHeading();
std::string resultRow(const Measurement& measurement);
// The views' layouts per second, in the columns of the result rows.
std::string layoutsHeading();
std::string layoutRow(const Measurement& measurement);
std::string replayLine(const Measurement& measurement); // for a run with traffic
// A real-window run: one frame on every tick of a 120 Hz display, as a drag of the window's edge
// brings them; its frames' p50, p95 and longest (layout, paint and blit, the whole frame), the p95
// and the longest beside their goals: within a 120 Hz frame, and never a 60 Hz frame missed.
inline constexpr double realWindowFramePeriodSeconds = 1.0 / 120.0;
inline constexpr double realWindowFrameP95GoalMilliseconds = 8.0;
inline constexpr double realWindowFrameMaxGoalMilliseconds = 1000.0 / 60.0;
std::string realWindowLine(const Measurement& measurement);
std::string detailLine(const Measurement& measurement);
// A run with traffic whose replayed startup read did not complete fails with its detail line.
void validate(const Measurement& measurement);

} // namespace ostrel::ResizeTrafficBenchmark
