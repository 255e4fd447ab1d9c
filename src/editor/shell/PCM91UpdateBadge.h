#pragma once

#include "editor/shell/PCM91UpdateRelease.h"

#include <string>

namespace ostrel {

// What the title bar's update badge shows for one remembered release: a download button and a
// button that hides this version.
struct PCM91UpdateBadge {
    PCM91UpdateRelease release;
    std::string title;          // "Update 2027.01.02"
    std::string tooltip;        // names the version and the download site
    std::string dismissTooltip; // says how to turn the checks off

    static constexpr const char* downloadSymbol = "arrow.down.circle.fill";
    static constexpr const char* dismissSymbol = "xmark";

    static PCM91UpdateBadge forRelease(PCM91UpdateRelease release, const std::string& downloadSiteName);

    friend bool operator==(const PCM91UpdateBadge&, const PCM91UpdateBadge&) = default;
};

} // namespace ostrel
