// Bands overlap with smooth edges and the height is jittered by a little noise, so borders
// between grounds wander naturally instead of following contour lines.
#include "generate_media/BlendMaps.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "generate_media/Noise.h"

namespace media {
namespace {

// Turns a relief into nine ground weights per grid point and packs them into three RGB images.
// MakeBlendMaps measures each point into a Site, WeightsFor turns that into weights on no common
// scale, and QuantiseWeights brings them to bytes with a fixed sum. The rules are built from
// SmoothStep, which needs a < b because it divides by b - a, and from Band, a rising step times a
// falling one.
float SmoothStep(float a, float b, float x)
{
    const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// 1 inside [low, high], fading out over `soft` on both sides.
float Band(float x, float low, float high, float soft)
{
    return SmoothStep(low - soft, low + soft, x) * (1.0f - SmoothStep(high - soft, high + soft, x));
}

// The values index the weights and also fix the packing: kDirt is 4, so it lands in image 1,
// channel 1. The order has to match the ground textures' table.
enum Ground { kSand, kGrass, kDryGrass, kMoss, kDirt, kGravel, kRock, kCliff, kSnow };

// MakeBlendMaps fills this by position, so reordering the fields needs the same change there.
struct Site {
    float height;    // 0..1 of the relief
    float slope;     // world rise per world unit
    float sunward;   // cosine between the surface normal and the direction to the light
    float ridge;     // 1 on the crest
    float patchA;    // two independent low-frequency noises for variety
    float patchB;
};

GroundWeights WeightsFor(const Site& s)
{
    // The three slope classes cross-fade: at slope 0.7 flat and steep are both about 0.32, and
    // from 0.95 upwards steep and sheer add up to 1.
    const float flat = 1.0f - SmoothStep(0.45f, 0.85f, s.slope);
    const float steep = SmoothStep(0.55f, 0.95f, s.slope) * (1.0f - SmoothStep(1.15f, 1.45f, s.slope));
    const float sheer = SmoothStep(1.15f, 1.45f, s.slope);
    // The jitter moves the height by at most 0.03 either way for a patchA in 0..1.
    const float h = s.height + 0.06f * (s.patchA - 0.5f);

    GroundWeights w{};
    w[kSand] = (1.0f - SmoothStep(0.03f, 0.075f, h)) * (0.4f + 0.6f * flat);
    w[kDirt] = Band(h, 0.06f, 0.30f, 0.04f) * (0.1f + 1.2f * SmoothStep(0.5f, 0.62f, s.patchB)) * (0.5f + 0.5f * flat);
    // Grass thins towards the light: at sunward 1 the step is about 0.9, which leaves some 37% of
    // the weight for dry grass to overtake.
    w[kGrass] = Band(h, 0.09f, 0.42f, 0.06f) * flat * (1.0f - 0.7f * SmoothStep(0.1f, 0.6f, s.sunward - 0.5f));
    w[kDryGrass] = Band(h, 0.22f, 0.65f, 0.06f) * flat *
                   std::max(SmoothStep(0.7f, 0.9f, s.sunward), 1.3f * SmoothStep(0.55f, 0.68f, s.patchA));
    w[kMoss] = Band(h, 0.18f, 0.60f, 0.06f) * flat * (1.0f - SmoothStep(0.45f, 0.7f, s.sunward)) *
               (0.4f + 0.6f * SmoothStep(0.4f, 0.6f, s.patchA));
    w[kGravel] = SmoothStep(0.78f, 0.92f, s.ridge) * (1.0f - sheer) * SmoothStep(0.35f, 0.5f, h) +
                 Band(h, 0.45f, 0.75f, 0.05f) * steep * 0.4f;
    // Steep ground counts as rock at any height; the second term adds outcrops on high flat
    // ground.
    w[kRock] = steep + Band(h, 0.6f, 0.8f, 0.05f) * flat * 0.5f * SmoothStep(0.45f, 0.6f, s.patchB);
    w[kCliff] = sheer;
    // Doubled so that snow dominates flat summits; on fully sheer ground it falls to 0.4 against
    // the cliff's 1.
    w[kSnow] = SmoothStep(0.74f, 0.82f, h) * (1.0f - 0.8f * sheer) * 2.0f;
    return w;
}

}  // namespace

// Two equal weights get 127.5 each, are rounded down to 127, and the one missing byte makes the
// first 128.
GroundBytes QuantiseWeights(const GroundWeights& weights)
{
    GroundBytes bytes{};
    float total = 0.0f;
    for (float w : weights)
        total += std::max(w, 0.0f);
    // Written as a negation so that a NaN total also takes this branch; the division below needs a
    // positive, finite total.
    if (!(total > 0.0f) || !std::isfinite(total)) {
        bytes[kGrass] = 255;
        return bytes;
    }
    std::array<float, kGroundCount> remainders{};
    int assigned = 0;
    for (int i = 0; i < kGroundCount; ++i) {
        const float share = std::max(weights[i], 0.0f) / total * 255.0f;
        const float whole = std::min(std::floor(share), 255.0f);
        bytes[i] = static_cast<std::uint8_t>(whole);
        remainders[i] = share - whole;
        assigned += bytes[i];
    }
    std::array<int, kGroundCount> order{};
    std::iota(order.begin(), order.end(), 0);
    // A stable sort keeps equal remainders in ground order, which settles ties the same way every
    // time.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return remainders[a] > remainders[b]; });
    // While the sum is below 255 no single byte can be 255, so the increment cannot wrap.
    for (int k = 0; assigned < 255; k = (k + 1) % kGroundCount) {
        ++bytes[order[k]];
        ++assigned;
    }
    return bytes;
}

std::array<Image, 3> MakeBlendMaps(const Relief& relief, float heightScale, const std::array<float, 3>& lightDirection)
{
    const int n = relief.size;
    std::array<Image, 3> maps;
    maps.fill(Image(n, n, 3));
    // The direction need not be normalised, but it must not be zero.
    const float lightLength = std::sqrt(lightDirection[0] * lightDirection[0] + lightDirection[1] * lightDirection[1] +
                                        lightDirection[2] * lightDirection[2]);
    const float toLight[3] = {-lightDirection[0] / lightLength, -lightDirection[1] / lightLength,
                              -lightDirection[2] / lightLength};
    // Clamping repeats the edge heights, so the samples two cells away stay inside the relief.
    auto worldHeight = [&](int x, int z) {
        return relief.HeightAt(std::clamp(x, 0, n - 1), std::clamp(z, 0, n - 1)) * heightScale;
    };
    for (int z = 0; z < n; ++z) {
        for (int x = 0; x < n; ++x) {
            // Two texels each way so the 8-bit steps of the file do not show as speckle.
            const float dx = (worldHeight(x + 2, z) - worldHeight(x - 2, z)) / 4.0f;
            const float dz = (worldHeight(x, z + 2) - worldHeight(x, z - 2)) / 4.0f;
            // The surface normal is (-dx, 1, -dz) before scaling; the sunward value below is its
            // dot product with toLight divided by this length.
            const float normalLength = std::sqrt(dx * dx + 1.0f + dz * dz);
            const float u = static_cast<float>(x) / static_cast<float>(n);
            const float v = static_cast<float>(z) / static_cast<float>(n);
            const Site site{relief.HeightAt(x, z),
                            std::sqrt(dx * dx + dz * dz),
                            (-dx * toLight[0] + toLight[1] - dz * toLight[2]) / normalLength,
                            relief.RidgeAt(x, z),
                            Fractal(u, v, 6, 4, 0.5f, 1201u),
                            Fractal(u, v, 9, 4, 0.5f, 1202u)};
            const GroundBytes bytes = QuantiseWeights(WeightsFor(site));
            for (int i = 0; i < kGroundCount; ++i)
                maps[i / 3].At(x, z)[i % 3] = bytes[i];
        }
    }
    return maps;
}

}  // namespace media
