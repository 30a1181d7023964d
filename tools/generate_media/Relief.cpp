// Features are placed in grid fractions so the shape does not depend on the grid size. The
// flanks are kept steeper than the demo's light (35 degrees above the horizon) so the ridge and
// the larger hills still cast shadows after the demo scales the heights down by its noise.
#include "generate_media/Relief.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "generate_media/Noise.h"

namespace media {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

float SmoothStep(float a, float b, float x)
{
    const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// The crest runs from the upper left to the lower right, across the light's path, some way past
// the map's centre: the demo's start view looks over open ground towards it, not into its flank.
float RidgeOffset(float along)
{
    return 0.07f * std::sin(along * 2.2f * kPi + 0.6f);
}

float DistanceToRidge(float u, float v)
{
    const float cu = u - 0.5f, cv = v - 0.5f;
    const float along = (cu - cv) * 0.70710678f;
    const float across = (cu + cv) * 0.70710678f - 0.16f;
    return std::fabs(across - RidgeOffset(along));
}

float RiverCentre(float u)
{
    return 0.30f + 0.06f * std::sin(u * 2.0f * kPi * 1.3f) + 0.25f * u;
}

struct Hill {
    float u, v, radius, height;
};

constexpr Hill kHills[] = {
    {0.20f, 0.18f, 0.090f, 0.78f}, {0.74f, 0.74f, 0.100f, 0.85f}, {0.47f, 0.78f, 0.050f, 0.60f},
    {0.88f, 0.42f, 0.060f, 0.70f}, {0.15f, 0.66f, 0.050f, 0.55f}, {0.60f, 0.94f, 0.045f, 0.50f},
    {0.40f, 0.06f, 0.045f, 0.52f}, {0.92f, 0.90f, 0.050f, 0.62f}, {0.06f, 0.40f, 0.040f, 0.45f},
    {0.32f, 0.88f, 0.040f, 0.48f}, {0.62f, 0.10f, 0.050f, 0.58f}, {0.90f, 0.08f, 0.045f, 0.50f},
    {0.30f, 0.44f, 0.035f, 0.40f}, {0.62f, 0.56f, 0.035f, 0.42f},
};

}  // namespace

Relief MakeRelief(int size)
{
    Relief relief;
    relief.size = size;
    relief.height.resize(static_cast<std::size_t>(size) * size);
    float lowest = 1e9f, highest = -1e9f;
    for (int z = 0; z < size; ++z) {
        for (int x = 0; x < size; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            const float v = (static_cast<float>(z) + 0.5f) / static_cast<float>(size);

            const float ridgeWidth = 0.09f + 0.025f * ValueNoise(u, v, 5, 71u);
            const float nearness = std::max(0.0f, 1.0f - DistanceToRidge(u, v) / ridgeWidth);
            const float crestVariation = 0.70f + 0.30f * Fractal(u, v, 6, 3, 0.5f, 17u);
            const float ridge = std::pow(nearness, 1.2f) * crestVariation;

            // Warping the coordinates breaks the hills' round outlines into irregular ones.
            const float wu = u + 0.08f * (Fractal(u, v, 4, 3, 0.5f, 91u) - 0.5f);
            const float wv = v + 0.08f * (Fractal(u, v, 4, 3, 0.5f, 92u) - 0.5f);
            float hills = 0.0f;
            for (const Hill& hill : kHills) {
                const float du = wu - hill.u, dv = wv - hill.v;
                const float radius = hill.radius * 0.75f;
                const float d2 = (du * du + dv * dv) / (radius * radius);
                hills += hill.height * std::exp(-d2);
            }
            hills = std::min(hills, 1.0f) * 0.7f + 0.5f * SmoothStep(0.45f, 0.85f, Fractal(wu, wv, 3, 4, 0.5f, 61u));

            const float rolling = Fractal(u, v, 6, 5, 0.5f, 5u);
            const float mountainous = std::clamp(ridge + hills, 0.0f, 1.0f);
            const float crags = RidgedFractal(u, v, 8, 4, 0.5f, 29u);

            float h = 0.85f * ridge + 0.8f * hills + 0.30f * rolling + 0.35f * crags * (0.3f + mountainous);

            const float riverDistance = std::fabs(v - RiverCentre(u));
            const float banks = SmoothStep(0.015f, 0.11f, riverDistance);
            h *= 0.08f + 0.92f * banks;

            const std::size_t i = static_cast<std::size_t>(z) * size + x;
            relief.height[i] = h;
            lowest = std::min(lowest, h);
            highest = std::max(highest, h);
        }
    }
    for (float& h : relief.height)
        h = (h - lowest) / (highest - lowest);
    return relief;
}

Relief Quantised(Relief relief)
{
    for (float& h : relief.height)
        h = std::round(h * 255.0f) / 255.0f;
    return relief;
}

}  // namespace media
