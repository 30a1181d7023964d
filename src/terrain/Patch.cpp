// Meshing one block of the height field: vertices, two triangles per grid cell, one subset,
// normals. Which blocks to build and with which parity is the terrain's business.
#include "terrain/Patch.h"

#include <cstring>

#include "heightfield/HeightMap.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainGrid.h"
#include "terrain/TerrainVertex.h"

namespace {

constexpr D3DCOLOR kOddPatchColor = 0xFFFF0000;   // opaque red
constexpr D3DCOLOR kEvenPatchColor = 0xFF0000FF;  // opaque blue

// The last row and column are included, so they must lie below the map's size: on a map 513 wide,
// x1 may be 512 at most. Equal corners are refused too, as they enclose no cell.
bool BoundsFitMap(const HeightMap* map, int x0, int z0, int x1, int z1)
{
    return map && map->heights && x0 >= 0 && z0 >= 0 && x1 > x0 && z1 > z0 && x1 < map->width &&
           z1 < map->height;
}

}  // namespace

Patch::Patch() : device(nullptr), mesh(nullptr), x0(0), z0(0), x1(0), z1(0) {}

Patch::~Patch()
{
    ReleaseMesh();
}

// Checks the block, creates the mesh, then fills vertices, indices and attributes in turn before
// computing the normals. The corners are stored before the checks, so they are set even when the
// call is refused and no mesh is made.
HRESULT Patch::BuildMesh(Terrain* terrain, int firstX, int firstZ, int lastX, int lastZ, int parityIndex)
{
    if (!terrain)
        return D3DERR_INVALIDCALL;
    device = terrain->Device();
    x0 = firstX;
    z0 = firstZ;
    x1 = lastX;
    z1 = lastZ;

    const HeightMap* map = terrain->Heights();
    // A block outside the map would read past the heights; one with no cells has no triangles.
    if (!BoundsFitMap(map, x0, z0, x1, z1))
        return D3DERR_INVALIDCALL;
    const int cols = x1 - x0;
    const int rows = z1 - z0;
    // Points are one more than cells each way: 255 by 255 cells give 65,536 vertices, which just
    // fits, while 256 by 256 give 66,049 and are refused.
    const long long vertexCount = static_cast<long long>(cols + 1) * (rows + 1);
    if (vertexCount > kMaxPatchVertices)
        return D3DERR_INVALIDCALL;
    const DWORD numFaces = static_cast<DWORD>(2 * cols * rows);
    const DWORD numVertices = static_cast<DWORD>(vertexCount);

    // Without the 32-bit option the mesh has 16-bit indices, which the WORD writes below rely on.
    const HRESULT created = D3DXCreateMeshFVF(numFaces, numVertices, D3DXMESH_DYNAMIC, TerrainVertex::FVF, device, &mesh);
    if (FAILED(created)) {
        mesh = nullptr;
        return created;
    }

    const int width = map->width;
    const int height = map->height;
    const D3DCOLOR color = (parityIndex % 2 != 0) ? kOddPatchColor : kEvenPatchColor;

    void* vertexData = nullptr;
    if (SUCCEEDED(mesh->LockVertexBuffer(0, &vertexData)) && vertexData) {
        auto* vertices = static_cast<TerrainVertex*>(vertexData);
        for (int z = z0; z <= z1; ++z) {
            for (int x = x0; x <= x1; ++x) {
                // Vertices lie row by row from the block's own corner, while the heights are read
                // by their place in the whole map.
                TerrainVertex& vertex = vertices[(z - z0) * (cols + 1) + (x - x0)];
                vertex.position = D3DXVECTOR3(GridToWorld(x, width), map->heights[z * width + x], GridToWorld(z, height));
                vertex.normal = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
                vertex.diffuse = color;
                // Texture coordinates are taken over the whole map, not the block, so neighbouring
                // patches agree along their shared edge.
                vertex.terrainUV = D3DXVECTOR2(static_cast<float>(x) / width, static_cast<float>(z) / height);
                vertex.detailUV =
                    D3DXVECTOR2(kGroundRepeats * static_cast<float>(x) / width,
                                kGroundRepeats * static_cast<float>(z) / height);
                bounds.Grow(vertex.position);
            }
        }
        mesh->UnlockVertexBuffer();
    }

    void* indexData = nullptr;
    if (SUCCEEDED(mesh->LockIndexBuffer(0, &indexData)) && indexData) {
        auto* indices = static_cast<WORD*>(indexData);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                // With 2 columns of cells a row has 3 vertices, so the cell at row 1, column 0 has
                // a = 3 and b = 6, giving the triangles 3, 6, 4 and 6, 7, 4.
                const WORD a = static_cast<WORD>(r * (cols + 1) + c);
                const WORD b = static_cast<WORD>(a + cols + 1);
                // Both triangles share the diagonal from b to a + 1 and turn the same way;
                // reversing one would flip its normal and have it culled apart from the other.
                const WORD cell[6] = {a, b, static_cast<WORD>(a + 1), b, static_cast<WORD>(b + 1),
                                      static_cast<WORD>(a + 1)};
                std::memcpy(indices, cell, sizeof(cell));
                indices += 6;
            }
        }
        mesh->UnlockIndexBuffer();
    }

    DWORD* attributes = nullptr;
    if (SUCCEEDED(mesh->LockAttributeBuffer(0, &attributes)) && attributes) {
        // Every face goes into subset 0, the one Draw asks for.
        std::memset(attributes, 0, sizeof(DWORD) * numFaces);
        mesh->UnlockAttributeBuffer();
    }

    // Has to come after the vertices and indices are written, as it works from both; it replaces
    // the zero normals set above.
    D3DXComputeNormals(mesh, nullptr);
    return created;
}

void Patch::ReleaseMesh()
{
    lod.Release();
    SafeRelease(mesh);
}

void Patch::Draw()
{
    if (mesh)
        mesh->DrawSubset(0);
}

PatchDrawCounts Patch::DrawAtLevel(int level, const EdgeLevels& edgeLevels)
{
    if (!mesh)
        return {};
    // The level is drawn from the full mesh's vertices, so only the cell counts are needed, not
    // the block's place in the map.
    return lod.Draw(device, mesh, x1 - x0, z1 - z0, level, edgeLevels);
}
