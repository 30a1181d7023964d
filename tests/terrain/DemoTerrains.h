// Terrains shaped like the demo's: an image-like map of hills multiplied by seven octaves of
// value noise, and the demo's light. Shared by the exactness tests and the benchmark.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>

#include "heightfield/HeightMap.h"
#include "platform/gfx/D3DXMath.h"

namespace demo_terrain {

// The demo's light travels along (1, -1, 1) normalised; the terrain gets its negation.
inline D3DXVECTOR3 DirToLight()
{
    D3DXVECTOR3 light(1.0f, -1.0f, 1.0f);
    D3DXVec3Normalize(&light, &light);
    return -light;
}

// Hills and valleys in [0, 30], standing in for the height image; `variant` shifts them.
inline std::unique_ptr<HeightMap> ImageLikeMap(int size, int variant)
{
    auto map = std::make_unique<HeightMap>(size, size, 30.0f);
    const float phase = 0.37f * static_cast<float>(variant);
    for (int z = 0; z < size; ++z) {
        for (int x = 0; x < size; ++x) {
            const float u = static_cast<float>(x) / size, v = static_cast<float>(z) / size;
            const float hills = 0.5f + 0.25f * std::sin(6.1f * u + phase) * std::cos(4.3f * v - phase) +
                                0.2f * std::sin(13.0f * (u + v) + 2.0f * phase);
            map->heights[z * size + x] = 30.0f * std::clamp(hills, 0.0f, 1.0f);
        }
    }
    return map;
}

// The demo's recipe on an image-like map: multiplied by GenerateRandom(seed, 1.5, 0.6, 7).
inline std::unique_ptr<HeightMap> CombinedMap(int size, int seed)
{
    auto image = ImageLikeMap(size, seed);
    HeightMap noise(size, size, 30.0f);
    noise.GenerateRandom(seed, 1.5f, 0.6f, 7);
    image->Combine(noise);
    return image;
}

}  // namespace demo_terrain
