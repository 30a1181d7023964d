// The CPU twin of Terrain.fx's pixel stage. Keep the two in step: the constants, the snow and
// cliff easing and the light sum are the effect's. Maps are read as the effect reads them,
// bilinear between texel centres and clamped at the edges; ground textures repeat and are read
// from the mip level whose texels match the bake's, as the device's mip mapping would.
#include "export/GroundBake.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "threads/ThreadPool.h"

namespace {

struct Rgb {
    float r = 0.0f, g = 0.0f, b = 0.0f;
};

Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Rgb operator*(Rgb a, Rgb b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
Rgb operator*(float s, Rgb a) { return {s * a.r, s * a.g, s * a.b}; }
Rgb Mix(Rgb a, Rgb b, float t) { return (1.0f - t) * a + t * b; }

constexpr Rgb kSunColour{1.00f, 0.95f, 0.85f};
constexpr Rgb kSkyColour{0.50f, 0.58f, 0.72f};
constexpr Rgb kBounceColour{0.32f, 0.28f, 0.22f};

float SmoothStep(float edge0, float edge1, float x)
{
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// The four texels around texel-space position (x, y), texel k's centre lying at k, and the
// weights between them; found once for all the channels read there.
struct Footprint {
    const unsigned char *topLeft, *topRight, *bottomLeft, *bottomRight;
    float tx, ty;

    Footprint(const Image8& image, float x, float y, bool repeat)
    {
        const float fx = std::floor(x), fy = std::floor(y);
        tx = x - fx;
        ty = y - fy;
        auto wrap = [repeat](int i, int n) { return repeat ? ((i % n) + n) % n : std::clamp(i, 0, n - 1); };
        const int x0 = wrap(static_cast<int>(fx), image.width), x1 = wrap(static_cast<int>(fx) + 1, image.width);
        const int y0 = wrap(static_cast<int>(fy), image.height), y1 = wrap(static_cast<int>(fy) + 1, image.height);
        topLeft = image.At(x0, y0);
        topRight = image.At(x1, y0);
        bottomLeft = image.At(x0, y1);
        bottomRight = image.At(x1, y1);
    }

    float Channel(int c) const
    {
        const float top = (1.0f - tx) * topLeft[c] + tx * topRight[c];
        const float bottom = (1.0f - tx) * bottomLeft[c] + tx * bottomRight[c];
        return ((1.0f - ty) * top + ty * bottom) / 255.0f;
    }

    Rgb Colour() const { return {Channel(0), Channel(1), Channel(2)}; }
};

// A map spanning the terrain once, read like the effect's TexelCentre: uv maps to texel u * size.
Rgb SampleMap(const Image8& map, float u, float v)
{
    if (map.Empty())
        return {};
    const Footprint texels(map, u * map.width, v * map.height, false);
    if (map.channels == 1) {
        const float grey = texels.Channel(0);
        return {grey, grey, grey};
    }
    return texels.Colour();
}

struct Ground {
    const Image8* level = nullptr;
};

// The level of a repeating ground texture whose texel size comes closest to the bake's.
Ground PickLevel(const std::vector<Image8>& levels, int bakeSize)
{
    if (levels.empty())
        return {};
    const float texelsPerBakeTexel = 8.0f * static_cast<float>(levels[0].width) / static_cast<float>(bakeSize);
    const int wanted = static_cast<int>(std::lround(std::log2(std::max(texelsPerBakeTexel, 1.0f))));
    return {&levels[static_cast<std::size_t>(std::min<int>(wanted, static_cast<int>(levels.size()) - 1))]};
}

Rgb SampleGround(const Ground& ground, float u, float v)
{
    if (!ground.level)
        return {};
    const Image8& image = *ground.level;
    return Footprint(image, u * image.width - 0.5f, v * image.height - 0.5f, true).Colour();
}

// Height and normal of the terrain at grid position (gx, gz), bilinear between grid points.
void SurfaceAt(const TerrainSnapshot& t, float gx, float gz, float& height, float normal[3])
{
    gx = std::clamp(gx, 0.0f, static_cast<float>(t.width - 1));
    gz = std::clamp(gz, 0.0f, static_cast<float>(t.height - 1));
    const int x0 = std::min(static_cast<int>(gx), t.width - 2), z0 = std::min(static_cast<int>(gz), t.height - 2);
    const float tx = gx - x0, tz = gz - z0;
    const float w[4] = {(1 - tx) * (1 - tz), tx * (1 - tz), (1 - tx) * tz, tx * tz};
    const std::size_t idx[4] = {static_cast<std::size_t>(z0) * t.width + x0, static_cast<std::size_t>(z0) * t.width + x0 + 1,
                                static_cast<std::size_t>(z0 + 1) * t.width + x0,
                                static_cast<std::size_t>(z0 + 1) * t.width + x0 + 1};
    height = 0.0f;
    normal[0] = normal[1] = normal[2] = 0.0f;
    for (int k = 0; k < 4; ++k) {
        height += w[k] * t.heights[idx[k]];
        for (int c = 0; c < 3; ++c)
            normal[c] += w[k] * t.gridNormals[idx[k] * 3 + c];
    }
    const float length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    if (length > 0.0f)
        for (int c = 0; c < 3; ++c)
            normal[c] /= length;
}

unsigned char ToByte(float value)
{
    return static_cast<unsigned char>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// Everything one texel of the bake reads, set up once per bake.
struct BakeInputs {
    const TerrainSnapshot& terrain;
    int size;
    std::array<Ground, 9> grounds;
    float toLight[3];

    BakeInputs(const TerrainSnapshot& t, int bakeSize) : terrain(t), size(bakeSize)
    {
        for (std::size_t k = 0; k < grounds.size(); ++k)
            grounds[k] = PickLevel(terrain.splatLevels[k], size);
        for (int c = 0; c < 3; ++c)
            toLight[c] = terrain.directionToLight[static_cast<std::size_t>(c)];
        const float lightLength = std::sqrt(toLight[0] * toLight[0] + toLight[1] * toLight[1] + toLight[2] * toLight[2]);
        for (float& c : toLight)
            c = lightLength > 0.0f ? c / lightLength : 0.0f;
    }
};

void BakeRow(const BakeInputs& in, int j, Image8& baked)
{
    const TerrainSnapshot& terrain = in.terrain;
    const int size = in.size;
    const float v = (static_cast<float>(j) + 0.5f) / static_cast<float>(size);
    for (int i = 0; i < size; ++i) {
        const float u = (static_cast<float>(i) + 0.5f) / static_cast<float>(size);
        float height = 0.0f, n[3];
        SurfaceAt(terrain, u * terrain.width, v * terrain.height, height, n);

        Rgb w1 = SampleMap(terrain.blendMaps[0], u, v);
        Rgb w2 = SampleMap(terrain.blendMaps[1], u, v);
        Rgb w3 = SampleMap(terrain.blendMaps[2], u, v);
        const Rgb sum = w1 + w2 + w3;
        const float total = sum.r + sum.g + sum.b;
        const float gu = 8.0f * u, gv = 8.0f * v;
        const Rgb grass = SampleGround(in.grounds[1], gu, gv);
        Rgb ground = grass;
        if (total >= 0.01f) {
            const float scale = 1.0f / total;
            w1 = scale * w1;
            w2 = scale * w2;
            w3 = scale * w3;
            const float meltedSnow = w3.b * (1.0f - SmoothStep(9.0f, 15.0f, height));
            const float easedCliff = w3.g * SmoothStep(0.75f, 0.9f, n[1]);
            w3 = w3 + Rgb{meltedSnow + easedCliff, -easedCliff, -meltedSnow};
            const float weights[9] = {w1.r, w1.g, w1.b, w2.r, w2.g, w2.b, w3.r, w3.g, w3.b};
            ground = Rgb{};
            for (std::size_t k = 0; k < 9; ++k)
                ground = ground + weights[k] * (k == 1 ? grass : SampleGround(in.grounds[k], gu, gv));
        }

        const float* toLight = in.toLight;
        const float sunlit = std::clamp((SampleMap(terrain.lightMap, u, v).r - 0.5f) * 2.0f, 0.0f, 1.0f);
        const float lambert = std::max(n[0] * toLight[0] + n[1] * toLight[1] + n[2] * toLight[2], 0.0f);
        const Rgb sky = Mix(kBounceColour, kSkyColour, n[1] * 0.5f + 0.5f);
        const Rgb light = 0.5f * sky + (0.9f * lambert * (0.2f + 0.8f * sunlit)) * kSunColour;
        const Rgb colour = 1.15f * (ground * light);

        unsigned char* out = baked.At(i, j);
        out[0] = ToByte(colour.r);
        out[1] = ToByte(colour.g);
        out[2] = ToByte(colour.b);
    }
}

// Rows baked as one item of work: enough to share out, few enough to report progress smoothly.
constexpr int kRowsPerBand = 16;

}  // namespace

Image8 BakeBaseColour(const TerrainSnapshot& terrain, int size, const BakeControl& control)
{
    if (size < 1 || terrain.width < 2 || terrain.height < 2)
        return {};
    Image8 baked(size, size, 3);
    const BakeInputs inputs(terrain, size);
    const int bands = (size + kRowsPerBand - 1) / kRowsPerBand;
    std::atomic<bool> stopped{false};
    const auto bakeBand = [&](int band) {
        if (stopped.load(std::memory_order_relaxed))
            return;
        const int end = std::min(size, (band + 1) * kRowsPerBand);
        for (int j = band * kRowsPerBand; j < end; ++j)
            BakeRow(inputs, j, baked);
    };
    const auto beforeBand = [&](int band) {
        if (control.progress)
            control.progress(static_cast<float>(band) / static_cast<float>(bands));
        if (control.cancelled && control.cancelled())
            stopped.store(true, std::memory_order_relaxed);
    };
    if (control.pool) {
        control.pool->ForEach(bands, bakeBand, beforeBand);
    } else {
        for (int band = 0; band < bands; ++band) {
            beforeBand(band);
            bakeBand(band);
        }
    }
    if (stopped.load())
        return {};
    return baked;
}
