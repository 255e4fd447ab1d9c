#include "app/developer/ResizeTrafficBenchmarkRunner.h"

#include "app/developer/BenchmarkDefaults.h"
#include "app/developer/BenchmarkEditorHost.h"
#include "app/developer/BenchmarkViewCounters.h"
#include "app/developer/RealWindowFrame.h"
#include "editor/benchmarks/ResizeTrafficBenchmarkReport.h"
#include "editor/benchmarks/SessionPublishTrace.h"
#include "editor/benchmarks/StartupReadTrafficReplay.h"
#include "editor/session/EditorSession.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace ostrel::ResizeTrafficBenchmarkRunner {

namespace {

using namespace ResizeTrafficBenchmark;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// How long the main queue took to digest the session's publishes: the median and the longest.
std::string publishIntervalsLine(std::vector<Seconds> durations)
{
    if (durations.empty())
        return std::string(SessionPublishTrace::intervalName) + " intervals: none";
    std::sort(durations.begin(), durations.end());
    return fmt::format("{} intervals: {}, median {:.2f} ms, longest {:.2f} ms", SessionPublishTrace::intervalName,
                       durations.size(), durations[durations.size() / 2] * 1000.0, durations.back() * 1000.0);
}

struct Run {
    std::ostream& out;
    MainQueue& queue;
    std::shared_ptr<UserDefaults> defaults;
    Settings settings;

    void print(const std::string& line) { out << line << '\n' << std::flush; }

    // `realWindow`: the host is a window on the desktop, resized through its peer, each frame
    // timed until the display server has it; else it draws off the screen.
    Measurement measure(Tier tier, const std::shared_ptr<EditorSession>& session, StartupReadTrafficReplay* replay,
                        bool realWindow = false)
    {
        const std::string name = tierName(tier);
        // Each publish is a "SessionPublish" interval that ends when the main queue comes round.
        const auto trace = SessionPublishTrace::create(queue);
        const auto counting =
            session->objectWillChange().connect([trace, id = session.get()] { trace->recordPublish(id); });
        BenchmarkEditorHost host(session, *defaults, defaults, queue, settings.section.value_or(AppSection::edit),
                                 baseSize(tier));
        print("[AE1] " + name + " root created");
        print("[AE1] " + name + " hosting view created");
        if (realWindow) {
            host.setName("Ostrel 91");
            host.addToDesktop(juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowIsResizable);
            host.setVisible(true);
        }
        print("[AE1] " + name + " window created");
        host.render();
        runMessageLoop(0.2);
        host.render();
        print("[AE1] " + name + " initial layout settled");

        BenchmarkViewCounters views(host);
        views.probe();
        trace->beginTracking(session.get());
        if (replay)
            replay->start();
        print("[AE1] " + name + (replay ? " replay" : " measurement") + " started");

        const auto start = Clock::now();
        const double period = 0.1 * double(trajectory(tier).size());
        double nextTick = 0; // seconds since start, on the burst grid
        double nextRotation = settings.section ? std::numeric_limits<double>::infinity() : 5.0;
        double nextProgress = 15.0;
        double tickAt = 0.1;
        size_t rotationIndex = 0;
        int skip = 0;
        std::optional<double> completedAt;
        std::vector<double> samples, layoutSamples, paintSamples;
        for (;;) {
            runMessageLoop(std::max(0.0, tickAt - secondsSince(start)));
            const double now = secondsSince(start);
            if (now >= settings.cap)
                break;
            if (now >= nextRotation) {
                rotationIndex = (rotationIndex + 1) % rotation().size();
                host.content().state().select(rotation()[rotationIndex]);
                nextRotation += 5.0;
                skip = 1; // the first frame of a new page is its first layout, not a resize
                tickAt = now + 0.05;
                continue;
            }
            if (now >= nextProgress) {
                print(progressLine(tier, replay != nullptr, now, settings.cap));
                nextProgress += 15.0;
                skip = std::max(skip, 1);
            }
            views.probe(); // a new page, new cards
            for (const auto& size : trajectory(tier)) {
                const auto before = Clock::now();
                RealWindowFrame::Times times;
                if (realWindow)
                    times = RealWindowFrame::resize(host, int(size.width), int(size.height));
                else
                    host.resizeAndRender(size);
                const double milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - before).count();
                if (skip > 0) {
                    --skip;
                } else {
                    samples.push_back(milliseconds);
                    if (realWindow) {
                        layoutSamples.push_back(times.layoutMilliseconds);
                        paintSamples.push_back(times.paintMilliseconds);
                    }
                }
            }
            // A fixed grid: a burst that ran late skips the slots it missed instead of bunching them.
            nextTick += period;
            const double then = secondsSince(start);
            if (then >= nextTick)
                nextTick += period * (std::floor((then - nextTick) / period) + 1);
            if (replay) {
                if (!completedAt && replay->summary().isStartupReadComplete())
                    completedAt = then;
                if (completedAt && then - *completedAt >= 0.25)
                    break;
            }
            tickAt = nextTick;
        }
        host.render();

        Measurement m;
        m.tier = tier;
        m.pageLabel = settings.section ? std::string(rawValue(*settings.section)) : "Rotating";
        m.hasTraffic = replay != nullptr;
        m.elapsed = secondsSince(start);
        m.samples = std::move(samples);
        m.realWindow = realWindow;
        m.layoutSamples = std::move(layoutSamples);
        m.paintSamples = std::move(paintSamples);
        m.counts = views.draws();
        m.counts.sessionPublishCount = trace->sessionPublishCount();
        print("[AE1] " + name + " " + publishIntervalsLine(trace->durations()));
        m.layouts = views.layouts();
        if (replay)
            m.replaySummary = replay->summary();
        if (m.samples.empty())
            throw TrafficBenchmarkError::noFrameSamples(name + (replay ? " traffic" : " quiet"));
        return m;
    }
};

} // namespace

void run(const std::map<std::string, std::string>& developer, MainQueue& queue, const AppPaths& paths,
         std::ostream& out)
{
    const auto traffic = developer.find("PCM91_RESIZE_BENCHMARK_TRAFFIC");
    if (traffic == developer.end() || traffic->second != "1")
        throw TrafficBenchmarkError::instrumentationDisabled();
    Run r{out, queue, std::make_shared<UserDefaults>(paths.defaultsFile()), readSettings(developer)};

    BenchmarkDefaults saved(*r.defaults, {"cantorelViewMode", "cantorelDetailMode", "cantorelPage",
                                          "cantorelHeaderHeight", "cantorelHeaderCollapsed"});
    r.defaults->set("cantorelViewMode", "expert");
    r.defaults->set("cantorelDetailMode", "simple");
    r.defaults->set("cantorelPage", 0);
    r.defaults->set("cantorelHeaderHeight", 104.0);
    r.defaults->set("cantorelHeaderCollapsed", false);

    for (const auto& line : headerLines(r.settings))
        r.print(line);
    // A session on the replayed capture, the device's startup read to come.
    const auto makeReplay = [&] {
        EditorSessionEnvironment environment;
        environment.mainQueue = &queue;
        environment.paths = paths;
        environment.defaults = r.defaults;
        environment.developerEnvironment = developer;
        return StartupReadTrafficReplay::create(std::move(environment), r.settings.capture);
    };
    std::vector<Measurement> results;
    for (const auto tier : r.settings.tiers) {
        const std::string name = tierName(tier);
        r.print("[AE1] " + name + " with traffic started");
        auto replay = makeReplay();
        r.print("[AE1] capture source: " + replay->summary().captureSourcePath);
        auto withTraffic = r.measure(tier, replay->session(), replay.get());
        validate(withTraffic);
        results.push_back(std::move(withTraffic));
        r.print("[AE1] " + name + " with traffic completed");
        runMessageLoop(0.5);
        r.print("[AE1] " + name + " without traffic started");
        results.push_back(r.measure(tier, replay->session(), nullptr));
        r.print("[AE1] " + name + " without traffic completed");
    }
    // The real window at Full size with the same traffic, frames through its peer.
    std::optional<Measurement> real;
    if (std::find(r.settings.tiers.begin(), r.settings.tiers.end(), Tier::full) != r.settings.tiers.end()) {
        r.print("[AE1] Full real window with traffic started");
        auto replay = makeReplay();
        real = r.measure(Tier::full, replay->session(), replay.get(), true);
        validate(*real);
        r.print("[AE1] Full real window with traffic completed");
    }
    r.print("");
    r.print(resultsHeading(r.settings));
    r.print(columnHeading());
    for (const auto& m : results)
        r.print(resultRow(m));
    for (const auto& m : results)
        if (m.hasTraffic && m.replaySummary)
            r.print(replayLine(m));
    r.print("");
    r.print(layoutsHeading());
    for (const auto& m : results)
        r.print(layoutRow(m));
    r.print("Counted: the session's publishes, and each probed view's draws (above) and layouts; a view never "
            "shown reads n/a");
    if (real) {
        r.print("");
        r.print(realWindowLine(*real));
    }
}

} // namespace ostrel::ResizeTrafficBenchmarkRunner
