// A light map cast again after heights changed under a few patches asks only the points whose
// rays can reach those patches; its texels must be those of casting every point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "TerrainTestSupport.h"
#include "terrain/Patch.h"
#include "terrain/TerrainVertex.h"

using namespace terrain_test;

namespace {

// Both the grid points and the light map's texels on a side: one texel for each point.
constexpr int kSize = 64;
constexpr int kPatchesPerSide = 8;

D3DXVECTOR3 Normalised(float x, float y, float z)
{
    D3DXVECTOR3 v(x, y, z);
    D3DXVec3Normalize(&v, &v);
    return v;
}

// Heights stay between 4 and 20, uneven enough for slopes to shade one another.
float Hills(int x, int z)
{
    return 12.0f + 8.0f * std::sin(static_cast<float>(x) * 0.31f) * std::cos(static_cast<float>(z) * 0.23f);
}

// Adds `rise` (tapering to nothing at `radius`) round grid point (cx, cz), to the map and to the
// vertices and boxes of the patches that hold the changed points, as an editor does.
void Raise(Terrain& terrain, HeightMap& map, int cx, int cz, float radius, float rise)
{
    // The rectangle starts inside out, so the first changed point sets all four sides. If no point
    // changes it stays that way, and every patch is skipped below.
    int x0 = map.width, z0 = map.height, x1 = -1, z1 = -1;
    for (int z = 0; z < map.height; ++z)
        for (int x = 0; x < map.width; ++x) {
            const float distance = std::hypot(static_cast<float>(x - cx), static_cast<float>(z - cz));
            // Only points on the map are visited, so an edit over the border is simply cut off
            // there.
            if (distance >= radius)
                continue;
            // With a rise of 20 and a radius of 6, a point 3 away gains 10 and the centre the full
            // 20.
            map.heights[z * map.width + x] += rise * (1.0f - distance / radius);
            x0 = std::min(x0, x), z0 = std::min(z0, z), x1 = std::max(x1, x), z1 = std::max(z1, z);
        }
    for (Patch* patch : terrain.Patches()) {
        // Both ends are inclusive: a patch that meets the changed rectangle only in its border row
        // or column must be rewritten too.
        if (patch->x1 < x0 || x1 < patch->x0 || patch->z1 < z0 || z1 < patch->z0)
            continue;
        const int columns = patch->x1 - patch->x0 + 1;
        void* data = nullptr;
        ASSERT_TRUE(SUCCEEDED(patch->mesh->LockVertexBuffer(0, &data)));
        auto* vertices = static_cast<TerrainVertex*>(data);
        // Built anew from all the patch's vertices instead of growing the old box, since a pit can
        // lower its top.
        AABB bounds;
        for (int z = patch->z0; z <= patch->z1; ++z)
            for (int x = patch->x0; x <= patch->x1; ++x) {
                // Vertices lie row by row, x fastest, counted from the patch's own corner.
                TerrainVertex& vertex = vertices[(z - patch->z0) * columns + (x - patch->x0)];
                vertex.position.y = map.heights[z * map.width + x];
                bounds.Grow(vertex.position);
            }
        patch->mesh->UnlockVertexBuffer();
        patch->bounds = bounds;
    }
}

std::vector<BYTE> LightMapOf(Terrain& terrain)
{
    terrain.CalculateLightMap();
    return ReadTexels(terrain.LightMap(), kSize, kSize, 1);
}

std::vector<BYTE> WholeCastOf(Terrain& terrain)
{
    // Dropping the kept cast makes the next one ask every point. That cast is then kept in turn,
    // so a following edit starts from it.
    terrain.ShadowMask().Forget();
    return LightMapOf(terrain);
}

// Has to be asked after an edit and before the light map is calculated, which brings the kept cast
// up to date and the count back to 0.
long long StalePoints(const Terrain& terrain)
{
    const std::optional<CastPlan> plan = terrain.ShadowMask().PlanCast(terrain.Patches(), kSize, kSize, terrain.DirToLight());
    // No plan means that nothing kept can be used, so all 64 * 64 = 4096 points count.
    if (!plan)
        return static_cast<long long>(kSize) * kSize;
    long long points = 0;
    // Spans are half open: one from 10 to 14 holds 4 points, and an empty one adds nothing.
    for (const ColumnSpan& span : plan->columns)
        points += span.end - span.begin;
    return points;
}

// How many patches the cast after the edit reads.
size_t PatchesRead(const Terrain& terrain)
{
    const std::optional<CastPlan> plan = terrain.ShadowMask().PlanCast(terrain.Patches(), kSize, kSize, terrain.DirToLight());
    // Without a plan the cast reads every patch; with one, the patches it can leave out are null
    // entries.
    if (!plan)
        return terrain.Patches().size();
    return static_cast<size_t>(std::count_if(plan->patches.begin(), plan->patches.end(),
                                             [](const Patch* patch) { return patch != nullptr; }));
}

// Centre and radius are in grid steps; a negative rise digs a pit.
struct Edit {
    int cx, cz;
    float radius, rise;
};

struct EditCase {
    const char* name;
    D3DXVECTOR3 toLight;
    std::vector<Edit> edits;  // each cast again after it
};

}  // namespace

TEST(LightMapAfterEdit, CastsOnlyWhereTheEditReachesAndMatchesAWholeCast)
{
    // The corner case reaches past two borders of the map. The last case undoes its first two
    // strokes, so shadows have to be taken away as well as added.
    const EditCase cases[] = {
        {"demo light, hill in the middle", Normalised(-1.0f, 1.0f, -1.0f), {{32, 32, 6.0f, 20.0f}}},
        {"low sun along +x", Normalised(1.0f, 0.3f, 0.0f), {{20, 40, 5.0f, 12.0f}}},
        {"low sun along -z", Normalised(0.0f, 0.4f, -1.0f), {{40, 20, 5.0f, 12.0f}}},
        {"grazing sun", Normalised(-0.7f, 0.25f, 0.7f), {{24, 40, 4.0f, 10.0f}}},
        {"steep sun", Normalised(0.1f, 1.0f, 0.05f), {{32, 32, 3.0f, 40.0f}}},
        {"a pit", Normalised(0.6f, 0.5f, 0.2f), {{30, 34, 7.0f, -10.0f}}},
        {"over the map's corner", Normalised(-1.0f, 0.6f, 0.4f), {{62, 1, 9.0f, 15.0f}}},
        {"strokes in turn, then taken back", Normalised(0.5f, 0.45f, -0.8f),
         {{16, 16, 5.0f, 10.0f}, {50, 44, 5.0f, 10.0f}, {16, 16, 5.0f, -10.0f}, {50, 44, 5.0f, -10.0f}}},
    };
    DevicePtr device = MakeNullDevice();
    for (const EditCase& edit : cases) {
        SCOPED_TRACE(edit.name);
        auto map = MakeHeightMap(kSize, kSize, Hills);
        Terrain terrain;
        CutTerrain(terrain, device.get(), map.get(), edit.toLight, kPatchesPerSide);
        // Also gives the mask a cast to keep. Without it the first edit would find all 4096 points
        // stale and fail the check below.
        const std::vector<BYTE> before = LightMapOf(terrain);
        // Gathered over all steps, because strokes taken back can end with the light map they
        // started from.
        bool shadowsMoved = false;
        for (const Edit& step : edit.edits) {
            Raise(terrain, *map, step.cx, step.cz, step.radius, step.rise);
            // Both plan checks come before the cast, while the edit is still pending.
            const long long stale = StalePoints(terrain);
            EXPECT_GT(stale, 0);
            EXPECT_LT(stale, static_cast<long long>(kSize) * kSize) << "the edit reached every point";
            EXPECT_LT(PatchesRead(terrain), terrain.Patches().size()) << "the rays can meet every patch";
            // Must come before the whole cast, which forgets what this one relies on.
            const std::vector<BYTE> again = LightMapOf(terrain);
            ASSERT_EQ(again, WholeCastOf(terrain));
            shadowsMoved = shadowsMoved || again != before;
        }
        EXPECT_TRUE(shadowsMoved) << "the case shows nothing: its edits cast no new shadow";
    }
}

TEST(LightMapAfterEdit, CastsEveryPointWhenTheLightOrThePatchesAreNotTheKeptOnes)
{
    DevicePtr device = MakeNullDevice();
    auto map = MakeHeightMap(kSize, kSize, Hills);
    Terrain terrain;
    CutTerrain(terrain, device.get(), map.get(), Normalised(1.0f, 0.5f, 0.2f), kPatchesPerSide);
    const long long every = static_cast<long long>(kSize) * kSize;
    // Before the first cast there is nothing to compare with.
    EXPECT_EQ(StalePoints(terrain), every) << "nothing cast yet";
    terrain.CalculateLightMap();
    EXPECT_EQ(StalePoints(terrain), 0) << "nothing changed";

    // Even a small turn of the light changes every ray, so no kept texel can be reused.
    terrain.ShadeTowards(Normalised(1.0f, 0.5f, 0.3f));
    EXPECT_EQ(StalePoints(terrain), every) << "the light moved";
    terrain.CalculateLightMap();
    EXPECT_EQ(StalePoints(terrain), 0);

    // The count and the heights are the same as before; that the patches are new is enough to drop
    // the kept cast.
    terrain.CreatePatches(kPatchesPerSide);
    EXPECT_EQ(StalePoints(terrain), every) << "the patches were cut again";
    // Gives the mask a current cast again, so that the next check fails if the different cut goes
    // unnoticed.
    terrain.CalculateLightMap();
    terrain.CreatePatches(kPatchesPerSide + 1);
    EXPECT_EQ(StalePoints(terrain), every) << "the patches were cut differently";
}
