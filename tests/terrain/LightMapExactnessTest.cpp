// The program's light map against the literal one, texel for texel, before and after the
// smoothing, over many terrains and light directions: flat, spike, cliffs, terraces, noise,
// the demo's combined maps for many seeds and up to 512 x 512, directions from straight down to
// grazing, and any number of threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "DemoTerrains.h"
#include "ReferenceLightMap.h"
#include "TerrainTestSupport.h"
#include "terrain/lightmap/ShadowCaster.h"
#include "terrain/lightmap/ShadowCasterMath.h"
#include "terrain/TerrainVertex.h"
#include "threads/ThreadPool.h"

using namespace terrain_test;

namespace {

D3DXVECTOR3 Normalised(float x, float y, float z)
{
    D3DXVECTOR3 v(x, y, z);
    D3DXVec3Normalize(&v, &v);
    return v;
}

D3DXVECTOR3 DemoDirToLight()
{
    return demo_terrain::DirToLight();
}

const D3DXVECTOR3 kDirections[] = {
    DemoDirToLight(),
    {0.0f, 1.0f, 0.0f},                  // light straight down: rays go straight up
    {0.0f, -1.0f, 0.0f},                 // light from below
    Normalised(1.0f, 0.02f, 0.3f),       // nearly horizontal
    Normalised(-0.7f, 0.001f, 0.7f),     // grazing
    {1.0f, 0.0f, 0.0f},                  // horizontal along an axis
    {0.0f, 0.0f, -1.0f},
    Normalised(0.0f, 0.5f, 1.0f),        // no x component
    Normalised(0.1f, 1.0f, 0.05f),       // steep
    Normalised(-2.0f, 1.0f, 0.5f),
    {0.0f, 0.0f, 0.0f},                  // degenerate: no direction at all
    {3.0f, 2.0f, -1.0f},                 // not normalised
};

struct Outcome {
    long long shadowed = 0;
    long long lit = 0;
};

// Compares the ray pass and the smoothed texture with the literal computation.
void ExpectMatchesReference(Terrain& terrain, const std::string& label, Outcome& outcome)
{
    const int width = terrain.Heights()->width, height = terrain.Heights()->height;
    std::vector<BYTE> fast(static_cast<size_t>(width) * height, kLitTexel);
    CastLightMapRays(terrain.Patches(), width, height, terrain.DirToLight(), fast.data(), width, nullptr);
    std::vector<BYTE> literal = reference::LightMapRays(terrain);
    for (size_t k = 0; k < fast.size(); ++k) {
        ASSERT_EQ(fast[k], literal[k]) << label << ": texel " << k % width << "," << k / width << " before smoothing";
        (fast[k] == kShadowedTexel ? outcome.shadowed : outcome.lit) += 1;
    }
    terrain.CalculateLightMap();
    const std::vector<BYTE> smoothed = ReadTexels(terrain.LightMap(), width, height, 1);
    reference::Smooth(literal, width, height);
    ASSERT_EQ(smoothed, literal) << label << ": after smoothing";
}

void ExpectMatchesReference(IDirect3DDevice9* device, HeightMap& map, const D3DXVECTOR3& toLight,
                            int patchesPerSide, const std::string& label, Outcome& outcome)
{
    Terrain terrain;
    CutTerrain(terrain, device, &map, toLight, patchesPerSide);
    ExpectMatchesReference(terrain, label, outcome);
}

std::string DirectionLabel(const D3DXVECTOR3& d)
{
    return "(" + std::to_string(d.x) + ", " + std::to_string(d.y) + ", " + std::to_string(d.z) + ")";
}

std::unique_ptr<HeightMap> CombinedMap(int size, int seed)
{
    return demo_terrain::CombinedMap(size, seed);
}

// Unoptimised and sanitised builds run the literal computation many times slower; they check a
// representative share of each table (every shape with a third of the directions, every
// direction with some shape; each map size with one sun, every sun with some size; fewer seeds;
// smaller maps; no full-size map), so that the sanitised pass stays short while every path of
// the caster still runs under the sanitizers. The optimised build checks every case.
#if defined(__OPTIMIZE__) && !defined(__SANITIZE_ADDRESS__)
constexpr bool kSlowBuild = false;
#else
constexpr bool kSlowBuild = true;
#endif

struct Shape {
    const char* name;
    float (*height)(int x, int z);
};

// Shapes on a 24 x 24 grid, heights in [0, 30].
const Shape kShapes[] = {
    {"flat", [](int, int) { return 0.0f; }},
    {"raised_flat", [](int, int) { return 7.5f; }},
    {"single_spike", [](int x, int z) { return (x == 12 && z == 9) ? 25.0f : 0.0f; }},
    {"cliff_along_z", [](int x, int) { return x < 13 ? 0.0f : 25.0f; }},
    {"cliff_along_x", [](int, int z) { return z < 7 ? 28.0f : 1.0f; }},
    {"diagonal_cliff", [](int x, int z) { return x + z < 23 ? 2.0f : 27.0f; }},
    {"terraces", [](int x, int z) { return std::floor((x + 2 * z) / 5.0f) * 3.0f; }},
    {"plane", [](int x, int z) { return 0.25f * x + 0.5f * z; }},
    {"ridges", [](int x, int z) { return 15.0f + 14.0f * std::sin(0.9f * x) * std::sin(0.35f * z); }},
    {"pit", [](int x, int z) { return std::min(29.0f, 0.2f * ((x - 12) * (x - 12) + (z - 12) * (z - 12))); }},
};

}  // namespace

class ShapedTerrain : public ::testing::TestWithParam<Shape> {};

TEST_P(ShapedTerrain, MatchesTheLiteralLightMapUnderEveryDirection)
{
    DevicePtr device = MakeNullDevice();
    auto map = MakeHeightMap(24, 24, GetParam().height);
    const size_t shape = static_cast<size_t>(
        std::find_if(std::begin(kShapes), std::end(kShapes),
                     [&](const Shape& s) { return std::string(s.name) == GetParam().name; }) -
        std::begin(kShapes));
    Outcome outcome;
    for (size_t d = 0; d < std::size(kDirections); ++d) {
        if (kSlowBuild && d % 3 != shape % 3)
            continue;
        const D3DXVECTOR3& toLight = kDirections[d];
        for (int patchesPerSide : {1, 5}) {
            ExpectMatchesReference(device.get(), *map, toLight, patchesPerSide,
                                   std::string(GetParam().name) + " " + DirectionLabel(toLight) +
                                       " n=" + std::to_string(patchesPerSide),
                                   outcome);
            if (HasFatalFailure())
                return;
        }
    }
    EXPECT_GT(outcome.lit, 0);
}

INSTANTIATE_TEST_SUITE_P(LightMapExactness, ShapedTerrain, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

// Patch meshes changed after cutting, so that some or all of their faces are no longer the
// grid's own: corners off the grid points, the other diagonal, the other winding, steep walls, a
// face naming a vertex the mesh lacks. Every other patch is changed; the rest stay grid-cut.
struct MeshChange {
    const char* name;
    void (*apply)(std::vector<TerrainVertex>& vertices, std::vector<WORD>& indices, int patch);
};

const MeshChange kMeshChanges[] = {
    {"corners_off_the_grid",
     [](std::vector<TerrainVertex>& vertices, std::vector<WORD>&, int patch) {
         std::mt19937 random(static_cast<unsigned>(patch));
         std::uniform_real_distribution<float> shift(-0.3f, 0.3f);
         for (TerrainVertex& vertex : vertices) {
             vertex.position.x += shift(random);
             vertex.position.z += shift(random);
         }
     }},
    {"corners_a_hair_off",
     [](std::vector<TerrainVertex>& vertices, std::vector<WORD>&, int) {
         for (size_t v = 0; v < vertices.size(); v += 3)
             vertices[v].position.x = std::nextafter(vertices[v].position.x, 1000.0f);
     }},
    {"other_diagonal",
     [](std::vector<TerrainVertex>&, std::vector<WORD>& indices, int) {
         // Faces (a, b, a + 1) and (b, b + 1, a + 1) become (a, b, b + 1) and (a, b + 1, a + 1).
         for (size_t face = 0; face + 1 < indices.size() / 3; face += 2) {
             WORD* cell = &indices[3 * face];
             const WORD a = cell[0], b = cell[1], b1 = cell[4], a1 = cell[2];
             const WORD changed[6] = {a, b, b1, a, b1, a1};
             std::copy(changed, changed + 6, cell);
         }
     }},
    {"other_winding",
     [](std::vector<TerrainVertex>&, std::vector<WORD>& indices, int) {
         for (size_t face = 0; face < indices.size() / 3; ++face)
             std::swap(indices[3 * face + 1], indices[3 * face + 2]);
     }},
    {"steep_walls",
     [](std::vector<TerrainVertex>& vertices, std::vector<WORD>&, int patch) {
         for (size_t v = static_cast<size_t>(patch) % 4; v < vertices.size(); v += 4)
             vertices[v].position.y += 40.0f;
     }},
    {"face_naming_a_missing_vertex",
     [](std::vector<TerrainVertex>& vertices, std::vector<WORD>& indices, int) {
         indices[indices.size() / 2] = static_cast<WORD>(vertices.size() + 5);
     }},
};

void ChangeMesh(ID3DXMesh* mesh, const MeshChange& change, int patch)
{
    const DWORD vertexCount = mesh->GetNumVertices(), indexCount = 3 * mesh->GetNumFaces();
    void* vertexData = nullptr;
    void* indexData = nullptr;
    ASSERT_TRUE(SUCCEEDED(mesh->LockVertexBuffer(0, &vertexData)));
    ASSERT_TRUE(SUCCEEDED(mesh->LockIndexBuffer(0, &indexData)));
    auto* vertexBytes = static_cast<TerrainVertex*>(vertexData);
    auto* indexWords = static_cast<WORD*>(indexData);
    std::vector<TerrainVertex> vertices(vertexBytes, vertexBytes + vertexCount);
    std::vector<WORD> indices(indexWords, indexWords + indexCount);
    change.apply(vertices, indices, patch);
    std::copy(vertices.begin(), vertices.end(), vertexBytes);
    std::copy(indices.begin(), indices.end(), indexWords);
    mesh->UnlockIndexBuffer();
    mesh->UnlockVertexBuffer();
}

class ChangedMeshes : public ::testing::TestWithParam<MeshChange> {};

TEST_P(ChangedMeshes, MatchTheLiteralLightMapUnderEveryDirection)
{
    DevicePtr device = MakeNullDevice();
    auto map = MakeHeightMap(24, 24, [](int x, int z) { return 15.0f + 14.0f * std::sin(0.9f * x) * std::sin(0.35f * z); });
    Outcome outcome;
    for (const D3DXVECTOR3& toLight : kDirections) {
        Terrain terrain;
        CutTerrain(terrain, device.get(), map.get(), toLight, 4);
        for (size_t p = 0; p < terrain.Patches().size(); p += 2) {
            ChangeMesh(terrain.Patches()[p]->mesh, GetParam(), static_cast<int>(p));
            if (HasFatalFailure())
                return;
        }
        ExpectMatchesReference(terrain, std::string(GetParam().name) + " " + DirectionLabel(toLight), outcome);
        if (HasFatalFailure())
            return;
    }
    EXPECT_GT(outcome.shadowed, 0);
    EXPECT_GT(outcome.lit, 0);
}

INSTANTIATE_TEST_SUITE_P(LightMapExactness, ChangedMeshes, ::testing::ValuesIn(kMeshChanges),
                         [](const ::testing::TestParamInfo<MeshChange>& info) { return std::string(info.param.name); });

TEST(LightMapExactness, OblongAndTinyMapsMatchTheLiteralLightMap)
{
    DevicePtr device = MakeNullDevice();
    struct Size {
        int width, depth, patchesPerSide;
    };
    const Size sizes[] = {{37, 13, 3}, {9, 41, 2}, {2, 2, 1}, {3, 50, 1}, {64, 7, 5}};
    Outcome outcome;
    for (const Size& size : sizes) {
        auto map = MakeHeightMap(size.width, size.depth, [](int x, int z) {
            return 15.0f + 14.0f * std::sin(0.7f * x) * std::cos(0.45f * z);
        });
        for (const D3DXVECTOR3& toLight : kDirections) {
            ExpectMatchesReference(device.get(), *map, toLight, size.patchesPerSide,
                                   std::to_string(size.width) + "x" + std::to_string(size.depth) + " " +
                                       DirectionLabel(toLight),
                                   outcome);
            if (HasFatalFailure())
                return;
        }
    }
    EXPECT_GT(outcome.shadowed, 0);
    EXPECT_GT(outcome.lit, 0);
}

// Seeds [first, first + count) of the demo's recipe on small maps, cycling the directions.
class CombinedSeeds : public ::testing::TestWithParam<int> {};

TEST_P(CombinedSeeds, MatchTheLiteralLightMap)
{
    DevicePtr device = MakeNullDevice();
    const int first = GetParam();
    const int count = kSlowBuild ? 6 : 100;
    Outcome outcome;
    for (int seed = first; seed < first + count; ++seed) {
        auto map = CombinedMap(25, seed);
        const D3DXVECTOR3 toLight =
            seed % 2 ? DemoDirToLight() : kDirections[static_cast<size_t>(seed / 2) % std::size(kDirections)];
        ExpectMatchesReference(device.get(), *map, toLight, 3,
                               "seed " + std::to_string(seed) + " " + DirectionLabel(toLight), outcome);
        if (HasFatalFailure())
            return;
    }
    EXPECT_GT(outcome.shadowed, 0);
    EXPECT_GT(outcome.lit, 0);
}

INSTANTIATE_TEST_SUITE_P(LightMapExactness, CombinedSeeds, ::testing::Values(0, 100, 200, 300));

TEST(LightMapExactness, MidSizeCombinedMapsUnderTheDemoLight)
{
    DevicePtr device = MakeNullDevice();
    Outcome outcome;
    const int seeds = kSlowBuild ? 1 : 10;
    for (int seed = 1000; seed < 1000 + seeds; ++seed) {
        auto map = CombinedMap(80, seed);
        ExpectMatchesReference(device.get(), *map, DemoDirToLight(), 8, "seed " + std::to_string(seed), outcome);
        if (HasFatalFailure())
            return;
    }
    EXPECT_GT(outcome.shadowed, 0);
}

// A light map cast again over unchanged meshes keeps what depends on the meshes only (the grid and
// the downward rays' ground) and works out the rest for the new sun; a changed mesh or a new
// terrain makes it start afresh.
TEST(LightMapExactness, CastsAgainForOtherSunsAndChangedMeshesMatchTheLiteralLightMap)
{
    DevicePtr device = MakeNullDevice();
    Outcome outcome;
    auto map = CombinedMap(40, 77);
    Terrain terrain;
    CutTerrain(terrain, device.get(), map.get(), DemoDirToLight(), 4);
    const D3DXVECTOR3 suns[] = {DemoDirToLight(), Normalised(1.0f, 0.02f, 0.3f), Normalised(-2.0f, 1.0f, 0.5f)};
    for (const D3DXVECTOR3& toLight : suns) {
        terrain.ShadeTowards(toLight);
        ExpectMatchesReference(terrain, "same meshes " + DirectionLabel(toLight), outcome);
        if (HasFatalFailure())
            return;
    }
    ChangeMesh(terrain.Patches()[5]->mesh, kMeshChanges[4], 5);  // steep walls on one patch
    ExpectMatchesReference(terrain, "one mesh changed", outcome);
    if (HasFatalFailure())
        return;
    Terrain other;
    auto otherMap = CombinedMap(40, 78);
    CutTerrain(other, device.get(), otherMap.get(), terrain.DirToLight(), 4);
    ExpectMatchesReference(other, "another terrain", outcome);
    EXPECT_GT(outcome.shadowed, 0);
    EXPECT_GT(outcome.lit, 0);
}

// Maps above a size cast with a caster that frees each array once its step is done and keeps
// none for the next light map; here every map is cast that way, then the usual way again.
TEST(LightMapExactness, CastersThatKeepNoArraysMatchTheLiteralLightMap)
{
    struct KeepNothing {
        KeepNothing() { ShadowCaster::SetMaxCellsKeptForTesting(0); }
        ~KeepNothing() { ShadowCaster::SetMaxCellsKeptForTesting(shadow_caster::kMaxCellsKept); }
    };
    DevicePtr device = MakeNullDevice();
    Outcome outcome;
    const int size = kSlowBuild ? 40 : 80, patchesPerSide = kSlowBuild ? 4 : 8;
    auto map = CombinedMap(size, 1001);
    const D3DXVECTOR3 directions[] = {DemoDirToLight(), Normalised(-0.7f, 0.001f, 0.7f), {0.0f, 1.0f, 0.0f}};
    {
        KeepNothing keepNothing;
        for (const D3DXVECTOR3& toLight : directions) {
            ExpectMatchesReference(device.get(), *map, toLight, patchesPerSide, "kept nothing " + DirectionLabel(toLight),
                                   outcome);
            if (HasFatalFailure())
                return;
        }
    }
    ExpectMatchesReference(device.get(), *map, DemoDirToLight(), patchesPerSide, "kept again", outcome);
    EXPECT_GT(outcome.shadowed, 0);
    EXPECT_GT(outcome.lit, 0);
}

// The demo's own case: 256 x 256, 10 x 10 patches, the demo light; from the stand-in image
// (negative seeds) or from media/hm.bmp when the source tree has it.
class FullSizeDemoTerrain : public ::testing::TestWithParam<int> {};

TEST_P(FullSizeDemoTerrain, MatchesTheLiteralLightMap)
{
    const int seed = GetParam() < 0 ? -GetParam() : GetParam();
    if (kSlowBuild)
        GTEST_SKIP() << "the literal full-size light map takes many minutes here; the optimised build checks it";
    DevicePtr device = MakeNullDevice();
    std::unique_ptr<HeightMap> map;
    if (GetParam() < 0) {
        map = CombinedMap(256, seed);
    } else {
        const char* source = std::getenv("TAVRUNE_SOURCE_DIR");
        const std::filesystem::path image = std::filesystem::path(source ? source : ".") / "media" / "hm.bmp";
        if (!std::filesystem::exists(image))
            GTEST_SKIP() << "no height image at " << image;
        map = std::make_unique<HeightMap>(256, 256, 30.0f);
        ASSERT_TRUE(SUCCEEDED(map->LoadFromImage(device.get(), image.string().c_str())));
        HeightMap noise(256, 256, 30.0f);
        noise.GenerateRandom(seed, 1.5f, 0.6f, 7);
        map->Combine(noise);
    }
    Outcome outcome;
    ExpectMatchesReference(device.get(), *map, DemoDirToLight(), 10, "seed " + std::to_string(GetParam()), outcome);
    EXPECT_GT(outcome.shadowed, 0);
    EXPECT_GT(outcome.lit, 0);
}

INSTANTIATE_TEST_SUITE_P(LightMapExactness, FullSizeDemoTerrain, ::testing::Values(-7, -1234, 421, 1999),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return (info.param < 0 ? "StandIn" : "HeightImage") +
                                    std::to_string(info.param < 0 ? -info.param : info.param);
                         });

namespace {

// The direction toward a sun at `azimuth` and `elevation` degrees.
D3DXVECTOR3 Sun(double azimuth, double elevation)
{
    const double a = azimuth * M_PI / 180.0, e = elevation * M_PI / 180.0;
    return D3DXVECTOR3(static_cast<float>(std::cos(e) * std::sin(a)), static_cast<float>(std::sin(e)),
                       static_cast<float>(std::cos(e) * std::cos(a)));
}

// Texels of the rows r with r % rowStep == 0 or next to a multiple of 32, where the set-up work
// is cut into bands, against the literal ones; then the smoothed texture against the literal
// smoothing of the program's own ray pass.
void ExpectSampledRowsMatchReference(Terrain& terrain, int rowStep, const std::string& label)
{
    const int width = terrain.Heights()->width, height = terrain.Heights()->height;
    std::vector<BYTE> fast(static_cast<size_t>(width) * height, kLitTexel);
    CastLightMapRays(terrain.Patches(), width, height, terrain.DirToLight(), fast.data(), width, nullptr);
    long long shadowed = 0, lit = 0;
    for (int r = 0; r < height; ++r) {
        if (r % rowStep != 0 && (r + 1) % 32 > 2)
            continue;
        for (int c = 0; c < width; ++c) {
            const BYTE texel = fast[static_cast<size_t>(r) * width + c];
            ASSERT_EQ(texel, reference::LightMapTexel(terrain, c, r)) << label << ": texel " << c << "," << r;
            (texel == kShadowedTexel ? shadowed : lit) += 1;
        }
    }
    EXPECT_GT(shadowed, 0) << label;
    EXPECT_GT(lit, 0) << label;
    terrain.CalculateLightMap();
    reference::Smooth(fast, width, height);
    ASSERT_EQ(ReadTexels(terrain.LightMap(), width, height, 1), fast) << label << ": after smoothing";
}

struct LargeCase {
    const char* name;
    int patchesPerSide;
    D3DXVECTOR3 toLight;
    int rowStep;
    float heightScale;   // the map's stretched hills need steeper sides to shade under a high sun
};

const LargeCase kLargeCases[] = {
    {"demo_light_16_patches_every_row", 16, DemoDirToLight(), 1, 3.0f},
    {"low_sun_32_patches", 32, Sun(300.0, 6.0), 9, 1.0f},
    {"low_sun_against_the_axes_20_patches", 20, Sun(135.0, 12.0), 9, 1.0f},
    {"high_sun_9_patches", 9, Sun(30.0, 70.0), 9, 12.0f},
    {"sun_along_x_24_patches", 24, Normalised(1.0f, 0.45f, 0.0f), 9, 3.0f},
    {"sun_along_minus_z_12_patches", 12, Normalised(0.0f, 0.3f, -1.0f), 9, 3.0f},
};

}  // namespace

// 512 x 512 maps of the demo's recipe, heights raised where the sun is high: several patch
// counts, low, high and axis-aligned suns.
class LargeMap : public ::testing::TestWithParam<LargeCase> {};

TEST_P(LargeMap, MatchesTheLiteralLightMap)
{
    if (kSlowBuild)
        GTEST_SKIP() << "the literal 512 x 512 light map takes many minutes here; the optimised build checks it";
    DevicePtr device = MakeNullDevice();
    auto combined = CombinedMap(512, 77);
    const float scale = GetParam().heightScale;
    auto map = MakeHeightMap(
        512, 512, [&](int x, int z) { return scale * combined->heights[static_cast<size_t>(z) * 512 + x]; },
        scale * 30.0f);
    Terrain terrain;
    CutTerrain(terrain, device.get(), map.get(), GetParam().toLight, GetParam().patchesPerSide);
    ExpectSampledRowsMatchReference(terrain, GetParam().rowStep, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(LightMapExactness, LargeMap, ::testing::ValuesIn(kLargeCases),
                         [](const ::testing::TestParamInfo<LargeCase>& info) { return std::string(info.param.name); });

namespace {

// Terrains as rough and steep as the lab makes them: every octave at full strength and the finest
// detail a step wide, up to 200 high, so that faces are steep, many lie nearly along the light and
// some exactly along it, and the patches are few and large.
struct RoughCase {
    const char* name;
    int size;
    int patchesPerSide;
    std::unique_ptr<HeightMap> (*make)(int size);
};

// The lab's roughest recipe: image-like hills up to 200 times twelve octaves of noise at
// persistence 1 and scale 16.
std::unique_ptr<HeightMap> RoughestNoise(int size)
{
    auto hills = demo_terrain::ImageLikeMap(size, 7);
    auto map = MakeHeightMap(
        size, size, [&](int x, int z) { return hills->heights[static_cast<size_t>(z) * size + x] * (200.0f / 30.0f); },
        200.0f);
    HeightMap noise(size, size, 200.0f);
    noise.GenerateRandom(677, 16.0f, 1.0f, 12);
    map->Combine(noise);
    return map;
}

const RoughCase kRoughCases[] = {
    {"lab_roughest_noise_one_patch", 48, 1, RoughestNoise},
    {"lab_roughest_noise_three_patches", 64, 3, RoughestNoise},
    {"white_noise_up_to_200", 40, 2,
     [](int size) {
         return MakeHeightMap(
             size, size,
             [](int x, int z) {
                 std::mt19937 random(static_cast<unsigned>(x * 7919 + z * 104729));
                 return std::uniform_real_distribution<float>(0.0f, 200.0f)(random);
             },
             200.0f);
     }},
    // A steep plane with ripples: its faces stand at and a hair off many angles to the light,
    // some nearly along it.
    {"steep_rippled_plane", 40, 2,
     [](int size) {
         return MakeHeightMap(
             size, size,
             [](int x, int z) {
                 return 100.0f + 4.0f * static_cast<float>(x) - 3.0f * static_cast<float>(z) +
                        ((x * 3 + z * 5) % 7 == 0 ? 0.5f : 0.0f);
             },
             200.0f);
     }},
    // Planes a rounding step off the light along x (1, 0.45, 0), steep and gentle, with a hill:
    // the triangle test's det is a few rounding steps, and it reports hits well away from faces.
    {"planes_a_hair_off_the_light", 40, 2,
     [](int size) {
         return MakeHeightMap(
             size, size,
             [](int x, int z) {
                 const float slope = z < 20 ? 0.45f : 0.45f * 3.0f;
                 const float hill = (x - 20) * (x - 20) + (z - 10) * (z - 10) < 9 ? 6.0f : 0.0f;
                 return 50.0f + slope * static_cast<float>(x) + hill;
             },
             200.0f);
     }},
};

}  // namespace

// The roughest terrains under the demo's light, low and high suns and suns along the axes.
class RoughTerrain : public ::testing::TestWithParam<RoughCase> {};

TEST_P(RoughTerrain, MatchesTheLiteralLightMap)
{
    DevicePtr device = MakeNullDevice();
    const RoughCase& rough = GetParam();
    // Slow builds check smaller maps under the first suns only.
    auto map = rough.make(kSlowBuild ? rough.size * 2 / 3 : rough.size);
    const D3DXVECTOR3 suns[] = {DemoDirToLight(), Sun(300.0, 6.0), Normalised(1.0f, 0.45f, 0.0f), Sun(135.0, 12.0),
                                Sun(30.0, 70.0), Normalised(0.0f, 0.3f, -1.0f), Normalised(-0.7f, 0.001f, 0.7f)};
    Outcome outcome;
    for (size_t s = 0; s < (kSlowBuild ? 3 : std::size(suns)); ++s) {
        const D3DXVECTOR3& toLight = suns[s];
        ExpectMatchesReference(device.get(), *map, toLight, rough.patchesPerSide,
                               std::string(rough.name) + " " + DirectionLabel(toLight), outcome);
        if (HasFatalFailure())
            return;
    }
    EXPECT_GT(outcome.shadowed, 0);
    EXPECT_GT(outcome.lit, 0);
}

INSTANTIATE_TEST_SUITE_P(LightMapExactness, RoughTerrain, ::testing::ValuesIn(kRoughCases),
                         [](const ::testing::TestParamInfo<RoughCase>& info) { return std::string(info.param.name); });

// The rows shared out over pools of one to seven threads give the literal texels every time,
// and the rows are reported on the calling thread, in order.
TEST(LightMapExactness, AnyNumberOfThreadsGivesTheLiteralTexels)
{
    DevicePtr device = MakeNullDevice();
    struct Size {
        int width, depth, patchesPerSide;
    };
    const Size sizes[] = {{kSlowBuild ? 70 : 130, kSlowBuild ? 70 : 130, 6}, {37, 100, 3}, {101, 34, 4}};
    const D3DXVECTOR3 suns[] = {DemoDirToLight(), Sun(250.0, 8.0), Normalised(0.0f, 0.6f, 1.0f)};
    for (size_t k = 0; k < std::size(sizes); ++k) {
        const Size& size = sizes[k];
        auto map = CombinedMap(std::max(size.width, size.depth), size.width + size.depth);
        auto cut = MakeHeightMap(size.width, size.depth, [&](int x, int z) {
            return map->heights[static_cast<size_t>(z) * map->width + x];
        });
        for (size_t s = 0; s < std::size(suns); ++s) {
            if (kSlowBuild && s != k % std::size(suns))
                continue;
            const D3DXVECTOR3& toLight = suns[s];
            Terrain terrain;
            CutTerrain(terrain, device.get(), cut.get(), toLight, size.patchesPerSide);
            const std::vector<BYTE> literal = reference::LightMapRays(terrain);
            for (unsigned threads : {1u, 2u, 3u, 7u}) {
                const std::string label = std::to_string(size.width) + "x" + std::to_string(size.depth) + " " +
                                          DirectionLabel(toLight) + " on " + std::to_string(threads) + " threads";
                ThreadPool pool(threads);
                std::vector<BYTE> fast(literal.size(), kLitTexel);
                std::vector<int> reported;
                bool elsewhere = false;
                const std::thread::id caller = std::this_thread::get_id();
                CastLightMapRays(terrain.Patches(), size.width, size.depth, toLight, fast.data(), size.width,
                                 [&](int row) {
                                     elsewhere = elsewhere || std::this_thread::get_id() != caller;
                                     reported.push_back(row);
                                 },
                                 pool);
                ASSERT_EQ(fast, literal) << label;
                ASSERT_EQ(reported.size(), static_cast<size_t>(size.depth)) << label;
                for (int r = 0; r < size.depth; ++r)
                    ASSERT_EQ(reported[static_cast<size_t>(r)], r) << label;
                EXPECT_FALSE(elsewhere) << label;
            }
        }
    }
}
