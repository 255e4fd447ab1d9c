#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace ostrel {

// Flows children into as many equal-width columns as the width allows, each row as tall as its
// tallest child, the block centred when the maximum width caps the items. Keeps nothing between
// passes: every pass asks the children again for their heights at the item width.
struct AdaptiveGridLayout {
    double minimum = 0;
    double maximum = 0;
    double spacing = 0;

    struct Columns {
        double itemWidth = 0;
        int64_t count = 1;
        friend bool operator==(const Columns&, const Columns&) = default;
    };
    struct Size {
        double width = 0;
        double height = 0;
        friend bool operator==(const Size&, const Size&) = default;
    };
    struct Frame {
        double x = 0, y = 0, width = 0, height = 0;
        friend bool operator==(const Frame&, const Frame&) = default;
    };
    // The height a child wants at a width (the toolkit's height-for-width).
    using ChildHeight = std::function<double(size_t child, double width)>;

    static Columns itemWidth(double available, double minimum, double maximum, double spacing);
    Columns itemWidth(double available) const { return itemWidth(available, minimum, maximum, spacing); }

    static double rowHeight(size_t start, int64_t columns, size_t childCount, double itemWidth,
                            const ChildHeight& childHeight);

    // The size the grid wants; without a usable width it measures six columns at the minimum.
    Size measure(std::optional<double> proposedWidth, size_t childCount, const ChildHeight& childHeight) const;
    // Each child's frame inside bounds that start at (x, y) and are `width` wide.
    std::vector<Frame> place(double x, double y, double width, size_t childCount, const ChildHeight& childHeight) const;

    friend bool operator==(const AdaptiveGridLayout&, const AdaptiveGridLayout&) = default;
};

} // namespace ostrel
