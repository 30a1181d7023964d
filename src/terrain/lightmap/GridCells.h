// The cells of the patches whose meshes are cut from the height grid the way the terrain cuts
// them: a vertex on every grid point of the patch's block, row by row, and two faces per cell in
// the terrain's index order. A cell's two triangles then follow from its four corner heights, so
// the light map reads those instead of going through index and vertex buffers face by face.
//
// Cell (i, j) spans grid points i .. i + 1 and j .. j + 1. Its faces, corners in mesh order:
//   first:  (i, j), (i, j + 1), (i + 1, j)
//   second: (i, j + 1), (i + 1, j + 1), (i + 1, j)
// Any other mesh, and any patch whose cells another grid patch already holds, is left out.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/gfx/D3DX9.h"

class ThreadPool;

class GridCells {
public:
    // A patch mesh locked for reading; vertices null when it could not be.
    struct MeshView {
        int x0 = 0, z0 = 0, x1 = 0, z1 = 0;
        const BYTE* vertices = nullptr;
        const void* indices = nullptr;
        DWORD stride = 0;
        DWORD numVertices = 0;
        DWORD numFaces = 0;
        bool wideIndices = false;
    };

    // Every per-cell column ends with this many spare entries, so four cells can be read from
    // any cell on.
    static constexpr int kPadding = 4;
    // Patches numbered beyond this are never grid patches, so a cell's patch fits 16 bits.
    static constexpr size_t kMaxGridPatch = 32767;

    // Reads the patches' cuts, several at once on `pool` when that cannot change which are taken.
    void Build(const std::vector<MeshView>& patches, int width, int height, ThreadPool& pool);

    bool IsGridPatch(size_t patch) const { return patch < gridPatch.size() && gridPatch[patch]; }

    int cellsX = 0;
    int cellsZ = 0;
    // A cell's corner heights as its patch's mesh has them: hXZ at grid point (i + X, j + Z).
    struct CornerHeights {
        float h00, h01, h10, h11;
    };
    // Those of cell (i, j), held by a grid patch (any other cell's are meaningless); cells up to
    // kPadding past the last can be asked too.
    CornerHeights CornersAt(int i, int j) const
    {
        if (!cellCorners.empty())
            return cellCorners[static_cast<size_t>(j) * static_cast<size_t>(cellsX) + static_cast<size_t>(i)];
        const size_t pointsX = static_cast<size_t>(cellsX) + 1;
        const float* below = &pointHeights[static_cast<size_t>(j) * pointsX + static_cast<size_t>(i)];
        const float* above = below + pointsX;
        return {below[0], above[0], below[1], above[1]};
    }
    // True when the cells share one height per grid point, as they do whenever the grid patches
    // agree on the points they share (the terrain's own cut always does).
    bool SharesPointHeights() const { return cellCorners.empty(); }
    // Per cell, row by row: the grid patch holding it or -1.
    std::vector<int> patch;
    // World x of grid column i and z of grid row j, as the meshes place them.
    std::vector<float> columnX, rowZ;
    // The box of the grid patches' vertices, their finite heights only; inverted with none.
    D3DXVECTOR3 low, high;

private:
    bool HasGridShape(const MeshView& view) const;
    bool ReadCut(const MeshView& view, int height, const std::vector<unsigned char>& expected, float& lowY,
                 float& highY);
    // Takes a patch whose cut was read, with the range of its finite heights.
    void Accept(const MeshView& view, size_t p, float lowY, float highY);
    void ReadCutsInTurn(const std::vector<MeshView>& patches, int height);
    void StoreHeights(const std::vector<MeshView>& patches, ThreadPool& pool);
    // False, having changed nothing, when two grid-shaped patches share a cell.
    bool ReadDisjointCuts(const std::vector<MeshView>& patches, int height, ThreadPool& pool);

    std::vector<char> gridPatch;
    // The grid patches' heights: one per grid point, row by row, or, when two patches differ on
    // a point they share, four per cell.
    std::vector<float> pointHeights;
    std::vector<CornerHeights> cellCorners;
    // The index buffer of the terrain's own cut of a cols x rows block, as bytes.
    struct IndexPattern {
        size_t cols, rows;
        bool wide;
        std::vector<unsigned char> bytes;
    };
    const std::vector<unsigned char>& PatternFor(size_t cols, size_t rows, bool wide);
    const std::vector<unsigned char>& PatternOf(const MeshView& view);
    static size_t Cols(const MeshView& view) { return static_cast<size_t>(view.x1 - view.x0); }
    static size_t Rows(const MeshView& view) { return static_cast<size_t>(view.z1 - view.z0); }

    std::vector<IndexPattern> patterns;
};
