/*
 * Tests the rule that decides whether offline value texts may be used: the settle delays and their
 * hashed sources, recorded in the map and in the manifest, have to agree and make sense. The first
 * test calls calibratedSettleFailure directly with one edit at a time and compares the reason. The
 * second covers the file names and numbers that count as a calibration. The last loads a map that
 * breaks the rule and shows that the rest of it keeps working.
 */
#include "devicemap/DeviceMap.h"
#include "devicemap/ScratchFolder.h"
#include "devicemap/SyntheticDeviceMap.h"

#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testsupport::ScratchFolder;
using testsupport::SyntheticDeviceMap;

// Reported when the delays themselves do not hold: m and f must be finite with 0 < m <= f, and the
// map and the manifest must record the same m, f and g.
constexpr const char* f2Settle = "Offline value text is disabled because the map has no valid, matching "
                                 "calibrated-settle provenance for Phase F2.";
// Reported when the delays hold but their evidence does not: there must be exactly one calibration
// source and a Phase F manifest source, with acceptable names and digests.
constexpr const char* f2Source = "Offline value text is disabled because the map does not contain one unambiguous "
                                 "hashed calibration and Phase F2 manifest.";
// Reported when a Phase G source is present although neither side records a delay for it.
constexpr const char* gDelay =
    "Phase G offline value text is disabled because the manifest has no matching settle delay.";
// Covers two faults under one text: a Phase G delay below m, or a delay without an acceptable
// Phase G source.
constexpr const char* gSource = "Phase G offline value text is disabled because its settle delay is below the "
                                "calibrated minimum or its hashed manifest is missing.";

// The synthetic map records m = 0.4, f = 0.8, g = 0.8 with one source of each role (sources 0 to 2).
TEST(DeviceMapSettleProvenance, ReasonOfEachViolation)
{
    // The edit receives the map's provenance and the manifest separately, so a case can change
    // both alike or make them disagree. No reason means that the value texts may be used.
    struct Case {
        const char* what;
        std::function<void(DeviceMapProvenance&, DeviceMapManifest&)> edit;
        std::optional<std::string> reason;
    };
    // NaN fails every ordered comparison and is unequal even to itself, so it must not slip
    // through a check written for numbers.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"as built", [](auto&, auto&) {}, std::nullopt},
        {"minimum equal to Phase F",
         [](auto& p, auto& m) {
             // The bound is inclusive: a minimum of 0.8 with a Phase F delay of 0.8 passes.
             p.minimumVerifiedDisplaySettleSeconds = 0.8, m.minimumVerifiedDisplaySettleSeconds = 0.8;
         },
         std::nullopt},
        {"minimum above Phase F",
         [](auto& p, auto& m) {
             // 0.9 also exceeds the Phase G delay of 0.8, yet the Phase F2 reason is expected, so
             // that check comes first.
             p.minimumVerifiedDisplaySettleSeconds = 0.9, m.minimumVerifiedDisplaySettleSeconds = 0.9;
         },
         f2Settle},
        {"no minimum", [](auto& p, auto&) { p.minimumVerifiedDisplaySettleSeconds.reset(); }, f2Settle},
        {"zero minimum",
         [](auto& p, auto& m) { p.minimumVerifiedDisplaySettleSeconds = 0, m.minimumVerifiedDisplaySettleSeconds = 0; },
         f2Settle},
        {"NaN minimum",
         [&](auto& p, auto& m) {
             p.minimumVerifiedDisplaySettleSeconds = nan, m.minimumVerifiedDisplaySettleSeconds = nan;
         },
         f2Settle},
        {"infinite Phase F",
         [](auto& p, auto& m) { p.phaseFDisplaySettleSeconds = INFINITY, m.phaseFDisplaySettleSeconds = INFINITY; },
         f2Settle},
        {"manifest minimum differs", [](auto&, auto& m) { m.minimumVerifiedDisplaySettleSeconds = 0.41; }, f2Settle},
        {"Phase G only in the manifest", [](auto& p, auto&) { p.phaseGDisplaySettleSeconds.reset(); }, f2Settle},
        {"Phase G only in the map", [](auto&, auto& m) { m.phaseGDisplaySettleSeconds.reset(); }, f2Settle},
        {"Phase G values differ", [](auto&, auto& m) { m.phaseGDisplaySettleSeconds = 0.9; }, f2Settle},
        {"two calibration sources", [](auto& p, auto&) { p.sources.push_back(p.sources[0]); }, f2Source},
        {"calibration digest of 63", [](auto& p, auto&) { p.sources[0].sha256.pop_back(); }, f2Source},
        {"calibration digest of 65", [](auto& p, auto&) { p.sources[0].sha256 += "0"; }, f2Source},
        {"any 64 characters", [](auto& p, auto&) { p.sources[0].sha256 = std::string(64, 'Z'); }, std::nullopt},
        {"calibration name with one value",
         [](auto& p, auto&) { p.sources[0].path = "settle-calibration-fine-0.40.json"; }, f2Source},
        {"bare Phase F manifest name", [](auto& p, auto&) { p.sources[1].path = "phase-f-manifest.json"; }, f2Source},
        {"no Phase F source", [](auto& p, auto&) { p.sources[1].role = "other"; }, f2Source},
        {"Phase G below the minimum",
         [](auto& p, auto& m) { p.phaseGDisplaySettleSeconds = 0.3, m.phaseGDisplaySettleSeconds = 0.3; }, gSource},
        {"Phase G without its source", [](auto& p, auto&) { p.sources[2].role = "other"; }, gSource},
        {"Phase G source with a bare name", [](auto& p, auto&) { p.sources[2].path = "phase-g-manifest.json"; },
         gSource},
        {"no Phase G delay, yet a Phase G source",
         [](auto& p, auto& m) { p.phaseGDisplaySettleSeconds.reset(), m.phaseGDisplaySettleSeconds.reset(); }, gDelay},
        {"no Phase G at all",
         [](auto& p, auto& m) {
             // Without a delay on either side and without a source, Phase G is simply absent,
             // which is allowed. The case above keeps the source and is refused.
             p.phaseGDisplaySettleSeconds.reset(), m.phaseGDisplaySettleSeconds.reset();
             p.sources.erase(p.sources.begin() + 2);
         },
         std::nullopt},
    };
    for (const auto& c : cases) {
        SyntheticDeviceMap map;
        // The manifest is made before the edit, so a change to the document alone is not carried
        // over and shows up as a disagreement.
        auto manifest = map.manifestFor("");
        c.edit(map.document.provenance, manifest);
        // Both sides are optional texts: an empty optional equals std::nullopt, and a reason has
        // to match word for word.
        EXPECT_EQ(DeviceMap::calibratedSettleFailure(map.document, manifest), c.reason) << c.what;
    }
}

// Only the last part of the path counts, and a trailing slash is ignored. The name carries either
// no delays or at least two, each higher than the one before: 0.40-0.80-1.25 passes, while
// 0.80-0.40 and 0.40-0.40 do not.
TEST(DeviceMapSettleProvenance, CalibrationFileNames)
{
    struct Case {
        const char* path;
        bool passes;
    };
    const Case cases[] = {
        {"settle-calibration-fine.json", true},
        {"captures/2024/settle-calibration-fine.json", true},
        {"captures//settle-calibration-fine.json/", true},
        {"settle-calibration-fine-0.40-0.80.json", true},
        {"settle-calibration-fine-0.40-0.80-1.25.json", true},
        {"settle-calibration-fine-0.80-0.40.json", false},
        {"settle-calibration-fine-0.40-0.40.json", false},
        {"settle-calibration-fine-0.40.json", false},
        {"settle-calibration-fine-0.4-0.80.json", false},
        {"settle-calibration-fine-.40-0.80.json", false},
        {"settle-calibration-fine-0.40--0.80.json", false},
        {"settle-calibration-fine-0.00-0.80.json", false},
        {"settle-calibration-coarse.json", false},
        {"settle-calibration-fine-0.40-0.80.txt", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeviceMap::isSettleCalibrationFileName(c.path), c.passes) << c.path;

    // An exact comparison of doubles works here because "0.40" and the literal 0.4 round to the
    // same nearest value.
    EXPECT_EQ(DeviceMap::calibrationSettleSeconds("0.40"), 0.4);
    EXPECT_EQ(DeviceMap::calibrationSettleSeconds("12.125"), 12.125);
    // A delay needs digits before the point, at least two after it, and a value above zero. "0.4"
    // has one decimal, ".40" no leading digit, "0.00" no positive value, and the others contain
    // characters that do not belong or nothing at all.
    for (const char* text : {"0.4", ".40", "0.00", "1.2.3", "1,25", "a.bc", "1.2e", "-1.25", ""})
        EXPECT_FALSE(DeviceMap::calibrationSettleSeconds(text)) << text;
}

TEST(DeviceMapSettleProvenance, AFailureTurnsOffValueTextsOnly)
{
    ScratchFolder folder;
    SyntheticDeviceMap synthetic;
    synthetic.addTempoValueText();
    // Leaves 63 characters, one short of a SHA-256 in hex, which makes the calibration source
    // unacceptable.
    synthetic.document.provenance.sources[0].sha256.pop_back();
    const auto map = synthetic.load(folder.path());
    EXPECT_TRUE(map->status().isAvailable());
    EXPECT_EQ(map->valueTextDegradationReason(), f2Source);
    // Algorithm 0 has a table for this parameter, so no answer here means that the texts are
    // switched off, not that the address is unknown.
    EXPECT_FALSE(map->valueTextTable(0, PCMParameterType::patchable, 0, false));
    EXPECT_FALSE(map->valueText(0, PCMParameterType::patchable, 0, 10, true));
    EXPECT_TRUE(map->preset(0, 0));
    // The tempo layer has a status of its own and does not depend on the calibrated delays, so it
    // keeps answering.
    EXPECT_TRUE(map->tempoValueTextStatus().isAvailable());
    EXPECT_TRUE(map->tempoValueTexts(0, PCMParameterType::patchable, 8, std::nullopt));
}

} // namespace
} // namespace ostrel
