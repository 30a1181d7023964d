/*
 * Records brush work as differences between two snapshots of a map and lays it over another base
 * of the same size. Heights accumulate as signed changes, while painted texels are kept as the
 * latest whole bytes, so a later stroke adds to the first and replaces the second. Applying writes
 * into the caller's arrays and leaves the layer as it was. Every entry point does nothing when the
 * sizes disagree, since one row-major index serves all the buffers.
 */
#include "layers/HandWorkLayers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr size_t kTexelBytes = 4;
// Where a 32-bit texel keeps its three weights (red, green, blue) and its alpha, in memory.
constexpr std::array<size_t, 3> kWeightBytes{2, 1, 0};
constexpr size_t kAlphaByte = 3;

size_t TexelOffset(int x, int z, int width)
{
    // Widening z first keeps the product out of int range limits; x 2, z 1 in a map 4 wide gives
    // (4 + 2) * 4 = 24.
    return (static_cast<size_t>(z) * width + x) * kTexelBytes;
}

// The nine weights of `below` and `painted` mixed by `strength`, rounded so that they add up
// to the mix of their sums: the shares rounded down, what is missing given to the largest
// remainders (the earlier weight on a tie).
std::array<std::uint8_t, 9> MixWeights(const std::array<std::uint8_t, 9>& below, const std::array<std::uint8_t, 9>& painted,
                                       float strength)
{
    std::array<float, 9> mixed{};
    float sum = 0.0f;
    for (size_t i = 0; i < mixed.size(); ++i) {
        mixed[i] = below[i] + (painted[i] - below[i]) * strength;
        sum += mixed[i];
    }
    // The target comes from the unrounded sum: 255 and 0 mixed half way with 0 and 255 give 127.5
    // each and a target of 255, but the floors add up to 254. The missing 1 goes to the earlier
    // weight, giving 128 and 127.
    const int target = static_cast<int>(std::lround(sum));
    std::array<std::uint8_t, 9> bytes{};
    int assigned = 0;
    for (size_t i = 0; i < mixed.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(std::clamp(std::floor(mixed[i]), 0.0f, 255.0f));
        assigned += bytes[i];
    }
    while (assigned < target) {
        size_t best = mixed.size();
        for (size_t i = 0; i < mixed.size(); ++i)
            if (bytes[i] < 255 && (best == mixed.size() || mixed[i] - bytes[i] > mixed[best] - bytes[best]))
                best = i;
        // Stops when all nine weights stand at 255, where nothing more can be handed out.
        if (best == mixed.size())
            break;
        // The raised weight's remainder drops to zero or below, so the next round prefers another
        // weight that still has a fraction.
        ++bytes[best];
        ++assigned;
    }
    return bytes;
}

}  // namespace

void SculptLayer::AddDifference(const float* now, const float* before, int width, int height)
{
    if (width != delta.Width() || height != delta.Height())
        return;
    for (int z = 0; z < height; ++z) {
        for (int x = 0; x < width; ++x) {
            const size_t at = static_cast<size_t>(z) * width + x;
            if (now[at] != before[at])
                delta.At(x, z) += now[at] - before[at];
        }
    }
}

void SculptLayer::Apply(float* heights, int width, int height, float maxHeight, float strength) const
{
    if (width != delta.Width() || height != delta.Height() || strength <= 0.0f)
        return;
    delta.ForEach([&](int x, int z, float change) {
        float& h = heights[static_cast<size_t>(z) * width + x];
        // The clamp acts on the result, not on the stored change: height 95 with change 10 and a
        // maximum of 100 becomes 100, yet the layer still holds 10 for a higher or lower base. A
        // second call on the same heights moves them again.
        h = std::clamp(h + strength * change, 0.0f, maxHeight);
    });
}

void PaintLayer::AddDifference(const ConstBlendMapBytes& now, const ConstBlendMapBytes& before)
{
    const int width = texels.Width(), height = texels.Height();
    if (now.width != width || now.height != height || before.width != width || before.height != height)
        return;
    for (int z = 0; z < height; ++z) {
        for (int x = 0; x < width; ++x) {
            const size_t at = TexelOffset(x, z, width);
            bool changed = false;
            for (size_t k = 0; k < 3; ++k)
                changed = changed || std::memcmp(now.maps[k] + at, before.maps[k] + at, kTexelBytes) != 0;
            if (!changed)
                continue;
            PaintedTexel& texel = texels.At(x, z);
            // The flag tells a texel painted with all-zero bytes from one never painted, which
            // Apply must skip.
            texel.painted = true;
            for (size_t k = 0; k < 3; ++k)
                std::memcpy(texel.bytes.data() + k * kTexelBytes, now.maps[k] + at, kTexelBytes);
        }
    }
}

void PaintLayer::Apply(const BlendMapBytes& maps, float strength) const
{
    const int width = texels.Width();
    if (maps.width != width || maps.height != texels.Height() || strength <= 0.0f)
        return;
    texels.ForEach([&](int x, int z, const PaintedTexel& texel) {
        if (!texel.painted)
            return;
        const size_t at = TexelOffset(x, z, width);
        // Full strength copies the bytes exactly, alpha included; values above 1 count as 1 here,
        // unlike in the sculpt layer, where they exaggerate the change.
        if (strength >= 1.0f) {
            for (size_t k = 0; k < 3; ++k)
                std::memcpy(maps.maps[k] + at, texel.bytes.data() + k * kTexelBytes, kTexelBytes);
            return;
        }
        std::array<std::uint8_t, 9> below{}, painted{};
        for (size_t k = 0; k < 3; ++k) {
            for (size_t c = 0; c < 3; ++c) {
                below[k * 3 + c] = maps.maps[k][at + kWeightBytes[c]];
                painted[k * 3 + c] = texel.bytes[k * kTexelBytes + kWeightBytes[c]];
            }
        }
        const std::array<std::uint8_t, 9> mixed = MixWeights(below, painted, strength);
        for (size_t k = 0; k < 3; ++k) {
            for (size_t c = 0; c < 3; ++c)
                maps.maps[k][at + kWeightBytes[c]] = mixed[k * 3 + c];
            // Alpha is no part of the weight sum, so it is blended and rounded by itself.
            std::uint8_t& alpha = maps.maps[k][at + kAlphaByte];
            alpha = static_cast<std::uint8_t>(
                std::lround(alpha + (texel.bytes[k * kTexelBytes + kAlphaByte] - alpha) * strength));
        }
    });
}
