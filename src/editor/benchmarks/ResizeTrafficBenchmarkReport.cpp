/*
 * Turns developer switches into the benchmark's settings, and finished measurements into the lines
 * of its text report. Settings come from a string map, where a switch that is not set keeps its
 * default and an unknown tier or section name throws. Each measurement then goes through the row
 * and line functions, which share the helpers for rates, message counts and sample statistics.
 * Nothing here measures, prints or keeps state between calls, so the caller decides which lines to
 * ask for and in what order. A completed run is checked by validate, which throws with the same
 * text that detailLine builds.
 */
#include "editor/benchmarks/ResizeTrafficBenchmarkReport.h"

#include "editor/benchmarks/ResizeBenchmarkReport.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <numeric>

namespace ostrel::ResizeTrafficBenchmark {

namespace {

// The size test must come first: std::equal is given no end for b and would read past it if a were
// longer. The casts keep tolower defined for bytes above 0x7F, which may be negative as plain
// char.
bool sameIgnoringCase(const std::string& a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Null means the switch is absent, which callers treat differently from a value they can't use.
// The pointer refers into the map, so it lasts only as long as that entry does.
const std::string* find(const std::map<std::string, std::string>& developer, const char* name)
{
    const auto it = developer.find(name);
    return it == developer.end() ? nullptr : &it->second;
}

// The whole text as a number in the C locale; empty, leading white space or trailing characters: none.
std::optional<double> number(const std::string& text)
{
    // strtod skips leading white space by itself, so that has to be refused before the call.
    // Trailing text shows up afterwards as an end pointer short of the text's end: "75s" stops at
    // the "s" and gives none.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())))
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size())
        return std::nullopt;
    return value;
}

int countOf(const std::map<uint8_t, int>& counts, uint8_t id)
{
    const auto it = counts.find(id);
    return it == counts.end() ? 0 : it->second;
}

// A count that was never taken prints as "n/a", while a count of zero prints as 0.00. With 30
// draws in 60 seconds and width 9 the result is 0.50, padded on the left to nine characters. An
// elapsed time of zero gives 0.00 instead of a division by zero.
std::string rate(const std::optional<int>& count, double elapsed, int width)
{
    if (!count)
        return fmt::format("{:>{}}", "n/a", width);
    return fmt::format("{:{}.2f}", elapsed > 0 ? *count / elapsed : 0.0, width);
}

} // namespace

std::string tierName(Tier tier)
{
    return tier == Tier::full ? "Full" : "Compact";
}

CantorelSize baseSize(Tier tier)
{
    return tier == Tier::full ? CantorelSize{1440, 900} : CantorelSize{980, 680};
}

const std::vector<CantorelSize>& trajectory(Tier tier)
{
    // Each list starts at its tier's baseSize, so a change to one belongs in the other too. The
    // lists are static because callers receive a reference.
    static const std::vector<CantorelSize> full{{1440, 900}, {1520, 930}, {1620, 970}, {1500, 920}, {1390, 880}};
    static const std::vector<CantorelSize> compact{{980, 680}, {1010, 690}, {1040, 700}, {1020, 695}, {990, 685}};
    return tier == Tier::full ? full : compact;
}

TrafficBenchmarkError TrafficBenchmarkError::invalidTier(const std::string& value)
{
    return TrafficBenchmarkError("Unknown AE1 benchmark tier '" + value + "'; use Full or Compact.");
}

TrafficBenchmarkError TrafficBenchmarkError::invalidSection(const std::string& value)
{
    return TrafficBenchmarkError("Unknown AE1 benchmark section '" + value + "'; use Edit, Library, or Device.");
}

TrafficBenchmarkError TrafficBenchmarkError::noFrameSamples(const std::string& label)
{
    return TrafficBenchmarkError("The AE1 traffic benchmark produced no resize samples for " + label + ".");
}

TrafficBenchmarkError TrafficBenchmarkError::incompleteStartupRead(const std::string& detail)
{
    return TrafficBenchmarkError("The simulated startup Read PCM did not complete: " + detail);
}

TrafficBenchmarkError TrafficBenchmarkError::instrumentationDisabled()
{
    return TrafficBenchmarkError("PCM91_RESIZE_BENCHMARK_TRAFFIC=1 is required for the traffic benchmark.");
}

Settings readSettings(const std::map<std::string, std::string>& developer)
{
    Settings settings;
    if (const auto* text = find(developer, "PCM91_RESIZE_BENCHMARK_TRAFFIC_SECONDS")) {
        const auto value = number(*text);
        // Text that isn't a number falls back to 75, and numbers are held to 10 through 300, so
        // "5" gives 10 and "900" gives 300. NaN needs its own case because it compares false with
        // both bounds and would pass through clamp unchanged.
        settings.cap = !value ? 75.0 : std::isnan(*value) ? 10.0 : std::clamp(*value, 10.0, 300.0);
    }
    if (const auto* text = find(developer, "PCM91_RESIZE_BENCHMARK_TIER")) {
        if (sameIgnoringCase(*text, "Full"))
            settings.tiers = {Tier::full};
        else if (sameIgnoringCase(*text, "Compact"))
            settings.tiers = {Tier::compact};
        else
            throw TrafficBenchmarkError::invalidTier(*text);
    } else {
        settings.tiers = {Tier::full, Tier::compact};
    }
    if (const auto* text = find(developer, "PCM91_RESIZE_BENCHMARK_SECTION")) {
        // Names are compared with rawValue, the same text the report prints. If no section
        // matches, the setting is still empty after the loop, and that is what triggers the error
        // below.
        for (const auto section : allAppSections)
            if (sameIgnoringCase(*text, rawValue(section)))
                settings.section = section;
        if (!settings.section)
            throw TrafficBenchmarkError::invalidSection(*text);
    }
    if (const auto* text = find(developer, "PCM91_RESIZE_BENCHMARK_TRAFFIC_CAPTURE"))
        settings.capture = *text;
    return settings;
}

const std::vector<AppSection>& rotation()
{
    static const std::vector<AppSection> sections{AppSection::edit, AppSection::library, AppSection::device};
    return sections;
}

Statistics statistics(const std::vector<double>& samples)
{
    Statistics s;
    s.count = int(samples.size());
    // Leaving early keeps the zero defaults; without it the mean would divide by zero and
    // max_element would return an end iterator that must not be read.
    if (samples.empty())
        return s;
    s.mean = std::accumulate(samples.begin(), samples.end(), 0.0) / double(samples.size());
    // With 31 samples the position is ceil(30 × 0.95) = 29 counted from zero, the second largest.
    // With five it is ceil(3.8) = 4, so p95 equals the maximum in such short runs.
    s.p95 = ResizeBenchmark::percentile(samples, 0.95);
    s.max = *std::max_element(samples.begin(), samples.end());
    return s;
}

std::vector<std::string> headerLines(const Settings& settings)
{
    std::vector<std::string> lines{"PCM91 Resize Benchmark · AE1 startup Read PCM traffic"};
    if (settings.section) {
        lines.push_back(fmt::format("Traffic safety cap {:.1f} s · resize sampling {:.0f} Hz · fixed {} page",
                                    settings.cap, 10.0, rawValue(*settings.section)));
    } else {
        lines.push_back(fmt::format(
            "Traffic safety cap {:.1f} s · resize sampling {:.0f} Hz · Edit/Library/Device rotate every {:.1f} s",
            settings.cap, 10.0, 5.0));
    }
    lines.push_back("Wire replies use the P0/0 capture's exact packet boundaries and relative timestamps");
    if (settings.section)
        lines.push_back("Fixed detail page: " + std::string(rawValue(*settings.section)));
    return lines;
}

std::string progressLine(Tier tier, bool withTraffic, double seconds, double cap)
{
    return fmt::format("[AE1] {} {} {:.0f}/{:.0f} s", tierName(tier), withTraffic ? "with traffic" : "without traffic",
                       seconds, cap);
}

std::string resultsHeading(const Settings& settings)
{
    // In a rotating run the rates still divide by the whole time. A view drawn 60 times during its
    // 20 visible seconds of a 60 second run reads 1.00 per second, not 3.00, so rotating and fixed
    // rows don't compare directly.
    return settings.section
               ? "[AE1 results · body rates use total wall time; fixed detail page]"
               : "[AE1 results · body rates use total wall time; each detail page is visible for one third]";
}

std::string columnHeading()
{
    // The order of these columns is repeated by hand in resultRow and layoutRow, so adding or
    // moving one means changing all three.
    return "Tier     Page     Traffic  Publish/s  Content/s  SoftGrid/s  SoftCard/s  TopBar/s  Library/s  Device/s   "
           "Resize ms mean/p95/max";
}

std::string resultRow(const Measurement& m)
{
    const auto s = statistics(m.samples);
    const auto& c = m.counts;
    return fmt::format("{:<8} {:<8} {:<7} {} {} {} {} {} {} {}   {:7.2f}/{:7.2f}/{:7.2f}", tierName(m.tier),
                       m.pageLabel, m.hasTraffic ? "yes" : "no", rate(c.sessionPublishCount, m.elapsed, 9),
                       rate(c.contentView, m.elapsed, 10), rate(c.softRowGrid, m.elapsed, 11),
                       rate(c.softRowCard, m.elapsed, 11), rate(c.topBar, m.elapsed, 9), rate(c.library, m.elapsed, 10),
                       rate(c.device, m.elapsed, 9), s.mean, s.p95, s.max);
}

std::string layoutsHeading()
{
    return "[AE1 layouts · views resized per second of total wall time]";
}

std::string layoutRow(const Measurement& m)
{
    const auto& c = m.layouts;
    // Layouts have no publish count, so the word "layouts" fills that nine-character column and
    // the rates after it line up with those of resultRow.
    return fmt::format("{:<8} {:<8} {:<7} {:>9} {} {} {} {} {} {}", tierName(m.tier), m.pageLabel,
                       m.hasTraffic ? "yes" : "no", "layouts", rate(c.contentView, m.elapsed, 10),
                       rate(c.softRowGrid, m.elapsed, 11), rate(c.softRowCard, m.elapsed, 11),
                       rate(c.topBar, m.elapsed, 9), rate(c.library, m.elapsed, 10), rate(c.device, m.elapsed, 9));
}

std::string replayLine(const Measurement& m)
{
    // A measurement without a replay summary is reported from a default one instead of failing.
    // Message IDs that never arrived count as 0.
    const auto summary = m.replaySummary.value_or(StartupReadTrafficReplay::Summary{});
    const auto& r = summary.responsesByMessageID;
    return fmt::format("  {} replay: CEB {}, 0x24 {}, 0x12 {}, 0x16 {}, 0x17 {}/{}, fragments {}, metadata {:.0f}%",
                       tierName(m.tier), countOf(r, 0x02), countOf(r, 0x24), countOf(r, 0x12), countOf(r, 0x16),
                       countOf(r, 0x17), summary.expectedParameterDisplayCount, summary.deliveredFragments,
                       summary.metadataProgress * 100);
}

std::string realWindowLine(const Measurement& m)
{
    const auto frames = statistics(m.samples);
    // The verdict compares the unrounded value, and meeting the goal exactly counts as met. A
    // longest frame of 16.67 ms is "not met", since the goal is 16.666… ms, although the line
    // shows that goal as 16.7.
    const auto verdict = [](double value, double goal) { return value <= goal ? "met" : "not met"; };
    return fmt::format("[Real window] {} {} {} traffic · {} frames through the peer, one per {:.1f} ms tick · layout p95 "
                       "{:.2f} ms · refreshes, paint and blit p95 {:.2f} ms · frame p50/mean {:.2f}/{:.2f} ms · frame "
                       "p95 {:.2f} ms (goal ≤ {:.1f} ms) {} · frame max {:.2f} ms (goal ≤ {:.1f} ms) {}",
                       tierName(m.tier), m.pageLabel, m.hasTraffic ? "with" : "without", frames.count,
                       realWindowFramePeriodSeconds * 1000.0, statistics(m.layoutSamples).p95,
                       statistics(m.paintSamples).p95, ResizeBenchmark::percentile(m.samples, 0.5), frames.mean,
                       frames.p95, realWindowFrameP95GoalMilliseconds,
                       verdict(frames.p95, realWindowFrameP95GoalMilliseconds), frames.max,
                       realWindowFrameMaxGoalMilliseconds, verdict(frames.max, realWindowFrameMaxGoalMilliseconds));
}

std::string detailLine(const Measurement& m)
{
    const auto s = statistics(m.samples);
    const auto summary = m.replaySummary.value_or(StartupReadTrafficReplay::Summary{});
    const auto& r = summary.responsesByMessageID;
    std::string sent, unhandled, log;
    // Each separator is added only once the text is non-empty, so none leads the list. Sent IDs
    // are two-digit hexadecimal joined by commas, whereas the unhandled request IDs below are
    // decimal.
    for (const auto id : summary.sentMessageIDs)
        sent += (sent.empty() ? "" : ",") + fmt::format("{:02X}", id);
    for (const auto id : summary.unhandledRequestIDs)
        unhandled += (unhandled.empty() ? "" : ", ") + std::to_string(id);
    for (const auto& line : summary.recentLog)
        log += (log.empty() ? "" : " | ") + line;
    // The expected 0x16 count is raised to at least 1, so that fraction never shows a zero
    // denominator; the 0x17 total is printed as it stands.
    return fmt::format("{} · frames {} mean/p95/max {:.2f}/{:.2f}/{:.2f} ms · CEB {}, 0x24 {}, 0x12 {}, 0x16 {}/{}, "
                       "0x17 {}/{}, metadata {:.0f}%, effect {}, status {}, error {}, sent IDs {}, unhandled [{}], "
                       "failure {}, log {}",
                       tierName(m.tier), s.count, s.mean, s.p95, s.max, countOf(r, 0x02), countOf(r, 0x24),
                       countOf(r, 0x12), countOf(r, 0x16), std::max(1, summary.expectedParameterSpecificationCount),
                       countOf(r, 0x17), summary.expectedParameterDisplayCount, summary.metadataProgress * 100,
                       summary.effectName.value_or("nil"), summary.readStatus.value_or("nil"),
                       summary.errorText.value_or("nil"), sent, unhandled, summary.failure.value_or("none"), log);
}

void validate(const Measurement& m)
{
    // The check depends on the summary being present, not on hasTraffic, so a measurement without
    // one passes.
    if (m.replaySummary && !m.replaySummary->isStartupReadComplete())
        throw TrafficBenchmarkError::incompleteStartupRead(detailLine(m));
}

} // namespace ostrel::ResizeTrafficBenchmark
