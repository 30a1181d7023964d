// Cutting the height field into patches: bounds, counts, vertex contents, colours, normals,
// boxes, progress, release, and the refusal of maps too small for the grid.
#include <gtest/gtest.h>

#include <cstring>

#include "TerrainTestSupport.h"
#include "terrain/Patch.h"
#include "terrain/TerrainVertex.h"

using namespace terrain_test;

namespace {

// Opaque A8R8G8B8 diffuse colours. A patch takes blue where its row plus column is even and red
// where the sum is odd.
constexpr D3DCOLOR kBlue = 0xFF0000FF;
constexpr D3DCOLOR kRed = 0xFFFF0000;

// A bumpy map so that positions carry the heights they came from.
float Bumps(int x, int z)
{
    // One step along x adds 7 and one along z adds 13, modulo 29, so neighbouring points always
    // differ and swapped axes show: (1, 0) gives 7 but (0, 1) gives 13. Heights are whole numbers
    // from 0 to 28, exact in a float, which lets the tests compare them with ==.
    return static_cast<float>((x * 7 + z * 13) % 29);
}

// Copies the vertices out so that they stay readable after the unlock. A failed lock still returns
// a vector of full length, only without the mesh's data; nothing is reported here, so the callers'
// comparisons have to notice.
std::vector<TerrainVertex> VerticesOf(Patch& patch)
{
    std::vector<TerrainVertex> vertices(patch.mesh->GetNumVertices());
    void* data = nullptr;
    if (SUCCEEDED(patch.mesh->LockVertexBuffer(D3DLOCK_READONLY, &data))) {
        // The raw copy needs the mesh's stride to equal sizeof(TerrainVertex);
        // MeshSizesFollowTheCellsCovered pins that stride at 44 bytes.
        std::memcpy(vertices.data(), data, vertices.size() * sizeof(TerrainVertex));
        patch.mesh->UnlockVertexBuffer();
    }
    return vertices;
}

std::vector<WORD> IndicesOf(Patch& patch)
{
    // Three indices a face, read as 16-bit values. That width is right because the meshes are
    // built without D3DXMESH_32BIT, which is checked below.
    std::vector<WORD> indices(patch.mesh->GetNumFaces() * 3);
    void* data = nullptr;
    if (SUCCEEDED(patch.mesh->LockIndexBuffer(D3DLOCK_READONLY, &data))) {
        std::memcpy(indices.data(), data, indices.size() * sizeof(WORD));
        patch.mesh->UnlockIndexBuffer();
    }
    return indices;
}

// Each test gets its own bumpy 256 x 256 map cut into 10 x 10 patches. The terrain is handed raw
// pointers to the device and the map, so it is declared after both: members are destroyed in
// reverse order, and the terrain goes first.
class DemoPatches : public ::testing::Test {
protected:
    void SetUp() override
    {
        map = MakeHeightMap(256, 256, Bumps);
        CutTerrain(terrain, device.get(), map.get(), D3DXVECTOR3(-1.0f, 1.0f, -1.0f), 10);
    }
    // Patches are stored row by row along z, so At(3, 2) is element 32.
    Patch& At(int row, int column) { return *terrain.Patches()[static_cast<size_t>(row * 10 + column)]; }

    DevicePtr device = MakeNullDevice();
    std::unique_ptr<HeightMap> map;
    Terrain terrain;
};

}  // namespace

TEST_F(DemoPatches, BoundsFollowTheTruncatedDivisionOfTheLastIndex)
{
    // Border k is k * 255 / 10 in integer arithmetic: 1 gives 25 (from 25.5), 2 gives 51, 3 gives
    // 76. The last index is 255, not 256, because 256 points enclose 255 cells. A patch ends on
    // the index where the next begins, so no cell is left out or covered twice.
    const int expected[] = {0, 25, 51, 76, 102, 127, 153, 178, 204, 229, 255};
    ASSERT_EQ(terrain.Patches().size(), 100u);
    for (int j = 0; j < 10; ++j) {
        for (int a = 0; a < 10; ++a) {
            const Patch& patch = At(j, a);
            EXPECT_EQ(patch.x0, expected[a]);
            EXPECT_EQ(patch.x1, expected[a + 1]);
            EXPECT_EQ(patch.z0, expected[j]);
            EXPECT_EQ(patch.z1, expected[j + 1]);
        }
    }
}

TEST_F(DemoPatches, MeshSizesFollowTheCellsCovered)
{
    long long faces = 0, vertices = 0;
    for (Patch* patch : terrain.Patches()) {
        ASSERT_NE(patch->mesh, nullptr);
        const int cols = patch->x1 - patch->x0, rows = patch->z1 - patch->z0;
        EXPECT_TRUE(cols == 25 || cols == 26);
        EXPECT_EQ(patch->mesh->GetNumFaces(), static_cast<DWORD>(2 * cols * rows));
        EXPECT_EQ(patch->mesh->GetNumVertices(), static_cast<DWORD>((cols + 1) * (rows + 1)));
        // 0x252 combines position, normal, diffuse colour and two texture coordinate sets: 12 + 12
        // + 4 + 8 + 8 = 44 bytes.
        EXPECT_EQ(patch->mesh->GetFVF(), 0x252u);
        EXPECT_EQ(patch->mesh->GetNumBytesPerVertex(), 44u);
        // The largest patch has 27 x 27 = 729 vertices, far below the reach of 16-bit indices.
        EXPECT_EQ(patch->mesh->GetOptions() & D3DXMESH_32BIT, 0u);
        faces += patch->mesh->GetNumFaces();
        vertices += patch->mesh->GetNumVertices();
    }
    EXPECT_EQ(At(0, 0).mesh->GetNumVertices(), 676u);
    EXPECT_EQ(At(0, 0).mesh->GetNumFaces(), 1250u);
    // A cell belongs to one patch, so the faces add up to those of the undivided map. Border
    // vertices are held by both neighbours: a row of 256 points becomes 256 + 9 = 265, and the
    // same holds along z.
    EXPECT_EQ(faces, 2 * 255 * 255);
    EXPECT_EQ(vertices, 265 * 265);
}

TEST_F(DemoPatches, VerticesCarryPositionHeightAndBothTexturePairs)
{
    for (Patch* patch : {&At(0, 0), &At(4, 7), &At(9, 9)}) {
        const std::vector<TerrainVertex> vertices = VerticesOf(*patch);
        const int cols = patch->x1 - patch->x0;
        for (int z = patch->z0; z <= patch->z1; ++z) {
            for (int x = patch->x0; x <= patch->x1; ++x) {
                // Vertices run row by row from the patch's own corner, with cols + 1 in a row
                // because both border columns are included.
                const TerrainVertex& v = vertices[static_cast<size_t>((z - patch->z0) * (cols + 1) + (x - patch->x0))];
                // World coordinates are the grid index less half the map's size, so a 256-point
                // side runs from -128 to 127 and is not symmetric about the origin.
                EXPECT_EQ(v.position, D3DXVECTOR3(x - 128.0f, Bumps(x, z), z - 128.0f));
                EXPECT_EQ(v.terrainUV.x, x / 256.0f);
                EXPECT_EQ(v.terrainUV.y, z / 256.0f);
                // The detail texture repeats eight times over 256 units. Dividing by a power of
                // two is exact here, so equality needs no tolerance.
                EXPECT_EQ(v.detailUV.x, 8.0f * x / 256.0f);
                EXPECT_EQ(v.detailUV.y, 8.0f * z / 256.0f);
            }
        }
    }
}

TEST_F(DemoPatches, CornerGridPointsLieAtTheTerrainCorners)
{
    const TerrainVertex first = VerticesOf(At(0, 0)).front();
    EXPECT_EQ(first.position, D3DXVECTOR3(-128.0f, Bumps(0, 0), -128.0f));
    EXPECT_EQ(first.terrainUV.x, 0.0f);
    EXPECT_EQ(first.terrainUV.y, 0.0f);
    const TerrainVertex last = VerticesOf(At(9, 9)).back();
    EXPECT_EQ(last.position, D3DXVECTOR3(127.0f, Bumps(255, 255), 127.0f));
    EXPECT_EQ(last.terrainUV.x, 255.0f / 256.0f);
    EXPECT_EQ(last.terrainUV.y, 255.0f / 256.0f);
    EXPECT_EQ(last.detailUV.x, 7.96875f);
    EXPECT_EQ(last.detailUV.y, 7.96875f);
}

TEST_F(DemoPatches, ColoursFormACheckerboard)
{
    for (int j = 0; j < 10; ++j) {
        for (int a = 0; a < 10; ++a) {
            // A patch has one colour throughout, which works only because neighbours keep their
            // own copies of the shared border vertices.
            const D3DCOLOR expected = (j + a) % 2 ? kRed : kBlue;
            for (const TerrainVertex& v : VerticesOf(At(j, a)))
                ASSERT_EQ(v.diffuse, expected) << "patch " << j << "," << a;
        }
    }
    EXPECT_EQ(VerticesOf(At(0, 0)).front().diffuse, kBlue);
    EXPECT_EQ(VerticesOf(At(0, 1)).front().diffuse, kRed);
    EXPECT_EQ(VerticesOf(At(1, 0)).front().diffuse, kRed);
    EXPECT_EQ(VerticesOf(At(1, 1)).front().diffuse, kBlue);
}

TEST_F(DemoPatches, TwoTrianglesPerCellInTheFixedCornerOrder)
{
    // This patch is 25 cells wide and 26 deep, so mixing up columns and rows would show.
    Patch& patch = At(3, 2);
    const int cols = patch.x1 - patch.x0, rows = patch.z1 - patch.z0;
    const std::vector<WORD> indices = IndicesOf(patch);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            // a is the cell's corner at low x and low z, b the one a row further along z. The
            // first cell has a = 0 and b = 26, giving triangles 0, 26, 1 and 26, 27, 1, which
            // share the diagonal from b to a + 1.
            const int a = r * (cols + 1) + c, b = a + cols + 1;
            const WORD* cell = &indices[static_cast<size_t>(6 * (r * cols + c))];
            const int expected[6] = {a, b, a + 1, b, b + 1, a + 1};
            for (int k = 0; k < 6; ++k)
                ASSERT_EQ(cell[k], expected[k]);
        }
    }
    DWORD* attributes = nullptr;
    ASSERT_TRUE(SUCCEEDED(patch.mesh->LockAttributeBuffer(D3DLOCK_READONLY, &attributes)));
    // With every face in attribute group 0, a single DrawSubset(0) covers the whole mesh.
    for (DWORD face = 0; face < patch.mesh->GetNumFaces(); ++face)
        EXPECT_EQ(attributes[face], 0u);
    patch.mesh->UnlockAttributeBuffer();
}

TEST_F(DemoPatches, BoxesEncloseExactlyTheirVertices)
{
    for (Patch* patch : terrain.Patches()) {
        AABB expected;
        for (const TerrainVertex& v : VerticesOf(*patch))
            expected.Grow(v.position);
        EXPECT_EQ(patch->bounds.min, expected.min);
        EXPECT_EQ(patch->bounds.max, expected.max);
        // Ties the box to the grid as well, since the comparison above would pass if vertices and
        // box were shifted together.
        EXPECT_EQ(patch->bounds.min.x, patch->x0 - 128.0f);
        EXPECT_EQ(patch->bounds.max.z, patch->z1 - 128.0f);
    }
}

TEST_F(DemoPatches, SharedBorderVerticesAgreeInPosition)
{
    // The left patch's last column is compared with the right patch's first. A difference in
    // position would open a crack in the ground. The colours are left out because they differ by
    // design, red on the left and blue on the right.
    const std::vector<TerrainVertex> left = VerticesOf(At(2, 3));
    const std::vector<TerrainVertex> right = VerticesOf(At(2, 4));
    const int leftCols = At(2, 3).x1 - At(2, 3).x0, rightCols = At(2, 4).x1 - At(2, 4).x0;
    const int rows = At(2, 3).z1 - At(2, 3).z0;
    for (int r = 0; r <= rows; ++r)
        EXPECT_EQ(left[static_cast<size_t>(r * (leftCols + 1) + leftCols)].position,
                  right[static_cast<size_t>(r * (rightCols + 1))].position);
}

TEST_F(DemoPatches, ASecondCutReplacesThePatches)
{
    // Cutting again with the same count tells replacing from appending, which would leave 200
    // patches.
    terrain.CreatePatches(10);
    EXPECT_EQ(terrain.Patches().size(), 100u);
    terrain.CreatePatches(4);
    EXPECT_EQ(terrain.Patches().size(), 16u);
    EXPECT_EQ(terrain.Patches().back()->x1, 255);
}

TEST(Patches, FlatGroundHasFlatBoxesAndUpwardNormals)
{
    DevicePtr device = MakeNullDevice();
    auto map = MakeFlatMap(64, 64);
    Terrain terrain;
    CutTerrain(terrain, device.get(), map.get(), D3DXVECTOR3(0.0f, 1.0f, 0.0f), 4);
    ASSERT_EQ(terrain.Patches().size(), 16u);
    for (Patch* patch : terrain.Patches()) {
        EXPECT_EQ(patch->bounds.min.y, 0.0f);
        EXPECT_EQ(patch->bounds.max.y, 0.0f);
        for (const TerrainVertex& v : VerticesOf(*patch))
            ASSERT_EQ(v.normal, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    }
}

TEST(Patches, ProgressIsReportedOncePerPatchRowBeforeTheRow)
{
    DevicePtr device = MakeNullDevice();
    auto map = MakeFlatMap(256, 256);
    ProgressCapture progress;
    Terrain terrain;
    CutTerrain(terrain, device.get(), map.get(), D3DXVECTOR3(0.0f, 1.0f, 0.0f), 10);
    const std::vector<float> fractions = progress.FractionsOf("Creating patches");
    ASSERT_EQ(fractions.size(), 10u);
    // The fractions are 0.0, 0.1 and so on up to 0.9. They count rows already finished, so 1.0 is
    // not reported.
    for (int j = 0; j < 10; ++j)
        EXPECT_EQ(fractions[static_cast<size_t>(j)], static_cast<float>(j) / 10.0f);
    // The total equals the number under this label, so the cut reports nothing under another one.
    EXPECT_EQ(progress.reports.size(), 10u);
}

TEST(Patches, MapsTooSmallForTheGridAreRefusedWithAnError)
{
    struct Case {
        int width, depth, patchesPerSide;
        bool built;
    };
    // A patch needs at least one cell each way: 11 points give 10 cells, enough for 10 patches,
    // while 10 points give only 9. Either side being short is enough for refusal, as is a patch
    // count of zero or less.
    const Case cases[] = {
        {11, 11, 10, true},  {10, 11, 10, false}, {11, 10, 10, false}, {1, 1, 1, false},
        {2, 2, 1, true},     {64, 64, 0, false},  {64, 64, -3, false},
    };
    DevicePtr device = MakeNullDevice();
    for (const Case& c : cases) {
        auto map = MakeFlatMap(c.width, c.depth);
        // A new capture for each case keeps one case's error from counting for the next.
        LogCapture log;
        Terrain terrain;
        CutTerrain(terrain, device.get(), map.get(), D3DXVECTOR3(0.0f, 1.0f, 0.0f), c.patchesPerSide);
        // The product is used only for built cases; -3 * -3 would otherwise ask for nine patches.
        const size_t expected = c.built ? static_cast<size_t>(c.patchesPerSide * c.patchesPerSide) : 0u;
        EXPECT_EQ(terrain.Patches().size(), expected) << c.width << "x" << c.depth << " n=" << c.patchesPerSide;
        bool errorLogged = false;
        for (const std::string& line : log.Lines())
            errorLogged |= line.find("*****ERROR***** Cannot create terrain patches") != std::string::npos;
        EXPECT_EQ(errorLogged, !c.built);
        for (Patch* patch : terrain.Patches())
            EXPECT_NE(patch->mesh, nullptr);
    }
}

TEST(Patches, AMapWithoutStorageGivesNoPatches)
{
    DevicePtr device = MakeNullDevice();
    HeightMap map(64, 64, 30.0f);
    delete[] map.heights;
    // The map still claims 64 x 64 points. Clearing the pointer makes the absence of heights
    // detectable and leaves no freed address behind.
    map.heights = nullptr;
    Terrain terrain;
    CutTerrain(terrain, device.get(), &map, D3DXVECTOR3(0.0f, 1.0f, 0.0f), 4);
    EXPECT_TRUE(terrain.Patches().empty());
    // Both calculations must return quietly when there are no heights and no patches.
    terrain.CalculateBlendMap();
    terrain.CalculateLightMap();
    EXPECT_EQ(terrain.CalculatedBlendMap(), nullptr);
}

TEST(Patches, BuildMeshRefusesBlocksOutsideTheMapOrWithoutCells)
{
    DevicePtr device = MakeNullDevice();
    auto map = MakeFlatMap(16, 16);
    Terrain terrain;
    // Attaching without cutting lets BuildMesh be tried alone; the terrain's own light direction
    // is passed back unchanged.
    terrain.Attach(device.get(), map.get(), terrain.DirToLight());
    // The end indices are inclusive points, so 15 is the last valid one on a 16-point side and 16
    // is outside. Equal or reversed ends enclose no cell. The last case is the single cell in the
    // far corner.
    const struct {
        int x0, z0, x1, z1;
        bool ok;
    } cases[] = {{0, 0, 15, 15, true}, {0, 0, 16, 15, false}, {-1, 0, 4, 4, false},
                 {3, 3, 3, 8, false},  {5, 5, 4, 9, false},   {14, 14, 15, 15, true}};
    for (const auto& c : cases) {
        Patch patch;
        const HRESULT hr = patch.BuildMesh(&terrain, c.x0, c.z0, c.x1, c.z1, 0);
        EXPECT_EQ(SUCCEEDED(hr), c.ok) << c.x0 << "," << c.z0 << "," << c.x1 << "," << c.z1;
        EXPECT_EQ(patch.mesh != nullptr, c.ok);
    }
}

TEST(Patches, AnEmptyPatchHasNoMeshAndAnInvertedBox)
{
    Patch patch;
    EXPECT_EQ(patch.mesh, nullptr);
    EXPECT_EQ(patch.device, nullptr);
    // With its minimum above its maximum the box contains no point.
    EXPECT_EQ(patch.bounds.min, D3DXVECTOR3(10000.0f, 10000.0f, 10000.0f));
    EXPECT_EQ(patch.bounds.max, D3DXVECTOR3(-10000.0f, -10000.0f, -10000.0f));
    // Drawing without a mesh and releasing twice must both do nothing.
    patch.Draw();
    patch.ReleaseMesh();
    patch.ReleaseMesh();
    EXPECT_EQ(patch.mesh, nullptr);
}

TEST(Terrain, ConstructionAndDestructionLogAndReleaseTwiceIsHarmless)
{
    // Declared outside the inner block so that it is still listening when the terrain is
    // destroyed.
    LogCapture log;
    {
        DevicePtr device = MakeNullDevice();
        auto map = MakeFlatMap(32, 32);
        Terrain terrain;
        EXPECT_TRUE(terrain.Patches().empty());
        EXPECT_EQ(terrain.Effect(), nullptr);
        EXPECT_EQ(terrain.LightMap(), nullptr);
        EXPECT_EQ(terrain.CalculatedBlendMap(), nullptr);
        EXPECT_EQ(terrain.VerticesDrawn() + terrain.TrianglesDrawn() + terrain.PatchesDrawn(), 0);
        CutTerrain(terrain, device.get(), map.get(), D3DXVECTOR3(0.0f, 1.0f, 0.0f), 2);
        terrain.CalculateLightMap();
        terrain.Release();
        EXPECT_TRUE(terrain.Patches().empty());
        EXPECT_EQ(terrain.LightMap(), nullptr);
        // The second call finds everything already gone, and the destructor then runs on the same
        // emptied terrain.
        terrain.Release();
    }
    const auto constructed = log.LinesWithMessage("DEBUG:  Terrain constructor Called.");
    const auto destroyed = log.LinesWithMessage("DEBUG: Terrain destructor Called.");
    ASSERT_EQ(constructed.size(), 1u);
    ASSERT_EQ(destroyed.size(), 1u);
    // rfind from position 0 can match only at the start, so this tests the line's prefix.
    EXPECT_EQ(constructed[0].rfind(".\\Terrain [", 0), 0u);
    EXPECT_EQ(destroyed[0].rfind(".\\Terrain [", 0), 0u);
}
