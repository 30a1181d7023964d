// Tuning and small sums shared by the light map's shadow caster files. Internal to the caster.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "platform/gfx/D3DX9.h"

namespace shadow_caster {

inline constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Rays visit the cells they pass within this many grid steps of. The error reach of a grid face
// grows with the map's extent and, seen from above, with how nearly a face lies along the light;
// with this slack nearly every face of a 2048 x 2048 map, the roughest the lab makes included,
// stays within its own cell. A slack half as wide sends a tenth of the roughest map's faces to
// the bins (over 300 MB of them) and saves the demo's map little.
inline constexpr double kWalkSlack = 1.0 / 4.0;
// Triangles are binned into the cells within their error reach less this, so half the walk's
// slack is left over for the walk's own rounding.
inline constexpr double kBinSlack = kWalkSlack / 2.0;
// A triangle whose error reach seen from above exceeds this is not binned (it would fill many
// cells) but filed across the light (see EveryRayTriangles.cpp).
inline constexpr double kMaxBinReach = 1.0;
// For the vertical downward rays an error reach up to this is worked out exactly; a triangle
// whose reach exceeds kMaxDownReach is tested by every downward ray on its patch.
inline constexpr double kDownEnough = 1.0 / 16.0;
inline constexpr double kMaxDownReach = 4.0;
// Cells per side of the blocks that let a ray skip the ground far below it.
inline constexpr int kBlockSize = 8;
// A caster keeps its arrays for the next light map (see ShadowCasterBuffers.h) up to this many
// cells, about 150 MB of them. A larger map is cast again only when its sun or terrain changes,
// so there the arrays would hold hundreds of megabytes for nothing: that caster lets each array
// go as soon as its step is done and keeps none.
inline constexpr size_t kMaxCellsKept = 1536 * 1536;
// Rays from grid points first go through a list of the cells near them, this many grid steps
// long along the ray's dominant horizontal axis: near its start a ray is seldom above the
// ground's blocks, and a list costs less than walking them.
inline constexpr double kNearSteps = 16.0;
// Cells per side of the squares the near list is cut into.
inline constexpr int kChunkBox = 2;
// Cells a near list can reach from its grid point, on each axis.
inline constexpr int kNearReach = static_cast<int>(kNearSteps) + 1;
// Width of the frame of empty cells around the framed tops.
inline constexpr int kFrame = kNearReach + kChunkBox;
// Bins keep cell indices in 16 bits; wider grids go without them.
inline constexpr int kMaxCells = 65535;
// Rows of cells or grid points in one piece of the set-up work shared out over threads: enough
// to outweigh handing it out, few enough that every thread gets some on the demo's map.
inline constexpr int kSetupBandRows = 32;
// A downward ray's triangle test decides hit or miss from the corners' x and z alone, whatever
// their heights, as long as no sum of the test overflows: see DownwardHitIgnoresHeights. These
// bound the coordinates for which that holds, with room to spare (2^20 and 2^100 keep every
// product of the test below 2^125).
inline constexpr double kMaxFlatAcross = 0x1p20;
inline constexpr double kMaxFlatHeight = 0x1p100;
// The grid that files the every-ray triangles across the light has cells about this wide, at
// most kMaxAcrossCells a side, and its lists hold about kAcrossEntriesPerTriangle entries a
// triangle (or kMinAcrossEntries in all) before it is made coarser.
inline constexpr double kAcrossCellSize = 2.0;
inline constexpr int kMaxAcrossCells = 2048;
inline constexpr size_t kAcrossEntriesPerTriangle = 256;
inline constexpr size_t kMinAcrossEntries = 1 << 20;
// Squared clearances are compared with a thousandth to spare for the rounding of the sums.
inline constexpr double kClearanceSpare = 1.001;

struct Vec {
    double x, y, z;
};

inline Vec ToVec(const D3DXVECTOR3& v)
{
    return {v.x, v.y, v.z};
}
inline Vec Sub(const Vec& a, const Vec& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec Cross(const Vec& a, const Vec& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Dot(const Vec& a, const Vec& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline bool IsFinite(const D3DXVECTOR3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Whether a downward ray from a grid point (x and z within kMaxFlatAcross, start height
// kDownRayStartHeight) is reported to meet a triangle with this corner only as it would be with
// the corner's height set to 0: hit or miss depends on x and z alone. Why: with the direction
// (0, -1, 0) the test's pvec = dir x e2 is (-e2.z - 0 * e2.y, 0 * e2.x - 0 * e2.z, 0 * e2.y + e2.x),
// so its y is a zero and its x and z are e2's own; det = e1 . pvec then adds e1.y * 0, u adds
// tvec.y * 0, and v = dir . qvec reads qvec.y = tvec.z e1.x - tvec.x e1.z plus zeros times qvec's
// x and z. A zero term changes no sum but for the sign of a zero result, and no comparison of the
// test tells +0 from -0 (a det of either is a miss). Heights only ever meet a zero, which stays a
// zero while every product is finite: below these bounds none passes 2^125.
inline bool DownwardHitIgnoresHeight(const D3DXVECTOR3& corner)
{
    return std::fabs(double(corner.x)) <= kMaxFlatAcross && std::fabs(double(corner.z)) <= kMaxFlatAcross &&
           std::fabs(double(corner.y)) <= kMaxFlatHeight;
}

// floor(value) clamped to [low, high]; NaN gives low. Without the library's floor, which is a
// call on the baseline instruction set.
inline int ClampedFloor(double value, int low, int high)
{
    if (!(value >= low))
        return low;
    if (value >= high)
        return high;
    const int truncated = static_cast<int>(value);
    return truncated > value ? truncated - 1 : truncated;
}

// ceil(value) clamped to [low, high]; NaN gives low.
inline int ClampedCeil(double value, int low, int high)
{
    if (!(value > low))
        return low;
    if (value >= high)
        return high;
    const int truncated = static_cast<int>(value);
    return truncated < value ? truncated + 1 : truncated;
}


// A float at or above a finite value, a few float steps above it (near zero, up to the smallest
// normal float): the value is raised by a little more than a float step before it is rounded to
// the nearest float, so the rounding cannot land below it. No branch, as it runs for every face.
inline float RoundedUp(double value)
{
    return static_cast<float>(value + std::fabs(value) * 0x1p-22 + 0x1p-126);
}

}  // namespace shadow_caster
