// Separable tent filtering: rows first into a grid of the new width, then columns.
#include <algorithm>
#include <cmath>

#include "heightsource/HeightGrid.h"

namespace {

// One source point's share in a new point.
struct Tap {
    int index;
    double weight;
};

// For each of `to` points along an axis, the source points it averages and their weights. Past
// an edge the source is continued by point reflection (v(-k) = 2 v(0) - v(k)), so a slope keeps
// its height up to the edge instead of being pulled towards its inside.
std::vector<std::vector<Tap>> AxisTaps(int from, int to)
{
    std::vector<std::vector<Tap>> taps(static_cast<std::size_t>(to));
    const double step = to > 1 ? static_cast<double>(from - 1) / (to - 1) : 0.0;
    const double radius = std::max(1.0, step);
    const int last = from - 1;
    for (int i = 0; i < to; ++i) {
        const double centre = i * step;
        std::vector<Tap>& out = taps[static_cast<std::size_t>(i)];
        double sum = 0.0;
        for (int s = static_cast<int>(std::ceil(centre - radius)); s <= static_cast<int>(std::floor(centre + radius)); ++s) {
            const double w = 1.0 - std::fabs(s - centre) / radius;
            if (w <= 0.0)
                continue;
            sum += w;
            if (s < 0) {
                out.push_back({0, 2.0 * w});
                out.push_back({std::min(-s, last), -w});
            } else if (s > last) {
                out.push_back({last, 2.0 * w});
                out.push_back({std::max(2 * last - s, 0), -w});
            } else {
                out.push_back({s, w});
            }
        }
        for (Tap& tap : out)
            tap.weight /= sum;
    }
    return taps;
}

}  // namespace

HeightGrid ResampleToSquare(const HeightGrid& grid, int side)
{
    if (grid.width == side && grid.height == side)
        return grid;
    HeightGrid out;
    if (side < 1 || grid.width < 1 || grid.height < 1)
        return out;
    const std::vector<std::vector<Tap>> across = AxisTaps(grid.width, side);
    const std::vector<std::vector<Tap>> down = AxisTaps(grid.height, side);
    std::vector<double> rows(static_cast<std::size_t>(grid.height) * side);
    for (int y = 0; y < grid.height; ++y)
        for (int x = 0; x < side; ++x) {
            double v = 0.0;
            for (const Tap& tap : across[static_cast<std::size_t>(x)])
                v += tap.weight * grid.At(tap.index, y);
            rows[static_cast<std::size_t>(y) * side + x] = v;
        }
    out.width = out.height = side;
    out.values.resize(static_cast<std::size_t>(side) * side);
    for (int y = 0; y < side; ++y) {
        const std::vector<Tap>& taps = down[static_cast<std::size_t>(y)];
        for (int x = 0; x < side; ++x) {
            double v = 0.0;
            for (const Tap& tap : taps)
                v += tap.weight * rows[static_cast<std::size_t>(tap.index) * side + x];
            out.values[static_cast<std::size_t>(y) * side + x] = static_cast<float>(v);
        }
    }
    return out;
}
