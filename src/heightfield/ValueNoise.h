// The rounding steps of lattice value noise, one function each, shared by the generator and
// by anything that must reproduce its elevations bit for bit. IntegerNoise and
// CosineInterpolate themselves are declared with HeightMap.
#pragma once

#include <vector>

namespace value_noise {

// The cosine blend weight of t: 0 at t = 0, 1 at t = 1; float angle, double cosine.
float CosineWeight(float t);

// a × (1 − f) + b × f in single precision, the last step of CosineInterpolate.
inline float Blend(float a, float b, float f)
{
    return a * (1.0f - f) + b * f;
}

// base^exponent by squaring, rounded to single precision after every multiplication;
// 1 for an exponent of 0 or below.
float BinaryPower(float base, int exponent);

// Truncation toward zero; NaN and values outside the 32-bit range give INT_MIN, the value the
// processor's own conversion yields, so no input is undefined.
int TruncateToInt(float value);

// 128 + 128 × total truncated and clamped to one of the 256 levels; NaN gives level 0. Inline:
// the generator calls it for every cell.
inline int QuantiseToLevel(float total)
{
    const float level = 128.0f + 128.0f * total;
    if (!(level >= 0.0f))
        return 0;
    if (level >= 255.0f)
        return 255;
    return static_cast<int>(level);
}

// level / 255 × maxHeight in double precision, rounded once.
float LevelElevation(int level, float maxHeight);

// One axis of one octave at one grid position: the lattice coordinate and the cosine weight
// toward the next lattice point, computed as the cell-by-cell evaluation computes them.
struct AxisSample {
    int lattice;
    float weight;
};

// Every column's samples for octaves 0 .. octaves - 1, octave after octave. They do not depend
// on the row, so one table serves every band of rows.
std::vector<AxisSample> SampleColumns(int width, float scale, int octaves);

// Adds the noise octaves of rows [rowBegin, rowEnd) of the map to totals (row-major, width ×
// height, usually zeroed first), exactly as the cell-by-cell evaluation sums them, reusing
// per-octave column and row weights and interpolated lattice rows instead of recomputing them for
// every cell. Those cells get the very sums a pass over the whole map gives them, so bands of rows
// can be summed apart, on any thread. `columns` is SampleColumns(width, scale, octaves).
void AccumulateOctaveRows(float* totals, int width, int height, int rowBegin, int rowEnd, int seed, float scale,
                          float persistence, int octaves, const std::vector<AxisSample>& columns);

}  // namespace value_noise
