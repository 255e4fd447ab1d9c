/*
 * Measures how often session properties are published, in two phases: the first read with its
 * metadata discovery, then a fixed idle stretch. observe() drives the phases from the reading flag
 * and the metadata progress, while record() and noteObjectWillChange() count only inside an open
 * phase. Ending a phase writes its report and clears the counters. The phases run once per trace,
 * because the flag for the first read is never reset.
 */
#include "editor/session/EditorSessionPublishTrace.h"

#include "protocol/PCM91DeveloperEnvironment.h"

#include <algorithm>
#include <cstdio>

#include <fmt/format.h>

namespace ostrel {

bool EditorSessionPublishTrace::isEnabled()
{
    // The static fixes the answer at the first call; later changes to the environment are not
    // seen.
    static const bool enabled = isEnabled(PCM91DeveloperEnvironment::current());
    return enabled;
}

bool EditorSessionPublishTrace::isEnabled(const std::map<std::string, std::string>& developerEnvironment)
{
    const auto it = developerEnvironment.find("PCM91_PUBLISH_TRACE");
    return it != developerEnvironment.end() && it->second == "1";
}

std::shared_ptr<EditorSessionPublishTrace> EditorSessionPublishTrace::create(MainQueue& queue, Output output)
{
    // Shared ownership is required: the timers take weak_from_this(), which would be empty for an
    // object that no shared_ptr owns.
    return std::make_shared<EditorSessionPublishTrace>(ConstructionKey{}, queue, std::move(output));
}

EditorSessionPublishTrace::EditorSessionPublishTrace(ConstructionKey, MainQueue& queue, Output output)
    : queue_(queue), output_(std::move(output))
{
}

EditorSessionPublishTrace::~EditorSessionPublishTrace()
{
    // The timers hold the trace weakly and would do nothing after this, so cancelling just clears
    // them from the queue. A phase still open gets no END report.
    cancel(startupCompletionWork_);
    cancel(idleCompletionWork_);
}

void EditorSessionPublishTrace::record(const std::string& property, bool changed)
{
    if (!phaseName_)
        return;
    // The entry is created on first use, so a property that never published during the phase has
    // no row in the report.
    auto& counts = counts_[property];
    ++counts.emissions;
    ++(changed ? counts.changed : counts.unchanged);
}

void EditorSessionPublishTrace::noteObjectWillChange()
{
    if (phaseName_)
        ++objectWillChangeCount_;
}

void EditorSessionPublishTrace::observe(bool isReading, double metadataProgress)
{
    latestIsReading_ = isReading;
    latestMetadataProgress_ = metadataProgress;
    if (isReading && !sawStartupRead_) {
        sawStartupRead_ = true;
        cancel(startupCompletionWork_);
        cancel(idleCompletionWork_);
        beginPhase("startup-read");
    } else if (isReading) {
        // A read that resumes within the settle delay keeps the startup phase open. During the
        // idle phase this has no effect, and the read is simply counted as part of that phase.
        cancel(startupCompletionWork_);
    } else if (metadataProgress >= 1.0 && sawStartupRead_ && phaseName_ == "startup-read") {
        // Each qualifying call restarts the delay. With calls at 10.0 s and 10.5 s, the phase ends
        // at 11.25 s and not at 10.75 s.
        cancel(startupCompletionWork_);
        startupCompletionWork_ = queue_.asyncAfter(startupSettleDelay, [weak = weak_from_this()] {
            if (auto self = weak.lock())
                self->finishStartupPhase();
        });
    } else {
        cancel(startupCompletionWork_);
    }
}

void EditorSessionPublishTrace::finishStartupPhase()
{
    startupCompletionWork_.reset();
    // The conditions are tested again at the end of the delay, so the phase closes only if reading
    // has stopped and progress is still complete.
    if (latestIsReading_ || latestMetadataProgress_ < 1.0 || phaseName_ != "startup-read")
        return;
    endPhase();
    beginPhase("idle-after-startup");
    idleCompletionWork_ = queue_.asyncAfter(idlePhaseLength, [weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->finishIdlePhase();
    });
}

void EditorSessionPublishTrace::finishIdlePhase()
{
    idleCompletionWork_.reset();
    if (phaseName_ == "idle-after-startup")
        endPhase();
}

void EditorSessionPublishTrace::beginPhase(const std::string& name)
{
    if (phaseName_)
        endPhase();
    phaseName_ = name;
    phaseStartedAt_ = queue_.now();
    counts_.clear();
    objectWillChangeCount_ = 0;
    write("[PCM91 Publish Trace] BEGIN " + name);
}

void EditorSessionPublishTrace::endPhase()
{
    if (!phaseName_ || !phaseStartedAt_)
        return;
    // The floor of 1 ms keeps the rates below finite when a phase begins and ends at the same
    // instant.
    const double elapsed = std::max(queue_.now() - *phaseStartedAt_, 0.001);
    int64_t propertyEmissions = 0;
    for (const auto& [label, counts] : counts_)
        propertyEmissions += counts.emissions;
    // Session announcements that no traced property accounts for: 12 announcements against 9
    // emissions leave 3. Properties can also publish more often than the session announces, and
    // the result is then 0.
    const int64_t unattributed = std::max<int64_t>(objectWillChangeCount_ - propertyEmissions, 0);
    write(fmt::format("[PCM91 Publish Trace] END {} elapsed={:.3f}s objectWillChange={} rate={:.3f}/s "
                      "propertyEmissions={} unattributed={}",
                      *phaseName_, elapsed, objectWillChangeCount_, double(objectWillChangeCount_) / elapsed,
                      propertyEmissions, unattributed));
    write("[PCM91 Publish Trace] property | emissions/s | changed/s | same/s | emissions | changed | same");
    std::vector<std::pair<std::string, PropertyCounts>> rows(counts_.begin(), counts_.end());
    // Busiest property first, with ties in name order, so that equal counts give the same report
    // each time.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        if (a.second.emissions != b.second.emissions)
            return a.second.emissions > b.second.emissions;
        return a.first < b.first;
    });
    for (const auto& [label, c] : rows)
        write(fmt::format("[PCM91 Publish Trace] {} | {:.3f} | {:.3f} | {:.3f} | {} | {} | {}", label,
                          double(c.emissions) / elapsed, double(c.changed) / elapsed, double(c.unchanged) / elapsed,
                          c.emissions, c.changed, c.unchanged));
    phaseName_.reset();
    phaseStartedAt_.reset();
    counts_.clear();
    objectWillChangeCount_ = 0;
}

void EditorSessionPublishTrace::write(const std::string& line) const
{
    if (output_) {
        output_(line);
        return;
    }
    const std::string withFeed = line + "\n";
    std::fwrite(withFeed.data(), 1, withFeed.size(), stderr);
}

void EditorSessionPublishTrace::cancel(std::optional<WorkItem>& work)
{
    if (work)
        work->cancel();
    work.reset();
}

} // namespace ostrel
