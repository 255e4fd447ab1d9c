#pragma once

#include "editor/catalog/EditorParameterMetadata.h"
#include "editor/documents/PCM91NativePreset.h"
#include "editor/presentation/CantorelPresentationWindow.h"

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ostrel::ResizeBenchmark {

// A scenario's or the driver's failure; what() is the whole text.
class BenchmarkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    static BenchmarkError noSimpleLayoutMeasurement(double width, double height);
    static BenchmarkError programmaticResizeRecovery(const std::string& message);
    static BenchmarkError noFrames();
};

struct Settings {
    int repeats = 1;       // of the size trajectory per live-resize path, 1 to 20
    int64_t page = 0;      // written to the editor's page setting
    bool rasterize = false;
    std::optional<std::string> nativePreset; // a native preset file to open instead of the sample
};
Settings readSettings(const std::map<std::string, std::string>& developer);
// Decimal text with an optional sign and nothing else; none for anything else or an overflow.
std::optional<int64_t> decimalInteger(const std::string& text);

// The sound the benchmark session edits when no preset file is named: "Air 1/Air 2" on algorithm 10.
PCM91NativePreset sampleNativePreset(TimePoint now);
// The window sizes every live-resize path visits, in order.
const std::vector<CantorelSize>& trajectorySizes();

// The element at ceil((count − 1) × p) in ascending order; 0 for no samples.
double percentile(std::vector<double> samples, double p);
// Values that lie within `tolerance` of one already counted count once.
int distinctValueCount(std::vector<double> values, double tolerance);
// Every edge within half a point.
bool rectsMatch(const CantorelRect& a, const CantorelRect& b);
std::vector<EditorParameterMetadata> activeMetadata(const std::vector<EditorParameterMetadata>& metadata);

std::vector<std::string> headerLines(const std::optional<std::string>& effectName, size_t activeMetadataCount,
                                     const Settings& settings);

struct ZoomTransitionResult {
    int transitions = 0;
    int synchronousFrameChanges = 0;
    int maximumSetFrameDepth = 0;
    std::string finalTier; // full, reduced or compact
    CantorelSize finalSize;
    CantorelSize expectedSize;
};
std::string passLine(const ZoomTransitionResult& result);
// Passed: nothing happened inside the burst, no set-frame inside another, and the window ended
// at the Full size its screen allows.
bool passed(const ZoomTransitionResult& result);
std::string failureMessage(const ZoomTransitionResult& result);
// The Full size on a screen whose usable area is `visible` (none: no screen).
CantorelSize expectedFullSize(std::optional<CantorelSize> visible);

struct DiagnosticLogResult {
    int lineCount = 0;
    double fullRenderMilliseconds = 0, fullUpdateMilliseconds = 0, compactUpdateMilliseconds = 0;
    double fullDocumentHeight = 0, compactDocumentHeight = 0;
    std::vector<double> resizeFrameMilliseconds;
    bool fullScrolled = false, compactScrolled = false;
    int frameCount = 0;
};
bool timingsAreFinite(const DiagnosticLogResult& result);
std::string passLine(const DiagnosticLogResult& result);
// The log a diagnostic-log update writes: count − 1 repeated lines, then the last line.
std::vector<std::string> diagnosticLog(const std::string& repeated, const std::string& last, int count);

} // namespace ostrel::ResizeBenchmark
