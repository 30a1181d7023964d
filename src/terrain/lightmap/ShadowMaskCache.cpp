#include "terrain/lightmap/ShadowMaskCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/gfx/Mesh.h"
#include "terrain/Patch.h"
#include "terrain/TerrainGrid.h"

namespace {

// Grid steps added round a changed patch's square: far more than any rounding of a box probe
// or a triangle test can reach.
constexpr double kMargin = 2.0;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct Square {
    double x0 = kInfinity, z0 = kInfinity, x1 = -kInfinity, z1 = -kInfinity;

    void Take(double x, double z)
    {
        x0 = std::min(x0, x), z0 = std::min(z0, z), x1 = std::max(x1, x), z1 = std::max(z1, z);
    }
};

struct Range {
    double low = kInfinity, high = -kInfinity;
    bool Empty() const { return !(low <= high); }
};

// The x of the points on the line at `z` whose half-line towards (dx, dz) meets the square.
Range SweptRange(const Square& square, double z, double dx, double dz)
{
    double tFirst = 0.0, tLast = kInfinity;  // where the half-line lies between the square's z
    if (dz == 0.0) {
        if (z < square.z0 || z > square.z1)
            return {};
    } else {
        double t0 = (square.z0 - z) / dz, t1 = (square.z1 - z) / dz;
        if (t0 > t1)
            std::swap(t0, t1);
        tFirst = std::max(t0, 0.0);
        tLast = t1;
        if (tLast < tFirst)
            return {};
    }
    if (dx == 0.0)
        return {square.x0, square.x1};
    if (tLast == kInfinity)
        return dx > 0.0 ? Range{-kInfinity, square.x1 - tFirst * dx} : Range{square.x0 - tFirst * dx, kInfinity};
    const double reachFirst = tFirst * dx, reachLast = tLast * dx;
    return {square.x0 - std::max(reachFirst, reachLast), square.x1 - std::min(reachFirst, reachLast)};
}

bool SameBox(const AABB& a, const AABB& b)
{
    return std::memcmp(&a, &b, sizeof(AABB)) == 0;
}

bool IsFiniteDirection(const D3DXVECTOR3& d)
{
    return std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z);
}

}  // namespace

std::optional<ShadowMaskCache::PatchState> ShadowMaskCache::StateOf(const Patch* patch)
{
    PatchState state;
    state.patch = patch;
    if (!patch)
        return state;
    if (patch->mesh) {
        const Mesh* mesh = AsMesh(patch->mesh);
        if (!mesh)
            return std::nullopt;
        state.content = mesh->ContentStamp();
    }
    state.x0 = patch->x0, state.z0 = patch->z0, state.x1 = patch->x1, state.z1 = patch->z1;
    state.bounds = patch->bounds;
    return state;
}

std::optional<RowSpans> ShadowMaskCache::StaleColumns(const std::vector<Patch*>& patches, int gridWidth,
                                                                     int gridHeight,
                                                                     const D3DXVECTOR3& dirToLight) const
{
    if (mask.empty() || gridWidth != width || gridHeight != height || patches.size() != states.size() ||
        !IsFiniteDirection(dirToLight) || std::memcmp(&dirToLight, &light, sizeof(light)) != 0)
        return std::nullopt;
    std::vector<Square> changed;
    for (size_t p = 0; p < patches.size(); ++p) {
        const std::optional<PatchState> now = StateOf(patches[p]);
        const PatchState& then = states[p];
        if (!now || now->patch != then.patch || now->x0 != then.x0 || now->z0 != then.z0 || now->x1 != then.x1 ||
            now->z1 != then.z1)
            return std::nullopt;
        if (!now->patch || (now->content == then.content && SameBox(now->bounds, then.bounds)))
            continue;
        // The patch's square, and its boxes before and after in case a mesh moved sideways.
        Square square;
        square.Take(GridToWorld(now->x0, width), GridToWorld(now->z0, height));
        square.Take(GridToWorld(now->x1, width), GridToWorld(now->z1, height));
        for (const AABB* box : {&now->bounds, &then.bounds}) {
            if (!(box->min.x <= box->max.x && box->min.z <= box->max.z))
                continue;
            if (!std::isfinite(box->min.x) || !std::isfinite(box->max.x) || !std::isfinite(box->min.z) ||
                !std::isfinite(box->max.z))
                return std::nullopt;
            square.Take(box->min.x, box->min.z);
            square.Take(box->max.x, box->max.z);
        }
        square.x0 -= kMargin, square.z0 -= kMargin, square.x1 += kMargin, square.z1 += kMargin;
        changed.push_back(square);
    }

    RowSpans spans(static_cast<size_t>(height));
    const double dx = dirToLight.x, dz = dirToLight.z;
    const double half = static_cast<double>(width) * 0.5;
    for (int row = 0; row < height; ++row) {
        const double z = GridToWorld(row, height);
        Range hull;
        for (const Square& square : changed) {
            const Range range = SweptRange(square, z, dx, dz);
            if (!range.Empty())
                hull = {std::min(hull.low, range.low), std::max(hull.high, range.high)};
        }
        if (hull.Empty())
            continue;
        // A column either side more, against the rounding of the grid's places.
        const double first = std::clamp(std::floor(hull.low + half) - 1.0, 0.0, static_cast<double>(width));
        const double last = std::clamp(std::floor(hull.high + half) + 2.0, 0.0, static_cast<double>(width));
        spans[static_cast<size_t>(row)] = {static_cast<int>(first), static_cast<int>(last)};
    }
    return spans;
}

void ShadowMaskCache::CopyTo(BYTE* surface, int pitch) const
{
    for (int row = 0; row < height; ++row)
        std::memcpy(surface + static_cast<size_t>(row) * pitch, mask.data() + static_cast<size_t>(row) * width,
                    static_cast<size_t>(width));
}

void ShadowMaskCache::Keep(const BYTE* surface, int pitch, const std::vector<Patch*>& patches, int gridWidth,
                           int gridHeight, const D3DXVECTOR3& dirToLight)
{
    Forget();
    if (gridWidth <= 0 || gridHeight <= 0 || !IsFiniteDirection(dirToLight))
        return;
    std::vector<PatchState> kept;
    kept.reserve(patches.size());
    for (const Patch* patch : patches) {
        const std::optional<PatchState> state = StateOf(patch);
        if (!state)
            return;
        kept.push_back(*state);
    }
    width = gridWidth;
    height = gridHeight;
    light = dirToLight;
    states = std::move(kept);
    mask.resize(static_cast<size_t>(width) * height);
    for (int row = 0; row < height; ++row)
        std::memcpy(mask.data() + static_cast<size_t>(row) * width, surface + static_cast<size_t>(row) * pitch,
                    static_cast<size_t>(width));
}

void ShadowMaskCache::Forget()
{
    std::vector<BYTE>().swap(mask);
    states.clear();
    width = height = 0;
}
