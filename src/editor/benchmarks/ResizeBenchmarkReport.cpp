/*
 * Holds the benchmark's settings, its fixed inputs, the small numeric helpers and the verdicts and
 * text for zoom transitions and the diagnostic log. readSettings turns developer key/value text
 * into bounded numbers, and headerLines multiplies the repeats by the trajectory's sizes to
 * announce the frame count. percentile and distinctValueCount also serve the layout report. The
 * functions share no changing state, and both passLine functions print "passed" unconditionally,
 * so passed or timingsAreFinite has to be asked separately.
 */
#include "editor/benchmarks/ResizeBenchmarkReport.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

namespace ostrel::ResizeBenchmark {

namespace {

const char* yesNo(bool value)
{
    return value ? "true" : "false";
}

} // namespace

// The casts drop the fraction, so a height of 680.9 is reported as 680.
BenchmarkError BenchmarkError::noSimpleLayoutMeasurement(double width, double height)
{
    return BenchmarkError(fmt::format("The resize benchmark did not receive Simple layout geometry at {}×{}.",
                                      int64_t(width), int64_t(height)));
}

BenchmarkError BenchmarkError::programmaticResizeRecovery(const std::string& message)
{
    return BenchmarkError("Programmatic resize recovery failed: " + message);
}

BenchmarkError BenchmarkError::noFrames()
{
    return BenchmarkError("The resize benchmark did not produce any timing samples.");
}

// Accepts the text only if all of it is one number that fits 64 bits: "+5" gives 5, while "5x", "
// 5", "-" and an overflowing number give none. The plus sign is removed by hand because from_chars
// does not accept one.
std::optional<int64_t> decimalInteger(const std::string& text)
{
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    if (digits.empty() || digits.front() == '+' || (digits.front() == '-' && digits.size() == 1))
        return std::nullopt;
    int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Checking end as well as error is what rejects trailing text, since from_chars reads "12x" as
    // 12 without an error.
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

Settings readSettings(const std::map<std::string, std::string>& developer)
{
    const auto text = [&](const char* name) -> std::optional<std::string> {
        const auto it = developer.find(name);
        return it == developer.end() ? std::nullopt : std::optional(it->second);
    };
    Settings settings;
    // The clamp works on 64 bits before the cast to int, so a huge number becomes 20 rather than
    // wrapping. "0" and unreadable text both give 1; a missing key leaves the default in Settings.
    if (const auto repeats = text("PCM91_RESIZE_BENCHMARK_REPEATS"))
        settings.repeats = int(std::clamp<int64_t>(decimalInteger(*repeats).value_or(1), 1, 20));
    if (const auto page = text("PCM91_RESIZE_BENCHMARK_PAGE"))
        settings.page = decimalInteger(*page).value_or(0);
    // Only the exact text "1" switches this on; a missing key compares unequal.
    settings.rasterize = text("PCM91_RESIZE_BENCHMARK_RASTERIZE") == "1";
    settings.nativePreset = text("PCM91_RESIZE_BENCHMARK_NATIVE_PRESET");
    // The second key is read only when the first is absent, so a first key that is present wins
    // whatever its text.
    if (!settings.nativePreset)
        settings.nativePreset = text("PCM91_GUIDE_NATIVE_PRESET");
    return settings;
}

PCM91NativePreset sampleNativePreset(TimePoint now)
{
    PCM91NativePreset preset;
    preset.schemaVersion = 1;
    preset.createdAt = now;
    preset.modifiedAt = now;
    preset.name = "Air 1/Air 2";
    preset.baseFactoryBank = 5;
    preset.baseFactoryProgram = 1;
    preset.baseFactoryName = "Air 1/Air 2";
    preset.sourceProduct = PCMProductID::pcm91;
    // The empty register replaces the whole effect, so it has to come before the fields are filled
    // in. Parameters not listed below keep what it put there.
    auto& effect = preset.effect = PCMEffect::emptyRegister();
    effect.algorithmID = 10;
    effect.editMatrixPosition = 0;
    effect.flags = 1;
    effect.name = "Air 1/Air 2";
    effect.softRowAssignments = {0x00, 0x03, 0x10, 0x11, 0x12, 0x13, 0x20, 0x21, 0x22, 0x23};
    effect.adjust.lastValue = 58;
    effect.adjust.name = "Decay";
    const std::vector<std::tuple<int, uint8_t, uint8_t>> values = {
        {0, 100, 0}, {24, 12, 0}, {26, 149, 1}, {27, 78, 0}, {29, 4, 0},  {30, 31, 0},
        {31, 128, 0}, {32, 42, 0}, {33, 37, 0}, {34, 220, 0}, {36, 50, 0}, {37, 8, 0},
    };
    // Each entry is an offset followed by its two value bytes; the offset is used directly as an
    // index and must lie within type1Parameters.
    for (const auto& [offset, low, high] : values)
        effect.type1Parameters[size_t(offset)] = PCMParameterValue{false, low, high};
    return preset;
}

// The window grows to 1600 wide and then shrinks again, through sizes on the way back that differ
// from those on the way out.
const std::vector<CantorelSize>& trajectorySizes()
{
    static const std::vector<CantorelSize> sizes{{980, 720},  {1120, 768}, {1300, 816}, {1420, 840},
                                                 {1600, 888}, {1480, 852}, {1200, 780}, {1080, 744}};
    return sizes;
}

double percentile(std::vector<double> samples, double p)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    // Rounds the rank up and does not interpolate. Eight samples at 0.5 give ceil(3.5) = 4, the
    // fifth smallest; at 0.95 they give ceil(6.65) = 7, the largest. The clamp below covers a p
    // outside 0 to 1.
    const auto index = int64_t(std::ceil(double(samples.size() - 1) * p));
    return samples[size_t(std::clamp<int64_t>(index, 0, int64_t(samples.size()) - 1))];
}

// Each value is compared with the values kept so far, not with its neighbour, so a slow drift
// still splits: 0, 0.9 and 1.8 at tolerance 1 keep 0 and 1.8 and count 2.
int distinctValueCount(std::vector<double> values, double tolerance)
{
    std::sort(values.begin(), values.end());
    std::vector<double> kept;
    for (const auto value : values)
        if (std::none_of(kept.begin(), kept.end(), [&](double k) { return std::abs(k - value) <= tolerance; }))
            kept.push_back(value);
    return int(kept.size());
}

// Position and size each have their own half point, so right or bottom edges may differ by up to a
// full point.
bool rectsMatch(const CantorelRect& a, const CantorelRect& b)
{
    return std::abs(a.x - b.x) <= 0.5 && std::abs(a.y - b.y) <= 0.5 && std::abs(a.width - b.width) <= 0.5 &&
           std::abs(a.height - b.height) <= 0.5;
}

std::vector<EditorParameterMetadata> activeMetadata(const std::vector<EditorParameterMetadata>& metadata)
{
    std::vector<EditorParameterMetadata> active;
    std::copy_if(metadata.begin(), metadata.end(), std::back_inserter(active), [](const auto& m) { return m.isActive(); });
    return active;
}

std::vector<std::string> headerLines(const std::optional<std::string>& effectName, size_t activeMetadataCount,
                                     const Settings& settings)
{
    const size_t sizes = trajectorySizes().size();
    return {"PCM91 Resize Benchmark",
            fmt::format("Effect: {} · active metadata: {}", effectName.value_or("none"), activeMetadataCount),
            fmt::format("Trajectory: {} sizes × {} repeats = {} frames per path", sizes, settings.repeats,
                        sizes * size_t(settings.repeats)),
            fmt::format("Forced rasterization: {}", settings.rasterize ? "on" : "off")};
}

std::string passLine(const ZoomTransitionResult& r)
{
    return fmt::format("[Repeated zoom transitions] passed · {} Full/Compact transitions · synchronous burst frame "
                       "changes {} · maximum setFrame depth {} · final {:.0f}×{:.0f}",
                       r.transitions, r.synchronousFrameChanges, r.maximumSetFrameDepth, r.finalSize.width,
                       r.finalSize.height);
}

// A depth below 2 means that no setFrame ran inside another. The final size must equal the
// expected one exactly, without the slack that rectsMatch gives.
bool passed(const ZoomTransitionResult& r)
{
    return r.synchronousFrameChanges == 0 && r.maximumSetFrameDepth < 2 && r.finalTier == "full" &&
           r.finalSize == r.expectedSize;
}

std::string failureMessage(const ZoomTransitionResult& r)
{
    return fmt::format("repeated zoom transitions did not remain deferred and non-reentrant (transitions={}, "
                       "synchronous={}, depth={}, tier={}, frame={:.1f}×{:.1f} pt)",
                       r.transitions, r.synchronousFrameChanges, r.maximumSetFrameDepth, r.finalTier,
                       r.finalSize.width, r.finalSize.height);
}

// The lower bounds win over a small visible area: 1280×800 stays as it is, while 3000×600 becomes
// 1440×680.
CantorelSize expectedFullSize(std::optional<CantorelSize> visible)
{
    if (!visible)
        return {1440, 900};
    return {std::clamp(visible->width, 980.0, 1440.0), std::clamp(visible->height, 680.0, 900.0)};
}

// Negative times fail along with NaN and infinity, but an empty list of resize frames passes.
bool timingsAreFinite(const DiagnosticLogResult& r)
{
    const auto ok = [](double value) { return std::isfinite(value) && value >= 0; };
    return ok(r.fullRenderMilliseconds) && ok(r.fullUpdateMilliseconds) && ok(r.compactUpdateMilliseconds) &&
           std::all_of(r.resizeFrameMilliseconds.begin(), r.resizeFrameMilliseconds.end(), ok);
}

std::string passLine(const DiagnosticLogResult& r)
{
    const auto& frames = r.resizeFrameMilliseconds;
    const double mean =
        frames.empty() ? 0 : std::accumulate(frames.begin(), frames.end(), 0.0) / double(frames.size());
    const double maximum = frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end());
    return fmt::format("[Device diagnostic log] passed · {} repeated lines · Full render/update {:.2f}/{:.2f} ms · "
                       "Compact update {:.2f} ms · document {:.1f}/{:.1f} pt · resize mean/max {:.2f}/{:.2f} ms across "
                       "{} frames · Full/Compact scroll {}/{}",
                       r.lineCount, r.fullRenderMilliseconds, r.fullUpdateMilliseconds, r.compactUpdateMilliseconds,
                       r.fullDocumentHeight, r.compactDocumentHeight, mean, maximum, r.frameCount,
                       yesNo(r.fullScrolled), yesNo(r.compactScrolled));
}

std::vector<std::string> diagnosticLog(const std::string& repeated, const std::string& last, int count)
{
    // The last line is always added, so a count of 5 gives four repeated lines and the last, and 0
    // still gives one line. Without the max, a negative number would turn into a huge size_t.
    std::vector<std::string> lines(size_t(std::max(count - 1, 0)), repeated);
    lines.push_back(last);
    return lines;
}

} // namespace ostrel::ResizeBenchmark
