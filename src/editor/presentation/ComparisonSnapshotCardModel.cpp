/*
 * Derives the texts, fill and enabled state of one snapshot card from its position, its optional
 * snapshot and its flags. Nothing is cached, so a call reflects the fields at that moment, and the
 * snapshot is tested before its contents are read.
 */
#include "editor/presentation/ComparisonSnapshotCardModel.h"

#include "editor/session/core/PCMLibraryPreset.h"

#include <fmt/format.h>

namespace ostrel {

ComparisonSnapshotCardModel::Fill ComparisonSnapshotCardModel::fill() const
{
    // Tested first, so an empty card ignores differentBase.
    if (!snapshot)
        return Fill::empty;
    return differentBase ? Fill::differentBase : Fill::currentBase;
}

std::string ComparisonSnapshotCardModel::number() const
{
    // Positions count from 0 and are shown from 1 with at least two digits: 0 gives "01", 9 gives
    // "10".
    return fmt::format("{:02d}", position + 1);
}

std::string ComparisonSnapshotCardModel::nameLine() const
{
    return snapshot ? snapshot->name : "Capture current";
}

std::string ComparisonSnapshotCardModel::locationLabel() const
{
    return snapshot ? PCMLibraryPreset::locationLabel(snapshot->baseFactoryBank, snapshot->baseFactoryProgram)
                    : std::string();
}

std::string ComparisonSnapshotCardModel::baseLine() const
{
    if (!snapshot)
        return "Empty position";
    return locationLabel() + " · " + snapshot->baseFactoryName;
}

std::string ComparisonSnapshotCardModel::tooltip(SnapshotFadeDuration fade) const
{
    // Both empty cases return before the branches that dereference snapshot. The second is reached
    // only when capture is available.
    if (!snapshot && !captureAvailable)
        return "Snapshot " + std::to_string(position + 1) +
               " captures once the edited sound has a known starting preset: open a factory or Native Preset, or "
               "load an R0/R1 preset from the PCM and let Read PCM finish";
    if (!snapshot)
        return "Capture the current edited sound in Snapshot " + std::to_string(position + 1);
    // Chosen before the fade is looked at, so with a different base the text is the same for every
    // duration.
    if (differentBase)
        return snapshot->name + ": select " + locationLabel() + " " + snapshot->baseFactoryName +
               " as a Program Change, then apply every saved scalar value with no readback";
    if (fade == SnapshotFadeDuration::off)
        return snapshot->name + ": apply its parameter values immediately without reloading or reading the current " +
               locationLabel() + " preset";
    return snapshot->name + ": morph its parameter values over " + fadeShortTitle(fade) +
           " without reloading or reading the current " + locationLabel() + " preset";
}

bool ComparisonSnapshotCardModel::isEnabled(bool creativeBusy, bool canCapture) const
{
    // Busy blocks filled cards too; otherwise a filled card is enabled whatever canCapture says,
    // and an empty one only when it is true.
    if (creativeBusy)
        return false;
    return snapshot.has_value() || canCapture;
}

std::string ComparisonSnapshotCardModel::fadeMenuTitle(SnapshotFadeDuration fade)
{
    switch (fade.value()) {
    case SnapshotFadeDuration::off: return "Off";
    case SnapshotFadeDuration::quarterSecond: return "0.25 seconds";
    case SnapshotFadeDuration::halfSecond: return "0.5 seconds";
    case SnapshotFadeDuration::oneSecond: return "1 second";
    case SnapshotFadeDuration::twoSeconds: return "2 seconds";
    case SnapshotFadeDuration::fiveSeconds: return "5 seconds";
    }
    // Reached only for a value outside the five cases, which gives an empty title.
    return {};
}

std::string ComparisonSnapshotCardModel::fadeShortTitle(SnapshotFadeDuration fade)
{
    switch (fade.value()) {
    case SnapshotFadeDuration::off: return "Off";
    case SnapshotFadeDuration::quarterSecond: return "0.25 s";
    case SnapshotFadeDuration::halfSecond: return "0.5 s";
    case SnapshotFadeDuration::oneSecond: return "1 s";
    case SnapshotFadeDuration::twoSeconds: return "2 s";
    case SnapshotFadeDuration::fiveSeconds: return "5 s";
    }
    return {};
}

} // namespace ostrel
