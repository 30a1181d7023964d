// Texel i's centre lies at map coordinate (i + 0.5) / size, and map coordinate u at grid point
// u * mapWidth (the terrain's texture coordinates are x / width): distances are measured in grid
// steps, which are world units, so a brush paints the same footprint on a map of any size.
#include "editor/GroundPaint.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "editor/BrushShape.h"

namespace {

// Grid points per texel along one side.
float Spacing(int mapPoints, int texels)
{
    return static_cast<float>(mapPoints) / static_cast<float>(texels);
}

}  // namespace

std::array<int, kGroundCount> ReadWeights(const BlendLayers& layers, int x, int z)
{
    std::array<int, kGroundCount> weights{};
    for (int g = 0; g < kGroundCount; ++g) {
        const int map = g / 3;
        weights[g] = layers.bits[map][static_cast<std::ptrdiff_t>(z) * layers.pitch[map] + 4 * x + GroundByte(g)];
    }
    return weights;
}

void WriteWeights(BlendLayers& layers, int x, int z, const std::array<int, kGroundCount>& weights)
{
    for (int g = 0; g < kGroundCount; ++g) {
        const int map = g / 3;
        layers.bits[map][static_cast<std::ptrdiff_t>(z) * layers.pitch[map] + 4 * x + GroundByte(g)] =
            static_cast<unsigned char>(weights[g]);
    }
}

std::array<int, kGroundCount> NormalisedWeights(const std::array<float, kGroundCount>& shares, int favoured)
{
    std::array<int, kGroundCount> weights{};
    favoured = std::clamp(favoured, 0, kGroundCount - 1);
    std::array<float, kGroundCount> usable{};
    float total = 0.0f;
    for (int g = 0; g < kGroundCount; ++g) {
        usable[g] = std::isfinite(shares[g]) && shares[g] > 0.0f ? shares[g] : 0.0f;
        total += usable[g];
    }
    if (!(total > 0.0f)) {
        weights[favoured] = kWeightTotal;
        return weights;
    }
    // The favoured ground is rounded up: rounded to nearest, a ground painted in small steps
    // could stop a unit short of the whole for good. The others share what is left by largest
    // remainder (the lower ground first on a tie), so the sum is exact.
    const float scale = static_cast<float>(kWeightTotal) / total;
    weights[favoured] = std::min(static_cast<int>(std::ceil(usable[favoured] * scale)), kWeightTotal);
    const int left = kWeightTotal - weights[favoured];
    const float othersTotal = total - usable[favoured];
    std::array<float, kGroundCount> remainder{};
    int given = 0;
    for (int g = 0; g < kGroundCount; ++g) {
        if (g == favoured || !(othersTotal > 0.0f))
            continue;
        const float exact = usable[g] / othersTotal * static_cast<float>(left);
        weights[g] = std::min(static_cast<int>(std::floor(exact)), left - given);
        remainder[g] = exact - static_cast<float>(weights[g]);
        given += weights[g];
    }
    if (!(othersTotal > 0.0f)) {
        weights[favoured] = kWeightTotal;
        return weights;
    }
    std::array<int, kGroundCount> order{};
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return remainder[a] > remainder[b]; });
    for (int k = 0; given < left; k = (k + 1) % kGroundCount) {
        if (order[k] != favoured) {
            ++weights[order[k]];
            ++given;
        }
    }
    return weights;
}

GridRect PaintReach(int texelsWide, int texelsHigh, int mapWidth, int mapHeight, float x, float z, float radius)
{
    if (texelsWide <= 0 || texelsHigh <= 0 || mapWidth <= 0 || mapHeight <= 0 || !std::isfinite(x) || !std::isfinite(z) ||
        !(radius > 0.0f))
        return {};
    const float sx = Spacing(mapWidth, texelsWide), sz = Spacing(mapHeight, texelsHigh);
    const float limit = 2.0f * (static_cast<float>(std::max(texelsWide, texelsHigh)) + radius / std::min(sx, sz) + 2.0f);
    const float tx = x / sx - 0.5f, tz = z / sz - 0.5f;
    const float rx = radius / sx, rz = radius / sz;
    if (std::fabs(tx) > limit || std::fabs(tz) > limit)
        return {};
    const GridRect reach{static_cast<int>(std::ceil(tx - rx)), static_cast<int>(std::ceil(tz - rz)),
                         static_cast<int>(std::floor(tx + rx)), static_cast<int>(std::floor(tz + rz))};
    return ClipToGrid(reach, texelsWide, texelsHigh);
}

GridRect ApplyPaintDab(BlendLayers& layers, int mapWidth, int mapHeight, const BrushSettings& rawSettings,
                       const BrushDab& dab)
{
    const BrushSettings settings = rawSettings.Clamped();
    if (settings.mode != BrushMode::Paint || !(dab.seconds > 0.0f))
        return {};
    if (!layers.Usable())
        return {};
    const GridRect reach = PaintReach(layers.width, layers.height, mapWidth, mapHeight, dab.x, dab.z, settings.radius);
    if (reach.Empty())
        return {};
    const float sx = Spacing(mapWidth, layers.width), sz = Spacing(mapHeight, layers.height);
    const float share = 1.0f - std::exp(-kPaintRate * settings.strength * dab.seconds);
    for (int tz = reach.z0; tz <= reach.z1; ++tz) {
        for (int tx = reach.x0; tx <= reach.x1; ++tx) {
            const float gx = (static_cast<float>(tx) + 0.5f) * sx, gz = (static_cast<float>(tz) + 0.5f) * sz;
            const float weight = BrushWeight(std::hypot(gx - dab.x, gz - dab.z), settings.radius, settings.falloff);
            if (weight <= 0.0f)
                continue;
            const std::array<int, kGroundCount> old = ReadWeights(layers, tx, tz);
            const int total = std::accumulate(old.begin(), old.end(), 0);
            // A texel without any weight shows grass (ground 2) in the shader.
            std::array<float, kGroundCount> shares{};
            for (int g = 0; g < kGroundCount; ++g)
                shares[g] = total > 0 ? static_cast<float>(old[g]) / static_cast<float>(total) : (g == 1 ? 1.0f : 0.0f);
            const float a = share * weight;
            for (int g = 0; g < kGroundCount; ++g)
                shares[g] = g == settings.ground ? shares[g] + (1.0f - shares[g]) * a : shares[g] * (1.0f - a);
            WriteWeights(layers, tx, tz, NormalisedWeights(shares, settings.ground));
        }
    }
    return reach;
}

GridRect GridPointsOfTexels(const GridRect& texels, int texelsWide, int texelsHigh, int mapWidth, int mapHeight)
{
    if (texels.Empty() || texelsWide <= 0 || texelsHigh <= 0)
        return {};
    const float sx = Spacing(mapWidth, texelsWide), sz = Spacing(mapHeight, texelsHigh);
    // A texel is read (filtered) up to a texel beyond its centre.
    const GridRect points{static_cast<int>(std::floor((static_cast<float>(texels.x0) - 0.5f) * sx)),
                          static_cast<int>(std::floor((static_cast<float>(texels.z0) - 0.5f) * sz)),
                          static_cast<int>(std::ceil((static_cast<float>(texels.x1) + 1.5f) * sx)),
                          static_cast<int>(std::ceil((static_cast<float>(texels.z1) + 1.5f) * sz))};
    return ClipToGrid(points, mapWidth, mapHeight);
}
