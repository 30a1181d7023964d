// Casts the light map's rays without testing every triangle of every patch, yet with the very
// answers of doing so: each ray is tested, through the platform's single triangle test, against
// a superset of the triangles it could possibly hit.
//
// Why the superset is safe: a triangle test that reports a hit puts the ray within a small
// distance of the triangle, unless the ray runs nearly parallel to the triangle's plane (then
// rounding can say anything). Triangles are binned by grid cell; a ray is tested against the
// cells its path passes within kHitSlack of (and only while it is not above them by more), and
// against every triangle too close to parallel for that bound to hold. A patch's triangles count
// only when the patch's box probe accepts the ray, exactly as a patch-by-patch walk would do.
#pragma once

#include <functional>
#include <vector>

#include "camera/AABB.h"
#include "platform/gfx/D3DX9.h"

class Patch;

class ShadowCaster {
public:
    // Reads the patches' meshes and boxes once; they must not change while the caster is used.
    ShadowCaster(const std::vector<Patch*>& patches, int width, int height, const D3DXVECTOR3& dirToLight);

    // Nearest hit of the downward ray at grid point (x, z) on the patch under that point, or -1
    // when no patch lies under it or the ray misses.
    float GroundDistance(int x, int z) const;
    // Whether a ray from `origin` towards the light meets any patch.
    bool IsBlocked(const D3DXVECTOR3& origin);
    bool IsShadowed(int x, int z);

private:
    struct Triangle {
        D3DXVECTOR3 p0, p1, p2;
    };
    struct BinnedTriangle {
        Triangle triangle;
        int patch;
    };

    static void ReadPatchTriangles(ID3DXMesh* mesh, std::vector<Triangle>& out);
    void BinTriangles(const std::vector<std::vector<Triangle>>& perPatch);
    void MapPatchesToGridPoints(const std::vector<Patch*>& patches);
    bool BoxAccepts(int patch, const D3DXVECTOR3& origin);
    bool CellBlocks(int cell, const D3DXVECTOR3& origin);
    bool WalkBlocks(const D3DXVECTOR3& origin);
    bool BlockedByEveryPatch(const D3DXVECTOR3& origin) const;

    int width;
    int height;
    int cellsX;
    int cellsZ;
    D3DXVECTOR3 direction;
    std::vector<AABB> bounds;           // per patch
    std::vector<ID3DXMesh*> meshes;     // per patch, not owned
    std::vector<int> patchUnder;        // per grid point; -1 outside every patch's cells
    std::vector<int> cellStart;         // cell c's triangles: [cellStart[c], cellStart[c + 1])
    std::vector<BinnedTriangle> cellTriangles;
    std::vector<float> cellHighest;     // highest vertex of each cell's triangles
    double highest;                     // highest binned vertex
    std::vector<std::vector<Triangle>> alwaysDown;    // per patch: tested by every downward ray
    std::vector<std::vector<Triangle>> alwaysShadow;  // per patch: tested by every shadow ray
    std::vector<unsigned> probeStamp;   // per patch: the ray its cached probe answer belongs to
    std::vector<char> probeAnswer;
    unsigned rayStamp;
};

// The ray pass of the light map: on a surface already set to lit, writes the shadowed value for
// every shadowed grid point. beforeRow(r) runs before row r is computed.
void CastLightMapRays(const std::vector<Patch*>& patches, int width, int height, const D3DXVECTOR3& dirToLight,
                      BYTE* surface, int pitch, const std::function<void(int row)>& beforeRow);
