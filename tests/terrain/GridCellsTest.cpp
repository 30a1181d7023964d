// Which patch meshes the light map may read as grid cells: the terrain's own cut is taken, with
// each cell's corner heights as its mesh holds them; any other mesh, and a second patch over the
// same cells, is left to the general path.
#include <gtest/gtest.h>

#include <vector>

#include "TerrainTestSupport.h"
#include "terrain/lightmap/GridCells.h"
#include "terrain/Patch.h"
#include "threads/ThreadPool.h"

using namespace terrain_test;

namespace {

// Locks every patch mesh for reading while it lives, as the light map does.
class LockedViews {
public:
    // Takes a copy of the list, so the destructor unlocks the same patches; the patches themselves
    // must outlive this object. Views keep the list's order, which makes a view's index the
    // patch's index in GridCells. A patch listed twice is locked twice and unlocked twice.
    explicit LockedViews(const std::vector<Patch*>& patches) : patches(patches)
    {
        for (const Patch* patch : patches) {
            GridCells::MeshView view;
            view.x0 = patch->x0, view.z0 = patch->z0, view.x1 = patch->x1, view.z1 = patch->z1;
            void* vertices = nullptr;
            void* indices = nullptr;
            patch->mesh->LockVertexBuffer(D3DLOCK_READONLY, &vertices);
            patch->mesh->LockIndexBuffer(D3DLOCK_READONLY, &indices);
            view.vertices = static_cast<const BYTE*>(vertices);
            view.indices = indices;
            view.stride = patch->mesh->GetNumBytesPerVertex();
            view.numVertices = patch->mesh->GetNumVertices();
            view.numFaces = patch->mesh->GetNumFaces();
            views.push_back(view);
        }
    }
    // The vertex and index pointers in views hold until here, so a GridCells build must finish
    // while this object lives.
    ~LockedViews()
    {
        for (const Patch* patch : patches) {
            patch->mesh->UnlockIndexBuffer();
            patch->mesh->UnlockVertexBuffer();
        }
    }

    std::vector<Patch*> patches;
    std::vector<GridCells::MeshView> views;
};

float Height(const HeightMap& map, int x, int z)
{
    return map.heights[static_cast<size_t>(z) * map.width + x];
}

}  // namespace

TEST(GridCells, TakesTheTerrainsOwnCutWithTheMeshesHeights)
{
    DevicePtr device = MakeNullDevice();
    // The heights are multiples of a quarter, which floats hold exactly, so the test can compare
    // with EXPECT_EQ: (3, 2) gives 1.5 + 1 = 2.5. They bend along z, and the sides differ, so
    // mixing up x and z shows.
    auto map = MakeHeightMap(13, 11, [](int x, int z) { return 0.5f * x + 0.25f * z * z; });
    Terrain terrain;
    CutTerrain(terrain, device.get(), map.get(), D3DXVECTOR3(0.0f, 1.0f, 0.0f), 3);
    LockedViews locked(terrain.Patches());
    GridCells grid;
    ThreadPool pool(2);
    grid.Build(locked.views, 13, 11, pool);

    ASSERT_EQ(grid.cellsX, 12);
    ASSERT_EQ(grid.cellsZ, 10);
    for (size_t p = 0; p < terrain.Patches().size(); ++p)
        EXPECT_TRUE(grid.IsGridPatch(p)) << "patch " << p;
    for (int j = 0; j < grid.cellsZ; ++j) {
        for (int i = 0; i < grid.cellsX; ++i) {
            const size_t cell = static_cast<size_t>(j) * grid.cellsX + i;
            const Patch* owner = terrain.Patches()[static_cast<size_t>(grid.patch[cell])];
            // A patch's far bounds are exclusive for cells, so a cell next to a shared edge has
            // one owner.
            EXPECT_TRUE(owner->x0 <= i && i < owner->x1 && owner->z0 <= j && j < owner->z1) << i << "," << j;
            const GridCells::CornerHeights corners = grid.CornersAt(i, j);
            EXPECT_EQ(corners.h00, Height(*map, i, j));
            // In the corner names the first digit steps along x and the second along z, so h01 is
            // (i, j + 1).
            EXPECT_EQ(corners.h01, Height(*map, i, j + 1));
            EXPECT_EQ(corners.h10, Height(*map, i + 1, j));
            EXPECT_EQ(corners.h11, Height(*map, i + 1, j + 1));
        }
    }
    EXPECT_TRUE(grid.SharesPointHeights()) << "the patches agree on every point they share";
    // Grid points lie one unit apart and are centred by half the point count: 0 - 13 / 2 = -6.5
    // and 10 - 11 / 2 = 4.5.
    EXPECT_EQ(grid.columnX[0], -6.5f);
    EXPECT_EQ(grid.rowZ[10], 4.5f);
}

TEST(GridCells, LeavesOtherMeshesAndSecondClaimsOut)
{
    DevicePtr device = MakeNullDevice();
    auto map = MakeHeightMap(9, 9, [](int x, int z) { return float(x * z); });
    Terrain terrain;
    CutTerrain(terrain, device.get(), map.get(), D3DXVECTOR3(0.0f, 1.0f, 0.0f), 2);
    ASSERT_EQ(terrain.Patches().size(), 4u);
    {
        // Patch 1's first face in the other winding; patch 2's first corner off its grid point.
        void* data = nullptr;
        terrain.Patches()[1]->mesh->LockIndexBuffer(0, &data);
        // Swapping two corners turns the winding round while the triangle still covers the same
        // ground.
        std::swap(static_cast<WORD*>(data)[1], static_cast<WORD*>(data)[2]);
        terrain.Patches()[1]->mesh->UnlockIndexBuffer();
        terrain.Patches()[2]->mesh->LockVertexBuffer(0, &data);
        static_cast<D3DXVECTOR3*>(data)->x += 0.125f;
        terrain.Patches()[2]->mesh->UnlockVertexBuffer();
    }
    std::vector<Patch*> withSecondClaim = terrain.Patches();
    // Patch 3 is listed again as entry 4 with the same cells; the first claim is expected to win.
    withSecondClaim.push_back(terrain.Patches()[3]);
    LockedViews locked(withSecondClaim);
    GridCells grid;
    ThreadPool pool(2);
    grid.Build(locked.views, 9, 9, pool);

    EXPECT_TRUE(grid.IsGridPatch(0));
    EXPECT_FALSE(grid.IsGridPatch(1));
    EXPECT_FALSE(grid.IsGridPatch(2));
    EXPECT_TRUE(grid.IsGridPatch(3));
    EXPECT_FALSE(grid.IsGridPatch(4));
    // Cells of a refused patch are to stay unowned, marked -1; the patch's first cell stands for
    // the rest.
    for (const Patch* patch : {terrain.Patches()[1], terrain.Patches()[2]})
        EXPECT_EQ(grid.patch[static_cast<size_t>(patch->z0) * grid.cellsX + patch->x0], -1);
}

TEST(GridCells, PatchesThatDifferOnASharedPointKeepTheirOwnHeights)
{
    DevicePtr device = MakeNullDevice();
    auto map = MakeHeightMap(9, 9, [](int x, int z) { return float(x + 2 * z); });
    Terrain terrain;
    CutTerrain(terrain, device.get(), map.get(), D3DXVECTOR3(0.0f, 1.0f, 0.0f), 2);
    // A patch and its neighbour along x; the neighbour's first vertex, on their shared edge, raised.
    const Patch* left = nullptr;
    Patch* right = nullptr;
    // Looks for a pair where b begins at the column where a ends, in the same row of patches; both
    // pointers are set together, so checking right covers left.
    for (Patch* a : terrain.Patches())
        for (Patch* b : terrain.Patches())
            if (b->x0 == a->x1 && b->z0 == a->z0)
                left = a, right = b;
    ASSERT_NE(right, nullptr);
    void* data = nullptr;
    right->mesh->LockVertexBuffer(0, &data);
    // Raising y keeps the vertex over its grid point, so the patch still counts as a grid patch,
    // unlike the sideways shift in the test above.
    static_cast<D3DXVECTOR3*>(data)->y += 5.0f;
    right->mesh->UnlockVertexBuffer();

    LockedViews locked(terrain.Patches());
    GridCells grid;
    ThreadPool pool(2);
    grid.Build(locked.views, 9, 9, pool);

    for (size_t p = 0; p < terrain.Patches().size(); ++p)
        EXPECT_TRUE(grid.IsGridPatch(p)) << "patch " << p;
    EXPECT_FALSE(grid.SharesPointHeights());
    const int edge = right->x0, row = right->z0;
    // One grid point seen from both sides: with the edge at column 4, it is h10 of cell 3, from
    // the left mesh, and h00 of cell 4, from the raised right mesh.
    EXPECT_EQ(grid.CornersAt(edge - 1, row).h10, Height(*map, edge, row)) << "the left patch's own corner";
    EXPECT_EQ(grid.CornersAt(edge, row).h00, Height(*map, edge, row) + 5.0f) << "the right patch's own corner";
    EXPECT_EQ(grid.CornersAt(edge, row).h11, Height(*map, edge + 1, row + 1));
    EXPECT_EQ(left->x1, edge);
}
