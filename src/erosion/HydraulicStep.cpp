// Two passes a step: the first finds each cell's outflows (scaled so that no cell gives more water
// than it holds) and the ground's slope; the second gathers each cell's inflows from its
// neighbours' outflows, moves the soil with the water, erodes or deposits, and evaporates. The
// soil moves as a share of the water leaving a cell, so it is neither made nor lost on the way.
#include "erosion/HydraulicStep.h"

#include <algorithm>
#include <cmath>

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

void FindOutflows(ErosionGrid& g, const HydraulicRates& rates, int z0, int z1)
{
    const int w = g.width;
    const float pipe = rates.timeStep * rates.gravity;
    for (int z = z0; z < z1; ++z) {
        for (int x = 0; x < w; ++x) {
            const std::size_t i = g.Index(x, z);
            const float depth = g.water[i];
            const float surface = g.ground[i] + depth;
            // Beyond the edge the surface is taken as this cell's ground: its water runs off.
            const auto dropTo = [&](bool inside, std::size_t n) {
                return inside ? surface - (g.ground[n] + g.water[n]) : depth;
            };
            float out[kNeighbours] = {
                dropTo(x > 0, i - 1),
                dropTo(x + 1 < w, i + 1),
                dropTo(z > 0, i - w),
                dropTo(z + 1 < g.height, i + w),
            };
            float total = 0.0f;
            for (int k = 0; k < kNeighbours; ++k) {
                out[k] = std::max(0.0f, g.flux[i * kNeighbours + k] + pipe * out[k]);
                total += out[k];
            }
            const float leaving = total * rates.timeStep;
            const float scale = leaving > depth ? (leaving > 0.0f ? depth / leaving : 0.0f) : 1.0f;
            for (int k = 0; k < kNeighbours; ++k)
                g.flux[i * kNeighbours + k] = out[k] * scale;

            const float gx = Gradient(g.ground[x > 0 ? i - 1 : i], g.ground[x + 1 < w ? i + 1 : i], x > 0, x + 1 < w);
            const float gz = Gradient(g.ground[z > 0 ? i - w : i], g.ground[z + 1 < g.height ? i + w : i], z > 0,
                                      z + 1 < g.height);
            const float tangent = std::sqrt(gx * gx + gz * gz);
            g.slope[i] = tangent / std::sqrt(1.0f + tangent * tangent);
        }
    }
}

void MoveWaterAndSoil(ErosionGrid& g, const HydraulicRates& rates, int z0, int z1)
{
    const int w = g.width;
    const float dt = rates.timeStep;
    const float keep = std::max(0.0f, 1.0f - rates.evaporation * dt);
    const float rain = rates.rain * dt;
    for (int z = z0; z < z1; ++z) {
        double lost = 0.0;
        for (int x = 0; x < w; ++x) {
            const std::size_t i = g.Index(x, z);
            const float* own = &g.flux[i * kNeighbours];
            const float depth = g.water[i];
            const float load = g.sediment[i];
            const float outflow = own[kLeft] + own[kRight] + own[kUp] + own[kDown];

            // What comes in from each side, and the share of that neighbour's soil it brings.
            float inflow = 0.0f;
            float soilIn = 0.0f;
            float fromLeft = 0.0f, fromRight = 0.0f, fromUp = 0.0f, fromDown = 0.0f;
            const auto gather = [&](bool inside, std::size_t n, int towardsUs, float& into) {
                if (!inside)
                    return;
                into = g.flux[n * kNeighbours + towardsUs];
                inflow += into;
                if (into > 0.0f && g.water[n] > 0.0f)
                    soilIn += g.sediment[n] * std::min(1.0f, into * dt / g.water[n]);
            };
            gather(x > 0, i - 1, kRight, fromLeft);
            gather(x + 1 < w, i + 1, kLeft, fromRight);
            gather(z > 0, i - w, kDown, fromUp);
            gather(z + 1 < g.height, i + w, kUp, fromDown);

            const float leavingShare = depth > 0.0f ? std::min(1.0f, outflow * dt / depth) : 0.0f;
            if (depth > 0.0f) {
                float overEdge = 0.0f;
                if (x == 0)
                    overEdge += own[kLeft];
                if (x + 1 == w)
                    overEdge += own[kRight];
                if (z == 0)
                    overEdge += own[kUp];
                if (z + 1 == g.height)
                    overEdge += own[kDown];
                lost += static_cast<double>(load * std::min(1.0f, overEdge * dt / depth));
            }
            float carried = load - load * leavingShare + soilIn;
            const float newDepth = std::max(0.0f, depth + dt * (inflow - outflow));

            // The water passing through the cell, per unit width: what carries the soil.
            const float passingX = 0.5f * (fromLeft - own[kLeft] + own[kRight] - fromRight);
            const float passingZ = 0.5f * (fromUp - own[kUp] + own[kDown] - fromDown);
            const float discharge = std::sqrt(passingX * passingX + passingZ * passingZ);
            // No more soil than water: a thin film on a steep face must not carry a wall of it.
            const float canCarry =
                std::min(rates.capacity * std::max(g.slope[i], rates.leastSlope) * discharge, newDepth);
            if (canCarry > carried) {
                const float taken = std::min(rates.pickUp * (canCarry - carried), std::max(0.0f, g.ground[i] - g.floor));
                g.ground[i] -= taken;
                carried += taken;
            } else {
                const float laid = rates.dropping * (carried - canCarry);
                g.ground[i] += laid;
                carried -= laid;
            }
            g.flow[i] += outflow * dt;
            g.nextSediment[i] = carried;
            g.nextWater[i] = newDepth * keep + rain;
        }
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
