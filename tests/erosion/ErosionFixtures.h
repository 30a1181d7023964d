// Height fields the erosion tests run on: smooth hills with valleys between them, a flat map and
// a single spike, all fixed so that every run sees the same ground.
#pragma once

#include <cmath>
#include <vector>

inline std::vector<float> RollingHills(int width, int height, float maxHeight)
{
    std::vector<float> heights(static_cast<std::size_t>(width) * height);
    for (int z = 0; z < height; ++z)
        for (int x = 0; x < width; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(width);
            const float v = static_cast<float>(z) / static_cast<float>(height);
            const float shape = 0.5f + 0.25f * std::sin(9.0f * u + 1.3f) * std::cos(7.0f * v) +
                                0.15f * std::sin(23.0f * u * v + 2.0f) + 0.1f * std::cos(31.0f * u - 17.0f * v);
            heights[static_cast<std::size_t>(z) * width + x] = maxHeight * std::fmin(1.0f, std::fmax(0.0f, shape));
        }
    return heights;
}

inline std::vector<float> FlatGround(int width, int height, float level)
{
    return std::vector<float>(static_cast<std::size_t>(width) * height, level);
}

inline std::vector<float> SingleSpike(int width, int height, float peak)
{
    std::vector<float> heights(static_cast<std::size_t>(width) * height, 0.0f);
    heights[static_cast<std::size_t>(height / 2) * width + width / 2] = peak;
    return heights;
}
