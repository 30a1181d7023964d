// Integer hashing keeps every value reproducible across compilers and runs; the wrap of the
// lattice index modulo the cell count is what makes each function tile.
#include "generate_media/Noise.h"

#include <cmath>

namespace media {
namespace {

// Turns lattice coordinates and a seed into repeatable pseudo-random values and builds patterns
// from them. ValueNoise blends the LatticeValue of four surrounding corners, Fractal and
// RidgedFractal sum it over octaves, and Cells uses the same hash to scatter points. No state is
// kept between calls, so the result depends on the arguments alone.
std::uint32_t Mix(std::uint32_t h)
{
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

std::uint32_t Hash(int x, int y, std::uint32_t seed)
{
    // The casts to unsigned give negative coordinates and overflowing products a defined
    // wraparound. Mixing y and the seed separately keeps swapped coordinates from cancelling to
    // the same value.
    return Mix(static_cast<std::uint32_t>(x) * 0x9E3779B1u ^ Mix(static_cast<std::uint32_t>(y) + 0x632BE5ABu) ^
               Mix(seed * 0x85EBCA77u + 0x165667B1u));
}

int Wrap(int i, int period)
{
    // The remainder takes the sign of i, so -1 with period 4 gives -1 and is moved up to 3. The
    // period must be positive.
    const int r = i % period;
    return r < 0 ? r + period : r;
}

float Fade(float t)
{
    // Slope and curvature are zero at 0 and 1, so neighbouring cells join without creases.
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

}  // namespace

float LatticeValue(int x, int y, std::uint32_t seed)
{
    // Only 24 bits are kept because a float holds them exactly; converting all 32 could round up
    // to 1.0.
    return static_cast<float>(Hash(x, y, seed) >> 8) / 16777216.0f;
}

float ValueNoise(float u, float v, int cells, std::uint32_t seed)
{
    return ValueNoise(u, v, cells, cells, seed);
}

float ValueNoise(float u, float v, int cellsAcross, int cellsDown, std::uint32_t seed)
{
    const float x = u * static_cast<float>(cellsAcross);
    const float y = v * static_cast<float>(cellsDown);
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const int x0 = static_cast<int>(fx);
    const int y0 = static_cast<int>(fy);
    const float tx = Fade(x - fx);
    const float ty = Fade(y - fy);
    // With 4 cells and u = 0.9, x is 3.6, so the corners are 3 and 4, and 4 wraps to the 0 used at
    // the left edge.
    const int xa = Wrap(x0, cellsAcross), xb = Wrap(x0 + 1, cellsAcross);
    const int ya = Wrap(y0, cellsDown), yb = Wrap(y0 + 1, cellsDown);
    const float top = Lerp(LatticeValue(xa, ya, seed), LatticeValue(xb, ya, seed), tx);
    const float bottom = Lerp(LatticeValue(xa, yb, seed), LatticeValue(xb, yb, seed), tx);
    return Lerp(top, bottom, ty);
}

float Fractal(float u, float v, int cells, int octaves, float gain, std::uint32_t seed)
{
    float sum = 0.0f;
    float weight = 0.0f;
    float amplitude = 1.0f;
    for (int k = 0; k < octaves; ++k) {
        // Doubling keeps the cell count whole, so each octave still tiles; the seed step gives
        // each its own lattice.
        sum += amplitude * ValueNoise(u, v, cells << k, seed + static_cast<std::uint32_t>(k) * 1013u);
        weight += amplitude;
        amplitude *= gain;
    }
    return weight > 0.0f ? sum / weight : 0.0f;
}

float RidgedFractal(float u, float v, int cells, int octaves, float gain, std::uint32_t seed)
{
    float sum = 0.0f;
    float weight = 0.0f;
    float amplitude = 1.0f;
    for (int k = 0; k < octaves; ++k) {
        const float n = ValueNoise(u, v, cells << k, seed + static_cast<std::uint32_t>(k) * 7919u);
        const float ridge = 1.0f - std::fabs(2.0f * n - 1.0f);
        sum += amplitude * ridge * ridge;
        weight += amplitude;
        amplitude *= gain;
    }
    return weight > 0.0f ? sum / weight : 0.0f;
}

CellDistances Cells(float u, float v, int cells, std::uint32_t seed)
{
    const float x = u * static_cast<float>(cells);
    const float y = v * static_cast<float>(cells);
    const int cx = static_cast<int>(std::floor(x));
    const int cy = static_cast<int>(std::floor(y));
    CellDistances result{1e9f, 1e9f, 0u};
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int gx = cx + dx;
            const int gy = cy + dy;
            const int wx = Wrap(gx, cells);
            const int wy = Wrap(gy, cells);
            // The position uses the unwrapped cell so distances stay right across the tile edge,
            // while the jitter uses the wrapped cell so both edges see the same point.
            const float px = static_cast<float>(gx) + 0.1f + 0.8f * LatticeValue(wx, wy, seed);
            const float py = static_cast<float>(gy) + 0.1f + 0.8f * LatticeValue(wx, wy, seed + 1u);
            const float d = std::hypot(px - x, py - y);
            if (d < result.nearest) {
                // The old nearest must move down before it is overwritten.
                result.secondNearest = result.nearest;
                result.nearest = d;
                result.cellId = Hash(wx, wy, seed + 2u);
            } else if (d < result.secondNearest) {
                result.secondNearest = d;
            }
        }
    }
    return result;
}

}  // namespace media
