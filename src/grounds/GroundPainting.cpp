// Flow is read on a log scale against the map's mean: water gathers from a whole valley into a
// channel, so the strongest flow is thousands of times the weakest, and a linear share would
// show the main river alone.
#include "grounds/GroundPainting.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "erosion/ErosionMaps.h"
#include "threads/ThreadPool.h"

namespace {

// Widened before multiplying; x and z must already lie inside the grid.
std::size_t At(int x, int z, int width)
{
    return static_cast<std::size_t>(z) * width + x;
}

// A 3 x 3 mean, the edge repeated, run `passes` times.
std::vector<float> Smoothed(std::vector<float> values, int width, int height, int passes, ThreadPool& pool)
{
    std::vector<float> next(values.size());
    for (int pass = 0; pass < passes; ++pass) {
        // Rows can run in parallel because each reads only `values` and writes only its own row of
        // `next`. The swap has to wait until all rows are done.
        pool.ForEach(height, [&](int z) {
            for (int x = 0; x < width; ++x) {
                float sum = 0.0f;
                for (int dz = -1; dz <= 1; ++dz)
                    for (int dx = -1; dx <= 1; ++dx)
                        sum += values[At(std::clamp(x + dx, 0, width - 1), std::clamp(z + dz, 0, height - 1), width)];
                next[At(x, z, width)] = sum / 9.0f;
            }
        });
        values.swap(next);
    }
    return values;
}

// Each flow becomes log(1 + flow / mean) over the same for the strongest flow, giving 0 .. 1. With
// a mean of 1 and a peak of 1000, a flow of 30 gets about 0.5, where a linear share would give
// 0.03. Two smoothing passes then widen thin channels. A map without any flow stays at zero, which
// avoids dividing by zero.
std::vector<float> FlowShares(const ErosionMaps& maps, ThreadPool& pool)
{
    const std::vector<float>& flow = maps.flow;
    double total = 0.0;
    for (float f : flow)
        total += f;
    const double mean = total / static_cast<double>(std::max<std::size_t>(1, flow.size()));
    const float most = flow.empty() ? 0.0f : *std::max_element(flow.begin(), flow.end());
    std::vector<float> shares(flow.size(), 0.0f);
    if (mean > 0.0 && most > 0.0f) {
        const double top = std::log1p(most / mean);
        for (std::size_t i = 0; i < flow.size(); ++i)
            shares[i] = static_cast<float>(std::log1p(flow[i] / mean) / top);
    }
    return Smoothed(std::move(shares), maps.width, maps.height, 2, pool);
}

}  // namespace

std::array<std::uint8_t, kGroundCount> QuantiseGroundWeights(const GroundWeights& weights)
{
    std::array<std::uint8_t, kGroundCount> bytes{};
    float total = 0.0f;
    for (float w : weights)
        total += std::max(w, 0.0f);
    // Written as a negated comparison so that a NaN total also ends up here; negative weights have
    // counted as zero in the sum.
    if (!(total > 0.0f) || !std::isfinite(total)) {
        bytes[kGrass] = 255;
        return bytes;
    }
    std::array<float, kGroundCount> remainders{};
    int assigned = 0;
    for (int i = 0; i < kGroundCount; ++i) {
        const float share = std::max(weights[i], 0.0f) / total * 255.0f;
        // Capped so that a share rounded slightly above 255 still fits a byte.
        const float whole = std::min(std::floor(share), 255.0f);
        bytes[i] = static_cast<std::uint8_t>(whole);
        remainders[i] = share - whole;
        assigned += bytes[i];
    }
    std::array<int, kGroundCount> order{};
    std::iota(order.begin(), order.end(), 0);
    // The sort is stable, so equal remainders keep the grounds' order. Equal sand and grass have
    // 127.5 each, rounded down to 127 and 127; the one byte missing goes to sand, giving 128 and
    // 127.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return remainders[a] > remainders[b]; });
    for (int k = 0; assigned < 255; k = (k + 1) % kGroundCount) {
        ++bytes[order[k]];
        ++assigned;
    }
    return bytes;
}

// Reads g.heights without a test of its own; PaintBlendMaps makes sure of it before calling.
std::vector<GroundSite> GroundSites(const GroundHeights& g, ThreadPool& pool)
{
    const int w = g.width, h = g.height;
    std::vector<GroundSite> sites(static_cast<std::size_t>(w) * h);
    // Erosion maps of another size are ignored as if there were none, and flow and deposition keep
    // their zeros.
    const bool eroded = g.erosion && !g.erosion->Empty() && g.erosion->width == w && g.erosion->height == h;
    const std::vector<float> flow = eroded ? FlowShares(*g.erosion, pool) : std::vector<float>();
    const std::vector<float> deposition =
        eroded ? Smoothed(g.erosion->deposition, w, h, 1, pool) : std::vector<float>();
    const std::array<float, 3>& sun = g.directionToSun;
    const float sunLength = std::sqrt(sun[0] * sun[0] + sun[1] * sun[1] + sun[2] * sun[2]);
    // A sun without a direction counts as straight overhead.
    const float toSun[3] = {sunLength > 0.0f ? sun[0] / sunLength : 0.0f, sunLength > 0.0f ? sun[1] / sunLength : 1.0f,
                            sunLength > 0.0f ? sun[2] / sunLength : 0.0f};
    const auto heightAt = [&](int x, int z) { return g.heights[At(std::clamp(x, 0, w - 1), std::clamp(z, 0, h - 1), w)]; };
    pool.ForEach(h, [&](int z) {
        for (int x = 0; x < w; ++x) {
            const int left = std::max(0, x - 2), right = std::min(w - 1, x + 2);
            const int up = std::max(0, z - 2), down = std::min(h - 1, z + 2);
            // Divided by the steps really spanned, as the window shrinks at the edge: 4 in the
            // middle of the map, 2 at x = 0. Heights of 8 and 12 four steps apart give a slope of
            // 1. A map one point wide has no span and counts as level.
            const float dx = right > left ? (heightAt(right, z) - heightAt(left, z)) / static_cast<float>(right - left) : 0.0f;
            const float dz = down > up ? (heightAt(x, down) - heightAt(x, up)) / static_cast<float>(down - up) : 0.0f;
            const float normalLength = std::sqrt(dx * dx + 1.0f + dz * dz);
            GroundSite& site = sites[At(x, z, w)];
            site.height = heightAt(x, z);
            site.maxHeight = g.maxHeight;
            site.slope = std::sqrt(dx * dx + dz * dz);
            // The dot product of the ground's normal, (-dx, 1, -dz) brought to unit length, and
            // the direction to the sun. With dx = 1, dz = 0 and the sun overhead it is 1 /
            // sqrt(2), about 0.71.
            site.sunward = (-dx * toSun[0] + toSun[1] - dz * toSun[2]) / normalLength;
            if (eroded) {
                site.flow = flow[At(x, z, w)];
                site.deposition = deposition[At(x, z, w)];
            }
        }
    });
    return sites;
}

// Without heights or with an empty grid the result has size 0 x 0, which MakeBlendMaps turns down.
BlendImages PaintBlendMaps(const GroundHeights& g, ThreadPool& pool)
{
    BlendImages images;
    if (!g.heights || g.width < 1 || g.height < 1)
        return images;
    images.width = g.width;
    images.height = g.height;
    // Sized before the parallel loop, so the threads only write bytes of their own rows and no
    // vector grows under them.
    for (std::vector<std::uint8_t>& map : images.rgb)
        map.assign(static_cast<std::size_t>(g.width) * g.height * 3, 0);
    const std::vector<GroundSite> sites = GroundSites(g, pool);
    pool.ForEach(g.height, [&](int z) {
        for (int x = 0; x < g.width; ++x) {
            const std::size_t i = At(x, z, g.width);
            const std::array<std::uint8_t, kGroundCount> bytes = QuantiseGroundWeights(WeighGrounds(sites[i]));
            // Ground k goes to map k / 3, channel k % 3: kGravel, 5, is the blue of map 1, and
            // kRock, 6, the red of map 2. A new order in the Ground enum would therefore change
            // what each channel means.
            for (int k = 0; k < kGroundCount; ++k)
                images.rgb[static_cast<std::size_t>(k / 3)][i * 3 + static_cast<std::size_t>(k % 3)] = bytes[static_cast<std::size_t>(k)];
        }
    });
    return images;
}
