// The noise generator evaluated literally, cell by cell: every octave of every cell computes
// its frequency, amplitude, four hashes and three cosine blends afresh. The fast generator
// must match it bit for bit; tests compare against it and benchmarks time it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "heightfield/HeightMap.h"
#include "heightfield/ValueNoise.h"

namespace reference_noise {

// Start with 1; multiply by the base for each set bit from the lowest, squaring the base while
// higher bits remain; every product rounded to single precision.
inline float PowerBySquaring(float base, int exponent)
{
    float result = 1.0f;
    unsigned bits = static_cast<unsigned>(exponent);
    while (bits != 0) {
        if (bits & 1u)
            result = result * base;
        bits >>= 1;
        if (bits != 0)
            base = base * base;
    }
    return result;
}

inline int Wrapped(std::int64_t value)
{
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

// The elevations GenerateRandom must produce, row by row.
inline std::vector<float> GenerateElevations(int width, int height, float maxHeight, int seed, float scale,
                                             float persistence, int octaves)
{
    std::vector<float> elevations(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            const float x = scale * (static_cast<float>(c) / static_cast<float>(width));
            const float y = scale * (static_cast<float>(r) / static_cast<float>(height));
            float total = 0.0f;
            for (int k = 0; k < octaves; ++k) {
                const float frequency = PowerBySquaring(2.0f, k);
                const float amplitude = PowerBySquaring(persistence, k);
                const float fx = frequency * x;
                const float fy = frequency * y;
                const int ix = value_noise::TruncateToInt(fx);
                const int iy = value_noise::TruncateToInt(fy);
                const float tx = fx - static_cast<float>(ix);
                const float ty = fy - static_cast<float>(iy);
                const int n = Wrapped(std::int64_t{ix} + 57 * std::int64_t{iy} + seed);
                const float v = CosineInterpolate(
                    CosineInterpolate(IntegerNoise(n), IntegerNoise(Wrapped(std::int64_t{n} + 1)), tx),
                    CosineInterpolate(IntegerNoise(Wrapped(std::int64_t{n} + 57)),
                                      IntegerNoise(Wrapped(std::int64_t{n} + 58)), tx),
                    ty);
                total = total + v * amplitude;
            }
            elevations[static_cast<std::size_t>(r) * static_cast<std::size_t>(width) + c] =
                value_noise::LevelElevation(value_noise::QuantiseToLevel(total), maxHeight);
        }
    }
    return elevations;
}

}  // namespace reference_noise
