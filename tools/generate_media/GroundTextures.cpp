// Each ground is a colour and a small bump height per pixel; the bumps are then lit from the
// upper left so stones, cushions and ripples read as shapes. Every noise here tiles over the
// texture, and the coarsest octave is kept at four or more cells across so the texture does not
// show large blotches when it repeats eight times over the terrain.
#include "generate_media/GroundTextures.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "generate_media/Noise.h"

namespace media {
namespace {

// Paints the ground textures in two passes. MakeGroundTexture picks a row of kGrounds and calls
// its sampler once per pixel, with u and v in [0, 1) and the pixel's own coordinates, keeping
// colour and bump in a buffer. The second pass compares neighbouring bumps, turns them into a
// shade and writes the lit colour. The samplers share helpers but no state, and each ground has
// its own hundred of noise seeds, so grounds do not repeat one another's patterns.
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// Only differences between neighbouring bumps reach the lighting, so a constant added to a
// ground's bump changes nothing.
struct GroundSample {
    Colour colour;
    float bump = 0.0f;
};

// Gives 0 up to a, 1 from b, and a smooth rise between, 0.5 at the midpoint; a must be below b.
// Samplers write 1 - SmoothStep for a falling edge.
float SmoothStep(float a, float b, float x)
{
    const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// A per-pixel random value: grains and sparkles smaller than any lattice.
float Grain(int px, int py, std::uint32_t seed)
{
    return LatticeValue(px, py, seed);
}

GroundSample Sand(float u, float v, int px, int py)
{
    const float warp = Fractal(u, v, 4, 3, 0.5f, 101u);
    // 14 and 5 are whole numbers of waves across the texture, so the ripples meet themselves at
    // the edges; the tiling warp only bends them.
    const float ripple = 0.5f + 0.5f * std::sin(kTwoPi * (14.0f * u + 5.0f * v + 1.6f * warp));
    const float tone = Fractal(u, v, 8, 4, 0.5f, 102u);
    Colour c = Mix(Colour{0.76f, 0.66f, 0.47f}, Colour{0.86f, 0.77f, 0.57f}, tone);
    const float grain = Grain(px, py, 103u);
    c = c * (0.93f + 0.12f * grain);
    // The few highest grains become dark specks, about 15 in a thousand if the grain is spread
    // evenly over 0..1.
    if (grain > 0.985f)
        c = c * 0.65f;
    return {c, 0.45f * ripple + 0.12f * ValueNoise(u, v, 128, 104u)};
}

GroundSample Grass(float u, float v, int px, int py)
{
    // Cell counts in a ratio of 4 to 1 stretch the noise into strands. DryGrass puts its larger
    // count on the other axis, so its strands run at right angles to these.
    const float blades = ValueNoise(u, v, 256, 64, 201u) * 0.6f + ValueNoise(u, v, 128, 32, 202u) * 0.4f;
    const float clumps = Fractal(u, v, 8, 4, 0.55f, 203u);
    const float fine = Grain(px, py, 204u);
    Colour c = Mix(Colour{0.10f, 0.22f, 0.05f}, Colour{0.27f, 0.44f, 0.11f}, SmoothStep(0.2f, 0.75f, blades));
    // The highlight needs tall blades: clumps add at most 0.4 for a noise up to 1, short of the
    // 0.65 where it starts, while blades at 0.8 need clumps above 0.225.
    c = Mix(c, Colour{0.42f, 0.55f, 0.17f}, SmoothStep(0.65f, 0.95f, blades * 0.7f + clumps * 0.4f));
    c = Mix(c, Colour{0.36f, 0.40f, 0.14f}, 0.35f * SmoothStep(0.55f, 0.8f, clumps));
    c = c * (0.92f + 0.14f * fine);
    return {c, blades * 0.8f + clumps * 0.3f};
}

GroundSample DryGrass(float u, float v, int px, int py)
{
    const float blades = ValueNoise(u, v, 48, 256, 301u) * 0.55f + ValueNoise(u, v, 24, 128, 302u) * 0.45f;
    const float patches = Fractal(u, v, 6, 4, 0.5f, 303u);
    const float fine = Grain(px, py, 304u);
    Colour c = Mix(Colour{0.42f, 0.35f, 0.18f}, Colour{0.72f, 0.63f, 0.36f}, SmoothStep(0.25f, 0.8f, blades));
    c = Mix(c, Colour{0.40f, 0.43f, 0.20f}, 0.45f * SmoothStep(0.55f, 0.85f, patches));
    const float bare = SmoothStep(0.62f, 0.72f, Fractal(u, v, 10, 3, 0.5f, 305u));
    // Bare soil is weighted by 1 - blades, so it shows between the blades and leaves the brightest
    // ones on top.
    c = Mix(c, Colour{0.45f, 0.36f, 0.24f}, 0.6f * bare * (1.0f - blades));
    c = c * (0.9f + 0.16f * fine);
    return {c, blades};
}

GroundSample Moss(float u, float v, int px, int py)
{
    // Shifting the lookup by up to 0.02, about half of one of the 24 cells, makes the cushions
    // irregular. The shift itself tiles, so the cushions still join across the texture's edges.
    const float wu = u + 0.04f * (Fractal(u, v, 8, 2, 0.5f, 404u) - 0.5f);
    const float wv = v + 0.04f * (Fractal(u, v, 8, 2, 0.5f, 405u) - 0.5f);
    const CellDistances cushions = Cells(wu, wv, 24, 401u);
    const float reach = std::clamp(cushions.nearest / 0.9f, 0.0f, 1.0f);
    // A rounded profile: 1 at the cushion's centre, 0.75 at distance 0.45 and 0 from 0.9 outwards.
    const float dome = 1.0f - reach * reach;
    // The two nearest distances are equal on the border between cells, so a small difference marks
    // the hollow between cushions.
    const float hollow = 1.0f - SmoothStep(0.0f, 0.35f, cushions.secondNearest - cushions.nearest);
    const float fuzz = Fractal(u, v, 64, 3, 0.6f, 402u) * 0.6f + Grain(px, py, 403u) * 0.4f;
    // The cell's id gives one value for the whole cushion, so the hue changes from cushion to
    // cushion and not within one.
    const float hue = static_cast<float>(cushions.cellId % 1000u) / 1000.0f;
    Colour c = Mix(Colour{0.20f, 0.33f, 0.07f}, Colour{0.36f, 0.48f, 0.11f}, hue * 0.6f + dome * 0.4f);
    c = Mix(c, Colour{0.12f, 0.19f, 0.05f}, 0.35f * hollow);
    c = Mix(c, Colour{0.48f, 0.56f, 0.18f}, SmoothStep(0.72f, 0.9f, fuzz) * 0.5f);
    c = c * (0.82f + 0.3f * fuzz);
    return {c, 0.3f * dome - 0.08f * hollow + 0.3f * fuzz};
}

GroundSample Dirt(float u, float v, int px, int py)
{
    const float tone = Fractal(u, v, 6, 5, 0.55f, 501u);
    const float damp = SmoothStep(0.55f, 0.75f, Fractal(u, v, 5, 3, 0.5f, 502u));
    Colour c = Mix(Colour{0.33f, 0.23f, 0.15f}, Colour{0.50f, 0.38f, 0.25f}, tone);
    c = Mix(c, Colour{0.25f, 0.18f, 0.12f}, 0.5f * damp);
    const CellDistances pebbles = Cells(u, v, 28, 503u);
    // The radius runs from 0.1 to 0.32 of the distance Cells reports. Shifting the id takes other
    // bits than the shade does, so size and colour do not go together.
    const float radius = 0.1f + 0.22f * static_cast<float>((pebbles.cellId >> 8) % 101u) / 100.0f;
    // Only cells whose id divides by 3 carry a pebble, mixed in at 0.8 so some soil shows through.
    const float pebble = (1.0f - SmoothStep(radius * 0.7f, radius, pebbles.nearest)) * (pebbles.cellId % 3u == 0u ? 0.8f : 0.0f);
    const float shade = static_cast<float>(pebbles.cellId % 997u) / 997.0f;
    c = Mix(c, Mix(Colour{0.34f, 0.28f, 0.22f}, Colour{0.50f, 0.44f, 0.36f}, shade), pebble);
    // Cracks follow the line where the noise crosses 0.5 and fade out by 0.44 and 0.56.
    const float crack = 1.0f - SmoothStep(0.0f, 0.12f, std::fabs(2.0f * Fractal(u, v, 12, 3, 0.5f, 504u) - 1.0f));
    const float clods = Fractal(u, v, 32, 3, 0.55f, 506u);
    c = c * (1.0f - 0.1f * crack) * (0.85f + 0.25f * clods) * (0.93f + 0.12f * Grain(px, py, 505u));
    // The pebble's dome would turn negative beyond its radius, but pebble is already 0 there.
    return {c, 0.3f * tone + 0.4f * clods + 0.2f * pebble * (1.0f - pebbles.nearest / radius) - 0.05f * crack};
}

GroundSample Gravel(float u, float v, int px, int py)
{
    const CellDistances stones = Cells(u, v, 56, 601u);
    const float edge = stones.secondNearest - stones.nearest;
    // Below 0.06 from the border between two stones lies the dark gap; from 0.14 the stone shows
    // fully.
    const float stone = SmoothStep(0.06f, 0.14f, edge);
    const float pick = static_cast<float>(stones.cellId % 1009u) / 1009.0f;
    const float warm = static_cast<float>((stones.cellId >> 12) % 1013u) / 1013.0f;
    Colour tone = Mix(Colour{0.42f, 0.41f, 0.39f}, Colour{0.68f, 0.66f, 0.62f}, pick);
    tone = Mix(tone, Colour{0.58f, 0.50f, 0.40f}, 0.5f * warm);
    const float speckle = ValueNoise(u, v, 256, 602u);
    tone = tone * (0.88f + 0.2f * speckle);
    Colour c = Mix(Colour{0.17f, 0.15f, 0.13f}, tone, stone);
    c = c * (0.94f + 0.1f * Grain(px, py, 603u));
    // Multiplying by stone drops the gaps to the bottom, and the distance term makes each stone
    // highest at its centre.
    return {c, stone * (1.0f - stones.nearest * 1.2f) + 0.1f * speckle};
}

GroundSample Rock(float u, float v, int px, int py)
{
    const float tone = Fractal(u, v, 8, 6, 0.55f, 701u);
    Colour c = Mix(Colour{0.36f, 0.35f, 0.34f}, Colour{0.58f, 0.57f, 0.54f}, tone);
    const float wu = u + 0.05f * (Fractal(u, v, 6, 3, 0.5f, 706u) - 0.5f);
    const float wv = v + 0.05f * (Fractal(u, v, 6, 3, 0.5f, 707u) - 0.5f);
    // Blocks and chips use the same warped coordinates, so large and small edges bend together.
    const CellDistances blocks = Cells(wu, wv, 5, 702u);
    const CellDistances chips = Cells(wu, wv, 21, 703u);
    // Cracks run along only some of the block edges, so the rock does not read as paving.
    const float crackShows = SmoothStep(0.45f, 0.65f, ValueNoise(u, v, 10, 709u));
    const float crack = (1.0f - SmoothStep(0.0f, 0.035f, blocks.secondNearest - blocks.nearest)) * crackShows;
    // One value per chip: the bump jumps where chips meet, and the lighting turns those jumps into
    // edges.
    const float facet = static_cast<float>(chips.cellId % 991u) / 991.0f;
    const float lichen = SmoothStep(0.66f, 0.74f, Fractal(u, v, 16, 3, 0.5f, 704u));
    c = Mix(c, Colour{0.55f, 0.56f, 0.38f}, 0.55f * lichen);
    const float grit = Fractal(u, v, 32, 3, 0.5f, 708u);
    c = c * (1.0f - 0.4f * crack) * (0.93f + 0.1f * facet) * (0.8f + 0.35f * grit);
    c = c * (0.93f + 0.12f * Grain(px, py, 705u));
    return {c, 0.6f * tone + 0.15f * facet + 0.3f * grit - 0.5f * crack};
}

GroundSample Cliff(float u, float v, int px, int py)
{
    constexpr int kLayers = 18;
    const float warped = v + 0.05f * (Fractal(u, v, 4, 4, 0.5f, 801u) - 0.5f) + 0.012f * std::sin(kTwoPi * 2.0f * u);
    const float layer = warped * kLayers;
    const float layerFloor = std::floor(layer);
    // Warping can push the layer below 0 or past the last one. The double remainder wraps it, -1
    // becoming 17, so a layer cut by the texture's edge continues on the other side.
    const int index = ((static_cast<int>(layerFloor) % kLayers) + kLayers) % kLayers;
    const float pick = LatticeValue(index, 0, 802u);
    const float pick2 = LatticeValue(index, 1, 802u);
    Colour band = Mix(Colour{0.47f, 0.44f, 0.41f}, Colour{0.62f, 0.54f, 0.43f}, pick);
    // Squaring pick2 keeps strong tints rare: a value of 0.5 mixes in only 0.125 of the reddish
    // colour.
    band = Mix(band, Colour{0.55f, 0.42f, 0.33f}, 0.5f * pick2 * pick2);
    const float within = layer - layerFloor;
    const float seam = 1.0f - SmoothStep(0.0f, 0.12f, std::min(within, 1.0f - within));
    // Each layer breaks at its own joints, offset from the layers around it; not every joint
    // runs through its layer.
    const int blocksInLayer = 2 + static_cast<int>(LatticeValue(index, 2, 803u) * 4.0f);
    const float across = u * static_cast<float>(blocksInLayer) + LatticeValue(index, 3, 803u) +
                         0.2f * (ValueNoise(u, v, 8, 32, 806u) - 0.5f);
    // Dividing by the block count turns the distance back into a share of the texture's width, so
    // joints are equally wide in layers of 2 blocks or 5.
    const float fromJoint = std::fabs(across - std::round(across)) / static_cast<float>(blocksInLayer);
    const float jointShows = SmoothStep(0.45f, 0.6f, ValueNoise(u, v, 12, 36, 807u));
    const float joints = (1.0f - SmoothStep(0.0f, 0.008f, fromJoint)) * jointShows;
    const float grit = Fractal(u, v, 32, 3, 0.5f, 804u);
    const float stain = 0.6f * ValueNoise(u, v, 12, 4, 808u) + 0.4f * ValueNoise(u, v, 24, 8, 809u);
    Colour c = band * (0.82f + 0.3f * grit) * (0.85f + 0.25f * stain);
    c = c * (1.0f - 0.25f * seam) * (1.0f - 0.4f * joints);
    c = c * (0.94f + 0.1f * Grain(px, py, 805u));
    // Each layer swells from 0 at its seams to 1 between 0.3 and 0.7 of its thickness, so the
    // lighting shows rounded ledges.
    const float bulge = SmoothStep(0.0f, 0.3f, within) * (1.0f - SmoothStep(0.7f, 1.0f, within));
    return {c, 0.3f * bulge - 0.3f * joints + 0.35f * grit};
}

GroundSample Snow(float u, float v, int px, int py)
{
    const float drifts = Fractal(u, v, 6, 5, 0.55f, 901u);
    Colour c = Mix(Colour{0.84f, 0.88f, 0.95f}, Colour{0.95f, 0.96f, 0.99f}, SmoothStep(0.3f, 0.7f, drifts));
    const float crust = ValueNoise(u, v, 128, 902u);
    c = c * (0.97f + 0.05f * crust);
    const float sparkle = Grain(px, py, 903u);
    // The two ends of one grain value pick out a few pure white glints and a few bluish ones, so
    // no pixel is both.
    if (sparkle > 0.995f)
        c = Colour{1.0f, 1.0f, 1.0f};
    else if (sparkle < 0.004f)
        c = Mix(c, Colour{0.62f, 0.72f, 0.90f}, 0.6f);
    return {c, drifts + 0.1f * crust};
}

using Sampler = GroundSample (*)(float u, float v, int px, int py);

// bumpStrength multiplies the bump differences before lighting, so it sets how deep a ground looks
// without touching its colours.
struct Ground {
    const char* name;
    Sampler sample;
    float bumpStrength;
};

// The position is the ground's index and must match the order of the blend maps' weights, or a
// texture would appear where another ground belongs.
constexpr Ground kGrounds[kGroundCount] = {
    {"sand", Sand, 4.0f},        {"grass", Grass, 10.0f},  {"dry grass", DryGrass, 9.0f},
    {"moss", Moss, 6.0f},       {"dirt", Dirt, 8.0f},     {"gravel", Gravel, 14.0f},
    {"rock", Rock, 12.0f},       {"cliff", Cliff, 12.0f},  {"snow", Snow, 5.0f},
};

}  // namespace

// An index out of range gives an empty string, never null, so the result can be joined to other
// text.
const char* GroundName(int index)
{
    return index >= 0 && index < kGroundCount ? kGrounds[index].name : "";
}

Image MakeGroundTexture(int index, int size)
{
    Image image(size, size, 3);
    // An unknown index returns an image of the requested size with nothing painted on it.
    if (index < 0 || index >= kGroundCount)
        return image;
    const Ground& ground = kGrounds[index];
    // All samples are taken before any shading, because a pixel's shade needs the bumps to its
    // right and below as well.
    std::vector<GroundSample> samples(static_cast<std::size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            samples[static_cast<std::size_t>(y) * size + x] =
                ground.sample(static_cast<float>(x) / static_cast<float>(size), static_cast<float>(y) / static_cast<float>(size), x, y);

    // Light from the upper left, a little above; flat ground keeps its colour exactly.
    const float lx = -0.45f, ly = 0.75f, lz = -0.45f;
    const float lightLength = std::sqrt(lx * lx + ly * ly + lz * lz);
    // Coordinates one step outside wrap round, -1 becoming size - 1, so the shading is continuous
    // where the texture repeats.
    auto bumpAt = [&](int x, int y) {
        return samples[static_cast<std::size_t>((y + size) % size) * size + (x + size) % size].bump;
    };
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // The difference is per pixel, not per texture width: at twice the size smooth bumps
            // come out about half as steep, so the strengths depend on the size.
            const float dx = (bumpAt(x + 1, y) - bumpAt(x - 1, y)) * ground.bumpStrength;
            const float dy = (bumpAt(x, y + 1) - bumpAt(x, y - 1)) * ground.bumpStrength;
            // Bumps rising to the right give a negative nx, which faces the light at negative lx
            // and so brightens the pixel.
            const float nx = -dx, ny = 1.0f, nz = -dy;
            const float normalLength = std::sqrt(nx * nx + ny * ny + nz * nz);
            const float lambert = (nx * lx + ny * ly + nz * lz) / (normalLength * lightLength);
            // Flat ground has a lambert of exactly ly / lightLength, so its shade is 1. A slope
            // edge-on to the light, with lambert 0, would get about 0.31 and is raised to 0.45 so
            // its colour survives.
            const float shade = std::clamp(1.0f + 0.9f * (lambert - ly / lightLength), 0.45f, 1.35f);
            image.Set(x, y, samples[static_cast<std::size_t>(y) * size + x].colour * shade);
        }
    }
    return image;
}

}  // namespace media
