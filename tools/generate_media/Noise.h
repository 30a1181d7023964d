// Tileable noise for the media generator: value noise, fractal sums of it and Worley cells,
// all periodic over the unit square so a texture made from them repeats without a seam.
// Coordinates are fractions of the tile in [0, 1); what the values mean is left to the callers.
#pragma once

#include <cstdint>

namespace media {

// A well-mixed value in [0, 1) for one lattice point and seed.
float LatticeValue(int x, int y, std::uint32_t seed);

// Value noise in [0, 1] with `cells` lattice cells across the tile.
float ValueNoise(float u, float v, int cells, std::uint32_t seed);
// Stretched value noise: a different cell count across and down, for blades and streaks.
float ValueNoise(float u, float v, int cellsAcross, int cellsDown, std::uint32_t seed);

// Octaves of value noise from `cells` across, each octave twice as fine and `gain` times as
// strong as the one before; the sum is rescaled to [0, 1].
float Fractal(float u, float v, int cells, int octaves, float gain, std::uint32_t seed);

// 1 − |2n − 1| of each octave: sharp crests where the noise crosses its middle.
float RidgedFractal(float u, float v, int cells, int octaves, float gain, std::uint32_t seed);

struct CellDistances {
    float nearest;        // to the closest feature point, in cell widths
    float secondNearest;  // to the next closest
    std::uint32_t cellId; // stable per closest feature, for per-stone colours
};

// Worley cells: one jittered feature point per cell of a `cells` × `cells` grid.
CellDistances Cells(float u, float v, int cells, std::uint32_t seed);

}  // namespace media
