// Keeping a patch's coarser index list in step with the level asked for, and drawing it.
#include "terrain/PatchLodBuffer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "diagnostics/Logger.h"

namespace {

bool HasCoarserEdge(int level, const EdgeLevels& edgeLevels)
{
    // Strictly greater: an edge at the patch's own level or finer needs no special ring, since
    // each edge is taken at the coarser of the two levels.
    return std::any_of(edgeLevels.begin(), edgeLevels.end(), [level](int edge) { return edge > level; });
}

int DistinctVertices(const std::vector<WORD>& list)
{
    // Sorts a copy because std::unique drops only neighbouring repeats, and the caller's triangle
    // order must stay. A list 0, 2, 1, 1, 2, 3 sorts to 0, 1, 1, 2, 2, 3 and counts 4.
    std::vector<WORD> sorted(list);
    std::sort(sorted.begin(), sorted.end());
    return static_cast<int>(std::unique(sorted.begin(), sorted.end()) - sorted.begin());
}

// Levels coarser than a patch's coarsest draw it the same; folding them keeps a patch from
// making its list again when only such levels change.
EdgeLevels Clamped(const EdgeLevels& edgeLevels, int level, int maxLevel)
{
    EdgeLevels clamped{};
    // Finer neighbours fold up to the patch's own level too: at level 1 with maxLevel 3, edges 0,
    // 1, 2, 5 become 1, 1, 2, 3.
    for (size_t k = 0; k < clamped.size(); ++k)
        clamped[k] = std::clamp(edgeLevels[k], level, maxLevel);
    return clamped;
}

}  // namespace

PatchLodBuffer::~PatchLodBuffer()
{
    Release();
}

void PatchLodBuffer::Release()
{
    SafeRelease(indices);
    capacity = 0;
    // No clamped level equals -1, so the next Draw that needs the list builds it again.
    builtLevel = -1;
}

bool PatchLodBuffer::Rebuild(IDirect3DDevice9* device, int cols, int rows, int level, const EdgeLevels& edgeLevels)
{
    const std::vector<WORD> list = PatchLodIndices(cols, rows, level, edgeLevels);
    const UINT count = static_cast<UINT>(list.size());
    // The buffer only grows; a shorter list overwrites the front of the existing one.
    if (count > capacity) {
        SafeRelease(indices);
        capacity = 0;
        // Direct3D 9 cannot reset a device while default-pool buffers remain, so Release must come
        // before a reset.
        if (!device || FAILED(device->CreateIndexBuffer(count * sizeof(WORD), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                                        D3DPOOL_DEFAULT, &indices, nullptr))) {
            indices = nullptr;
            LOG_ERROR("Failed to create a patch's level-of-detail index buffer; the patch is drawn in full.");
            return false;
        }
        capacity = count;
    }
    void* data = nullptr;
    if (FAILED(indices->Lock(0, 0, &data, 0)) || !data)
        return false;
    std::memcpy(data, list.data(), list.size() * sizeof(WORD));
    indices->Unlock();
    builtLevel = level;
    builtEdges = edgeLevels;
    built.triangles = static_cast<int>(count / 3);
    built.vertices = DistinctVertices(list);
    return true;
}

PatchDrawCounts PatchLodBuffer::Draw(IDirect3DDevice9* device, ID3DXMesh* mesh, int cols, int rows, int level, const EdgeLevels& edgeLevels)
{
    PatchDrawCounts whole{static_cast<int>(mesh->GetNumFaces()), static_cast<int>(mesh->GetNumVertices())};
    const int maxLevel = PatchMaxLevel(cols, rows);
    const int drawnLevel = std::clamp(level, 0, maxLevel);
    const EdgeLevels edges = Clamped(edgeLevels, drawnLevel, maxLevel);
    if (drawnLevel == 0 && !HasCoarserEdge(0, edges)) {
        mesh->DrawSubset(0);
        return whole;
    }
    // Both sides hold clamped values, so requests differing only beyond maxLevel reuse the list.
    const bool current = drawnLevel == builtLevel && edges == builtEdges;
    if (!current && !Rebuild(device, cols, rows, drawnLevel, edges)) {
        mesh->DrawSubset(0);
        return whole;
    }
    // The count comes from the built list, not from capacity, as indices past its end may be left
    // from a longer one.
    DrawMeshIndexed(mesh, indices, 0, static_cast<UINT>(built.triangles));
    return built;
}
