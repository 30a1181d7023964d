// Heights as a source file holds them, before they are scaled and resampled to a map: row by row,
// row 0 first, in the source's own units.
#pragma once

#include <cstddef>
#include <vector>

struct HeightGrid {
    int width = 0;
    int height = 0;
    std::vector<float> values;

    float At(int x, int y) const { return values[static_cast<std::size_t>(y) * width + x]; }
};

// The largest side a source may have: above the largest map (2048), so that a 3601 x 3601
// elevation tile can be read and resampled to it.
constexpr int kMaxSourceSide = 4096;

// The square grid of `side` points a side that a map of that size takes from `grid`: the same
// grid when the sizes match, else a tent filter as wide as a step of the new grid on the old one
// (corner points stay corner points), so that a source larger than the map is averaged rather
// than picked from.
HeightGrid ResampleToSquare(const HeightGrid& grid, int side);
