// Only the height of a vertex changes; its place in the grid, colour and texture coordinates
// do not. The normals are computed over the whole patch, as the cutting does, since a patch's
// normals come from its own triangles only.
#include "editor/PatchRefresh.h"

#include "heightfield/HeightMap.h"
#include "terrain/Patch.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainVertex.h"

namespace {

bool Overlaps(const Patch& patch, const GridRect& points)
{
    return patch.x0 <= points.x1 && points.x0 <= patch.x1 && patch.z0 <= points.z1 && points.z0 <= patch.z1;
}

bool Refresh(Patch& patch, const HeightMap& map)
{
    ID3DXMesh* mesh = patch.mesh;
    const int columns = patch.x1 - patch.x0 + 1;
    const long long expected = static_cast<long long>(columns) * (patch.z1 - patch.z0 + 1);
    if (!mesh || static_cast<long long>(mesh->GetNumVertices()) != expected || patch.x1 >= map.width ||
        patch.z1 >= map.height)
        return false;
    void* data = nullptr;
    if (FAILED(mesh->LockVertexBuffer(0, &data)) || !data)
        return false;
    auto* vertices = static_cast<TerrainVertex*>(data);
    AABB bounds;
    for (int z = patch.z0; z <= patch.z1; ++z) {
        const float* row = map.heights + static_cast<size_t>(z) * map.width;
        TerrainVertex* out = vertices + static_cast<size_t>(z - patch.z0) * columns;
        for (int x = patch.x0; x <= patch.x1; ++x, ++out) {
            out->position.y = row[x];
            bounds.Grow(out->position);
        }
    }
    mesh->UnlockVertexBuffer();
    D3DXComputeNormals(mesh, nullptr);
    patch.bounds = bounds;
    return true;
}

}  // namespace

int RefreshPatches(Terrain& terrain, const GridRect& points)
{
    const HeightMap* map = terrain.Heights();
    if (points.Empty() || !map || !map->heights)
        return 0;
    int refreshed = 0;
    for (Patch* patch : terrain.Patches())
        if (patch && Overlaps(*patch, points) && Refresh(*patch, *map))
            ++refreshed;
    return refreshed;
}
