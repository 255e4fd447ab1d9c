#pragma once

#include "editor/documents/PCM91ComparisonSnapshot.h"
#include "editor/documents/SnapshotFadeDuration.h"

#include <optional>
#include <string>

namespace ostrel {

// One of the 24 Quick Snapshot positions as its card shows it: number, name and base lines, the
// colours that tell whether a recall selects another preset first, and the tooltip that says what
// a click does with the current fade.
struct ComparisonSnapshotCardModel {
    enum class Fill { empty, differentBase, currentBase };

    int position = 0; // 0-23
    std::optional<PCM91ComparisonSnapshot> snapshot;
    bool differentBase = false; // the recall selects the snapshot's starting preset first
    bool active = false;
    // Whether an empty position can capture now; when it cannot, its card is dimmed and its
    // tooltip says what it waits for instead of promising a capture.
    bool captureAvailable = true;

    static constexpr const char* title = "Quick Snapshots";
    static constexpr const char* subtitle =
        "24 A/B positions · blue stays on the current starting preset, orange selects another preset first";
    static constexpr const char* hint = "Click an empty slot to capture · click a filled slot to recall · "
                                        "right-click for Rename, Overwrite or Clear";
    static constexpr const char* fadeTooltip =
        "Snapshot Fade morphs saved parameter values without reading them back. A Snapshot on the current base starts "
        "fading immediately; a different factory or R0/R1 base is selected as a Program Change first, then all saved "
        "scalar values fade from the editor's previous model. The bank change itself is always a jump.";

    bool isEmpty() const { return !snapshot.has_value(); }
    Fill fill() const;
    std::string number() const; // "01" … "24"
    std::string nameLine() const;
    std::string baseLine() const;
    std::string locationLabel() const;
    std::string tooltip(SnapshotFadeDuration fade) const;
    // The card takes no click while a Creative action runs, nor an empty one while nothing can be
    // captured.
    bool isEnabled(bool creativeBusy, bool canCapture) const;

    friend bool operator==(const ComparisonSnapshotCardModel&, const ComparisonSnapshotCardModel&) = default;

    static std::string fadeMenuTitle(SnapshotFadeDuration fade);
    static std::string fadeShortTitle(SnapshotFadeDuration fade);
    static std::string fadeLabel(SnapshotFadeDuration fade) { return "Fade: " + fadeShortTitle(fade); }
};

} // namespace ostrel
