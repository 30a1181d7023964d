// The light map's shadow mask as last cast (lit or shadowed per grid point, before smoothing),
// with what it was cast over, so that a cast after an edit need only ask the points whose
// answers can have changed.
//
// Why the others keep their answers: a point's ground is found on the patch under it, and its
// shadow ray meets only patches whose boxes it passes through, all of which lie over the
// patches' own squares of the grid. With the same light and the same patches, a point whose ray
// passes over no square of a patch whose mesh changed since (and does not start on one) asks the
// same questions of the same triangles and boxes as last time, and the answers are the same bits.
#pragma once

#include <optional>
#include <vector>

#include "camera/AABB.h"
#include "platform/gfx/D3DX9.h"
#include "terrain/lightmap/ColumnSpan.h"

class Patch;

// A rectangle of the ground seen from above, in world x and z, empty until it takes a point,
// and how high what stands on it may reach.
struct GroundSquare {
    double x0 = 1e300, z0 = 1e300, x1 = -1e300, z1 = -1e300;
    double top = 1e300;

    void Take(double x, double z)
    {
        x0 = x < x0 ? x : x0, z0 = z < z0 ? z : z0, x1 = x > x1 ? x : x1, z1 = z > z1 ? z : z1;
    }
};

// What a cast after an edit asks: the points whose rays pass over or start on a patch that
// changed, and the patches those rays can meet at all, which lie along the light from the
// changed ones (the others are null, so that the caster neither reads nor weighs them).
struct CastPlan {
    RowSpans columns;  // per row, the columns to cast again
    std::vector<Patch*> patches;
};

class ShadowMaskCache {
public:
    // Nothing when every point must be cast: no mask is kept, or the light, the grid or the
    // patches are not the ones it was cast with.
    std::optional<CastPlan> PlanCast(const std::vector<Patch*>& patches, int width, int height,
                                     const D3DXVECTOR3& dirToLight) const;
    // Writes the kept mask into a surface of the kept size.
    void CopyTo(BYTE* surface, int pitch) const;
    void Keep(const BYTE* surface, int pitch, const std::vector<Patch*>& patches, int width, int height,
              const D3DXVECTOR3& dirToLight);
    void Forget();

private:
    // What a patch was when the mask was cast: its mesh's contents and its place.
    struct PatchState {
        const Patch* patch = nullptr;
        unsigned long long content = 0;
        int x0 = 0, z0 = 0, x1 = 0, z1 = 0;
        AABB bounds;
    };
    static std::optional<PatchState> StateOf(const Patch* patch);
    // The patch's square, with its box and its former box when given; nothing when a box is
    // not finite.
    std::optional<GroundSquare> SquareOf(const PatchState& state, const AABB* formerBounds) const;
    // Per row, the columns whose rays towards the light pass over one of the squares no higher
    // than its top, for rays that start no lower than `lowest`.
    RowSpans StaleColumns(const std::vector<GroundSquare>& changed, double lowest, const D3DXVECTOR3& dirToLight) const;

    std::vector<BYTE> mask;
    int width = 0;
    int height = 0;
    D3DXVECTOR3 light{0.0f, 0.0f, 0.0f};
    std::vector<PatchState> states;
};
