// Offline value texts are served only from a map whose display-settle calibration is on record
// and backed by the hashed files that prove it.
#include "devicemap/DeviceMap.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace ostrel {

namespace {

constexpr const char* f2SettleReason = "Offline value text is disabled because the map has no valid, matching "
                                       "calibrated-settle provenance for Phase F2.";
constexpr const char* f2SourceReason = "Offline value text is disabled because the map does not contain one "
                                       "unambiguous hashed calibration and Phase F2 manifest.";
constexpr const char* gDelayReason =
    "Phase G offline value text is disabled because the manifest has no matching settle delay.";
constexpr const char* gSourceReason = "Phase G offline value text is disabled because its settle delay is below "
                                      "the calibrated minimum or its hashed manifest is missing.";

// Keeps empty pieces: "a//b" gives "a", "" and "b", and empty text gives one empty piece. The
// pieces are views into text and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (true) {
        const auto end = text.find(separator, start);
        pieces.push_back(text.substr(start, end == text.npos ? text.npos : end - start));
        if (end == text.npos)
            return pieces;
        start = end + 1;
    }
}

// True for empty text, so callers test the length themselves.
bool isDigits(std::string_view text)
{
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The pointers lead into provenance.sources and hold only while that list is unchanged.
std::vector<const DeviceMapSource*> sourcesWithRole(const DeviceMapProvenance& provenance, std::string_view role)
{
    std::vector<const DeviceMapSource*> found;
    for (const auto& source : provenance.sources)
        if (source.role == role)
            found.push_back(&source);
    return found;
}

bool isHashed(const DeviceMapSource& source)
{
    // 64 characters is the length of a SHA-256 in hex. Only the length is tested.
    return source.sha256.size() == 64;
}

bool equalOptionals(const std::optional<double>& a, const std::optional<double>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    // Two absent values are equal, and a NaN equals nothing.
    return !a || *a == *b;
}

} // namespace

// Accepts digits, one point and at least two decimals: "0.25" gives 0.25, while "0.5", ".25" and
// "-0.25" give nothing.
std::optional<double> DeviceMap::calibrationSettleSeconds(std::string_view text)
{
    const auto pieces = split(text, '.');
    if (pieces.size() != 2 || pieces[0].empty() || !isDigits(pieces[0]) || pieces[1].size() < 2 || !isDigits(pieces[1]))
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The shape is already checked, but "0.00" and numbers too large for a double are still
    // refused here.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value <= 0)
        return std::nullopt;
    return value;
}

bool DeviceMap::isSettleCalibrationFileName(std::string_view path)
{
    // Takes the last non-empty piece, so a trailing slash does not matter.
    std::string_view name = path;
    for (auto piece : split(path, '/'))
        if (!piece.empty())
            name = piece;
    if (name == "settle-calibration-fine.json")
        return true;
    constexpr std::string_view prefix = "settle-calibration-fine-";
    constexpr std::string_view suffix = ".json";
    // The length test keeps prefix and suffix from overlapping, so the subtraction below cannot
    // wrap around.
    if (name.size() < prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
        return false;
    const auto values = split(name.substr(prefix.size(), name.size() - prefix.size() - suffix.size()), '-');
    if (values.size() < 2)
        return false;
    std::optional<double> previous;
    for (auto piece : values) {
        const auto seconds = calibrationSettleSeconds(piece);
        // Delays must rise strictly: 0.20-0.25 passes, 0.25-0.25 and 0.25-0.20 do not.
        if (!seconds || (previous && !(*seconds > *previous)))
            return false;
        previous = seconds;
    }
    return true;
}

// Returns nothing when the provenance holds, else the first reason found. The delays are tested
// first, then the calibration and Phase F sources, then Phase G.
std::optional<std::string> DeviceMap::calibratedSettleFailure(const DeviceMapDocument& document,
                                                              const DeviceMapManifest& manifest)
{
    const auto& provenance = document.provenance;
    const auto& m = provenance.minimumVerifiedDisplaySettleSeconds;
    const auto& f = provenance.phaseFDisplaySettleSeconds;
    const auto& g = provenance.phaseGDisplaySettleSeconds;

    // Comparisons are written so that a NaN fails them.
    if (!m || !f || !(*m > 0) || !std::isfinite(*m) || !(*m <= *f) || !std::isfinite(*f) ||
        !manifest.minimumVerifiedDisplaySettleSeconds || !(*manifest.minimumVerifiedDisplaySettleSeconds == *m) ||
        !manifest.phaseFDisplaySettleSeconds || !(*manifest.phaseFDisplaySettleSeconds == *f) ||
        !equalOptionals(manifest.phaseGDisplaySettleSeconds, g))
        return f2SettleReason;

    const auto calibration = sourcesWithRole(provenance, "display-settle-calibration-authority");
    const auto phaseF = sourcesWithRole(provenance, "phase-f-display-settle-provenance");
    // Each count is tested before [0] is read. The leading slash in the suffix demands a whole
    // file name, so "x/old-phase-f-manifest.json" fails.
    if (calibration.size() != 1 || !isSettleCalibrationFileName(calibration[0]->path) || !isHashed(*calibration[0]) ||
        phaseF.size() != 1 || !std::string_view(phaseF[0]->path).ends_with("/phase-f-manifest.json") ||
        !isHashed(*phaseF[0]))
        return f2SourceReason;

    const auto phaseG = sourcesWithRole(provenance, "phase-g-display-settle-provenance");
    // Phase G is optional, but a source for it without a delay is a contradiction.
    if (!g) {
        if (!phaseG.empty())
            return gDelayReason;
        return std::nullopt;
    }
    // Measured against the minimum, not Phase F: with 0.20 and 0.30 for those, a Phase G delay of
    // 0.25 passes.
    if (!std::isfinite(*g) || !(*g >= *m) || phaseG.size() != 1 ||
        !std::string_view(phaseG[0]->path).ends_with("/phase-g-manifest.json") || !isHashed(*phaseG[0]))
        return gSourceReason;
    return std::nullopt;
}

} // namespace ostrel
