/*
 * Works out column count, item width and row heights, then either sums them into a size or turns
 * them into frames. Both measure and place go through itemWidth and rowHeight, so the same width
 * and child heights lead to the same rows in both. The column count is at least 1, which keeps
 * their row loops advancing.
 */
#include "editor/presentation/AdaptiveGridLayout.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

// With 500 available, minimum 100 and spacing 10, 510 / 110 floors to 4 columns, each (500 - 30) /
// 4 = 117.5 wide. Adding spacing to the available width accounts for the last column having no gap
// after it.
AdaptiveGridLayout::Columns AdaptiveGridLayout::itemWidth(double available, double minimum, double maximum,
                                                          double spacing)
{
    // A quotient that no 64-bit count can hold (a degenerate configuration) reads as one column.
    const double q = std::floor((available + spacing) / (minimum + spacing));
    int64_t columns = 1;
    if (std::isfinite(q) && q > 1 && q < 9.0e18)
        columns = int64_t(q);
    double width = (available - double(columns - 1) * spacing) / double(columns);
    if (width > maximum)
        width = maximum;
    return {width, columns};
}

double AdaptiveGridLayout::rowHeight(size_t start, int64_t columns, size_t childCount, double itemWidth,
                                     const ChildHeight& childHeight)
{
    // The last row may be short, so its end is capped at the child count.
    const size_t end = std::min(childCount, start + size_t(columns));
    double height = 0;
    for (size_t i = start; i < end; ++i)
        height = std::max(height, childHeight(i, itemWidth));
    return height;
}

AdaptiveGridLayout::Size AdaptiveGridLayout::measure(std::optional<double> proposedWidth, size_t childCount,
                                                     const ChildHeight& childHeight) const
{
    const double width = proposedWidth && std::isfinite(*proposedWidth) ? *proposedWidth : 6 * minimum + 5 * spacing;
    const auto columns = itemWidth(width);
    double height = 0;
    size_t rows = 0;
    for (size_t start = 0; start < childCount; start += size_t(columns.count), ++rows)
        height += rowHeight(start, columns.count, childCount, columns.itemWidth, childHeight);
    // Gaps lie only between rows: 5 children in 2 columns make 3 rows and 2 gaps. Taking at least
    // 1 row keeps the unsigned subtraction from wrapping when there are no children.
    height += double(std::max<size_t>(rows, 1) - 1) * spacing;
    return {width, height};
}

std::vector<AdaptiveGridLayout::Frame> AdaptiveGridLayout::place(double x, double y, double width, size_t childCount,
                                                                 const ChildHeight& childHeight) const
{
    const auto columns = itemWidth(width);
    const double used = columns.itemWidth * double(columns.count) + double(columns.count - 1) * spacing;
    // Space is left over when the maximum caps the width: 4 items of 110 with gaps of 10 use 470
    // of 500, so the block starts 15 in. The negated test also turns a NaN into 0.
    double inset = (width - used) / 2;
    if (!(inset >= 0))
        inset = 0;
    std::vector<Frame> frames;
    frames.reserve(childCount);
    for (size_t start = 0; start < childCount; start += size_t(columns.count)) {
        const double h = rowHeight(start, columns.count, childCount, columns.itemWidth, childHeight);
        for (size_t i = start; i < std::min(childCount, start + size_t(columns.count)); ++i) {
            const double child = childHeight(i, columns.itemWidth);
            const double centreX =
                x + inset + (columns.itemWidth + spacing) * double(i - start) + columns.itemWidth / 2;
            // A child shorter than its row is centred vertically: 20 high in a row of 40 starts 10
            // below the row's top.
            frames.push_back({centreX - columns.itemWidth / 2, y + h / 2 - child / 2, columns.itemWidth, child});
        }
        y += h + spacing;
    }
    return frames;
}

} // namespace ostrel
