#include "app/developer/ResizeTrafficBenchmarkRunner.h"

#include "app/developer/BenchmarkDefaults.h"
#include "app/developer/BenchmarkEditorHost.h"
#include "app/developer/BenchmarkViewCounters.h"
#include "app/developer/RealWindowFrame.h"
#include "editor/benchmarks/ResizeTrafficBenchmarkReport.h"
#include "editor/benchmarks/SessionPublishTrace.h"
#include "editor/benchmarks/StartupReadTrafficReplay.h"
#include "editor/session/EditorSession.h"
#include "ui/window/MainWindow.h"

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

// The fixed page's title, or "Rotating" for the pages in turn.
std::string pageLabel(std::optional<AppSection> page)
{
    return page ? std::string(rawValue(*page)) : "Rotating";
}

std::string realWindowName(Tier tier, std::optional<AppSection> page)
{
    return tierName(tier) + " real window " + pageLabel(page);
}

// The pages in turn, a new one every five seconds of a run; with a fixed page, that page throughout.
class PageRotation {
public:
    explicit PageRotation(std::optional<AppSection> page)
        : next_(page ? std::numeric_limits<double>::infinity() : 5.0)
    {
    }

    // Shows the next page once its time has come (`now`: seconds since the run's start); whether it did.
    bool turn(BenchmarkEditorHost& host, double now)
    {
        if (now < next_)
            return false;
        index_ = (index_ + 1) % rotation().size();
        host.content().state().select(rotation()[index_]);
        next_ += 5.0;
        return true;
    }

private:
    double next_;
    size_t index_ = 0;
};

struct Run {
    std::ostream& out;
    MainQueue& queue;
    const AppPaths& paths;
    const std::map<std::string, std::string>& developer;
    std::shared_ptr<UserDefaults> defaults;
    Settings settings;

    void print(const std::string& line) { out << line << '\n' << std::flush; }

    // The editor's views off the screen, resized in bursts of five sizes twice a second, each
    // drawn whole into an image.
    Measurement measure(Tier tier, const std::shared_ptr<EditorSession>& session, StartupReadTrafficReplay* replay)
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
        PageRotation pages(settings.section);
        double nextProgress = 15.0;
        double tickAt = 0.1;
        int skip = 0;
        std::optional<double> completedAt;
        std::vector<double> samples;
        for (;;) {
            runMessageLoop(std::max(0.0, tickAt - secondsSince(start)));
            const double now = secondsSince(start);
            if (now >= settings.cap)
                break;
            if (pages.turn(host, now)) {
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
                host.resizeAndRender(size);
                const double milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - before).count();
                if (skip > 0) {
                    --skip;
                } else {
                    samples.push_back(milliseconds);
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
        m.pageLabel = pageLabel(settings.section);
        m.hasTraffic = replay != nullptr;
        m.elapsed = secondsSince(start);
        m.samples = std::move(samples);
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

    // The application's window on the desktop during the replayed startup read, each packet of the
    // cable handed to the session as a MIDI interface hands it on, the window's edge dragged as a
    // user drags it: one new size on every tick of a 120 Hz display (a frame that runs late
    // skips the ticks it missed), the session's traffic handled between and within the frames, as
    // the window's message loop handles it. `page`: that page throughout; none: the pages in turn.
    Measurement measureRealWindow(Tier tier, std::optional<AppSection> page)
    {
        const std::string name = realWindowName(tier, page);
        auto replay = makeReplay(StartupReadTrafficReplay::Delivery::eachPacket);
        const auto& session = replay->session();
        auto owned = std::make_unique<BenchmarkEditorHost>(session, *defaults, defaults, queue,
                                                           page.value_or(AppSection::edit), baseSize(tier));
        auto& host = *owned;
        MainWindow window(std::move(owned), [] {});
        window.setSize(int(baseSize(tier).width), int(baseSize(tier).height));
        window.setVisible(true);
        print("[AE1] " + name + " window created");
        host.render();
        runMessageLoop(0.2);
        RealWindowFrame::present(window);
        print("[AE1] " + name + " initial layout settled");

        BenchmarkViewCounters views(host);
        views.probe();
        replay->start();
        print("[AE1] " + name + " replay started");

        const auto start = Clock::now();
        const auto& sizes = trajectory(tier);
        double nextTick = realWindowFramePeriodSeconds;
        PageRotation pages(page);
        size_t step = 0;
        bool skip = false;
        std::optional<double> completedAt;
        Measurement m;
        for (;;) {
            // Until the tick the loop handles what comes in, as the window's loop does between frames.
            if (const double wait = nextTick - secondsSince(start); wait > 0.002)
                juce::MessageManager::getInstance()->runDispatchLoopUntil(int(wait * 1000) - 1);
            while (secondsSince(start) < nextTick)
                dispatchPendingMessages();
            const double now = secondsSince(start);
            if (now >= settings.cap)
                break;
            if (pages.turn(host, now)) {
                skip = true; // the first frame of a new page is its first layout, not a resize
                views.probe(); // a new page, new cards
            }
            const auto& size = sizes[step++ % sizes.size()];
            const auto before = Clock::now();
            const auto times = RealWindowFrame::resize(window, int(size.width), int(size.height));
            const double milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - before).count();
            if (skip) {
                skip = false;
            } else {
                m.samples.push_back(milliseconds);
                m.layoutSamples.push_back(times.layoutMilliseconds);
                m.paintSamples.push_back(times.paintMilliseconds);
            }
            // A fixed grid of ticks: a frame that ran late skips the ticks it missed.
            const double then = secondsSince(start);
            nextTick += realWindowFramePeriodSeconds;
            if (then >= nextTick)
                nextTick += realWindowFramePeriodSeconds *
                            (std::floor((then - nextTick) / realWindowFramePeriodSeconds) + 1);
            if (!completedAt && replay->summary().isStartupReadComplete())
                completedAt = then;
            if (completedAt && then - *completedAt >= 0.25)
                break;
        }
        m.tier = tier;
        m.pageLabel = pageLabel(page);
        m.hasTraffic = true;
        m.realWindow = true;
        m.elapsed = secondsSince(start);
        m.counts = views.draws();
        m.layouts = views.layouts();
        m.replaySummary = replay->summary();
        if (m.samples.empty())
            throw TrafficBenchmarkError::noFrameSamples(name);
        return m;
    }

    // A session on the replayed capture, the device's startup read to come.
    std::shared_ptr<StartupReadTrafficReplay>
    makeReplay(StartupReadTrafficReplay::Delivery delivery = StartupReadTrafficReplay::Delivery::tenthSecondSlices)
    {
        EditorSessionEnvironment environment;
        environment.mainQueue = &queue;
        environment.paths = paths;
        environment.defaults = defaults;
        environment.developerEnvironment = developer;
        return StartupReadTrafficReplay::create(std::move(environment), settings.capture, delivery);
    }
};

} // namespace

void run(const std::map<std::string, std::string>& developer, MainQueue& queue, const AppPaths& paths,
         std::ostream& out)
{
    const auto traffic = developer.find("PCM91_RESIZE_BENCHMARK_TRAFFIC");
    if (traffic == developer.end() || traffic->second != "1")
        throw TrafficBenchmarkError::instrumentationDisabled();
    Run r{out, queue, paths, developer, std::make_shared<UserDefaults>(paths.defaultsFile()), readSettings(developer)};

    BenchmarkDefaults saved(*r.defaults, {"cantorelViewMode", "cantorelDetailMode", "cantorelPage",
                                          "cantorelHeaderHeight", "cantorelHeaderCollapsed"});
    r.defaults->set("cantorelViewMode", "expert");
    r.defaults->set("cantorelDetailMode", "simple");
    r.defaults->set("cantorelPage", 0);
    r.defaults->set("cantorelHeaderHeight", 104.0);
    r.defaults->set("cantorelHeaderCollapsed", false);

    for (const auto& line : headerLines(r.settings))
        r.print(line);
    std::vector<Measurement> results;
    for (const auto tier : r.settings.tiers) {
        const std::string name = tierName(tier);
        r.print("[AE1] " + name + " with traffic started");
        auto replay = r.makeReplay();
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
    // The application's window on the desktop with the same traffic, each tier on the pages in
    // turn and on the Edit page throughout, frames through its peer at a display's pace.
    std::vector<Measurement> real;
    for (const auto tier : r.settings.tiers)
        for (const auto page : {std::optional<AppSection>(), std::optional(AppSection::edit)}) {
            const auto name = realWindowName(tier, page);
            r.print("[AE1] " + name + " with traffic started");
            real.push_back(r.measureRealWindow(tier, page));
            validate(real.back());
            r.print("[AE1] " + name + " with traffic completed");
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
    if (!real.empty())
        r.print("");
    for (const auto& m : real)
        r.print(realWindowLine(m));
}

} // namespace ostrel::ResizeTrafficBenchmarkRunner
