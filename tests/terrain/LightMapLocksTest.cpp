// The light map reads the patch meshes through locks; whatever goes wrong while it does, every
// mesh must come out unlocked, or the terrain could no longer be drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <vector>

#include "AllocationFailure.h"
#include "TerrainTestSupport.h"
#include "terrain/Patch.h"
#include "terrain/lightmap/LightMapConstants.h"
#include "terrain/lightmap/ShadowCaster.h"

using namespace terrain_test;

namespace {

// Both buffers lock again, which they would not if anyone still held them.
void ExpectUnlocked(const std::vector<Patch*>& patches, size_t failAt)
{
    for (size_t p = 0; p < patches.size(); ++p) {
        ID3DXMesh* mesh = patches[p]->mesh;
        void* data = nullptr;
        ASSERT_EQ(mesh->LockVertexBuffer(D3DLOCK_READONLY, &data), D3D_OK) << "patch " << p << ", failure " << failAt;
        mesh->UnlockVertexBuffer();
        ASSERT_EQ(mesh->LockIndexBuffer(D3DLOCK_READONLY, &data), D3D_OK) << "patch " << p << ", failure " << failAt;
        mesh->UnlockIndexBuffer();
    }
}

}  // namespace

TEST(LightMapLocks, EveryMeshIsUnlockedAfterAnAllocationFailsAtAnyPoint)
{
    DevicePtr device = MakeNullDevice();
    auto map = MakeHeightMap(24, 24, [](int x, int z) { return 12.0f + 8.0f * std::sin(x * 0.5f) * std::cos(z * 0.3f); });
    Terrain terrain;
    CutTerrain(terrain, device.get(), map.get(), D3DXVECTOR3(0.6f, 0.5f, 0.6f), 3);
    std::vector<BYTE> expected(24 * 24, kLitTexel);
    CastLightMapRays(terrain.Patches(), 24, 24, terrain.DirToLight(), expected.data(), 24, nullptr);

    size_t failures = 0;
    for (bool completed = false; !completed; ++failures) {
        ASSERT_LT(failures, 100000u) << "the cast never ran to its end";
        std::vector<BYTE> rays(24 * 24, kLitTexel);
        {
            AllocationFailure failure(failures);
            try {
                CastLightMapRays(terrain.Patches(), 24, 24, terrain.DirToLight(), rays.data(), 24, nullptr);
            } catch (const std::bad_alloc&) {
                // The failure this round injects; what matters is the state it leaves.
            }
            completed = !failure.Struck();
        }
        ExpectUnlocked(terrain.Patches(), failures);
        if (completed) {
            EXPECT_EQ(rays, expected);
        }
    }
    // Failures struck before, among and after the locks, not only before the first one.
    EXPECT_GT(failures, 2 * terrain.Patches().size());
}
