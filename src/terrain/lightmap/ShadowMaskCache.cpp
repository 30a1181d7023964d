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
using Square = GroundSquare;

Square Grown(Square square, double by)
{
    square.x0 -= by, square.z0 -= by, square.x1 += by, square.z1 += by;
    return square;
}

// Places across the light: points on one line along the light share theirs.
struct Across {
    double x, z;

    void Extent(const Square& square, double& low, double& high) const
    {
        low = kInfinity, high = -kInfinity;
        for (const double px : {square.x0, square.x1})
            for (const double pz : {square.z0, square.z1}) {
                const double place = px * x + pz * z;
                low = std::min(low, place), high = std::max(high, place);
            }
    }
    // Whether a line along the light meets both squares; with the light straight up or down,
    // whether the squares overlap.
    bool Meet(const Square& a, const Square& b) const
    {
        if (x == 0.0 && z == 0.0)
            return a.x0 <= b.x1 && b.x0 <= a.x1 && a.z0 <= b.z1 && b.z0 <= a.z1;
        double aLow, aHigh, bLow, bHigh;
        Extent(a, aLow, aHigh);
        Extent(b, bLow, bHigh);
        return aLow <= bHigh && bLow <= aHigh;
    }
};

struct Range {
    double low = kInfinity, high = -kInfinity;
    bool Empty() const { return !(low <= high); }
};

// The x of the points on the line at `z` whose half-line towards (dx, dz) meets the square
// before `tReach` times (dx, dz) from its start.
Range SweptRange(const Square& square, double z, double dx, double dz, double tReach)
{
    double tFirst = 0.0, tLast = tReach;  // where the half-line lies between the square's z
    if (dz == 0.0) {
        if (z < square.z0 || z > square.z1)
            return {};
    } else {
        double t0 = (square.z0 - z) / dz, t1 = (square.z1 - z) / dz;
        if (t0 > t1)
            std::swap(t0, t1);
        tFirst = std::max(t0, 0.0);
        tLast = std::min(t1, tReach);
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

std::optional<CastPlan> ShadowMaskCache::PlanCast(const std::vector<Patch*>& patches, int gridWidth, int gridHeight,
                                                  const D3DXVECTOR3& dirToLight) const
{
    if (mask.empty() || gridWidth != width || gridHeight != height || patches.size() != states.size() ||
        !IsFiniteDirection(dirToLight) || std::memcmp(&dirToLight, &light, sizeof(light)) != 0)
        return std::nullopt;
    // Each patch's state is read once: the changed ones give the squares to sweep, every one
    // the lowest place a ray can start from and, below, whether the rays can meet it.
    std::vector<PatchState> current;
    current.reserve(patches.size());
    std::vector<Square> changed;
    double lowest = kInfinity;  // no ray starts below the lowest box
    for (size_t p = 0; p < patches.size(); ++p) {
        const std::optional<PatchState> now = StateOf(patches[p]);
        const PatchState& then = states[p];
        if (!now || now->patch != then.patch || now->x0 != then.x0 || now->z0 != then.z0 || now->x1 != then.x1 ||
            now->z1 != then.z1)
            return std::nullopt;
        current.push_back(*now);
        if (!now->patch)
            continue;
        if (now->bounds.min.y <= now->bounds.max.y)
            lowest = std::min(lowest, static_cast<double>(now->bounds.min.y));
        if (now->content == then.content && SameBox(now->bounds, then.bounds))
            continue;
        // The boxes before and after too, in case a mesh moved sideways.
        const std::optional<Square> square = SquareOf(*now, &then.bounds);
        if (!square)
            return std::nullopt;
        Square reach = Grown(*square, kMargin);
        const auto topOf = [](const AABB& box) {
            return box.min.y <= box.max.y && std::isfinite(box.max.y) ? static_cast<double>(box.max.y) : kInfinity;
        };
        reach.top = std::max(topOf(now->bounds), topOf(then.bounds)) + kMargin;
        changed.push_back(reach);
    }

    CastPlan plan;
    plan.columns = StaleColumns(changed, lowest - kMargin, dirToLight);
    // A stale point lies within a few steps of a line along the light through a changed square,
    // and so does its ray.
    const Across across{-static_cast<double>(dirToLight.z), static_cast<double>(dirToLight.x)};
    plan.patches.assign(patches.size(), nullptr);
    for (size_t p = 0; p < patches.size(); ++p) {
        if (!current[p].patch)
            continue;
        const std::optional<Square> square = SquareOf(current[p], nullptr);
        if (!square) {
            plan.patches[p] = patches[p];
            continue;
        }
        const Square reach = Grown(*square, 3.0 * kMargin);
        if (std::any_of(changed.begin(), changed.end(), [&](const Square& c) { return across.Meet(c, reach); }))
            plan.patches[p] = patches[p];
    }
    return plan;
}

RowSpans ShadowMaskCache::StaleColumns(const std::vector<GroundSquare>& changed, double lowest,
                                       const D3DXVECTOR3& dirToLight) const
{
    RowSpans spans(static_cast<size_t>(height));
    const double dx = dirToLight.x, dy = dirToLight.y, dz = dirToLight.z;
    const double half = static_cast<double>(width) * 0.5;
    // A rising ray that has climbed above a square's top before it reaches the square passes
    // over everything on it, before the edit and after.
    std::vector<double> tReach;
    for (const Square& square : changed) {
        const double climb = std::max(square.top - lowest, 0.0) / dy;
        tReach.push_back(dy > 0.0 && std::isfinite(climb) ? climb : kInfinity);
    }
    for (int row = 0; row < height; ++row) {
        const double z = GridToWorld(row, height);
        Range hull;
        for (size_t k = 0; k < changed.size(); ++k) {
            const Range range = SweptRange(changed[k], z, dx, dz, tReach[k]);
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

std::optional<GroundSquare> ShadowMaskCache::SquareOf(const PatchState& state, const AABB* formerBounds) const
{
    Square square;
    square.Take(GridToWorld(state.x0, width), GridToWorld(state.z0, height));
    square.Take(GridToWorld(state.x1, width), GridToWorld(state.z1, height));
    for (const AABB* box : {&state.bounds, formerBounds}) {
        if (!box || !(box->min.x <= box->max.x && box->min.z <= box->max.z))
            continue;
        if (!std::isfinite(box->min.x) || !std::isfinite(box->max.x) || !std::isfinite(box->min.z) ||
            !std::isfinite(box->max.z))
            return std::nullopt;
        square.Take(box->min.x, box->min.z);
        square.Take(box->max.x, box->max.z);
    }
    return square;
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
