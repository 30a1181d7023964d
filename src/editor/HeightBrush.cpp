// Smooth reads the neighbours as they were before the dab, so the order points are visited in
// does not shape the result. Smooth, flatten and paint move towards a target by a share that
// compounds like time itself (1 - e^-rt): two half dabs then do what one whole dab does, which
// is what makes a stroke the same at any frame rate.
#include "editor/HeightBrush.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "editor/BrushShape.h"
#include "heightfield/HeightMap.h"

namespace {

float ShareOverTime(float rate, float seconds)
{
    return 1.0f - std::exp(-rate * std::max(seconds, 0.0f));
}

float LatticeNoise(int x, int z, unsigned seed)
{
    const std::uint32_t n = static_cast<std::uint32_t>(x) + static_cast<std::uint32_t>(z) * 57u + seed * 131u;
    return IntegerNoise(static_cast<int>(n));
}

// The mean of the point and its neighbours that lie on the grid, from the copy in `before`
// (`rect` grown by one, clipped, `stride` wide, starting at (bx, bz)).
float NeighbourMean(const std::vector<float>& before, int stride, int bx, int bz, const GridRect& copied, int x, int z)
{
    float sum = 0.0f;
    int count = 0;
    for (int dz = -1; dz <= 1; ++dz) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (!copied.Contains(x + dx, z + dz))
                continue;
            sum += before[static_cast<size_t>(z + dz - bz) * stride + (x + dx - bx)];
            ++count;
        }
    }
    return sum / static_cast<float>(count);
}

}  // namespace

float RoughenNoise(float x, float z, float scale, unsigned seed)
{
    const float s = std::max(scale, 1.0f);
    const float fx = x / s, fz = z / s;
    const float cx = std::floor(fx), cz = std::floor(fz);
    const int ix = static_cast<int>(cx), iz = static_cast<int>(cz);
    const float tx = fx - cx, tz = fz - cz;
    const float top = CosineInterpolate(LatticeNoise(ix, iz, seed), LatticeNoise(ix + 1, iz, seed), tx);
    const float bottom = CosineInterpolate(LatticeNoise(ix, iz + 1, seed), LatticeNoise(ix + 1, iz + 1, seed), tx);
    return CosineInterpolate(top, bottom, tz);
}

GridRect BrushReach(const HeightField& field, float x, float z, float radius)
{
    if (!field.Usable() || !std::isfinite(x) || !std::isfinite(z) || !(radius > 0.0f))
        return {};
    // Far off the map the reach is empty; the clamp keeps the conversion to int defined.
    const float limit = static_cast<float>(std::max(field.width, field.height)) + radius + 2.0f;
    if (std::fabs(x) > 2.0f * limit || std::fabs(z) > 2.0f * limit)
        return {};
    const GridRect reach{static_cast<int>(std::ceil(x - radius)), static_cast<int>(std::ceil(z - radius)),
                         static_cast<int>(std::floor(x + radius)), static_cast<int>(std::floor(z + radius))};
    return ClipToGrid(reach, field.width, field.height);
}

GridRect ApplyHeightDab(HeightField& field, const BrushSettings& rawSettings, const BrushDab& dab,
                        std::vector<float>& scratch)
{
    const BrushSettings settings = rawSettings.Clamped();
    if (settings.mode == BrushMode::Paint || !(dab.seconds > 0.0f))
        return {};
    const GridRect reach = BrushReach(field, dab.x, dab.z, settings.radius);
    if (reach.Empty())
        return {};

    const GridRect copied = ClipToGrid(Grow(reach, 1), field.width, field.height);
    const int stride = copied.x1 - copied.x0 + 1;
    if (settings.mode == BrushMode::Smooth) {
        scratch.resize(static_cast<size_t>(copied.Count()));
        for (int z = copied.z0; z <= copied.z1; ++z)
            std::copy_n(field.heights + static_cast<size_t>(z) * field.width + copied.x0, stride,
                        scratch.begin() + static_cast<std::ptrdiff_t>(z - copied.z0) * stride);
    }

    const float sign = dab.invert ? -1.0f : 1.0f;
    const float raise = sign * settings.strength * kRaiseUnitsPerSecond * dab.seconds;
    const float smoothShare = ShareOverTime(kSmoothRate * settings.strength, dab.seconds);
    const float flattenShare = ShareOverTime(kFlattenRate * settings.strength, dab.seconds);
    const float roughAmount = settings.strength * kRoughenShareOfRadiusPerSecond * settings.radius * dab.seconds;
    const float flattenTo = std::isfinite(dab.flattenTo) ? std::clamp(dab.flattenTo, 0.0f, field.maxHeight) : 0.0f;

    for (int z = reach.z0; z <= reach.z1; ++z) {
        float* row = field.heights + static_cast<size_t>(z) * field.width;
        for (int x = reach.x0; x <= reach.x1; ++x) {
            const float distance = std::hypot(static_cast<float>(x) - dab.x, static_cast<float>(z) - dab.z);
            const float weight = BrushWeight(distance, settings.radius, settings.falloff);
            if (weight <= 0.0f)
                continue;
            const float old = std::isfinite(row[x]) ? row[x] : 0.0f;
            float now = old;
            switch (settings.mode) {
            case BrushMode::Raise:
                now = old + raise * weight;
                break;
            case BrushMode::Smooth:
                now = old + (NeighbourMean(scratch, stride, copied.x0, copied.z0, copied, x, z) - old) * smoothShare *
                                weight;
                break;
            case BrushMode::Flatten:
                now = old + (flattenTo - old) * flattenShare * weight;
                break;
            case BrushMode::Roughen:
                now = old + RoughenNoise(static_cast<float>(x), static_cast<float>(z), settings.radius * 0.5f, dab.seed) *
                                roughAmount * weight;
                break;
            case BrushMode::Paint:
                break;
            }
            row[x] = std::isfinite(now) ? std::clamp(now, 0.0f, field.maxHeight) : old;
        }
    }
    return reach;
}
