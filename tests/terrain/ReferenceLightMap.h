// The light map computed the literal way: for every grid point a downward ray on the patch
// under it, then a shadow ray against every patch's box and, on a box hit, every face of its
// mesh; then the smoothing passes. Slow on purpose: the yardstick the program's caster must
// match texel for texel. Used by the tests and the benchmark.
#pragma once

#include <vector>

#include "heightfield/HeightMap.h"
#include "terrain/lightmap/LightMapConstants.h"
#include "terrain/Patch.h"
#include "terrain/lightmap/Ray.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainGrid.h"

namespace reference {

// Texel (c, r) before smoothing.
inline BYTE LightMapTexel(const Terrain& terrain, int c, int r)
{
    const int width = terrain.Heights()->width;
    const int height = terrain.Heights()->height;
    const D3DXVECTOR3& toLight = terrain.DirToLight();
    const Patch* under = nullptr;
    for (const Patch* patch : terrain.Patches()) {
        if (patch->x0 <= c && c < patch->x1 && patch->z0 <= r && r < patch->z1) {
            under = patch;
            break;
        }
    }
    if (!under)
        return kLitTexel;
    const Ray down(GridToWorld(c, width), kDownRayStartHeight, GridToWorld(r, height), 0.0f, -1.0f, 0.0f);
    const float distance = down.IntersectMesh(under->mesh);
    if (distance < 0.0f)
        return kLitTexel;
    const Ray shadow(GridToWorld(c, width), ShadowRayOriginHeight(distance), GridToWorld(r, height), toLight.x,
                     toLight.y, toLight.z);
    for (const Patch* patch : terrain.Patches()) {
        if (shadow.HitsBox(patch->bounds) && shadow.IntersectMesh(patch->mesh) >= 0.0f)
            return kShadowedTexel;
    }
    return kLitTexel;
}

// Row-major texels, width x height, before smoothing.
inline std::vector<BYTE> LightMapRays(const Terrain& terrain)
{
    const int width = terrain.Heights()->width;
    const int height = terrain.Heights()->height;
    std::vector<BYTE> texels(static_cast<size_t>(width) * height, kLitTexel);
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c)
            texels[static_cast<size_t>(r) * width + c] = LightMapTexel(terrain, c, r);
    }
    return texels;
}

inline void Smooth(std::vector<BYTE>& texels, int width, int height)
{
    for (int pass = 0; pass < kSmoothingPasses; ++pass) {
        std::vector<BYTE> next = texels;
        for (int r = 1; r <= height - 2; ++r) {
            for (int c = 1; c <= width - 2; ++c) {
                const auto at = [&](int cc, int rr) { return int(texels[static_cast<size_t>(rr) * width + cc]); };
                next[static_cast<size_t>(r) * width + c] =
                    static_cast<BYTE>((at(c, r) + at(c - 1, r) + at(c + 1, r) + at(c, r - 1) + at(c, r + 1)) /
                                      kSmoothingDivisor);
            }
        }
        texels = next;
    }
}

}  // namespace reference
