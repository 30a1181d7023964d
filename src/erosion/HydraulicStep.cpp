// Two passes a step: the first finds each cell's outflows (scaled so that no cell gives more water
// than it holds) and the ground's slope; the second gathers each cell's inflows from its
// neighbours' outflows, moves the soil with the water, erodes or deposits, and evaporates. The
// soil moves as a share of the water leaving a cell, so it is neither made nor lost on the way.
#include "erosion/HydraulicStep.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "erosion/ErosionGrid.h"
#include "erosion/ErosionSettings.h"

namespace {

// The ground's rise per grid step from `before` to `after`: a central difference inside the map,
// a one-sided one on its edge.
float Gradient(float before, float after, bool hasBefore, bool hasAfter)
{
    const int steps = static_cast<int>(hasBefore) + static_cast<int>(hasAfter);
    return steps > 0 ? (after - before) / static_cast<float>(steps) : 0.0f;
}

// Each pass's cell comes in two builds: `kInterior` for cells with four neighbours, which need
// no test of the edge and are nearly all of a map, and the general one for the edge.
template <bool kInterior>
void CellOutflows(ErosionGrid& g, const HydraulicRates& rates, int x, int z)
{
    const int w = g.width;
    const bool hasLeft = kInterior || x > 0, hasRight = kInterior || x + 1 < w;
    const bool hasUp = kInterior || z > 0, hasDown = kInterior || z + 1 < g.height;
    const std::size_t i = g.Index(x, z);
    const float* ground = g.ground.data();
    const float* water = g.water.data();
    const float depth = water[i];
    const float surface = ground[i] + depth;
    // Beyond the edge the surface is taken as this cell's ground: its water runs off.
    float out[kNeighbours] = {
        hasLeft ? surface - (ground[i - 1] + water[i - 1]) : depth,
        hasRight ? surface - (ground[i + 1] + water[i + 1]) : depth,
        hasUp ? surface - (ground[i - w] + water[i - w]) : depth,
        hasDown ? surface - (ground[i + w] + water[i + w]) : depth,
    };
    float* flux = &g.flux[i * kNeighbours];
    const float pipe = rates.timeStep * rates.gravity;
    float total = 0.0f;
    for (int k = 0; k < kNeighbours; ++k) {
        out[k] = std::max(0.0f, flux[k] + pipe * out[k]);
        total += out[k];
    }
    const float leaving = total * rates.timeStep;
    const float scale = leaving > depth ? depth / leaving : 1.0f;
    for (int k = 0; k < kNeighbours; ++k)
        flux[k] = out[k] * scale;
    g.soilShare[i] = depth > 0.0f ? g.sediment[i] / depth : 0.0f;

    const float gx = Gradient(ground[hasLeft ? i - 1 : i], ground[hasRight ? i + 1 : i], hasLeft, hasRight);
    const float gz = Gradient(ground[hasUp ? i - w : i], ground[hasDown ? i + w : i], hasUp, hasDown);
    const float tangentSquared = gx * gx + gz * gz;
    g.slope[i] = std::sqrt(tangentSquared / (1.0f + tangentSquared));
}

// Returns the soil this cell sent over the map's edge.
template <bool kInterior>
float CellWaterAndSoil(ErosionGrid& g, const HydraulicRates& rates, int x, int z)
{
    const int w = g.width;
    const bool hasLeft = kInterior || x > 0, hasRight = kInterior || x + 1 < w;
    const bool hasUp = kInterior || z > 0, hasDown = kInterior || z + 1 < g.height;
    const float dt = rates.timeStep;
    const std::size_t i = g.Index(x, z);
    const float* flux = g.flux.data();
    const float* own = &flux[i * kNeighbours];
    const float* share = g.soilShare.data();
    const float depth = g.water[i];
    const float outflow = own[kLeft] + own[kRight] + own[kUp] + own[kDown];

    // What comes in from each side, bringing its share of that neighbour's soil.
    const float fromLeft = hasLeft ? flux[(i - 1) * kNeighbours + kRight] : 0.0f;
    const float fromRight = hasRight ? flux[(i + 1) * kNeighbours + kLeft] : 0.0f;
    const float fromUp = hasUp ? flux[(i - w) * kNeighbours + kDown] : 0.0f;
    const float fromDown = hasDown ? flux[(i + w) * kNeighbours + kUp] : 0.0f;
    const float inflow = fromLeft + fromRight + fromUp + fromDown;
    const float soilIn = dt * ((hasLeft ? fromLeft * share[i - 1] : 0.0f) + (hasRight ? fromRight * share[i + 1] : 0.0f) +
                               (hasUp ? fromUp * share[i - w] : 0.0f) + (hasDown ? fromDown * share[i + w] : 0.0f));
    float overEdge = 0.0f;
    if (!kInterior)
        overEdge = (hasLeft ? 0.0f : own[kLeft]) + (hasRight ? 0.0f : own[kRight]) + (hasUp ? 0.0f : own[kUp]) +
                   (hasDown ? 0.0f : own[kDown]);
    float carried = g.sediment[i] - outflow * dt * share[i] + soilIn;
    const float newDepth = std::max(0.0f, depth + dt * (inflow - outflow));

    // The water passing through the cell, per unit width, and how fast it goes. Thin films
    // carry little whatever their speed; water a few hundredths deep carries in full.
    const float passingX = 0.5f * (fromLeft - own[kLeft] + own[kRight] - fromRight);
    const float passingZ = 0.5f * (fromUp - own[kUp] + own[kDown] - fromDown);
    const float meanDepth = 0.5f * (depth + newDepth);
    const float speed = std::sqrt(passingX * passingX + passingZ * passingZ) / std::max(meanDepth, rates.thinFilm);
    const float carrying = std::min(1.0f, meanDepth / rates.fullDepth);
    const float canCarry =
        rates.capacity * std::max(g.slope[i], rates.leastSlope) * std::min(speed, rates.fastest) * carrying;
    float& ground = g.ground[i];
    if (canCarry > carried) {
        const float taken = std::min(rates.pickUp * (canCarry - carried), std::max(0.0f, ground - g.floor));
        ground -= taken;
        carried += taken;
    } else {
        const float laid = rates.dropping * (carried - canCarry);
        ground += laid;
        carried -= laid;
    }
    g.flow[i] += outflow * dt;
    g.nextSediment[i] = carried;
    g.nextWater[i] = newDepth * std::max(0.0f, 1.0f - rates.evaporation * dt) + rates.rain * dt;
    return overEdge * dt * share[i];
}

template <typename Cell>
void ForRows(const ErosionGrid& g, int z0, int z1, Cell&& cell)
{
    const int w = g.width;
    for (int z = z0; z < z1; ++z) {
        const bool interiorRow = z > 0 && z + 1 < g.height;
        cell(std::false_type(), 0, z);
        for (int x = 1; x + 1 < w; ++x) {
            if (interiorRow)
                cell(std::true_type(), x, z);
            else
                cell(std::false_type(), x, z);
        }
        if (w > 1)
            cell(std::false_type(), w - 1, z);
    }
}

void FindOutflows(ErosionGrid& g, const HydraulicRates& rates, int z0, int z1)
{
    ForRows(g, z0, z1, [&](auto interior, int x, int z) { CellOutflows<decltype(interior)::value>(g, rates, x, z); });
}

void MoveWaterAndSoil(ErosionGrid& g, const HydraulicRates& rates, int z0, int z1)
{
    for (int z = z0; z < z1; ++z) {
        double lost = 0.0;
        ForRows(g, z, z + 1, [&](auto interior, int x, int row) {
            lost += static_cast<double>(CellWaterAndSoil<decltype(interior)::value>(g, rates, x, row));
        });
        g.rowLoss[static_cast<std::size_t>(z)] = lost;
    }
}

}  // namespace

HydraulicRates RatesFor(const ErosionSettings& settings)
{
    HydraulicRates rates;
    rates.rain *= settings.rain;
    rates.capacity *= settings.capacity;
    return rates;
}

void RainOnDryGround(ErosionGrid& grid, const HydraulicRates& rates)
{
    std::fill(grid.water.begin(), grid.water.end(), rates.rain * rates.timeStep);
}

void HydraulicStep(ErosionGrid& grid, const HydraulicRates& rates, ThreadPool& pool)
{
    ForEachRowBand(pool, grid.height, [&](int z0, int z1) { FindOutflows(grid, rates, z0, z1); });
    ForEachRowBand(pool, grid.height, [&](int z0, int z1) { MoveWaterAndSoil(grid, rates, z0, z1); });
    grid.water.swap(grid.nextWater);
    grid.sediment.swap(grid.nextSediment);
}
