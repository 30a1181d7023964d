// The editor on a real terrain (the CPU-only device): patches, normals and boxes after an edit
// are those a fresh cut of the edited heights gives, the light map after a stroke is the one a
// fresh cast gives, undo brings every map back, and strokes off the map, too large, cut short by
// a rebuild or spanning a device reset lose nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "editor/PatchRefresh.h"
#include "editor/TerrainEditor.h"
#include "terrain/Patch.h"
#include "terrain/TerrainGrid.h"
#include "terrain/TerrainTestSupport.h"
#include "terrain/TerrainVertex.h"

using namespace terrain_test;

namespace {

constexpr int kSide = 65;
constexpr int kPatches = 4;
const D3DXVECTOR3 kLight(-1.0f, -0.6f, -0.8f);

float Hills(int x, int z)
{
    return 8.0f + 6.0f * std::sin(static_cast<float>(x) * 0.2f) * std::cos(static_cast<float>(z) * 0.15f);
}

std::vector<TerrainVertex> VerticesOf(Patch& patch)
{
    std::vector<TerrainVertex> vertices(patch.mesh->GetNumVertices());
    void* data = nullptr;
    if (SUCCEEDED(patch.mesh->LockVertexBuffer(D3DLOCK_READONLY, &data))) {
        std::memcpy(vertices.data(), data, vertices.size() * sizeof(TerrainVertex));
        patch.mesh->UnlockVertexBuffer();
    }
    return vertices;
}

// Every patch of `a` holds, bit for bit, the vertices and box of the same patch of `b`.
void ExpectSamePatches(Terrain& a, Terrain& b)
{
    ASSERT_EQ(a.Patches().size(), b.Patches().size());
    for (size_t p = 0; p < a.Patches().size(); ++p) {
        const std::vector<TerrainVertex> va = VerticesOf(*a.Patches()[p]), vb = VerticesOf(*b.Patches()[p]);
        ASSERT_EQ(va.size(), vb.size());
        EXPECT_EQ(std::memcmp(va.data(), vb.data(), va.size() * sizeof(TerrainVertex)), 0) << "patch " << p;
        EXPECT_EQ(std::memcmp(&a.Patches()[p]->bounds, &b.Patches()[p]->bounds, sizeof(AABB)), 0) << "patch " << p;
    }
}

// The light map a terrain cut and cast afresh from `map` has.
std::vector<BYTE> FreshLightMap(IDirect3DDevice9* device, HeightMap& map)
{
    Terrain fresh;
    CutTerrain(fresh, device, &map, -kLight, kPatches);
    fresh.CalculateLightMap();
    return ReadTexels(fresh.LightMap(), map.width, map.height, 1);
}

class Editing : public ::testing::Test {
protected:
    void SetUp() override
    {
        map = MakeHeightMap(kSide, kSide, Hills);
        CutTerrain(terrain, device.get(), map.get(), -kLight, kPatches);
        terrain.CalculateLightMap();
        for (int k = 0; k < 3; ++k) {
            IDirect3DTexture9* blend = nullptr;
            ASSERT_TRUE(SUCCEEDED(D3DXCreateTexture(device.get(), 32, 32, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &blend)));
            terrain.ReplaceBlendMap(static_cast<size_t>(k), blend);
        }
        editor.Attach(&terrain, map.get());
        editor.SetBrushMode(true);
        editor.settings.radius = 6.0f;
        editor.settings.strength = 1.0f;
    }

    // A stroke of `frames` frames from grid point (x, z) eastwards, the left button held.
    void Stroke(float x, float z, int frames = 5)
    {
        for (int f = 0; f < frames; ++f) {
            const D3DXVECTOR3 ground(GridToWorld(0, kSide) + x + static_cast<float>(f), 10.0f, GridToWorld(0, kSide) + z);
            editor.Update(0.1 * f, 0.05f, ground, true, false);
        }
        editor.Update(1.0, 0.05f, std::nullopt, false, false);
    }

    DevicePtr device = MakeNullDevice();
    std::unique_ptr<HeightMap> map;
    Terrain terrain;
    TerrainEditor editor;
};

TEST_F(Editing, PatchesAndBoxesAfterAnEditAreThoseOfAFreshCut)
{
    // A raise across the corner where four patches meet.
    for (int z = 10; z <= 22; ++z)
        for (int x = 10; x <= 22; ++x)
            map->heights[z * kSide + x] += 5.0f;
    EXPECT_EQ(RefreshPatches(terrain, {10, 10, 22, 22}), 4);
    Terrain fresh;
    CutTerrain(fresh, device.get(), map.get(), -kLight, kPatches);
    ExpectSamePatches(terrain, fresh);
    const Patch& first = *terrain.Patches()[0];
    float top = 0.0f;
    for (int z = first.z0; z <= first.z1; ++z)
        for (int x = first.x0; x <= first.x1; ++x)
            top = std::max(top, map->heights[z * kSide + x]);
    EXPECT_EQ(first.bounds.max.y, top);

    // A single point on the column two patches share: both take it, so no crack opens.
    map->heights[5 * kSide + 16] = 29.0f;
    EXPECT_EQ(RefreshPatches(terrain, {16, 5, 16, 5}), 2);
    const auto heightAt = [](Patch& patch, int x, int z) {
        return VerticesOf(patch)[static_cast<size_t>(z - patch.z0) * (patch.x1 - patch.x0 + 1) + (x - patch.x0)].position.y;
    };
    EXPECT_EQ(heightAt(*terrain.Patches()[0], 16, 5), 29.0f);
    EXPECT_EQ(heightAt(*terrain.Patches()[1], 16, 5), 29.0f);
}

// Above 512 x 512 the light map is not cast while the stroke moves: the stroke's end casts it.
TEST(LargeTerrainEditing, TheStrokesEndCastsTheExactLightMap)
{
    constexpr int kLarge = 544;
    DevicePtr device = MakeNullDevice();
    auto map = MakeHeightMap(kLarge, kLarge, Hills);
    Terrain terrain;
    CutTerrain(terrain, device.get(), map.get(), -kLight, 4);
    terrain.CalculateLightMap();
    TerrainEditor editor;
    editor.Attach(&terrain, map.get());
    editor.SetBrushMode(true);
    editor.settings.radius = 20.0f;
    editor.settings.strength = 1.0f;
    for (int f = 0; f < 3; ++f)
        editor.Update(0.01 * f, 0.05f, D3DXVECTOR3(static_cast<float>(f), 10.0f, 0.0f), true, false);
    editor.Update(0.04, 0.05f, std::nullopt, false, false);
    Terrain fresh;
    CutTerrain(fresh, device.get(), map.get(), -kLight, 4);
    fresh.CalculateLightMap();
    EXPECT_EQ(ReadTexels(terrain.LightMap(), kLarge, kLarge, 1), ReadTexels(fresh.LightMap(), kLarge, kLarge, 1));
}

TEST_F(Editing, AStrokeLeavesPatchesAndTheExactLightMapOfItsHeightsAndUndoBringsAllBack)
{
    const std::vector<float> original(map->heights, map->heights + kSide * kSide);
    const std::vector<BYTE> originalLight = ReadTexels(terrain.LightMap(), kSide, kSide, 1);
    Stroke(14.0f, 16.0f);
    ASSERT_EQ(editor.History().UndoDepth(), 1u);
    EXPECT_TRUE(editor.HasUnsavedEdits());
    const std::vector<float> edited(map->heights, map->heights + kSide * kSide);
    EXPECT_NE(edited, original);

    Terrain fresh;
    CutTerrain(fresh, device.get(), map.get(), -kLight, kPatches);
    ExpectSamePatches(terrain, fresh);
    const std::vector<BYTE> editedLight = ReadTexels(terrain.LightMap(), kSide, kSide, 1);
    EXPECT_EQ(editedLight, FreshLightMap(device.get(), *map));
    EXPECT_NE(editedLight, originalLight);

    ASSERT_TRUE(editor.Undo());
    EXPECT_EQ(std::vector<float>(map->heights, map->heights + kSide * kSide), original);
    EXPECT_EQ(ReadTexels(terrain.LightMap(), kSide, kSide, 1), originalLight);
    Terrain uncut;
    CutTerrain(uncut, device.get(), map.get(), -kLight, kPatches);
    ExpectSamePatches(terrain, uncut);
    EXPECT_FALSE(editor.HasUnsavedEdits());

    ASSERT_TRUE(editor.Redo());
    EXPECT_EQ(std::vector<float>(map->heights, map->heights + kSide * kSide), edited);
    EXPECT_EQ(ReadTexels(terrain.LightMap(), kSide, kSide, 1), editedLight);
}

TEST_F(Editing, UndoAfterTheSunMovedCastsTheLightMapForTheSunAsItIs)
{
    Stroke(30.0f, 30.0f);
    terrain.RecastLightMap(D3DXVECTOR3(0.3f, 0.5f, 1.0f));
    editor.SunMoved();
    ASSERT_TRUE(editor.Undo());
    Terrain fresh;
    CutTerrain(fresh, device.get(), map.get(), D3DXVECTOR3(0.3f, 0.5f, 1.0f), kPatches);
    fresh.CalculateLightMap();
    EXPECT_EQ(ReadTexels(terrain.LightMap(), kSide, kSide, 1), ReadTexels(fresh.LightMap(), kSide, kSide, 1));
}

TEST_F(Editing, PaintingKeepsWeightsWholeInEveryLevelAndUndoes)
{
    editor.settings.mode = BrushMode::Paint;
    editor.settings.ground = 6;
    const std::vector<BYTE> before = ReadTexels(terrain.BlendMaps()[2], 32, 32, 4);
    Stroke(20.0f, 20.0f);
    const std::vector<BYTE> painted = ReadTexels(terrain.BlendMaps()[2], 32, 32, 4);
    EXPECT_NE(painted, before);
    // The smaller levels follow the first.
    D3DLOCKED_RECT small{};
    ASSERT_TRUE(SUCCEEDED(terrain.BlendMaps()[2]->LockRect(1, &small, nullptr, D3DLOCK_READONLY)));
    int weighted = 0;
    for (int i = 0; i < 16 * 16; ++i)
        weighted += static_cast<const BYTE*>(small.pBits)[(i / 16) * small.Pitch + (i % 16) * 4 + 2] > 0;
    terrain.BlendMaps()[2]->UnlockRect(1);
    EXPECT_GT(weighted, 0);
    ASSERT_TRUE(editor.Undo());
    EXPECT_EQ(ReadTexels(terrain.BlendMaps()[2], 32, 32, 4), before);
}

TEST_F(Editing, StrokesOffTheMapOverItsEdgeAndLargerThanItLeaveNoCrack)
{
    const std::vector<float> original(map->heights, map->heights + kSide * kSide);
    // Pressed off the terrain: nothing starts.
    editor.Update(0.0, 0.05f, std::nullopt, true, false);
    EXPECT_FALSE(editor.InStroke());
    editor.Update(0.1, 0.05f, std::nullopt, false, false);
    EXPECT_EQ(std::vector<float>(map->heights, map->heights + kSide * kSide), original);
    // Over the edge, then with a radius larger than the map.
    Stroke(-3.0f, 62.0f);
    editor.settings.radius = 1000.0f;
    Stroke(32.0f, 32.0f, 2);
    EXPECT_EQ(editor.History().UndoDepth(), 2u);
    for (int k = 0; k < kSide * kSide; ++k)
        ASSERT_TRUE(std::isfinite(map->heights[k]) && map->heights[k] >= 0.0f && map->heights[k] <= map->maxHeight);
    Terrain fresh;
    CutTerrain(fresh, device.get(), map.get(), -kLight, kPatches);
    ExpectSamePatches(terrain, fresh);
}

TEST_F(Editing, ARebuildMidStrokeFilesTheStrokeAndADeviceResetKeepsTheEdits)
{
    editor.Update(0.0, 0.05f, D3DXVECTOR3(0.0f, 8.0f, 0.0f), true, false);
    editor.Update(0.1, 0.05f, D3DXVECTOR3(1.0f, 8.0f, 0.0f), true, false);
    ASSERT_TRUE(editor.InStroke());
    // A device reset mid-stroke: the stroke ends, the edits outlive the scene.
    editor.Keep();
    EXPECT_FALSE(editor.InStroke());
    const std::vector<float> edited(map->heights, map->heights + kSide * kSide);
    editor.Detach();
    auto rebuilt = MakeHeightMap(kSide, kSide, Hills);
    editor.RestoreHeights(*rebuilt);
    EXPECT_EQ(std::vector<float>(rebuilt->heights, rebuilt->heights + kSide * kSide), edited);
    Terrain again;
    CutTerrain(again, device.get(), rebuilt.get(), -kLight, kPatches);
    again.CalculateLightMap();
    editor.Attach(&again, rebuilt.get());
    EXPECT_EQ(editor.History().UndoDepth(), 1u);
    ASSERT_TRUE(editor.Undo());
    const auto unedited = MakeHeightMap(kSide, kSide, Hills);
    EXPECT_EQ(std::vector<float>(rebuilt->heights, rebuilt->heights + kSide * kSide),
              std::vector<float>(unedited->heights, unedited->heights + kSide * kSide));

    // A new world mid-stroke: the history is set aside, then dropped; cancelled, it comes back.
    editor.Redo();
    editor.Update(0.0, 0.05f, D3DXVECTOR3(5.0f, 8.0f, 5.0f), true, false);
    editor.SetAside();
    EXPECT_FALSE(editor.History().CanUndo());
    EXPECT_FALSE(editor.HasUnsavedEdits());
    editor.RestoreAside(&again, rebuilt.get());
    EXPECT_EQ(editor.History().UndoDepth(), 2u);
    editor.SetAside();
    editor.DropAside();
    EXPECT_FALSE(editor.History().CanUndo());
}

}  // namespace
