// Separable tent filtering: rows first into a grid of the new width, then columns.
#include <algorithm>
#include <cmath>

#include "heightsource/HeightGrid.h"

namespace {

struct Tap {
    int first = 0;
    std::vector<double> weights;
};

// For each of `to` points along an axis, the source points it averages and their weights.
std::vector<Tap> AxisTaps(int from, int to)
{
    std::vector<Tap> taps(static_cast<std::size_t>(to));
    const double step = to > 1 ? static_cast<double>(from - 1) / (to - 1) : 0.0;
    const double radius = std::max(1.0, step);
    for (int i = 0; i < to; ++i) {
        const double centre = i * step;
        const int first = std::max(0, static_cast<int>(std::floor(centre - radius)) + 1);
        const int last = std::min(from - 1, static_cast<int>(std::ceil(centre + radius)) - 1);
        Tap& tap = taps[static_cast<std::size_t>(i)];
        tap.first = first;
        double sum = 0.0;
        for (int s = first; s <= last; ++s) {
            const double w = std::max(0.0, 1.0 - std::fabs(s - centre) / radius);
            tap.weights.push_back(w);
            sum += w;
        }
        // A centre on a source point with radius 1 has that point alone: weight 1.
        if (sum <= 0.0) {
            tap.first = std::clamp(static_cast<int>(std::lround(centre)), 0, from - 1);
            tap.weights.assign(1, 1.0);
            continue;
        }
        for (double& w : tap.weights)
            w /= sum;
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
    const std::vector<Tap> across = AxisTaps(grid.width, side);
    const std::vector<Tap> down = AxisTaps(grid.height, side);
    std::vector<double> rows(static_cast<std::size_t>(grid.height) * side);
    for (int y = 0; y < grid.height; ++y)
        for (int x = 0; x < side; ++x) {
            const Tap& tap = across[static_cast<std::size_t>(x)];
            double v = 0.0;
            for (std::size_t k = 0; k < tap.weights.size(); ++k)
                v += tap.weights[k] * grid.At(tap.first + static_cast<int>(k), y);
            rows[static_cast<std::size_t>(y) * side + x] = v;
        }
    out.width = out.height = side;
    out.values.resize(static_cast<std::size_t>(side) * side);
    for (int y = 0; y < side; ++y) {
        const Tap& tap = down[static_cast<std::size_t>(y)];
        for (int x = 0; x < side; ++x) {
            double v = 0.0;
            for (std::size_t k = 0; k < tap.weights.size(); ++k)
                v += tap.weights[k] * rows[static_cast<std::size_t>(tap.first + static_cast<int>(k)) * side + x];
            out.values[static_cast<std::size_t>(y) * side + x] = static_cast<float>(v);
        }
    }
    return out;
}
