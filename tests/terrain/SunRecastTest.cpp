// A light map re-cast for a new sun is, bit for bit, the one a terrain built under that sun
// casts, and re-casting draws no progress frame.
#include <gtest/gtest.h>

#include <cmath>

#include "diagnostics/ProgressObserver.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainTestSupport.h"

using namespace terrain_test;

// One terrain is moved from sun to sun without being rebuilt, so anything left over from an
// earlier cast would show against the fresh terrain.
TEST(SunRecast, MatchesAFreshCastBitForBit)
{
    DevicePtr device = MakeNullDevice();
    // Rolling hills between heights 2 and 22, so low suns have slopes to cast shadows from.
    auto map = MakeHeightMap(96, 96, [](int x, int z) {
        return 12.0f + 10.0f * std::sin(0.17f * static_cast<float>(x)) * std::cos(0.11f * static_cast<float>(z));
    });
    const D3DXVECTOR3 demoSun(-0.57735f, 0.57735f, -0.57735f);
    const D3DXVECTOR3 suns[] = {{0.3f, 0.2f, 0.93f}, {0.0f, 1.0f, 0.0f}, {-0.9f, 0.1f, 0.42f}, {1.0f, 0.05f, 0.0f}};

    Terrain moved;
    CutTerrain(moved, device.get(), map.get(), demoSun, 6);
    moved.CalculateLightMap();
    const std::vector<BYTE> underDemoSun = ReadTexels(moved.LightMap(), 96, 96, 1);
    int differing = 0;
    for (const D3DXVECTOR3& sun : suns) {
        int frames = 0;
        SetProgressObserverForTesting([&frames](const std::string&, float) { ++frames; });
        moved.RecastLightMap(sun);
        // The observer holds a reference to frames, so it is removed before that variable ends and
        // before the fresh terrain's cast.
        SetProgressObserverForTesting(nullptr);
        EXPECT_EQ(frames, 0);

        Terrain fresh;
        CutTerrain(fresh, device.get(), map.get(), sun, 6);
        fresh.CalculateLightMap();
        const std::vector<BYTE> expected = ReadTexels(fresh.LightMap(), 96, 96, 1);
        ASSERT_EQ(expected.size(), 96u * 96u);
        EXPECT_EQ(ReadTexels(moved.LightMap(), 96, 96, 1), expected);
        EXPECT_EQ(moved.DirToLight(), sun);
        differing += expected != underDemoSun;
    }
    // Guards against a comparison of identical maps: at least three of the four suns must change
    // the picture.
    EXPECT_GE(differing, 3) << "the suns should cast different shadows on this relief";
}
